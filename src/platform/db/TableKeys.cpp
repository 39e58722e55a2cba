// SPDX-License-Identifier: MIT
#include "platform/db/TableKeys.h"

#include "platform/db/TableRows.h"

#include <algorithm>
#include <functional>

TableKeys::Keys &TableKeys::keys()
{
    if (!keys_) {
        keys_.emplace(Keys{});
        keys_->mark = markNow();
        if (rows_.masterMissing()) {
            keys_->complete = true;
            keys_->count = 0;
        }
    }
    return *keys_;
}

std::optional<SqlChangeMark> TableKeys::markNow() const
{
    return rows_.db->changeMark(rows_.info.name);
}

void TableKeys::forget()
{
    keys_.reset();
    rowsRead_.clear();
}

const QVariantList *TableKeys::rowRead(Key key) const
{
    const auto found = rowsRead_.find(key);
    return found == rowsRead_.end() ? nullptr : &found->second;
}

void TableKeys::keepRowFrom(Key key, const SqlStatement &statement)
{
    // After the key and the order values.
    const int from = 1 + static_cast<int>(rows_.fullOrder().size());
    QVariantList values;
    values.reserve(rows_.readColumns.size());
    for (int i = 0; i < rows_.readColumns.size(); ++i)
        values.append(statement.value(from + i));
    keepRowRead(key, std::move(values));
}

void TableKeys::keepRowRead(Key key, QVariantList values)
{
    if (rowsRead_.size() >= CarriedRows)
        rowsRead_.clear();
    rowsRead_[key] = std::move(values);
}

bool TableKeys::unchangedSinceRead() const
{
    return keys_ && keys_->mark && markNow() == keys_->mark;
}

void TableKeys::refresh()
{
    if (unchangedSinceRead())
        return;
    forget();
    // Where each statement is a round trip, the range is read again at once as it was read
    // before: its first rows (often read ahead with a write's commit) hold the current row,
    // which then needs no statement of its own.
    if (rows_.db->exchanges() && !rows_.masterMissing()) {
        if (readBackward_)
            loadTailThrough(0);
        else
            loadThrough(0);
    }
}

// Appends what a walk past `row` binds after the range's values: row's order values that the
// range leaves open and that are not null; `nulls` says which order values are null. False
// when the range binds every order column.
bool TableKeys::bindPast(const QVariantList &row, QVariantList &values, std::vector<bool> &nulls) const
{
    const QStringList order = rows_.fullOrder();
    bool open = false;
    for (int i = 0; i < order.size(); ++i) {
        const QVariant &v = row.at(i);
        nulls.push_back(TableRows::isNull(v));
        if (rows_.isRangeColumn(order.at(i)))
            continue;
        open = true;
        if (!TableRows::isNull(v))
            values.append(v);
    }
    return open;
}

namespace {

// Steps through a chunk of (key, order values, carried values) rows: the keys go to `keys`,
// the order values of the chunk's last row to `lastOrder`, where the next chunk starts, and
// each row to `carry` when it carries its columns. Returns the rows read.
int readChunk(SqlStatement &statement, int chunk, int orderColumns, bool carried, std::vector<TableKeys::Key> &keys,
              QVariantList &lastOrder, const std::function<void(TableKeys::Key, const SqlStatement &)> &carry)
{
    int read = 0;
    while (statement.step()) {
        const TableKeys::Key key = statement.value(0).toLongLong();
        keys.push_back(key);
        if (carried)
            carry(key, statement);
        if (++read == chunk) {
            lastOrder.clear();
            for (int i = 0; i < orderColumns; ++i)
                lastOrder.append(statement.value(i + 1));
        }
    }
    return read;
}

} // namespace

// The rows a chunk of `chunk` keys reads: a short one carries every row's columns.
SqlRowSet TableKeys::chunkRows(int chunk) const
{
    return rows_.rowSet(chunk <= CarriedRows);
}

int TableKeys::readKeys(SqlStatement &statement, int chunk, std::vector<Key> &keys, QVariantList &lastOrder)
{
    return readChunk(statement, chunk, static_cast<int>(rows_.fullOrder().size()), chunk <= CarriedRows, keys,
                     lastOrder, [this](Key key, const SqlStatement &row) { keepRowFrom(key, row); });
}

