// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/SqlDriver.h"

#include <QVariantList>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

struct TableRows;

// The keys of a table's range in order, read in growing chunks as far as positions are asked
// for: a table opened before its master link must not read a million keys to stand on its
// first row. The chunk doubles, so walking the whole range still costs about one pass; a
// count or a position is asked of the database without reading keys. The last rows are read
// backwards the same way, without the range counted.
//
// What is read holds until the range changes (forget) or the table writes. A write of the
// table's own keeps it when the write is known committed and nothing else changed the table
// since the keys were read; then the row written takes its place without the range being
// counted or searched again.
class TableKeys {
public:
    using Key = std::int64_t;
    enum class Write { Insert, Update, Delete };

    explicit TableKeys(const TableRows &rows) : rows_(rows) {}

    int count();
    // The count when it is at most `limit`, otherwise `limit`: no more rows are counted.
    int countUpTo(int limit);
    std::optional<Key> keyAt(int position);
    // -1 when the row is not in the range.
    int positionOf(Key key);
    // The count when it is known without asking the database.
    std::optional<int> knownCount();
    // The same counted back from the last row (0 is the last), read backwards: a position
    // near the end of a long range needs no count. Reading back to the first row counts it.
    std::optional<Key> keyFromEnd(int fromEnd);
    // -1 when the row is not in the range.
    int positionFromEndOf(Key key);
    void forget();
    // The stored values of a row (one per read column) as a walk or a key search read them
    // along with its key, while they hold; null when not kept.
    const QVariantList *rowRead(Key key) const;
    // Keeps a row read along with its key: its stored values, or those a walk's or a key
    // search's statement stands on (the key, the order values, then the carried columns).
    void keepRowRead(Key key, QVariantList values);
    void keepRowFrom(Key key, const SqlStatement &statement);
    // What a re-read would find: the keys stay when nothing changed the table since they were
    // read, otherwise they go.
    void refresh();

    // Around one write of the table's own, inside its transaction: before the statement,
    // after it succeeded (placeKnown: a new row ordered by its key alone within the range),
    // and when the transaction has ended, well or not.
    void writeStarts();
    // At the end of the write's transaction, before its commit.
    void readAheadAfterWrite();
    // The first chunk a walk from the start (or the end) reads, read ahead.
    void readAheadFirstChunk(bool fromEnd);
    void written(Write kind, Key key, bool placeKnown = false);
    void transactionEnded(bool committed);

private:
    struct Keys {
        std::vector<Key> loaded;
        QVariantList lastOrder; // the order values of the last row loaded
        bool complete = false;
        std::optional<int> count;
        int atLeast = 0; // rows the range is known to hold at least, while not counted
        // The last rows of the range, last first, read backwards when a row is asked for by
        // its distance from the end, or by position once the count is known and the position
        // lies nearer the end than the keys read from the start: standing on or showing the
        // last rows of a long range reads only those.
        std::vector<Key> tail;
        QVariantList tailOrder; // the order values of the earliest row in the tail
        bool tailComplete = false;
        // The database as the keys were read; none when the driver cannot tell.
        std::optional<SqlChangeMark> mark;
    };
    // A write with the keys read before it, held until its transaction is known committed.
    struct OwnWrite {
        Write kind;
        Key key;
        bool placeKnown;
        SqlChangeMark after;
        Keys keys;
    };
    static constexpr int FirstChunk = 8;
    static constexpr int LastChunk = 64; // the first chunk read from the end
    // Walks read rows along with their keys up to this many at a time, and as many are kept:
    // a screen of rows comes with its keys, a walk through a long range reads keys alone.
    static constexpr int CarriedRows = 512;

    Keys &keys();
    std::optional<SqlChangeMark> markNow() const;
    bool unchangedSinceRead() const;
    bool bindPast(const QVariantList &row, QVariantList &values, std::vector<bool> &nulls) const;
    SqlRowSet chunkRows(int chunk) const;
    int readKeys(SqlStatement &statement, int chunk, std::vector<Key> &keys, QVariantList &lastOrder);
    void loadThrough(int position);
    void loadTailThrough(int fromEnd);
    bool nearerTheEnd(int position);
    std::optional<int> countRowsBefore(Key key);
    bool inRange(Key key) const;
    std::optional<Key> highestKnownKey(const Keys &k) const;
    Key engineKeyOf(const QVariantList &orderValues) const;
    QVariantList orderValuesOf(Key key) const;
    void keepInserted(Key key, bool placeKnown);
    void keepDeleted(Key key);

    const TableRows &rows_;
    std::optional<Keys> keys_;
    std::unordered_map<Key, QVariantList> rowsRead_;
    bool readBackward_ = false; // the range was last read from its end
    std::optional<Keys> taken_; // by writeStarts, until the write is told of
    std::optional<OwnWrite> ownWrite_;
};
