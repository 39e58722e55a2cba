// SPDX-License-Identifier: MIT
#include "platform/db/Table.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqlDriver.h"

#include <algorithm>

namespace {
const QString TableNotFound = QStringLiteral("Table does not exist: %1");
const QString IndexNotFound = QStringLiteral("Index '%1' not found");
const QString FieldNotFound = QStringLiteral("Field '%1' not found");
const QString MasterMissing = QStringLiteral("Master record missing");
const QString RowGone = QStringLiteral("Record not found: it was deleted by another user");
const QString RowChanged = QStringLiteral("Record changed by another user");

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}
} // namespace

// Hears the master data source: every move, re-read or state change of the master may give
// the detail another range.
class TTable::MasterLink : public TDataLink {
public:
    explicit MasterLink(TTable *table) : table_(table) {}

protected:
    void activeChanged() override { table_->masterChanged(false); }
    void dataSetChanged() override { table_->masterChanged(false); }
    void recordChanged(TField *field) override
    {
        if (!field)
            table_->masterChanged(false);
    }
    // The master is about to leave its record: the detail's pending row goes first, while it
    // still belongs to that record.
    void checkBrowseMode() override
    {
        if (table_->active() && table_->editing())
            table_->checkBrowseMode();
    }

private:
    TTable *table_;
};

struct TTable::Impl {
    std::shared_ptr<SqlDriver> db;
    SqlTableInfo info;
    QString keyColumn;           // the engine key of a row
    std::vector<QString> column; // per field; empty for calculated fields
    QStringList orderColumns;    // the chosen index's columns (or the primary key)
    QStringList rangeColumns;    // the leading order columns the master values bind
    QVariantList rangeValues;    // the master's values while a link is in force
    bool ranged = false;
    bool emptyRange = false;     // linked, but the master stands on no row
    bool requiresMaster = false;

    // No master row to belong to: nothing is shown and nothing may be written.
    bool masterMissing() const { return ranged ? emptyRange : requiresMaster; }

    const SqlDialect &dialect() const { return db->dialect(); }

    // The rows shown, as the driver's statements take them.
    SqlRowSet rowSet() const
    {
        return SqlRowSet{info.name, keyColumn, fullOrder(), ranged ? rangeColumns : QStringList()};
    }
    // The range's values, first in every statement over the range.
    QVariantList rangeValuesBound() const { return ranged ? rangeValues : QVariantList(); }

    std::unique_ptr<SqlStatement> run(const QString &sql, const QVariantList &values) const
    {
        auto statement = db->prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement->bind(i + 1, values.at(i));
        return statement;
    }

    // The keys of the range in order, read in growing chunks as far as positions are asked
    // for: a table opened before its master link must not read a million keys to stand on
    // its first row. The chunk doubles, so walking the whole range still costs about one
    // pass; a count or a position is asked of the database without reading keys.
    struct Keys {
        std::vector<Key> loaded;
        QVariantList lastOrder; // the order values of the last row loaded
        bool complete = false;
        std::optional<int> count;
        // The last rows of the range, last first, read backwards once the count is known and
        // a position lies nearer the end than the keys read from the start: standing on or
        // showing the last rows of a long range reads only those.
        std::vector<Key> tail;
        QVariantList tailOrder; // the order values of the earliest row in the tail
        bool tailComplete = false;
        // The database as the keys were read; none when the driver cannot tell.
        std::optional<SqlChangeMark> mark;
    };
    std::optional<Keys> keys;
    QString readSql;                // the statement that reads one row, made once per open
    std::vector<size_t> readFields; // the fields its result columns go to
    QString insertSql;              // the last insert statement, for rows that write
    std::vector<bool> insertShape;  // these columns
    static constexpr int FirstChunk = 8;

    // A row this table wrote, with the keys read before it, held until the write's
    // transaction is known committed: only then may the keys be brought up to date rather
    // than read again. A rollback or error drops both.
    struct OwnWrite {
        enum class Kind { Insert, Update, Delete } kind;
        Key key;
        bool placeKnown; // an insert ordered by its key alone within the range
        SqlChangeMark after;
        Keys keys;
    };
    std::optional<OwnWrite> ownWrite;

    Keys &rowKeys()
    {
        if (!keys) {
            keys.emplace(Keys{});
            keys->mark = db->changeMark(info.name);
            if (masterMissing()) {
                keys->complete = true;
                keys->count = 0;
            }
        }
        return *keys;
    }

