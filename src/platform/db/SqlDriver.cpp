// SPDX-License-Identifier: MIT
#include "platform/db/SqlDriver.h"

#include "platform/core/Currency.h"

// Holds the parts of the driver layer that are the same for every database: lookups in table
// descriptions, default versions of the "ahead" calls, the transaction bracket, and the sorting of
// values into kinds for binding. The defaults run their statement at once, so the answer they
// return is already complete; the guarded write goes through runAhead and then judges its row
// count. Lookups ignore case and return pointers into the description's own vectors, valid only
// while that description lives unchanged.
const SqlColumnInfo *SqlTableInfo::column(const QString &name) const
{
    for (const SqlColumnInfo &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const SqlIndexInfo *SqlTableInfo::index(const QString &logicalName) const
{
    // The per-table name wins over all indexes before the plain one is tried: for table Orders,
    // "ByDate" looks for "Orders__ByDate" first.
    const QString stored = engineIndexName(name, logicalName);
    for (const SqlIndexInfo &i : indexes)
        if (i.name.compare(stored, Qt::CaseInsensitive) == 0)
            return &i;
    for (const SqlIndexInfo &i : indexes)
        if (i.name.compare(logicalName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

namespace {
class ReadAnswer : public SqlAnswer {
public:
    explicit ReadAnswer(std::vector<QVariantList> rows) : rows_(std::move(rows)) {}
    int get() override { return static_cast<int>(rows_.size()); }
    int rowCount() override { return static_cast<int>(rows_.size()); }
    // A row out of range throws, while a column out of range gives an invalid QVariant.
    QVariant value(int row, int column) override { return rows_.at(static_cast<size_t>(row)).value(column); }

private:
    std::vector<QVariantList> rows_;
};
} // namespace

std::shared_ptr<SqlAnswer> SqlDriver::runAhead(const QString &sql, const QVariantList &values)
{
    auto statement = prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement->bind(i + 1, values.at(i));
    // Rows are copied out in full, so the answer outlives the statement.
    std::vector<QVariantList> rows;
    while (statement->step()) {
        QVariantList row;
        for (int c = 0; c < statement->columnCount(); ++c)
            row.append(statement->value(c));
        rows.push_back(std::move(row));
    }
    return std::make_shared<ReadAnswer>(std::move(rows));
}

std::shared_ptr<SqlCount> SqlDriver::executeAhead(const QString &sql, const QVariantList &values, SqlFailure onFailure)
{
    try {
        return std::make_shared<KnownCount>(execute(sql, values));
    } catch (EDBEngineError &e) {
        // Caught by reference: a handler may reword e in place and the rethrow carries that, or
        // throw its own error instead.
        if (onFailure)
            onFailure(e);
        throw;
    }
}

std::shared_ptr<SqlAnswer> SqlDriver::runGuardedAhead(const QString &sql, const QVariantList &values, SqlFailure)
{
    auto answer = runAhead(sql, values);
    // Needs a RETURNING clause; without one, a successful write would also count zero rows.
    if (answer->rowCount() == 0)
        throw EDBEngineError(GuardHeldBack, DbErrorKind::Conflict);
    return answer;
}

void SqlDriver::transaction(const std::function<void()> &work)
{
    begin();
    try {
        work();
    } catch (...) {
        rollback();
        throw;
    }
    // Outside the try, because a failed commit rolls back itself; a second rollback would undo the
    // enclosing level too.
    commit();
}

QString engineIndexName(const QString &table, const QString &indexName)
{
    return table + QLatin1String("__") + indexName;
}

QString stripTableExtension(const QString &name)
{
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        return name.left(name.size() - 3);
    return name;
}

SqlValueKind sqlValueKind(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return SqlValueKind::Null;
    // Tested before the switch, whose default would make a Currency text.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return SqlValueKind::Integer;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return SqlValueKind::Integer;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return SqlValueKind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return SqlValueKind::Real;
    case QMetaType::QByteArray:
        return SqlValueKind::Bytes;
    default:
        return SqlValueKind::Text;
    }
}

qint64 sqlInteger(const QVariant &value)
{
    // An amount of 1.25 gives 12500.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().raw();
    return value.toLongLong();
}