// Loads keys until position `position` is known or the range is exhausted. Each chunk starts
// after the last row read (by its order values, not by a count of rows), so rows another
// program adds or removes meanwhile neither repeat nor hide rows of the range.
void TableKeys::loadThrough(int position)
{
    Keys &k = keys();
    if (k.loaded.empty())
        readBackward_ = false;
    while (!k.complete && static_cast<int>(k.loaded.size()) <= position) {
        // At least as far as the position asked, so a screenful of rows is one query.
        const int chunk = std::max({FirstChunk, static_cast<int>(k.loaded.size()),
                                    position + 1 - static_cast<int>(k.loaded.size())});
        QVariantList values = rows_.rangeValuesBound();
        std::vector<bool> afterNull;
        if (!k.loaded.empty() && !bindPast(k.lastOrder, values, afterNull)) {
            // The range binds every order column: its one row is read.
            k.complete = true;
            k.count = static_cast<int>(k.loaded.size());
            break;
        }
        values.append(chunk);
        auto statement =
            rows_.run(rows_.dialect().selectKeys(chunkRows(chunk), k.loaded.empty() ? nullptr : &afterNull), values);
        if (readKeys(*statement, chunk, k.loaded, k.lastOrder) < chunk) {
            k.complete = true;
            k.count = static_cast<int>(k.loaded.size());
        }
    }
}

// Reads keys backwards until the row `fromEnd` rows before the last is known or the range is
// exhausted, each chunk before the earliest row read, like loadThrough.
void TableKeys::loadTailThrough(int fromEnd)
{
    Keys &k = keys();
    readBackward_ = true;
    while (!k.tailComplete && static_cast<int>(k.tail.size()) <= fromEnd) {
        // The first chunk is a screen, so what a grid shows from the end is one statement.
        const int chunk = std::max({k.tail.empty() ? LastChunk : FirstChunk, static_cast<int>(k.tail.size()),
                                    fromEnd + 1 - static_cast<int>(k.tail.size())});
        QVariantList values = rows_.rangeValuesBound();
        std::vector<bool> beforeNull;
        if (!k.tail.empty())
            bindPast(k.tailOrder, values, beforeNull);
        values.append(chunk);
        auto statement = rows_.run(
            rows_.dialect().selectKeysBackward(chunkRows(chunk), k.tail.empty() ? nullptr : &beforeNull), values);
        if (readKeys(*statement, chunk, k.tail, k.tailOrder) < chunk) {
            k.tailComplete = true;
            k.count = static_cast<int>(k.tail.size());
        }
    }
}

// Whether a position is better found from the end: the count is known (nothing here counts
// the rows for it) and the position lies nearer the end than the keys read.
bool TableKeys::nearerTheEnd(int position)
{
    const Keys &k = keys();
    if (k.complete || !k.count || position >= *k.count)
        return false;
    const int fromEnd = *k.count - 1 - position;
    return fromEnd < static_cast<int>(k.tail.size()) || fromEnd < position - static_cast<int>(k.loaded.size());
}

std::optional<TableKeys::Key> TableKeys::keyAt(int position)
{
    if (position < 0)
        return std::nullopt;
    if (nearerTheEnd(position)) {
        const Keys &k = keys();
        const int fromEnd = *k.count - 1 - position;
        loadTailThrough(fromEnd);
        if (fromEnd < static_cast<int>(k.tail.size()))
            return k.tail[static_cast<size_t>(fromEnd)];
    }
    loadThrough(position);
    const Keys &k = keys();
    if (static_cast<size_t>(position) >= k.loaded.size())
        return std::nullopt;
    return k.loaded[static_cast<size_t>(position)];
}

std::optional<int> TableKeys::knownCount()
{
    return keys().count;
}

std::optional<TableKeys::Key> TableKeys::keyFromEnd(int fromEnd)
{
    if (fromEnd < 0)
        return std::nullopt;
    const Keys &k = keys();
    if (k.count)
        return fromEnd < *k.count ? keyAt(*k.count - 1 - fromEnd) : std::nullopt;
    loadTailThrough(fromEnd);
    if (fromEnd < static_cast<int>(k.tail.size()))
        return k.tail[static_cast<size_t>(fromEnd)];
    return std::nullopt;
}

int TableKeys::positionFromEndOf(Key key)
{
    Keys &k = keys();
    // A row just saved or shown is most likely among the last ones: the first chunk read
    // back finds it without a question of its own whether it is in the range at all.
    if (k.tail.empty() && !k.tailComplete && !k.count)
        loadTailThrough(0);
    const auto inTail = std::find(k.tail.begin(), k.tail.end(), key);
    if (inTail != k.tail.end())
        return static_cast<int>(inTail - k.tail.begin());
    if (k.count) {
        const int position = positionOf(key);
        return position < 0 ? -1 : *k.count - 1 - position;
    }
    // Walking back to a row that is not there would read the whole range.
    if (!inRange(key))
        return -1;
    while (!k.tailComplete) {
        const size_t from = k.tail.size();
        loadTailThrough(static_cast<int>(from));
        const auto found = std::find(k.tail.begin() + static_cast<std::ptrdiff_t>(from), k.tail.end(), key);
        if (found != k.tail.end())
            return static_cast<int>(found - k.tail.begin());
    }
    return -1;
}