    void forgetKeys() { keys.reset(); }

    // Before a write of ours: the keys, when nobody changed the table since they were read;
    // until the write is settled the table reads keys anew.
    std::optional<Keys> takeKeysForOwnWrite()
    {
        std::optional<Keys> taken;
        if (keys && keys->mark && db->changeMark(info.name) == keys->mark)
            taken = std::move(keys);
        keys.reset();
        return taken;
    }

    void holdOwnWrite(std::optional<Keys> taken, OwnWrite::Kind kind, Key key, bool placeKnown = false)
    {
        ownWrite.reset();
        if (!taken)
            return;
        const std::optional<SqlChangeMark> after = db->changeMark(info.name);
        if (after)
            ownWrite = OwnWrite{kind, key, placeKnown, *after, std::move(*taken)};
    }

    // The transaction around our write has ended well. Committed (no transaction left open
    // around it) and with nothing else written to the table since the write itself, the keys
    // read before take the row into account; keys read meanwhile are right as they are.
    void settleOwnWrite()
    {
        std::optional<OwnWrite> w = std::move(ownWrite);
        ownWrite.reset();
        if (db->transactionDepth() > 0) {
            forgetKeys();
            return;
        }
        if (!w || keys || db->changeMark(info.name) != w->after)
            return;
        keys = std::move(w->keys);
        keys->mark = w->after;
        switch (w->kind) {
        case OwnWrite::Kind::Insert:
            keepInserted(w->key, w->placeKnown);
            break;
        case OwnWrite::Kind::Delete:
            keepDeleted(w->key);
            break;
        case OwnWrite::Kind::Update:
            break;
        }
    }

    // Whether a row just stored with these values belongs to the range with its engine key
    // alone ordering it among the range's rows (every other order column is bound by the
    // range): only then is its place known without asking.
    bool orderedByKeyInRange(const Row &row) const
    {
        for (const QString &c : orderColumns)
            if (c.compare(keyColumn, Qt::CaseInsensitive) != 0 && !isRangeColumn(c))
                return false;
        for (int r = 0; r < rangeColumns.size(); ++r)
            for (size_t i = 0; i < column.size() && i < row.size(); ++i)
                if (column[i].compare(rangeColumns.at(r), Qt::CaseInsensitive) == 0 && row[i] != rangeValues.value(r))
                    return false;
        return true;
    }

    // The highest key the list holds or goes on reading after. The engine may give a new row
    // the key of one deleted; a walk that resumes after that deleted row would pass it by.
    std::optional<Key> highestKnownKey(const Keys &k) const
    {
        std::optional<Key> highest;
        const auto raise = [&](Key key) {
            if (!highest || key > *highest)
                highest = key;
        };
        if (!k.loaded.empty())
            raise(k.loaded.back());
        if (!k.complete && !k.lastOrder.isEmpty())
            raise(engineKeyOf(k.lastOrder));
        if (!k.tail.empty())
            raise(k.tail.front());
        return highest;
    }

    Key engineKeyOf(const QVariantList &orderValues) const
    {
        const QStringList order = fullOrder();
        for (int i = 0; i < order.size(); ++i)
            if (order.at(i).compare(keyColumn, Qt::CaseInsensitive) == 0)
                return orderValues.value(i).toLongLong();
        return 0;
    }

    // Our own new row: what is known of the range stays known when the row goes after every
    // row known; anywhere else the range is read again.
    void keepInserted(Key key, bool placeKnown)
    {
        Keys &k = *keys;
        const std::optional<Key> highest = highestKnownKey(k);
        if (!placeKnown || (highest && key <= *highest)) {
            forgetKeys();
            return;
        }
        if (k.complete) {
            k.loaded.push_back(key);
            k.count = static_cast<int>(k.loaded.size());
            return;
        }
        if (k.tail.empty()) {
            // The end is unread: the walk from the start comes to the row in its turn.
            if (k.count)
                ++*k.count;
            return;
        }
        if (!k.count) {
            forgetKeys();
            return;
        }
        ++*k.count;
        k.tail.insert(k.tail.begin(), key);
    }

