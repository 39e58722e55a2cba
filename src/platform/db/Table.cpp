// SPDX-License-Identifier: MIT
#include "platform/db/Table.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqlDriver.h"
#include "platform/db/TableKeys.h"
#include "platform/db/TableRows.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {
bool isConflict(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EDBEngineError &e) {
        return e.kind() == DbErrorKind::Conflict;
    } catch (...) {
        return false;
    }
}

// Presents one database table as a data set that can be walked, searched and edited. Opening
// resolves the table's description, its order and its tie to a master into one shared TableRows
// state, and reading, searching and writing build their statements from it. TableKeys is
// constructed on that same state and answers for counts and positions, so a change of order or
// range has to make it forget what it holds. A move of the master arrives through MasterLink and
// ends in masterChanged, which works out the range again. Writes tell the keys before they start
// and again when the outcome is known, and so does the end of a transaction.
const QString TableNotFound = QStringLiteral("Table does not exist: %1");
const QString IndexNotFound = QStringLiteral("Index '%1' not found");
const QString FieldNotFound = QStringLiteral("Field '%1' not found");
const QString MasterMissing = QStringLiteral("Master record missing");
const QString RowGone = QStringLiteral("Record not found: it was deleted by another user");
const QString RowChanged = QStringLiteral("Record changed by another user");
} // namespace

// Hears the master data source: every move, re-read or state change of the master may give
// the detail another range.
class TTable::MasterLink : public TDataLink {
public:
    // The table owns this link and drops it in its destructor, so the plain pointer back stays
    // valid for as long as the link lives.
    explicit MasterLink(TTable *table) : table_(table) {}

protected:
    // Not forced: a notice that leaves the range as it was ends at the comparison in
    // masterChanged, without a re-read of the detail.
    void activeChanged() override { table_->masterChanged(false); }
    void dataSetChanged() override { table_->masterChanged(false); }
    void recordChanged(TField *field) override
    {
        // Only a call without a field makes the detail look at its range again; a change to one
        // named field of the master leaves it where it is.
        if (!field)
            table_->masterChanged(false);
    }
    // The master is about to leave its record: the detail's pending row goes first, while it
    // still belongs to that record.
    void checkBrowseMode() override
    {
        if (table_->editing())
            table_->checkBrowseMode();
    }

private:
    TTable *table_;
};

// A write sent with whatever the connection says next: its answer is taken when the post
// needs the row as stored.
struct TTable::PendingWrite {
    TableKeys::Write kind;
    std::shared_ptr<SqlAnswer> answer;
    Key key = 0;           // the row updated
    bool keepKeys = false; // the keys read stay right with the row in its place
    // What a guard that held the update back is explained from.
    QStringList columns;
    std::vector<size_t> written;
    QVariantList values;
    Row *originalRaw = nullptr;
    bool keyAssigned = false; // an insert whose key the engine gives
    // A guarded update's row as written, and whether its post ended before the answer came
    // (inside another's transaction, whose commit brings it); none for an insert.
    Row row;
    std::shared_ptr<bool> settledEarly;
};

struct TTable::Impl {
    TableRows rows;
    TableKeys keys{rows};
    QString readSql;               // the statement that reads one row, made once per open
    // The connection's exchanges when the last refresh ended, and when that was.
    std::optional<quint64> refreshedAt;
    QElapsedTimer refreshedSince;
    std::optional<PendingWrite> pending; // the post's write, until its answer is taken
    std::shared_ptr<SqlAnswer> readBack;  // the row as the commit leaves it, read with it
    std::optional<std::pair<Key, std::shared_ptr<SqlCount>>> pendingDelete;
    QString insertSql;             // the last insert statement, for rows that write
    std::vector<bool> insertShape; // these columns
};

TTable::TTable(TComponent *owner) : TDataSet(owner), d(std::make_unique<Impl>()) {}

TTable::~TTable()
{
    // Called here and not left to the base class: once the base destructor runs, d is gone and
    // virtual calls no longer reach the overrides of this class.
    shutdown();
    masterLink_.reset();
}

void TTable::setDatabaseName(const QString &alias)
{
    // The alias is looked up in internalOpen only, so changing it on an open table would leave the
    // old connection in use.
    checkInactive();
    databaseName_ = alias;
}

void TTable::setTableName(const QString &name)
{
    checkInactive();
    tableName_ = name;
}

