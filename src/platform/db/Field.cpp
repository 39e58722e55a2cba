// SPDX-License-Identifier: MIT
#include "platform/db/Field.h"

#include "platform/db/DataSet.h"

#include <cmath>
#include <limits>

namespace {
// Both texts go through raiseConvert, which fills %1 with the rejected text and %2 with the
// field's display name, so a replacement must keep the two placeholders.
const QString InvalidFloat = QStringLiteral("'%1' is not a valid floating point value for field '%2'");
const QString InvalidInteger = QStringLiteral("'%1' is not a valid integer value for field '%2'");

// A QVariant that has a type but no value counts as null too. Inside TField and its subclasses the
// member isNull() hides this function, hence the ::isNull spelling there.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

int checkedInt(long double value, const QString &what)
{
    // Written as a negated range test so that NaN, which fails each comparison, is refused as
    // well.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        throw ERangeError(QStringLiteral("%1 is not a valid integer value").arg(what));
    // The cast drops a fraction, so the caller rounds first: 2.7 passed in here would come out as
    // 2.
    return static_cast<int>(value);
}

// Storage holds 64-bit numbers while the interface speaks int: a stored 3000000000 raises
// ERangeError here instead of wrapping to another number.
int checkedInt(qint64 value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ERangeError(QStringLiteral("%1 is not a valid integer value").arg(value));
    return static_cast<int>(value);
}

// Bool counts as an integer, so setAsVariant(true) stores 1 in an integer field and one whole unit
// in a money field.
bool isIntegerType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloatType(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Currency is not one of Qt's built-in types, so it has no QMetaType constant for a switch like
// the one above and is compared by its meta type.
bool isCurrency(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>();
}

// Numbers read back from the file in whatever storage class they came in.
std::optional<qint64> storedInteger(const QVariant &stored)
{
    if (isNull(stored))
        return std::nullopt;
    // Halves go away from zero here: a stored 2.5 reads as 3 and -2.5 as -3. Values assigned
    // through the setters round half to even instead.
    if (isFloatType(stored))
        return roundToWhole(stored.toDouble(), RoundMode::HalfAwayFromZero);
    bool ok = false;
    const qint64 v = stored.toLongLong(&ok);
    // Text that holds a number converts too; other text ends as nullopt, which the callers treat
    // just like null.
    if (ok)
        return v;
    return std::nullopt;
}

// Gives at most 15 significant digits, which hides binary noise: 0.1 + 0.2 becomes 0.3, not
// 0.30000000000000004. QString::number writes a point whatever the locale, so the module's
// separator is put in afterwards.
QString generalFloatText(long double value)
{
    QString text = QString::number(static_cast<double>(value), 'g', 15);
    text.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    return text;
}
} // namespace

// ---- TField --------------------------------------------------------------------------

TField::TField(TComponent *owner) : TComponent(owner) {}

// The data set's list holds plain pointers, so a field has to leave it before it is destroyed.
TField::~TField()
{
    if (dataSet_)
        dataSet_->detachField(this);
}

void TField::setDataSet(TDataSet *dataSet)
{
    if (dataSet == dataSet_)
        return;
    // Both data sets are checked before either is touched, so a refusal by the new one leaves the
    // field attached where it was. dataSet_ is not assigned here; detachField and attachField have
    // to keep both ends of the link in step.
    if (dataSet_)
        dataSet_->checkInactive();
    if (dataSet)
        dataSet->checkInactive();
    if (dataSet_)
        dataSet_->detachField(this);
    if (dataSet)
        dataSet->attachField(this);
}

int TField::index() const
{
    if (!dataSet_)
        return -1;
    const auto &fields = dataSet_->fields_;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == this)
            return static_cast<int>(i);
    return -1;
}

bool TField::canModify() const
{
    if (readOnly_ || !dataSet_)
        return false;
    const TDataSetState s = dataSet_->state();
    // A search key changes no stored row, so the data set's own canModify() is not asked. A
    // read-only field has already been turned down above, in this state too.
    if (s == TDataSetState::dsSetKey)
        return true;
    return isEditingState(s) && dataSet_->canModify();
}

