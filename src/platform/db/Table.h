// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/DataSet.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class TDataSource;
struct SqlTableInfo;

// One table of an alias's database. The table name is found case-insensitively, with or
// without ".db". Rows come in the order of the chosen index (its fields, then insertion
// order); without an index, in primary-key order.
//
// Master-detail: with a master source and master fields ("ID"), only rows whose first index
// fields equal the master record's fields are shown; the table follows the master as it
// moves, and a new row takes the master's values before onNewRecord runs. While the master
// stands on no row (or on a null ID) the detail shows no rows and takes none. A table that
// requires a master does the same while it is not linked to one at all: a detail whose
// linking failed never shows or writes rows of all taxpayers.
//
// On open every persistent field must exist in the table and the index must exist
// ("Index 'X' not found"); columns without a field are neither read nor written. Without
// persistent fields the table makes one field per column.
class TTable : public TDataSet {
public:
    explicit TTable(TComponent *owner = nullptr);
    ~TTable() override;
    DURF_CLASS_NAME(TTable)

    const QString &databaseName() const { return databaseName_; }
    void setDatabaseName(const QString &alias);
    const QString &tableName() const { return tableName_; }
    void setTableName(const QString &name);
    const QString &indexName() const { return indexName_; }
    void setIndexName(const QString &name);
    TDataSource *masterSource() const;
    void setMasterSource(TDataSource *source);
    // Master field names separated by ';'.
    const QString &masterFields() const { return masterFields_; }
    void setMasterFields(const QString &fields);
    // Off by default.
    bool requiresMaster() const;
    void setRequiresMaster(bool on);
    // The table holds one row per master record, whoever writes it (off by default). A new
    // row is then stored only when the range still has none once its save holds the range's
    // lock (one that the same save on another connection waits for); otherwise that row is
    // updated instead, under the guard of an update whose fields were read empty: a field the
    // other writer gave another value is a conflict, and the next post writes over it.
    bool oneRowPerRange() const { return oneRowPerRange_; }
    void setOneRowPerRange(bool on) { oneRowPerRange_ = on; }

    // Key search on the index fields (the primary key when no index is chosen).
    // setKey enters dsSetKey: field writes then fill the search key.
    void setKey();
    // Goes to the first row whose index fields equal the key. Not found: false, and the
    // table stands on no row (eof and bof true) until it is moved.
    bool gotoKey();
    bool findKey(const QVariantList &keyValues);

    // On a server, where each read is a round trip, the reads the table is about to make go
    // out together with the next statement of its connection, whoever makes it. readAhead:
    // the first rows from the start (and from the end) it shows when it opens, or moves to
    // its last row, linked to a master row whose values are rangeValues (none: as the table
    // stands linked now, or unlinked).
    // readAheadKey: the search of a gotoKey/findKey on these index values. readAheadRefresh:
    // what a refresh of the open table reads.
    void readAhead(const QVariantList &rangeValues = {}, bool fromEnd = false);
    void readAheadKey(const QVariantList &keyValues);
    void readAheadRefresh();

protected:
    void internalOpen() override;
    void internalClose() override;
    int internalRowCount() override;
    int internalRowCountUpTo(int limit) override;
    std::optional<Key> internalKeyAt(int position) override;
    int internalPositionOf(Key key) override;
    std::optional<int> internalKnownRowCount() override;
    std::optional<Key> internalKeyFromEnd(int fromEnd) override;
    int internalPositionFromEndOf(Key key) override;
    bool internalReadRow(Key key, Row &row, Row *raw) override;
    Key internalInsertRow(const Row &row, Row &originalRaw) override;
    Key internalWritten(Key key, Row &stored, bool handled) override;
    Key internalStored(Key key, Row &stored) override;
    Key takeWritten(Row &stored);
    void fillRow(Row &row, Row *raw, const std::function<QVariant(int)> &stored) const;
    void internalUpdateRow(Key key, const Row &row, const std::vector<size_t> &fields, Row &originalRaw) override;
    void internalDeleteRow(Key key) override;
    void internalRefresh() override;
    void internalRefreshed() override;
    void internalTransaction(const std::function<void()> &work) override;
    void internalCheckCanModify() override;
    void internalInitRecord(Row &row) override;

private:
    class MasterLink;
    struct Impl;
    void masterChanged(bool force);
    void applyOrder();
    bool describesFields(const SqlTableInfo &info) const;
    void describe(bool makeFields);
    void readAheadWith(const std::function<void()> &ask);
    struct PendingWrite;
    [[noreturn]] void heldBack(const PendingWrite &write);
    std::optional<Key> rowMadeMeanwhile();
    std::vector<size_t> fieldsToWrite(const Row &row, Row &originalRaw) const;
    void writeGuarded(Key key, const Row &row, const std::vector<size_t> &fields, Row &originalRaw, bool inKeysRead);

    QString databaseName_;
    QString tableName_;
    QString indexName_;
    QString masterFields_;
    bool oneRowPerRange_ = false;
    std::unique_ptr<MasterLink> masterLink_;
    std::unique_ptr<Impl> d;
};