// On an open table the switch takes effect as a whole or not at all. applyOrder can throw after it
// has already replaced the order columns, so restoring the name alone is not enough: the old order
// is resolved again before the error goes on.
void TTable::setIndexName(const QString &name)
{
    if (name == indexName_)
        return;
    // A closed table has no description to check against; an unknown index shows up at the next
    // open.
    if (!active()) {
        indexName_ = name;
        return;
    }
    checkBrowseMode();
    const QString previous = indexName_;
    indexName_ = name;
    try {
        applyOrder();
    } catch (...) {
        indexName_ = previous;
        applyOrder();
        throw;
    }
    // Forced, because the same master values may now bind to other columns, which the comparison
    // in masterChanged does not look at.
    masterChanged(true);
}

TDataSource *TTable::masterSource() const
{
    return masterLink_ ? masterLink_->dataSource() : nullptr;
}

void TTable::setMasterSource(TDataSource *source)
{
    if (source == masterSource())
        return;
    if (source && source->dataSet() == this)
        databaseError(QStringLiteral("Circular datalinks are not allowed"));
    if (!masterLink_)
        masterLink_ = std::make_unique<MasterLink>(this);
    // A null source detaches the link but keeps the object; masterChanged then finds no data
    // source and lifts the range.
    masterLink_->setDataSource(source);
    masterChanged(true);
}

void TTable::setMasterFields(const QString &fields)
{
    if (fields == masterFields_)
        return;
    masterFields_ = fields;
    // The names are checked against the table's description, which is loaded on opening; a closed
    // table has them resolved then.
    if (active())
        applyOrder();
    masterChanged(true);
}

bool TTable::requiresMaster() const
{
    return d->rows.requiresMaster;
}

void TTable::setRequiresMaster(bool on)
{
    if (on == d->rows.requiresMaster)
        return;
    // A pending row is posted under the rule it was started with.
    if (editing())
        checkBrowseMode();
    d->rows.requiresMaster = on;
    // Forced, since this flag is not among the things masterChanged compares.
    masterChanged(true);
}

// Resolves the order and the columns the master binds from the chosen index.
void TTable::applyOrder()
{
    if (!indexName_.isEmpty()) {
        const SqlIndexInfo *index = d->rows.info.index(indexName_);
        if (!index)
            databaseError(IndexNotFound.arg(indexName_));
        d->rows.orderColumns = index->columns;
    } else if (d->rows.info.primaryKeyIsEngineKey || d->rows.info.primaryKey.isEmpty()) {
        // With no index chosen, the engine's own key gives the order if it is the primary key or
        // if there is no primary key at all.
        d->rows.orderColumns = QStringList{d->rows.keyColumn};
    } else {
        d->rows.orderColumns = d->rows.info.primaryKey;
    }
    // Master fields pair with index columns by position. "CustNo;OrderNo" under an index on
    // (Customer, Number, Line) binds Customer and Number; under an index on Customer alone, the
    // second name has no partner and binds a column called OrderNo.
    const QStringList names = masterFields_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    d->rows.rangeColumns.clear();
    for (int i = 0; i < names.size(); ++i) {
        // Without an index of its own the detail binds the columns named like the master's.
        if (indexName_.isEmpty() || i >= d->rows.orderColumns.size())
            d->rows.rangeColumns.append(names.at(i).trimmed());
        else
            d->rows.rangeColumns.append(d->rows.orderColumns.at(i));
    }
    // A missing column is reported here, at the open or the change of a property, and not by a
    // later query.
    for (const QString &c : d->rows.rangeColumns)
        if (!d->rows.info.column(c))
            databaseError(FieldNotFound.arg(c));
    // The shape records which range columns an insert adds, not what they are called. Other range
    // columns could yield an equal shape, so the text must be dropped for the next insert to build
    // it anew.
    d->insertSql.clear();
    d->keys.forget();
}