QVariant TField::storageValue() const
{
    // The getters and isNull() read through here, so on an unattached field they raise this error
    // rather than return an empty value.
    if (!dataSet_)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(displayName()));
    return dataSet_->fieldValue(this);
}

void TField::setStorageValue(const QVariant &value)
{
    if (!dataSet_)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(displayName()));
    dataSet_->setFieldValue(this, value);
}

void TField::raiseConvert(const QString &format, const QString &text) const
{
    // The two-argument arg() fills both places in one pass, so a %2 typed by the user inside the
    // text is not itself replaced by the field name.
    throw EDatabaseError(format.arg(text, displayName()));
}

bool TField::isNull() const
{
    return ::isNull(storageValue());
}

QString TField::asString() const
{
    const QVariant v = storageValue();
    return ::isNull(v) ? QString() : v.toString();
}

int TField::asInteger() const
{
    return checkedInt(storedInteger(storageValue()).value_or(0));
}

Currency TField::asCurrency() const
{
    return Currency::fromUnits(asInteger());
}

long double TField::asFloat() const
{
    return asInteger();
}

QVariant TField::asVariant() const
{
    return storageValue();
}

void TField::setAsString(const QString &text)
{
    setStorageValue(text.isEmpty() ? QVariant() : QVariant(text));
}

void TField::setAsInteger(int value)
{
    setStorageValue(QVariant(static_cast<qlonglong>(value)));
}

void TField::setAsCurrency(Currency value)
{
    setStorageValue(QVariant(static_cast<qlonglong>(value.raw())));
}

void TField::setAsFloat(long double value)
{
    setStorageValue(QVariant(static_cast<double>(value)));
}

void TField::setAsVariant(const QVariant &value)
{
    setStorageValue(value);
}

// Not virtual: null is the same invalid QVariant for every field type. The typed setters come here
// for empty text and null variants.
void TField::clear()
{
    setStorageValue(QVariant());
}

QString TField::text() const
{
    return asString();
}

QString TField::displayText() const
{
    return asString();
}

// ---- TIntegerField -------------------------------------------------------------------

QString TIntegerField::asString() const
{
    // Prints the full 64-bit number without the int check, so a stored 3000000000 can still be
    // shown although asInteger() raises ERangeError for it.
    const auto v = storedInteger(storageValue());
    return v ? QString::number(*v) : QString();
}

int TIntegerField::asInteger() const
{
    return checkedInt(storedInteger(storageValue()).value_or(0));
}

Currency TIntegerField::asCurrency() const
{
    return Currency::fromUnits(storedInteger(storageValue()).value_or(0));
}

long double TIntegerField::asFloat() const
{
    return static_cast<long double>(storedInteger(storageValue()).value_or(0));
}

QVariant TIntegerField::asVariant() const
{
    const auto v = storedInteger(storageValue());
    return v ? QVariant(checkedInt(*v)) : QVariant();
}

void TIntegerField::setAsString(const QString &text)
{
    // Only the empty string clears. Blanks around a number are ignored, but text of nothing but
    // blanks fails to convert and raises the error below.
    if (text.isEmpty()) {
        clear();
        return;
    }
    bool ok = false;
    // toInt also fails for numbers outside int, so "3000000000" is reported as an invalid integer
    // for this field, not as a range error.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        raiseConvert(InvalidInteger, text);
    setAsInteger(v);
}

void TIntegerField::setAsInteger(int value)
{
    setStorageValue(QVariant(static_cast<qlonglong>(value)));
}

void TIntegerField::setAsCurrency(Currency value)
{
    // Halves go to the even neighbour: 2.5 stores 2 and 3.5 stores 4. The check is needed because
    // Currency reaches far beyond int.
    setAsInteger(checkedInt(value.roundedUnits(RoundMode::HalfEven)));
}