    // Our own row deleted: it leaves the rows known where it was one of them.
    void keepDeleted(Key key)
    {
        Keys &k = *keys;
        const auto inLoaded = std::find(k.loaded.begin(), k.loaded.end(), key);
        const auto inTail = std::find(k.tail.begin(), k.tail.end(), key);
        if (inLoaded == k.loaded.end() && inTail == k.tail.end()) {
            // Read as far as the range goes and not there: it was none of the range's rows.
            if (!k.complete)
                forgetKeys();
            return;
        }
        if (inLoaded != k.loaded.end())
            k.loaded.erase(inLoaded);
        if (inTail != k.tail.end())
            k.tail.erase(inTail);
        if (k.count)
            --*k.count;
    }

    // Loads keys until position `position` is known or the range is exhausted. Each chunk
    // starts after the last row read (by its order values, not by a count of rows), so rows
    // another program adds or removes meanwhile neither repeat nor hide rows of the range.
    void loadKeysThrough(int position)
    {
        Keys &k = rowKeys();
        const QStringList order = fullOrder();
        while (!k.complete && static_cast<int>(k.loaded.size()) <= position) {
            // At least as far as the position asked, so a screenful of rows is one query.
            const int chunk = std::max({FirstChunk, static_cast<int>(k.loaded.size()),
                                        position + 1 - static_cast<int>(k.loaded.size())});
            const SqlRowSet rows = rowSet();
            QVariantList values = rangeValuesBound();
            std::vector<bool> afterNull;
            if (!k.loaded.empty()) {
                bool unbound = false;
                for (int i = 0; i < order.size(); ++i) {
                    const QVariant &v = k.lastOrder.at(i);
                    afterNull.push_back(isNullValue(v));
                    if (isRangeColumn(order.at(i)))
                        continue;
                    unbound = true;
                    if (!isNullValue(v))
                        values.append(v);
                }
                if (!unbound) {
                    // The range binds every order column: its one row is read.
                    k.complete = true;
                    k.count = static_cast<int>(k.loaded.size());
                    break;
                }
            }
            values.append(chunk);
            auto statement = run(dialect().selectKeys(rows, k.loaded.empty() ? nullptr : &afterNull), values);
            int read = 0;
            while (statement->step()) {
                k.loaded.push_back(statement->value(0).toLongLong());
                ++read;
                if (read == chunk) {
                    k.lastOrder.clear();
                    for (int i = 0; i < order.size(); ++i)
                        k.lastOrder.append(statement->value(i + 1));
                }
            }
            if (read < chunk) {
                k.complete = true;
                k.count = static_cast<int>(k.loaded.size());
            }
        }
    }

    // Reads keys backwards until the row `fromEnd` rows before the last is known or the
    // range is exhausted, each chunk before the earliest row read, like loadKeysThrough.
    void loadTailThrough(int fromEnd)
    {
        Keys &k = rowKeys();
        const QStringList order = fullOrder();
        while (!k.tailComplete && static_cast<int>(k.tail.size()) <= fromEnd) {
            const int chunk = std::max({FirstChunk, static_cast<int>(k.tail.size()),
                                        fromEnd + 1 - static_cast<int>(k.tail.size())});
            QVariantList values = rangeValuesBound();
            std::vector<bool> beforeNull;
            if (!k.tail.empty()) {
                for (int i = 0; i < order.size(); ++i) {
                    const QVariant &v = k.tailOrder.at(i);
                    beforeNull.push_back(isNullValue(v));
                    if (!isRangeColumn(order.at(i)) && !isNullValue(v))
                        values.append(v);
                }
            }
            values.append(chunk);
            auto statement = run(dialect().selectKeysBackward(rowSet(), k.tail.empty() ? nullptr : &beforeNull), values);
            int read = 0;
            while (statement->step()) {
                k.tail.push_back(statement->value(0).toLongLong());
                ++read;
                if (read == chunk) {
                    k.tailOrder.clear();
                    for (int i = 0; i < order.size(); ++i)
                        k.tailOrder.append(statement->value(i + 1));
                }
            }
            if (read < chunk)
                k.tailComplete = true;
        }
    }

    // Whether a position is better found from the end: the count is known (nothing here
    // counts the rows for it) and the position lies nearer the end than the keys read.
    bool nearerTheEnd(int position)
    {
        const Keys &k = rowKeys();
        if (k.complete || !k.count || position >= *k.count)
            return false;
        const int fromEnd = *k.count - 1 - position;
        return fromEnd < static_cast<int>(k.tail.size()) || fromEnd < position - static_cast<int>(k.loaded.size());
    }