// Works out the range from the master's current record. The table is unranged without a data
// source or master fields; ranged but empty when the master is closed or a master field is missing
// or null; otherwise ranged on the values. Unless forced, an unchanged result ends the call.
void TTable::masterChanged(bool force)
{
    const QStringList names = masterFields_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    TDataSet *master = masterLink_ ? masterLink_->dataSet() : nullptr;
    const bool ranged = masterLink_ && masterLink_->dataSource() && !names.isEmpty();
    QVariantList values;
    bool empty = false;
    if (ranged) {
        if (!master || !master->active())
            empty = true;
        // The loop goes on after a null, so values keeps one entry for each range column, at the
        // same position.
        for (const QString &name : names) {
            TField *f = master && master->active() ? master->findField(name.trimmed()) : nullptr;
            const QVariant v = f ? f->storageValue() : QVariant();
            if (TableRows::isNull(v))
                empty = true;
            values.append(v);
        }
    }
    if (!force && ranged == d->rows.ranged && empty == d->rows.emptyRange && values == d->rows.rangeValues)
        return;
    // The pending row is settled before the new values are stored: internalInsertRow takes range
    // columns without a field from rangeValues, and a later post would tie the row to the wrong
    // master record.
    if (editing())
        checkBrowseMode();
    d->rows.ranged = ranged;
    d->rows.emptyRange = empty;
    d->rows.rangeValues = values;
    // While the table is closed or still opening, the range is only recorded; there are no rows on
    // show to replace.
    if (!active() || state() == TDataSetState::dsOpening)
        return;
    // A key search begun under the old range is abandoned.
    if (state() == TDataSetState::dsSetKey)
        setState(TDataSetState::dsBrowse);
    // The keys describe the old range, so they must be dropped before rangeChanged makes the data
    // set look again.
    d->keys.forget();
    rangeChanged();
}

void TTable::setKey()
{
    checkActive();
    checkBrowseMode();
    // One null per field: gotoKey tells by the nulls at the end which key columns were not given.
    keyBuffer().assign(static_cast<size_t>(fieldCount()), QVariant());
    setState(TDataSetState::dsSetKey);
}

bool TTable::gotoKey()
{
    checkActive();
    if (state() == TDataSetState::dsSetKey) {
        updateRecord();
        setState(TDataSetState::dsBrowse);
    }
    // The key columns that have a field, up to the last one given a value.
    QStringList columns;
    QVariantList keyValues;
    for (const QString &c : d->rows.orderColumns) {
        auto it = std::find_if(d->rows.column.begin(), d->rows.column.end(),
                               [&](const QString &name) { return name.compare(c, Qt::CaseInsensitive) == 0; });
        if (it == d->rows.column.end())
            break;
        columns.append(c);
        keyValues.append(keyBuffer().at(static_cast<size_t>(it - d->rows.column.begin())));
    }
    while (!keyValues.isEmpty() && TableRows::isNull(keyValues.last())) {
        keyValues.removeLast();
        columns.removeLast();
    }

    std::optional<Key> found;
    if (!columns.isEmpty() && !d->rows.masterMissing()) {
        QVariantList values = d->rows.rangeValuesBound();
        values.append(keyValues);
        auto statement = d->rows.run(d->rows.dialect().findKey(d->rows.rowSet(true), columns), values);
        if (statement->step()) {
            found = statement->value(0).toLongLong();
            // The row comes with its key: standing on it needs no statement of its own.
            d->keys.keepRowFrom(*found, *statement);
        }
    }
    if (found)
        gotoFoundKey(*found);
    else
        gotoNoRecord();
    return found.has_value();
}

// Fills the key buffer through the fields, in the order of the index, then searches with gotoKey.
// Fewer values than key columns are accepted; more are an error.
bool TTable::findKey(const QVariantList &keyValues)
{
    setKey();
    try {
        int i = 0;
        for (const QString &c : d->rows.orderColumns) {
            if (i >= keyValues.size())
                break;
            TField *f = nullptr;
            // Field n and column n belong together, so the position of the column's name finds the
            // field.
            for (size_t n = 0; n < d->rows.column.size(); ++n)
                if (d->rows.column[n].compare(c, Qt::CaseInsensitive) == 0)
                    f = field(static_cast<int>(n));
            if (!f)
                databaseError(FieldNotFound.arg(c));
            f->setAsVariant(keyValues.at(i++));
        }
        // i counts the values placed, so one left over means the order columns ran out first.
        if (i < keyValues.size())
            databaseError(QStringLiteral("Too many key values for the index"));
    } catch (...) {
        // Without this a rejected value would leave the table in dsSetKey.
        setState(TDataSetState::dsBrowse);
        throw;
    }
    return gotoKey();
}

// ---- storage -------------------------------------------------------------------------

void TTable::internalOpen()
{
    describe(true);
    applyOrder();
    masterChanged(true);
}