void TIntegerField::setAsFloat(long double value)
{
    // Far outside int the value goes unrounded to the check, so the error names it as given
    // rather than rounding's own overflow.
    const bool roundable = std::fabs(value) < 0x1p62L;
    // NaN fails the comparison above as well, so it skips rounding and is refused by checkedInt.
    const long double whole = roundable ? roundToWhole(value, RoundMode::HalfEven) : value;
    setAsInteger(checkedInt(whole, generalFloatText(value)));
}

void TIntegerField::setAsVariant(const QVariant &value)
{
    // Null is tested first because a typed but empty variant would otherwise convert to 0 and be
    // stored as a real value.
    if (::isNull(value))
        clear();
    else if (isCurrency(value))
        setAsCurrency(value.value<Currency>());
    else if (isIntegerType(value))
        setAsInteger(checkedInt(value.toLongLong()));
    else if (isFloatType(value))
        setAsFloat(value.toDouble());
    else
        setAsString(value.toString());
}

// Brings each storage class to qlonglong: a stored 2.5 becomes 3, text that is no number becomes
// null. The int range is not checked here, so a large value does not stop a row from loading.
QVariant TIntegerField::fromDatabase(const QVariant &stored) const
{
    const auto v = storedInteger(stored);
    return v ? QVariant(static_cast<qlonglong>(*v)) : QVariant();
}

TAutoIncField::TAutoIncField(TComponent *owner) : TIntegerField(owner)
{
    // Makes canModify() false in every state, dsSetKey included.
    setReadOnly(true);
}

// ---- TStringField --------------------------------------------------------------------

QString TStringField::asString() const
{
    const QVariant v = storageValue();
    return ::isNull(v) ? QString() : v.toString();
}