    std::optional<Key> keyAt(int position)
    {
        if (position < 0)
            return std::nullopt;
        if (nearerTheEnd(position)) {
            const Keys &k = rowKeys();
            const int fromEnd = *k.count - 1 - position;
            loadTailThrough(fromEnd);
            if (fromEnd < static_cast<int>(k.tail.size()))
                return k.tail[static_cast<size_t>(fromEnd)];
        }
        loadKeysThrough(position);
        const Keys &k = rowKeys();
        if (static_cast<size_t>(position) >= k.loaded.size())
            return std::nullopt;
        return k.loaded[static_cast<size_t>(position)];
    }

    int rowCount()
    {
        Keys &k = rowKeys();
        if (!k.count) {
            auto statement = run(dialect().countRows(rowSet()), rangeValuesBound());
            k.count = statement->step() ? static_cast<int>(statement->value(0).toLongLong()) : 0;
        }
        return *k.count;
    }

    // The order columns with the engine key last: together they order rows uniquely.
    QStringList fullOrder() const
    {
        QStringList order = orderColumns;
        if (!orderColumns.contains(keyColumn, Qt::CaseInsensitive))
            order.append(keyColumn);
        return order;
    }

    bool isRangeColumn(const QString &c) const
    {
        return ranged && rangeColumns.contains(c, Qt::CaseInsensitive);
    }

    int positionOf(Key key)
    {
        Keys &k = rowKeys();
        const auto it = std::find(k.loaded.begin(), k.loaded.end(), key);
        if (it != k.loaded.end())
            return static_cast<int>(it - k.loaded.begin());
        if (k.complete)
            return -1;
        const auto inTail = std::find(k.tail.begin(), k.tail.end(), key);
        if (inTail != k.tail.end() && k.count)
            return *k.count - 1 - static_cast<int>(inTail - k.tail.begin());
        const std::optional<int> counted = countRowsBefore(key);
        if (counted)
            return *counted;
        // A null among the row's order values: nulls sort first, which a comparison does not
        // express simply; read keys until the row turns up.
        while (!k.complete) {
            const size_t from = k.loaded.size();
            loadKeysThrough(static_cast<int>(from));
            const auto found = std::find(k.loaded.begin() + static_cast<std::ptrdiff_t>(from), k.loaded.end(), key);
            if (found != k.loaded.end())
                return static_cast<int>(found - k.loaded.begin());
        }
        return -1;
    }

    // The position of a row as the number of rows of the range ordered before it, -1 when it
    // is not in the range, nullopt when one of its order values is null.
    std::optional<int> countRowsBefore(Key key)
    {
        const QStringList order = fullOrder();
        const SqlRowSet rows = rowSet();
        QVariantList values = rangeValuesBound();
        {
            QVariantList find = values;
            find.append(static_cast<qlonglong>(key));
            auto statement = run(dialect().selectOrderValues(rows), find);
            if (!statement->step())
                return -1;
            for (int i = 0; i < order.size(); ++i) {
                const QVariant v = statement->value(i);
                if (isNullValue(v))
                    return std::nullopt;
                if (!isRangeColumn(order.at(i)))
                    values.append(v);
            }
        }
        if (static_cast<int>(values.size()) == static_cast<int>(rangeValuesBound().size()))
            return 0;
        auto statement = run(dialect().countBefore(rows), values);
        return statement->step() ? static_cast<int>(statement->value(0).toLongLong()) : 0;
    }

    void selectColumns(QStringList &names, std::vector<size_t> &fieldIndexes) const
    {
        for (size_t i = 0; i < column.size(); ++i) {
            if (column[i].isEmpty())
                continue;
            names.append(column[i]);
            fieldIndexes.push_back(i);
        }
    }
};

TTable::TTable(TComponent *owner) : TDataSet(owner), d(std::make_unique<Impl>()) {}

TTable::~TTable()
{
    shutdown();
    masterLink_.reset();
}

void TTable::setDatabaseName(const QString &alias)
{
    checkInactive();
    databaseName_ = alias;
}

void TTable::setTableName(const QString &name)
{
    checkInactive();
    tableName_ = name;
}

void TTable::setIndexName(const QString &name)
{
    if (name == indexName_)
        return;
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
    masterLink_->setDataSource(source);
    masterChanged(true);
}