// What the table shows of its database table: its columns, its key, the fields' columns.
// Without persistent fields the table makes one per column when `makeFields` allows.
void TTable::describe(bool makeFields)
{
    if (tableName_.isEmpty())
        databaseError(QStringLiteral("Missing TableName property"));
    d->keys.forget();
    d->readSql.clear();
    d->rows.db = Session().database(databaseName_);
    std::optional<SqlTableInfo> info = d->rows.db->table(tableName_);
    // A description kept from earlier may predate an index or a column made since elsewhere.
    if (!info || !describesFields(*info)) {
        d->rows.db->forgetDescriptions();
        info = d->rows.db->table(tableName_);
    }
    if (!info)
        databaseError(TableNotFound.arg(tableName_));
    d->rows.info = *info;
    if (d->rows.info.primaryKeyIsEngineKey)
        d->rows.keyColumn = d->rows.info.primaryKey.first();
    else if (d->rows.info.column(EngineKeyColumn))
        d->rows.keyColumn = EngineKeyColumn;
    else
        d->rows.keyColumn = QStringLiteral("rowid");

    if (fieldCount() == 0 && makeFields) {
        for (const SqlColumnInfo &c : d->rows.info.columns) {
            if (c.name.compare(EngineKeyColumn, Qt::CaseInsensitive) == 0)
                continue;
            const bool engineKey = c.name.compare(d->rows.keyColumn, Qt::CaseInsensitive) == 0;
            attachDefaultField(createDefaultField(c.name, c.declaredType, engineKey));
        }
    }
    d->rows.column.assign(static_cast<size_t>(fieldCount()), QString());
    for (int i = 0; i < fieldCount(); ++i) {
        TField *f = field(i);
        if (f->calculated())
            continue;
        const SqlColumnInfo *c = d->rows.info.column(f->fieldName());
        if (!c)
            databaseError(FieldNotFound.arg(f->fieldName()));
        d->rows.column[static_cast<size_t>(i)] = c->name;
    }
    d->rows.readColumns.clear();
    d->rows.readFields.clear();
    for (size_t i = 0; i < d->rows.column.size(); ++i) {
        if (d->rows.column[i].isEmpty())
            continue;
        d->rows.readColumns.append(d->rows.column[i]);
        d->rows.readFields.push_back(i);
    }
}

void TTable::readAhead(const QVariantList &rangeValues, bool fromEnd)
{
    readAheadWith([&] {
        if (!rangeValues.isEmpty()) {
            d->rows.ranged = true;
            d->rows.emptyRange = false;
            d->rows.rangeValues = rangeValues;
        }
        d->keys.readAheadFirstChunk(false);
        if (fromEnd)
            d->keys.readAheadFirstChunk(true);
    });
}

void TTable::readAheadKey(const QVariantList &keyValues)
{
    readAheadWith([&] {
        const QStringList columns = d->rows.orderColumns.mid(0, static_cast<int>(keyValues.size()));
        if (columns.size() != keyValues.size() || d->rows.masterMissing())
            return;
        QVariantList values = d->rows.rangeValuesBound();
        values.append(keyValues);
        d->rows.db->readAhead(d->rows.dialect().findKey(d->rows.rowSet(true), columns), values);
    });
}

void TTable::readAheadRefresh()
{
    if (active())
        readAheadWith([&] { d->keys.readAheadAfterWrite(); });
}

// Runs `ask` on the table's description, made for the purpose when the table is closed, and
// leaves the table as it was. Reading ahead never fails: what goes wrong is the open's to say.
void TTable::readAheadWith(const std::function<void()> &ask)
{
    const TableRows kept = d->rows;
    try {
        // A connection without round trips to save reads nothing ahead.
        if (!Session().database(databaseName_)->exchanges())
            return;
        if (!active()) {
            if (fieldCount() == 0)
                return;
            describe(false);
            applyOrder();
        }
        ask();
    } catch (const Exception &) {
    }
    if (!active()) {
        d->rows = kept;
        return;
    }
    d->rows.ranged = kept.ranged;
    d->rows.emptyRange = kept.emptyRange;
    d->rows.rangeValues = kept.rangeValues;
}

// Whether a table's description holds the chosen index and every persistent field's column.
bool TTable::describesFields(const SqlTableInfo &info) const
{
    if (!indexName_.isEmpty() && !info.index(indexName_))
        return false;
    for (int i = 0; i < fieldCount(); ++i)
        if (!field(i)->calculated() && !info.column(field(i)->fieldName()))
            return false;
    return true;
}