// Empty text is no number: a null field raises EConvertError here, where an integer or money field
// reads 0.
int TStringField::asInteger() const
{
    const QString text = asString();
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

Currency TStringField::asCurrency() const
{
    const QString text = asString();
    const auto v = Currency::tryParse(text, formatSettings());
    if (!v)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return *v;
}

// Goes through Currency, so the result has its four decimals and its range, not those of a
// floating point number.
long double TStringField::asFloat() const
{
    return asCurrency().toLongDouble();
}

QVariant TStringField::asVariant() const
{
    const QVariant v = storageValue();
    return ::isNull(v) ? QVariant() : QVariant(v.toString());
}

void TStringField::setAsString(const QString &text)
{
    // Blank text is no value: the tables never told an empty text from a missing one.
    if (text.isEmpty()) {
        clear();
        return;
    }
    // A size of 0 or less means no limit. Otherwise the rest is dropped without an error: with
    // size 5, "Amsterdam" is stored as "Amste". The number setters come through here and are cut
    // likewise.
    setStorageValue(QVariant(size_ > 0 ? text.left(size_) : text));
}

void TStringField::setAsInteger(int value)
{
    setAsString(QString::number(value));
}

void TStringField::setAsCurrency(Currency value)
{
    setAsString(value.toString(formatSettings()));
}

void TStringField::setAsFloat(long double value)
{
    setAsString(generalFloatText(value));
}

void TStringField::setAsVariant(const QVariant &value)
{
    if (::isNull(value))
        clear();
    else if (isCurrency(value))
        setAsCurrency(value.value<Currency>());
    else if (isFloatType(value))
        setAsFloat(value.toDouble());
    else
        setAsString(value.toString());
}

// Turns empty text into null, as setAsString does on writing, so both ways agree. Text longer than
// size() is kept whole when read.
QVariant TStringField::fromDatabase(const QVariant &stored) const
{
    if (::isNull(stored))
        return QVariant();
    const QString text = stored.toString();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// ---- TCurrencyField ------------------------------------------------------------------

Currency TCurrencyField::asCurrency() const
{
    // The stored integer counts ten-thousandths: 125000 reads as 12.5.
    return Currency::fromRaw(storedInteger(storageValue()).value_or(0));
}

QString TCurrencyField::asString() const
{
    return isNull() ? QString() : asCurrency().toString(formatSettings());
}

int TCurrencyField::asInteger() const
{
    return checkedInt(asCurrency().roundedUnits(RoundMode::HalfEven));
}

long double TCurrencyField::asFloat() const
{
    return asCurrency().toLongDouble();
}

QVariant TCurrencyField::asVariant() const
{
    return isNull() ? QVariant() : QVariant::fromValue(asCurrency());
}

void TCurrencyField::setAsString(const QString &text)
{
    if (text.isEmpty()) {
        clear();
        return;
    }
    const auto v = Currency::tryParse(text, formatSettings());
    if (!v)
        raiseConvert(InvalidFloat, text);
    setAsCurrency(*v);
}

void TCurrencyField::setAsInteger(int value)
{
    setAsCurrency(Currency::fromUnits(value));
}

void TCurrencyField::setAsCurrency(Currency value)
{
    setStorageValue(QVariant(static_cast<qlonglong>(value.raw())));
}

void TCurrencyField::setAsFloat(long double value)
{
    // Declared outside the try so that setAsCurrency runs after it: an EConvertError thrown while
    // storing, by an onValidate handler for example, is not reworded as a bad number.
    Currency c;
    try {
        c = Currency::fromLongDouble(value);
    } catch (const EConvertError &) {
        raiseConvert(InvalidFloat, generalFloatText(value));
    }
    setAsCurrency(c);
}

// An integer here means whole units, not storage form: 5 is stored as 50000. Copy money between
// fields with asVariant(), since a storageValue() passed in would grow ten thousand times.
void TCurrencyField::setAsVariant(const QVariant &value)
{
    if (::isNull(value))
        clear();
    else if (isCurrency(value))
        setAsCurrency(value.value<Currency>());
    else if (isIntegerType(value))
        setAsCurrency(Currency::fromUnits(value.toLongLong()));
    else if (isFloatType(value))
        setAsFloat(value.toDouble());
    else
        setAsString(value.toString());
}

QString TCurrencyField::displayText() const
{
    if (isNull())
        return QString();
    const FormatSettings &fs = formatSettings();
    // A display format wins over the currency flag, and without either the general form is shown.
    // text() does not use any of this, so the text to edit stays in a form setAsString can read
    // back.
    if (!displayFormat_.isEmpty())
        return asCurrency().format(displayFormat_, fs);
    if (currency_)
        return fs.currencyString + QLatin1Char(' ') + asCurrency().format(QStringLiteral("#,##0.00"), fs);
    return asCurrency().toString(fs);
}

// The column already holds ten-thousandths, so nothing is scaled here; a stored 125000.0 simply
// becomes the integer 125000.
QVariant TCurrencyField::fromDatabase(const QVariant &stored) const
{
    const auto v = storedInteger(stored);
    return v ? QVariant(static_cast<qlonglong>(*v)) : QVariant();
}

// The new field has no owner and is not yet attached, so both are up to the caller. Types are
// matched by their beginning, in any case, and engineKey matters only for the INT types.
TField *createDefaultField(const QString &columnName, const QString &declaredType, bool engineKey)
{
    const QString type = declaredType.trimmed().toUpper();
    TField *field = nullptr;
    if (type.startsWith(QLatin1String("INT"))) {
        field = engineKey ? new TAutoIncField : new TIntegerField;
    } else if (type.startsWith(QLatin1String("MONEY")) || type.startsWith(QLatin1String("CURRENCY"))) {
        auto *money = new TCurrencyField;
        money->setCurrency(false);
        field = money;
    } else {
        auto *text = new TStringField;
        const qsizetype open = type.indexOf(QLatin1Char('('));
        const qsizetype close = type.indexOf(QLatin1Char(')'), open + 1);
        bool ok = false;
        // For VARCHAR(30) the brackets are at 7 and 10, so the two characters from 8 give 30.
        // Without brackets, or with something other than one number between them as in (10,2), the
        // size falls back to 255.
        const int size = open > 0 && close > open ? type.mid(open + 1, close - open - 1).trimmed().toInt(&ok) : 0;
        text->setSize(ok && size > 0 ? size : 255);
        field = text;
    }
    field->setFieldName(columnName);
    return field;
}