bool TableKeys::inRange(Key key) const
{
    QVariantList values = rows_.rangeValuesBound();
    values.append(static_cast<qlonglong>(key));
    return rows_.run(rows_.dialect().selectOrderValues(rows_.rowSet()), values)->step();
}

int TableKeys::count()
{
    Keys &k = keys();
    if (!k.count) {
        auto statement = rows_.run(rows_.dialect().countRows(rows_.rowSet()), rows_.rangeValuesBound());
        k.count = statement->step() ? static_cast<int>(statement->value(0).toLongLong()) : 0;
    }
    return *k.count;
}

int TableKeys::countUpTo(int limit)
{
    Keys &k = keys();
    // Where each statement is a round trip, the rows from the end come first: a range of a
    // screen or less is counted by reading them, which a grid on its last row does anyway.
    if (!k.count && k.tail.empty() && !k.tailComplete && rows_.db->exchanges())
        loadTailThrough(0);
    if (k.count)
        return std::min(*k.count, limit);
    const int known = std::max(k.atLeast, static_cast<int>(k.loaded.size()));
    if (known >= limit)
        return limit;
    QVariantList values = rows_.rangeValuesBound();
    values.append(limit);
    auto statement = rows_.run(rows_.dialect().countRowsUpTo(rows_.rowSet()), values);
    const int counted = statement->step() ? static_cast<int>(statement->value(0).toLongLong()) : 0;
    if (counted < limit)
        k.count = counted;
    else
        k.atLeast = limit;
    return counted;
}

int TableKeys::positionOf(Key key)
{
    Keys &k = keys();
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
        loadThrough(static_cast<int>(from));
        const auto found = std::find(k.loaded.begin() + static_cast<std::ptrdiff_t>(from), k.loaded.end(), key);
        if (found != k.loaded.end())
            return static_cast<int>(found - k.loaded.begin());
    }
    return -1;
}

// The position of a row as the number of rows of the range ordered before it, -1 when it is
// not in the range, nullopt when one of its order values is null.
std::optional<int> TableKeys::countRowsBefore(Key key)
{
    const QStringList order = rows_.fullOrder();
    const SqlRowSet rows = rows_.rowSet();
    QVariantList values = rows_.rangeValuesBound();
    {
        QVariantList find = values;
        find.append(static_cast<qlonglong>(key));
        auto statement = rows_.run(rows_.dialect().selectOrderValues(rows), find);
        if (!statement->step())
            return -1;
        for (int i = 0; i < order.size(); ++i) {
            const QVariant v = statement->value(i);
            if (TableRows::isNull(v))
                return std::nullopt;
            if (!rows_.isRangeColumn(order.at(i)))
                values.append(v);
        }
    }
    if (static_cast<int>(values.size()) == static_cast<int>(rows_.rangeValuesBound().size()))
        return 0;
    auto statement = rows_.run(rows_.dialect().countBefore(rows), values);
    return statement->step() ? static_cast<int>(statement->value(0).toLongLong()) : 0;
}

// ---- the table's own writes ----------------------------------------------------------

// A driver that cannot tell what others did has the range read again after every write of
// the table's own: what that read asks first (the first chunk from the end, and from the start
// when the table was last read from there) goes to the server with the write's commit.
void TableKeys::readAheadAfterWrite()
{
    if (markNow())
        return;
    // A range read whole from its start may be walked from either end next.
    readAheadFirstChunk(readBackward_);
    if (!readBackward_)
        readAheadFirstChunk(true);
}

void TableKeys::readAheadFirstChunk(bool fromEnd)
{
    if (rows_.masterMissing())
        return;
    QVariantList values = rows_.rangeValuesBound();
    const int chunk = fromEnd ? LastChunk : FirstChunk;
    values.append(chunk);
    rows_.db->readAhead(fromEnd ? rows_.dialect().selectKeysBackward(chunkRows(chunk), nullptr)
                                : rows_.dialect().selectKeys(chunkRows(chunk), nullptr),
                        values);
}