void TTable::internalClose()
{
    d->keys.forget();
    d->readSql.clear();
    d->rows.readColumns.clear();
    d->rows.readFields.clear();
    d->insertSql.clear();
    d->insertShape.clear();
    d->rows.column.clear();
    d->rows.db.reset();
    // Counted on the connection just let go: the next one counts afresh.
    d->refreshedAt.reset();
}

// This and the position methods below pass straight to TableKeys, which follows the order and
// range held in rows.
int TTable::internalRowCount()
{
    return d->keys.count();
}

int TTable::internalRowCountUpTo(int limit)
{
    return d->keys.countUpTo(limit);
}

std::optional<TDataSet::Key> TTable::internalKeyAt(int position)
{
    return d->keys.keyAt(position);
}

int TTable::internalPositionOf(Key key)
{
    return d->keys.positionOf(key);
}

std::optional<int> TTable::internalKnownRowCount()
{
    return d->keys.knownCount();
}

std::optional<TDataSet::Key> TTable::internalKeyFromEnd(int fromEnd)
{
    return d->keys.keyFromEnd(fromEnd);
}

int TTable::internalPositionFromEndOf(Key key)
{
    return d->keys.positionFromEndOf(key);
}

bool TTable::internalReadRow(Key key, Row &row, Row *raw)
{
    if (d->rows.masterMissing())
        return false;
    // A row a walk or search read along with its key, while nothing changed it since.
    if (const QVariantList *read = d->keys.rowRead(key)) {
        fillRow(row, raw, [&](int n) { return read->value(n); });
        return true;
    }
    if (d->readSql.isEmpty())
        d->readSql = d->rows.dialect().selectRow(d->rows.info.name, d->rows.readColumns, d->rows.keyColumn);
    auto statement = d->rows.db->prepare(d->readSql);
    statement->bind(1, QVariant(static_cast<qlonglong>(key)));
    if (!statement->step())
        return false;
    QVariantList stored;
    for (int n = 0; n < static_cast<int>(d->rows.readFields.size()); ++n)
        stored.append(statement->value(n));
    fillRow(row, raw, [&](int n) { return stored.value(n); });
    // Kept as a walk's rows are: read again when the table is.
    if (d->rows.db->transactionDepth() == 0)
        d->keys.keepRowRead(key, std::move(stored));
    return true;
}

// A row's fields from its read columns' stored values (`stored(n)`: the n-th read column), and
// those values as stored into raw when it is given.
void TTable::fillRow(Row &row, Row *raw, const std::function<QVariant(int)> &stored) const
{
    for (size_t n = 0; n < d->rows.readFields.size(); ++n) {
        const size_t i = d->rows.readFields[n];
        const QVariant value = stored(static_cast<int>(n));
        if (i < row.size())
            row[i] = fields()[i]->fromDatabase(value);
        if (raw && i < raw->size())
            (*raw)[i] = value;
    }
}

// The range's row as stored now, looked for under the range's lock: a row that another
// connection's save of the same range made after this table read the range, committed before
// the lock was given to this save. None when the range has no row yet; this save's insert then
// comes before the other's look.
std::optional<TDataSet::Key> TTable::rowMadeMeanwhile()
{
    const SqlDialect &dialect = d->rows.dialect();
    const QString lock = dialect.lockRange(d->rows.info.name, static_cast<int>(d->rows.rangeColumns.size()));
    if (!lock.isEmpty()) {
        QVariantList values{d->rows.info.name};
        values.append(d->rows.rangeValues);
        auto statement = d->rows.run(lock, values);
        statement->step();
    }
    QVariantList values = d->rows.rangeValues;
    values.append(QVariant(1));
    auto statement = d->rows.run(dialect.selectKeys(d->rows.rowSet(), nullptr), values);
    if (!statement->step())
        return std::nullopt;
    return statement->value(0).toLongLong();
}

// What a new record writes into a row already stored: its fields that hold another value than
// the one taken as read (null, until a conflict showed what is stored). The range's columns
// hold the range's values on both sides, and the engine key is the stored row's.
std::vector<size_t> TTable::fieldsToWrite(const Row &row, Row &originalRaw) const
{
    originalRaw.resize(d->rows.column.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < d->rows.column.size() && i < row.size(); ++i) {
        const QString &c = d->rows.column[i];
        if (c.isEmpty() || c.compare(d->rows.keyColumn, Qt::CaseInsensitive) == 0 || d->rows.isRangeColumn(c))
            continue;
        const QVariant read = fields()[i]->fromDatabase(originalRaw[i]);
        const bool rowNull = TableRows::isNull(row[i]);
        const bool readNull = TableRows::isNull(read);
        if (rowNull != readNull || (!rowNull && row[i] != read))
            changed.push_back(i);
    }
    return changed;
}