void TTable::setMasterFields(const QString &fields)
{
    if (fields == masterFields_)
        return;
    masterFields_ = fields;
    if (active())
        applyOrder();
    masterChanged(true);
}

bool TTable::requiresMaster() const
{
    return d->requiresMaster;
}

void TTable::setRequiresMaster(bool on)
{
    if (on == d->requiresMaster)
        return;
    // A pending row is posted under the rule it was started with.
    if (active() && editing())
        checkBrowseMode();
    d->requiresMaster = on;
    masterChanged(true);
}

// Resolves the order and the columns the master binds from the chosen index.
void TTable::applyOrder()
{
    if (!indexName_.isEmpty()) {
        const SqlIndexInfo *index = d->info.index(indexName_);
        if (!index)
            databaseError(IndexNotFound.arg(indexName_));
        d->orderColumns = index->columns;
    } else if (d->info.primaryKeyIsEngineKey || d->info.primaryKey.isEmpty()) {
        d->orderColumns = QStringList{d->keyColumn};
    } else {
        d->orderColumns = d->info.primaryKey;
    }
    const QStringList names = masterFields_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    d->rangeColumns.clear();
    for (int i = 0; i < names.size(); ++i) {
        // Without an index of its own the detail binds the columns named like the master's.
        if (indexName_.isEmpty() || i >= d->orderColumns.size())
            d->rangeColumns.append(names.at(i).trimmed());
        else
            d->rangeColumns.append(d->orderColumns.at(i));
    }
    for (const QString &c : d->rangeColumns)
        if (!d->info.column(c))
            databaseError(FieldNotFound.arg(c));
    d->insertSql.clear();
    d->forgetKeys();
}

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
        for (const QString &name : names) {
            TField *f = master && master->active() ? master->findField(name.trimmed()) : nullptr;
            const QVariant v = f ? f->storageValue() : QVariant();
            if (isNullValue(v))
                empty = true;
            values.append(v);
        }
    }
    if (!force && ranged == d->ranged && empty == d->emptyRange && values == d->rangeValues)
        return;
    if (active() && editing())
        checkBrowseMode();
    d->ranged = ranged;
    d->emptyRange = empty;
    d->rangeValues = values;
    if (!active() || state() == TDataSetState::dsOpening)
        return;
    if (state() == TDataSetState::dsSetKey)
        setState(TDataSetState::dsBrowse);
    d->forgetKeys();
    rangeChanged();
}

void TTable::setKey()
{
    checkActive();
    checkBrowseMode();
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
    for (const QString &c : d->orderColumns) {
        auto it = std::find_if(d->column.begin(), d->column.end(),
                               [&](const QString &name) { return name.compare(c, Qt::CaseInsensitive) == 0; });
        if (it == d->column.end())
            break;
        columns.append(c);
        keyValues.append(keyBuffer().at(static_cast<size_t>(it - d->column.begin())));
    }
    while (!keyValues.isEmpty() && isNullValue(keyValues.last())) {
        keyValues.removeLast();
        columns.removeLast();
    }

    std::optional<Key> found;
    if (!columns.isEmpty() && !d->masterMissing()) {
        QVariantList values = d->rangeValuesBound();
        values.append(keyValues);
        auto statement = d->run(d->dialect().findKey(d->rowSet(), columns), values);
        if (statement->step())
            found = statement->value(0).toLongLong();
    }
    if (found)
        gotoFoundKey(*found);
    else
        gotoNoRecord();
    return found.has_value();
}

bool TTable::findKey(const QVariantList &keyValues)
{
    setKey();
    try {
        int i = 0;
        for (const QString &c : d->orderColumns) {
            if (i >= keyValues.size())
                break;
            TField *f = nullptr;
            for (size_t n = 0; n < d->column.size(); ++n)
                if (d->column[n].compare(c, Qt::CaseInsensitive) == 0)
                    f = field(static_cast<int>(n));
            if (!f)
                databaseError(FieldNotFound.arg(c));
            f->setAsVariant(keyValues.at(i++));
        }
        if (i < keyValues.size())
            databaseError(QStringLiteral("Too many key values for the index"));
    } catch (...) {
        setState(TDataSetState::dsBrowse);
        throw;
    }
    return gotoKey();
}

// ---- storage -------------------------------------------------------------------------