// The keys are taken aside when nobody changed the table since they were read; until the
// write is settled the range is read anew.
void TableKeys::writeStarts()
{
    rowsRead_.clear();
    taken_.reset();
    ownWrite_.reset();
    if (unchangedSinceRead())
        taken_ = std::move(keys_);
    keys_.reset();
}

void TableKeys::written(Write kind, Key key, bool placeKnown)
{
    std::optional<Keys> taken = std::move(taken_);
    taken_.reset();
    ownWrite_.reset();
    if (!taken)
        return;
    const std::optional<SqlChangeMark> after = markNow();
    if (after)
        ownWrite_ = OwnWrite{kind, key, placeKnown, *after, std::move(*taken)};
}

// Committed (no transaction left open around it) and with nothing else written to the table
// since the write itself, the keys read before take the row into account; keys read
// meanwhile are right as they are. A rollback or error drops both: keys read inside the
// transaction may name rows it made and that are gone again.
void TableKeys::transactionEnded(bool committed)
{
    std::optional<OwnWrite> w = std::move(ownWrite_);
    ownWrite_.reset();
    taken_.reset();
    if (!committed || rows_.db->transactionDepth() > 0) {
        forget();
        return;
    }
    if (!w || keys_ || markNow() != w->after)
        return;
    keys_ = std::move(w->keys);
    keys_->mark = w->after;
    switch (w->kind) {
    case Write::Insert:
        keepInserted(w->key, w->placeKnown);
        break;
    case Write::Delete:
        keepDeleted(w->key);
        break;
    case Write::Update:
        break;
    }
}

// The highest key the list holds or goes on reading after. The engine may give a new row the
// key of one deleted; a walk that resumes after that deleted row would pass it by.
std::optional<TableKeys::Key> TableKeys::highestKnownKey(const Keys &k) const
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

TableKeys::Key TableKeys::engineKeyOf(const QVariantList &orderValues) const
{
    const QStringList order = rows_.fullOrder();
    for (int i = 0; i < order.size(); ++i)
        if (order.at(i).compare(rows_.keyColumn, Qt::CaseInsensitive) == 0)
            return orderValues.value(i).toLongLong();
    return 0;
}

// Our own new row: what is known of the range stays known when the row goes after every row
// known; anywhere else the range is read again.
void TableKeys::keepInserted(Key key, bool placeKnown)
{
    Keys &k = *keys_;
    const std::optional<Key> highest = highestKnownKey(k);
    if (!placeKnown || (highest && key <= *highest)) {
        forget();
        return;
    }
    if (k.complete) {
        k.loaded.push_back(key);
        k.count = static_cast<int>(k.loaded.size());
        return;
    }
    if (!k.count) {
        // Nothing counted: the walk from the start comes to the row in its turn, and the rows
        // read from the end have it as their last.
        if (!k.tail.empty())
            k.tail.insert(k.tail.begin(), key);
        return;
    }
    ++*k.count;
    if (k.tail.empty()) {
        // The row starts the rows read from the end: its place is known without a count of
        // the rows before it, and a walk back resumes before it.
        k.tailOrder = orderValuesOf(key);
        k.tailComplete = false;
    }
    k.tail.insert(k.tail.begin(), key);
}

// The order values of a row ordered by its key alone within the range: the range's values
// and the key.
QVariantList TableKeys::orderValuesOf(Key key) const
{
    QVariantList values;
    for (const QString &c : rows_.fullOrder()) {
        if (c.compare(rows_.keyColumn, Qt::CaseInsensitive) == 0) {
            values.append(QVariant(static_cast<qlonglong>(key)));
            continue;
        }
        QVariant bound;
        for (int r = 0; r < rows_.rangeColumns.size(); ++r)
            if (rows_.rangeColumns.at(r).compare(c, Qt::CaseInsensitive) == 0)
                bound = rows_.rangeValues.value(r);
        values.append(bound);
    }
    return values;
}

// Our own row deleted: it leaves the rows known where it was one of them.
void TableKeys::keepDeleted(Key key)
{
    Keys &k = *keys_;
    const auto inLoaded = std::find(k.loaded.begin(), k.loaded.end(), key);
    const auto inTail = std::find(k.tail.begin(), k.tail.end(), key);
    if (inLoaded == k.loaded.end() && inTail == k.tail.end()) {
        // Read as far as the range goes and not there: it was none of the range's rows.
        if (!k.complete)
            forget();
        return;
    }
    if (inLoaded != k.loaded.end())
        k.loaded.erase(inLoaded);
    if (inTail != k.tail.end())
        k.tail.erase(inTail);
    if (k.count)
        --*k.count;
    if (k.atLeast > 0)
        --k.atLeast;
}