TDataSet::Key TTable::internalInsertRow(const Row &row, Row &originalRaw)
{
    internalCheckCanModify();
    if (oneRowPerRange_ && d->rows.ranged) {
        if (const std::optional<Key> stored = rowMadeMeanwhile()) {
            writeGuarded(*stored, row, fieldsToWrite(row, originalRaw), originalRaw, false);
            return *stored;
        }
    }
    // Which columns a row writes decides the statement's text; it is made once per shape.
    std::vector<bool> shape;
    QVariantList values;
    for (size_t i = 0; i < d->rows.column.size(); ++i) {
        const QString &c = d->rows.column[i];
        // An engine key left empty is the engine's to assign.
        const bool written = !c.isEmpty() && !(c.compare(d->rows.keyColumn, Qt::CaseInsensitive) == 0 && TableRows::isNull(row[i]));
        shape.push_back(written);
        if (written)
            values.append(row[i]);
    }
    // Range columns without a field of their own still tie the row to its master.
    std::vector<int> uncovered;
    if (d->rows.ranged) {
        for (int r = 0; r < d->rows.rangeColumns.size(); ++r) {
            const QString &c = d->rows.rangeColumns.at(r);
            const bool covered = std::any_of(d->rows.column.begin(), d->rows.column.end(),
                                             [&](const QString &name) { return name.compare(c, Qt::CaseInsensitive) == 0; });
            if (covered)
                continue;
            uncovered.push_back(r);
            values.append(d->rows.rangeValues.value(r));
        }
    }
    for (int r = 0; r < d->rows.rangeColumns.size(); ++r)
        shape.push_back(std::find(uncovered.begin(), uncovered.end(), r) != uncovered.end());
    if (d->insertShape != shape || d->insertSql.isEmpty()) {
        QStringList names;
        for (size_t i = 0; i < d->rows.column.size(); ++i)
            if (shape[i])
                names.append(d->rows.column[i]);
        for (int r : uncovered)
            names.append(d->rows.rangeColumns.at(r));
        d->insertSql = d->rows.dialect().insertRow(d->rows.info.name, names, d->rows.keyColumn, d->rows.readColumns);
        d->insertShape = shape;
    }
    d->keys.writeStarts();
    // The new row's key comes with its answer, with the commit or the first statement after.
    PendingWrite write{TableKeys::Write::Insert, d->rows.db->runAhead(d->insertSql, values), 0,
                       d->rows.orderedByKeyInRange(row)};
    write.keyAssigned = true;
    for (size_t i = 0; i < d->rows.column.size(); ++i)
        if (shape[i] && d->rows.column[i].compare(d->rows.keyColumn, Qt::CaseInsensitive) == 0)
            write.keyAssigned = false;
    d->pending = std::move(write);
    return 0;
}

// The row as the post's write gave it back, and its key; a write whose answer has not come
// yet (it goes with the commit) is taken after the commit, in internalStored.
TDataSet::Key TTable::internalWritten(Key key, Row &stored, bool handled)
{
    if (!d->pending)
        return TDataSet::internalWritten(key, stored, handled);
    const bool inserted = d->pending->kind == TableKeys::Write::Insert;
    if (d->pending->answer->ready())
        key = takeWritten(stored);
    else if (!inserted)
        key = d->pending->key;
    // What handlers made of the row is read as it stands at the commit, with it.
    if (handled) {
        if (d->readSql.isEmpty())
            d->readSql = d->rows.dialect().selectRow(d->rows.info.name, d->rows.readColumns, d->rows.keyColumn);
        if (!inserted || !d->pending)
            d->readBack = d->rows.db->runAhead(d->readSql, {QVariant(static_cast<qlonglong>(key))});
        else if (const QString sql = d->rows.dialect().selectRowInsertedLast(d->rows.info.name, d->rows.readColumns,
                                                                            d->rows.keyColumn);
                 !sql.isEmpty() && d->pending->keyAssigned)
            d->readBack = d->rows.db->runAhead(sql, {});
    }
    return key;
}