void TTable::internalOpen()
{
    if (tableName_.isEmpty())
        databaseError(QStringLiteral("Missing TableName property"));
    d->forgetKeys();
    d->readSql.clear();
    d->readFields.clear();
    d->db = Session().database(databaseName_);
    const std::optional<SqlTableInfo> info = d->db->table(tableName_);
    if (!info)
        databaseError(TableNotFound.arg(tableName_));
    d->info = *info;
    if (d->info.primaryKeyIsEngineKey)
        d->keyColumn = d->info.primaryKey.first();
    else if (d->info.column(EngineKeyColumn))
        d->keyColumn = EngineKeyColumn;
    else
        d->keyColumn = QStringLiteral("rowid");

    if (fieldCount() == 0) {
        for (const SqlColumnInfo &c : d->info.columns) {
            if (c.name.compare(EngineKeyColumn, Qt::CaseInsensitive) == 0)
                continue;
            const bool engineKey = c.name.compare(d->keyColumn, Qt::CaseInsensitive) == 0;
            attachDefaultField(createDefaultField(c.name, c.declaredType, engineKey));
        }
    }
    d->column.assign(static_cast<size_t>(fieldCount()), QString());
    for (int i = 0; i < fieldCount(); ++i) {
        TField *f = field(i);
        if (f->calculated())
            continue;
        const SqlColumnInfo *c = d->info.column(f->fieldName());
        if (!c)
            databaseError(FieldNotFound.arg(f->fieldName()));
        d->column[static_cast<size_t>(i)] = c->name;
    }
    applyOrder();
    masterChanged(true);
}

void TTable::internalClose()
{
    d->forgetKeys();
    d->readSql.clear();
    d->readFields.clear();
    d->insertSql.clear();
    d->insertShape.clear();
    d->column.clear();
    d->db.reset();
}

int TTable::internalRowCount()
{
    return d->rowCount();
}

std::optional<TDataSet::Key> TTable::internalKeyAt(int position)
{
    return d->keyAt(position);
}

int TTable::internalPositionOf(Key key)
{
    return d->positionOf(key);
}

bool TTable::internalReadRow(Key key, Row &row, Row *raw)
{
    if (d->masterMissing())
        return false;
    if (d->readSql.isEmpty()) {
        QStringList names;
        d->selectColumns(names, d->readFields);
        d->readSql = d->dialect().selectRow(d->info.name, names, d->keyColumn);
    }
    auto statement = d->db->prepare(d->readSql);
    statement->bind(1, QVariant(static_cast<qlonglong>(key)));
    if (!statement->step())
        return false;
    for (size_t n = 0; n < d->readFields.size(); ++n) {
        const size_t i = d->readFields[n];
        const QVariant stored = statement->value(static_cast<int>(n));
        if (i < row.size())
            row[i] = fields()[i]->fromDatabase(stored);
        if (raw && i < raw->size())
            (*raw)[i] = stored;
    }
    return true;
}

TDataSet::Key TTable::internalInsertRow(const Row &row)
{
    internalCheckCanModify();
    // Which columns a row writes decides the statement's text; it is made once per shape.
    std::vector<bool> shape;
    QVariantList values;
    for (size_t i = 0; i < d->column.size(); ++i) {
        const QString &c = d->column[i];
        // An engine key left empty is the engine's to assign.
        const bool written = !c.isEmpty() && !(c.compare(d->keyColumn, Qt::CaseInsensitive) == 0 && isNullValue(row[i]));
        shape.push_back(written);
        if (written)
            values.append(row[i]);
    }
    // Range columns without a field of their own still tie the row to its master.
    std::vector<int> uncovered;
    if (d->ranged) {
        for (int r = 0; r < d->rangeColumns.size(); ++r) {
            const QString &c = d->rangeColumns.at(r);
            const bool covered = std::any_of(d->column.begin(), d->column.end(),
                                             [&](const QString &name) { return name.compare(c, Qt::CaseInsensitive) == 0; });
            if (covered)
                continue;
            uncovered.push_back(r);
            values.append(d->rangeValues.value(r));
        }
    }
    for (int r = 0; r < d->rangeColumns.size(); ++r)
        shape.push_back(std::find(uncovered.begin(), uncovered.end(), r) != uncovered.end());
    if (d->insertShape != shape || d->insertSql.isEmpty()) {
        QStringList names;
        for (size_t i = 0; i < d->column.size(); ++i)
            if (shape[i])
                names.append(d->column[i]);
        for (int r : uncovered)
            names.append(d->rangeColumns.at(r));
        d->insertSql = d->dialect().insertRow(d->info.name, names, d->keyColumn);
        d->insertShape = shape;
    }
    std::optional<Impl::Keys> kept = d->takeKeysForOwnWrite();
    auto statement = d->run(d->insertSql, values);
    if (!statement->step())
        databaseError(QStringLiteral("The new row got no key"));
    const Key key = statement->value(0).toLongLong();
    statement.reset();
    d->holdOwnWrite(std::move(kept), Impl::OwnWrite::Kind::Insert, key, d->orderedByKeyInRange(row));
    return key;
}

