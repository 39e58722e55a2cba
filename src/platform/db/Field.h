// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Currency.h"
#include "platform/db/DbTypes.h"

#include <QString>
#include <QVariant>
#include <functional>

class TDataSet;

// A column of a data set as the module sees it. Field objects are owned by whoever creates
// them (the data module) and attached to their data set with setDataSet; the data set keeps
// them in attach order (field(0), field(1), ...).
//
// Reads come from the data set's active record: the current row, the pending buffer while
// editing or inserting, the search key in dsSetKey, the row being painted inside a
// TDataSet::DisplayRecord scope. A null value reads as "" / 0 / an invalid QVariant.
//
// Writes need the data set in dsEdit or dsInsert (EDatabaseError "Dataset not in edit or
// insert mode" otherwise); in dsSetKey they set the search key, in dsCalcFields they may set
// calculated fields. onValidate runs before a new value is stored, with the field already
// reading the new value; if it throws, the old value stays and the error propagates.
class TField : public TComponent {
public:
    explicit TField(TComponent *owner = nullptr);
    ~TField() override;
    DURF_CLASS_NAME(TField)

    const QString &fieldName() const { return fieldName_; }
    void setFieldName(const QString &name) { fieldName_ = name; }
    // The name used in messages: the display label when set, else the field name.
    QString displayName() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
    const QString &displayLabel() const { return displayLabel_; }
    void setDisplayLabel(const QString &label) { displayLabel_ = label; }

    TDataSet *dataSet() const { return dataSet_; }
    // Attaching is refused (EDatabaseError) while the data set is open.
    void setDataSet(TDataSet *dataSet);
    // Position in the data set's field list; -1 when not attached.
    int index() const;

    TFieldKind fieldKind() const { return kind_; }
    void setFieldKind(TFieldKind kind) { kind_ = kind; }
    bool calculated() const { return kind_ == TFieldKind::fkCalculated; }

    virtual TFieldType dataType() const { return TFieldType::ftUnknown; }
    virtual TAlignment alignment() const { return TAlignment::taLeftJustify; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Whether a write would be accepted now (not read-only, data set in a writing state).
    bool canModify() const;
    // Characters a control should make room for.
    virtual int displayWidth() const { return 10; }

    bool isNull() const;
    virtual QString asString() const;
    virtual int asInteger() const;
    virtual Currency asCurrency() const;
    virtual long double asFloat() const;
    // Null is an invalid QVariant; otherwise int for integer fields, QString for text and a
    // Currency (QVariant::fromValue) for money.
    virtual QVariant asVariant() const;

    // Text is read with the module's formatSettings(); "" clears the field.
    virtual void setAsString(const QString &text);
    virtual void setAsInteger(int value);
    virtual void setAsCurrency(Currency value);
    virtual void setAsFloat(long double value);
    // Accepts null, integers, doubles, text and Currency.
    virtual void setAsVariant(const QVariant &value);
    void clear();

    // The text to edit (money in its general form, "12,5").
    virtual QString text() const;
    // The text to show (the display format applied: "#,0" gives "1.234.567").
    virtual QString displayText() const;

    std::function<void(TField *)> onValidate;
    // After a new value has been stored.
    std::function<void(TField *)> onChange;

    // The value as the engine stores it: qlonglong for integers and money (ten-thousandths),
    // QString for text, invalid for null.
    QVariant storageValue() const;
    // A value read from the database, brought to this field's storage form.
    virtual QVariant fromDatabase(const QVariant &stored) const { return stored; }

protected:
    // Stores a value in storage form through the data set (validation, notification).
    void setStorageValue(const QVariant &value);
    [[noreturn]] void raiseConvert(const QString &format, const QString &text) const;

private:
    friend class TDataSet;
    QString fieldName_;
    QString displayLabel_;
    TDataSet *dataSet_ = nullptr;
    TFieldKind kind_ = TFieldKind::fkData;
    bool readOnly_ = false;
};

// The conversions each typed field gives its own meaning, declared once for all of them; the
// text to edit and to show stay TField's (asString) unless a field says otherwise.
#define DURF_FIELD_CONVERSIONS                                   \
    QString asString() const override;                          \
    int asInteger() const override;                             \
    Currency asCurrency() const override;                       \
    long double asFloat() const override;                       \
    QVariant asVariant() const override;                        \
    void setAsString(const QString &text) override;             \
    void setAsInteger(int value) override;                      \
    void setAsCurrency(Currency value) override;                \
    void setAsFloat(long double value) override;                \
    void setAsVariant(const QVariant &value) override;          \
    QVariant fromDatabase(const QVariant &stored) const override;

class TIntegerField : public TField {
public:
    using TField::TField;
    DURF_CLASS_NAME(TIntegerField)
    TFieldType dataType() const override { return TFieldType::ftInteger; }
    TAlignment alignment() const override { return TAlignment::taRightJustify; }
    int displayWidth() const override { return 11; }

    DURF_FIELD_CONVERSIONS
};

// An identifier the engine assigns when the row is first stored; read-only.
class TAutoIncField : public TIntegerField {
public:
    explicit TAutoIncField(TComponent *owner = nullptr);
    DURF_CLASS_NAME(TAutoIncField)
    TFieldType dataType() const override { return TFieldType::ftAutoInc; }
};

// Text of at most size() characters; longer text is cut to size when stored.
class TStringField : public TField {
public:
    using TField::TField;
    DURF_CLASS_NAME(TStringField)
    TFieldType dataType() const override { return TFieldType::ftString; }
    int size() const { return size_; }
    void setSize(int size) { size_ = size; }
    int displayWidth() const override { return size_; }

    DURF_FIELD_CONVERSIONS

private:
    int size_ = 20;
};

// A money amount, exact to four decimals (Currency).
class TCurrencyField : public TField {
public:
    using TField::TField;
    DURF_CLASS_NAME(TCurrencyField)
    TFieldType dataType() const override { return TFieldType::ftCurrency; }
    TAlignment alignment() const override { return TAlignment::taRightJustify; }
    int displayWidth() const override { return 15; }

    // With the flag on, a field without display format shows the currency string.
    bool currency() const { return currency_; }
    void setCurrency(bool currency) { currency_ = currency; }
    const QString &displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString &format) { displayFormat_ = format; }

    // setAsString: bad text raises EDatabaseError "'%1' is not a valid floating point value for
    // field '%2'". setAsFloat: rounded to four decimals, ties to the even neighbour.
    DURF_FIELD_CONVERSIONS
    QString displayText() const override;

private:
    bool currency_ = true;
    QString displayFormat_;
};

#undef DURF_FIELD_CONVERSIONS

// A field for a column that has no persistent field, by its declared type: INTEGER gives an
// integer field (an auto-increment field when it is the row's engine key), MONEY a money field
// without currency symbol, VARCHAR(n)/CHAR(n) a text field of size n; anything else text.
TField *createDefaultField(const QString &columnName, const QString &declaredType, bool engineKey);