TDataSet::Key TTable::internalStored(Key key, Row &stored)
{
    // Inside a transaction of someone else's an update's answer comes with that transaction's
    // commit: the row stands as written until then, and a guard that holds it back fails that
    // commit, told as this post's failure (onPostError) before it is raised.
    if (d->pending && d->pending->settledEarly && !d->pending->answer->ready() && !d->readBack &&
        d->rows.db->transactionDepth() > 0) {
        const PendingWrite write = std::move(*d->pending);
        d->pending.reset();
        *write.settledEarly = true;
        stored = write.row;
        return write.key;
    }
    if (d->pending)
        key = takeWritten(stored);
    const std::shared_ptr<SqlAnswer> answer = std::move(d->readBack);
    d->readBack.reset();
    if (answer && answer->rowCount() > 0)
        fillRow(stored, nullptr, [&](int n) { return answer->value(0, n); });
    return key;
}

// Takes the pending write's answer: the row as stored, and its key.
TDataSet::Key TTable::takeWritten(Row &stored)
{
    const PendingWrite write = std::move(*d->pending);
    d->pending.reset();
    SqlAnswer &answer = *write.answer;
    const bool inserted = write.kind == TableKeys::Write::Insert;
    if (answer.rowCount() < 1) {
        if (inserted)
            databaseError(QStringLiteral("The new row got no key"));
        heldBack(write);
    }
    const int firstColumn = inserted ? 1 : 0;
    fillRow(stored, nullptr, [&](int n) { return answer.value(0, firstColumn + n); });
    if (inserted) {
        const Key key = answer.value(0, 0).toLongLong();
        d->keys.written(TableKeys::Write::Insert, key, write.keepKeys);
        return key;
    }
    if (write.keepKeys)
        d->keys.written(TableKeys::Write::Update, write.key);
    return write.key;
}

// Each column written carries its own guard: it must still hold what was read, or already
// the new value (a second post of the same values, another clerk typing the same). When any
// guard fails nothing of the row is written, and a second look tells a row deleted from a
// value changed, and which.
void TTable::internalUpdateRow(Key key, const Row &row, const std::vector<size_t> &fields, Row &originalRaw)
{
    internalCheckCanModify();
    writeGuarded(key, row, fields, originalRaw, true);
}

// The guarded update of a stored row. One the keys read do not hold (another writer's row)
// makes them be read again.
void TTable::writeGuarded(Key key, const Row &row, const std::vector<size_t> &fields, Row &originalRaw, bool inKeysRead)
{
    if (!inKeysRead)
        d->keys.forget();
    QStringList columns;
    std::vector<size_t> written;
    QVariantList values;
    for (const size_t i : fields) {
        if (i >= d->rows.column.size())
            continue;
        const QString &c = d->rows.column[i];
        if (c.isEmpty() || c.compare(d->rows.keyColumn, Qt::CaseInsensitive) == 0)
            continue;
        values.append(row[i]);
        values.append(originalRaw[i]);
        columns.append(c);
        written.push_back(i);
    }
    values.append(QVariant(static_cast<qlonglong>(key)));
    if (!columns.isEmpty()) {
        // Only a changed order or range value moves the row.
        const QStringList order = d->rows.fullOrder();
        const bool moves = std::any_of(columns.begin(), columns.end(), [&](const QString &c) {
            return order.contains(c, Qt::CaseInsensitive) || d->rows.isRangeColumn(c);
        });
        d->keys.writeStarts();
        // Whether a guard held it back is seen when its answer comes (internalWritten).
        const QString sql = d->rows.dialect().updateRow(d->rows.info.name, columns, d->rows.keyColumn, d->rows.readColumns);
        PendingWrite write{TableKeys::Write::Update, nullptr, key, inKeysRead && !moves, columns, written, values,
                           &originalRaw};
        write.row = row;
        write.settledEarly = std::make_shared<bool>(false);
        try {
            write.answer =
                d->rows.db->runGuardedAhead(sql, values, [this, early = write.settledEarly](EDBEngineError &e) {
                    TDataAction action = TDataAction::daFail;
                    if (*early && onPostError)
                        onPostError(this, e, action);
                });
        } catch (const EDBEngineError &e) {
            // Held back at once, where nothing waits for the server.
            if (e.kind() == DbErrorKind::Conflict)
                heldBack(write);
            throw;
        }
        d->pending = std::move(write);
        return;
    }
    // Nothing to write: does the row still exist? The answer comes with the commit of the
    // post's transaction (or of one around it), which a row gone fails.
    const auto gone = [](const EDBEngineError &e) {
        if (e.kind() == DbErrorKind::Conflict)
            databaseError(RowGone);
    };
    try {
        d->rows.db->runGuardedAhead(d->rows.dialect().probeRow(d->rows.info.name, columns, d->rows.keyColumn), values,
                                    gone);
    } catch (const EDBEngineError &e) {
        gone(e);
        throw;
    }
}