// Each column written carries its own guard: it must still hold what was read, or already
// the new value (a second post of the same values, another clerk typing the same). When any
// guard fails nothing of the row is written, and a second look tells a row deleted from a
// value changed, and which.
void TTable::internalUpdateRow(Key key, const Row &row, const std::vector<size_t> &fields, Row &originalRaw)
{
    internalCheckCanModify();
    QStringList columns;
    std::vector<size_t> written;
    QVariantList values;
    for (const size_t i : fields) {
        if (i >= d->column.size())
            continue;
        const QString &c = d->column[i];
        if (c.isEmpty() || c.compare(d->keyColumn, Qt::CaseInsensitive) == 0)
            continue;
        values.append(row[i]);
        values.append(originalRaw[i]);
        columns.append(c);
        written.push_back(i);
    }
    values.append(QVariant(static_cast<qlonglong>(key)));
    if (!columns.isEmpty()) {
        // Only a changed order or range value moves the row.
        const QStringList order = d->fullOrder();
        const bool moves = std::any_of(columns.begin(), columns.end(), [&](const QString &c) {
            return order.contains(c, Qt::CaseInsensitive) || d->isRangeColumn(c);
        });
        std::optional<Impl::Keys> kept = d->takeKeysForOwnWrite();
        const int changed = d->db->execute(d->dialect().updateRow(d->info.name, columns, d->keyColumn), values);
        if (!moves && changed > 0)
            d->holdOwnWrite(std::move(kept), Impl::OwnWrite::Kind::Update, key);
        if (changed > 0)
            return;
    }
    // Nothing to write, or nothing written: does the row still exist, and what does it hold?
    auto statement = d->run(d->dialect().probeRow(d->info.name, columns, d->keyColumn), values);
    if (!statement->step())
        databaseError(RowGone);
    if (written.empty())
        return;
    // The next post of this record is the user's answer: it writes over what is stored now.
    for (size_t n = 0; n < written.size(); ++n)
        if (statement->value(static_cast<int>(2 * n + 1)).toLongLong() == 0)
            originalRaw[written[n]] = statement->value(static_cast<int>(2 * n + 2));
    throw EDBEngineError(RowChanged, DbErrorKind::Conflict);
}

void TTable::internalDeleteRow(Key key)
{
    internalCheckCanModify();
    std::optional<Impl::Keys> kept = d->takeKeysForOwnWrite();
    const int removed = d->db->execute(d->dialect().deleteRow(d->info.name, d->keyColumn),
                                       QVariantList{QVariant(static_cast<qlonglong>(key))});
    // A row another program had removed already: the range is not what was read.
    if (removed == 1)
        d->holdOwnWrite(std::move(kept), Impl::OwnWrite::Kind::Delete, key);
}

void TTable::internalRefresh()
{
    d->forgetKeys();
}

void TTable::internalTransaction(const std::function<void()> &work)
{
    d->ownWrite.reset();
    try {
        d->db->transaction(work);
    } catch (...) {
        // Keys read inside the transaction may name rows it made and that are gone again.
        d->ownWrite.reset();
        d->forgetKeys();
        throw;
    }
    d->settleOwnWrite();
}

void TTable::internalCheckCanModify()
{
    if (d->masterMissing())
        databaseError(MasterMissing);
}

void TTable::internalInitRecord(Row &row)
{
    if (!d->ranged || d->masterMissing())
        return;
    for (int r = 0; r < d->rangeColumns.size(); ++r)
        for (size_t i = 0; i < d->column.size() && i < row.size(); ++i)
            if (d->column[i].compare(d->rangeColumns.at(r), Qt::CaseInsensitive) == 0)
                row[i] = fields()[i]->fromDatabase(d->rangeValues.value(r));
}
