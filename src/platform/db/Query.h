// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Currency.h"
#include "platform/db/DataSet.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlDriver.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

// A statement parameter. One name used several times in the text is one parameter.
class TParam {
public:
    explicit TParam(QString name) : name_(std::move(name)) {}
    const QString &name() const { return name_; }
    void setAsInteger(int value) { setValue(QVariant(static_cast<qlonglong>(value))); }
    void setAsString(const QString &value) { setValue(QVariant(value)); }
    // Bound as its count of ten-thousandths, as money columns hold it.
    void setAsCurrency(Currency value) { setValue(QVariant::fromValue(value)); }
    void setValue(const QVariant &value) { value_ = value; assigned_ = true; }
    // Null, which is a value too.
    void clear() { setValue(QVariant()); }
    const QVariant &value() const { return value_; }
    bool isNull() const { return !value_.isValid() || value_.isNull(); }
    bool assigned() const { return assigned_; }

private:
    QString name_;
    QVariant value_;
    bool assigned_ = false;
};

// A statement in the toolkit's local SQL: table names as file names in double quotes
// ("Tot_Pga.db"), parameters as :NAME. The text is translated for the database's driver;
// every value is bound, never pasted into the text.
//
// execSQL runs a statement without result set. open() runs a SELECT and shows its rows
// read-only.
class SqlDriver;

class TQuery : public TDataSet {
public:
    explicit TQuery(TComponent *owner = nullptr);
    ~TQuery() override;
    DURF_CLASS_NAME(TQuery)

    const QString &databaseName() const { return databaseName_; }
    void setDatabaseName(const QString &alias);
    // The statement, line by line (lines are joined with a line feed).
    QStringList &sql() { return sql_; }
    const QStringList &sql() const { return sql_; }
    // EDatabaseError "Parameter 'X' not found" when the text has no such parameter.
    TParam &paramByName(const QString &name);
    int paramCount() const;
    // EDatabaseError with the engine's message on failure; "No value for parameter 'X'"
    // for a parameter never set. Inside a transaction the statement goes with what its
    // connection says next (on a server, in the same round trip): its failure may then be
    // raised later, by whatever sends it, the transaction's commit at the latest.
    void execSQL();
    // Hears a failure of execSQL's statement as it is raised, wherever that is, and may word
    // it (the engine's own text stays beside). Only for statements run inside a transaction.
    std::function<void(EDBEngineError &)> onExecError;
    // Rows changed by the last execSQL (it waits for the answer of a statement gone ahead).
    int rowsAffected() const { return rowsAffected_ ? rowsAffected_->get() : 0; }

protected:
    void internalOpen() override;
    void internalClose() override;
    int internalRowCount() override;
    std::optional<Key> internalKeyAt(int position) override;
    int internalPositionOf(Key key) override;
    bool internalReadRow(Key key, Row &row, Row *raw) override;
    Key internalInsertRow(const Row &row, Row &originalRaw) override;
    void internalUpdateRow(Key key, const Row &row, const std::vector<size_t> &fields, Row &originalRaw) override;
    void internalDeleteRow(Key key) override;
    void internalRefresh() override;
    bool internalReadOnly() const override { return true; }

private:
    struct Impl;
    const QStringList &parameterNames() const;
    const SqlDialect::Translation &translation(const std::shared_ptr<SqlDriver> &db, const QString &text);

    QString databaseName_;
    QStringList sql_;
    std::map<QString, std::unique_ptr<TParam>> params_; // by upper-case name
    std::shared_ptr<SqlCount> rowsAffected_;
    std::unique_ptr<Impl> d;
};