// An update that wrote nothing: the row is gone, or a value another writer stored since it
// was read held it back, and which.
void TTable::heldBack(const PendingWrite &write)
{
    auto statement =
        d->rows.run(d->rows.dialect().probeRow(d->rows.info.name, write.columns, d->rows.keyColumn), write.values);
    if (!statement->step())
        databaseError(RowGone);
    // The next post of this record is the user's answer: it writes over what is stored now.
    for (size_t n = 0; n < write.written.size(); ++n)
        if (statement->value(static_cast<int>(2 * n + 1)).toLongLong() == 0)
            (*write.originalRaw)[write.written[n]] = statement->value(static_cast<int>(2 * n + 2));
    throw EDBEngineError(RowChanged, DbErrorKind::Conflict);
}

void TTable::internalDeleteRow(Key key)
{
    internalCheckCanModify();
    d->keys.writeStarts();
    // Goes with the statements after it; what it removed is looked at as its transaction ends.
    d->pendingDelete = std::make_pair(
        key, d->rows.db->executeAhead(d->rows.dialect().deleteRow(d->rows.info.name, d->rows.keyColumn),
                                      QVariantList{QVariant(static_cast<qlonglong>(key))}));
}

// A server that cannot tell what others did has its rows read again at every refresh; a
// refresh that follows the last one by a moment, with nothing said to the server in between
// (a save's two collections of what its controls hold), would read what that one read, and
// keeps it.
constexpr qint64 RefreshHoldsMs = 1000;
void TTable::internalRefresh()
{
    const std::optional<quint64> now = d->rows.db->exchanges();
    if (now && d->refreshedAt == now && d->refreshedSince.isValid() && d->refreshedSince.elapsed() < RefreshHoldsMs)
        return;
    d->keys.refresh();
}

void TTable::internalRefreshed()
{
    d->refreshedAt = d->rows.db->exchanges();
    d->refreshedSince.start();
}

void TTable::internalTransaction(const std::function<void()> &work)
{
    try {
        d->rows.db->transaction([&] {
            work();
            if (const auto deleted = std::exchange(d->pendingDelete, std::nullopt)) {
                // A row another program had removed already: the range is not what was read.
                // (Where the answer comes only with the commit, the range is read again anyway.)
                if (deleted->second->ready() && deleted->second->get() == 1)
                    d->keys.written(TableKeys::Write::Delete, deleted->first);
            }
            d->keys.readAheadAfterWrite();
        });
    } catch (...) {
        // What the write left waiting went with its transaction.
        const std::optional<PendingWrite> write = std::exchange(d->pending, std::nullopt);
        d->readBack.reset();
        d->pendingDelete.reset();
        d->keys.transactionEnded(false);
        // A guard held the update back: say what another writer changed, for the next post.
        if (write && write->kind == TableKeys::Write::Update && isConflict(std::current_exception()))
            heldBack(*write);
        throw;
    }
    d->keys.transactionEnded(true);
}

void TTable::internalCheckCanModify()
{
    // Insert, update and delete each call this first, so nothing is written while the master is
    // missing.
    if (d->rows.masterMissing())
        databaseError(MasterMissing);
}

void TTable::internalInitRecord(Row &row)
{
    // Gives a new row the master's values in the range columns that have a field;
    // internalInsertRow adds those that have none.
    if (!d->rows.ranged || d->rows.masterMissing())
        return;
    for (int r = 0; r < d->rows.rangeColumns.size(); ++r)
        for (size_t i = 0; i < d->rows.column.size() && i < row.size(); ++i)
            if (d->rows.column[i].compare(d->rows.rangeColumns.at(r), Qt::CaseInsensitive) == 0)
                row[i] = fields()[i]->fromDatabase(d->rows.rangeValues.value(r));
}
