// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSetPositions.h"
#include "platform/db/DbTypes.h"

#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class TDataSource;
class TField;

// The record-oriented data set of the toolkit. TTable and TQuery supply the rows; this class
// keeps the state machine, the record buffers, the events and the notifications; where it
// stands and how its rows are numbered is its RowPositions' part (DataSetPositions.h).
//
// States: dsInactive (closed), dsBrowse, dsEdit (a stored row pending), dsInsert (a new row
// pending), dsSetKey (entering search values), and dsCalcFields while onCalcFields runs
// (temporary; data sources are not told of it).
//
// Moves (first, last, next, prior, setRecNo, moveBy) and append/insert/refresh first end a
// pending record: post it when modified, drop it when not (checkBrowseMode).
// Post runs for an unchanged record too (its events fire), but an update writes only the
// fields given a value during the edit (by a control, code or a handler) whose value differs
// from the one read when the edit began, and each only where no other writer changed it
// since: otherwise nothing is written and the post fails with an EDBEngineError of kind
// Conflict, the record staying pending so that the next post writes the user's values.
// Every post and delete is one transaction, durable on return.
// Errors are EDatabaseError with the toolkit's texts ("Dataset not in edit or insert mode",
// "Field 'X' not found", "Cannot perform this operation on a closed dataset", ...).
class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent *owner = nullptr);
    ~TDataSet() override;
    DURF_CLASS_NAME(TDataSet)

    // Open: afterOpen, then afterScroll; the data set stands on its first row.
    void open();
    // Close drops a pending record unsaved.
    void close();
    bool active() const { return state_ != TDataSetState::dsInactive; }
    void setActive(bool active);
    TDataSetState state() const { return state_; }
    // dsEdit or dsInsert: a record is pending.
    bool editing() const { return isEditingState(state_); }

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    TField *field(int index) const;
    // Case-insensitive; EDatabaseError "Field 'X' not found" when there is none.
    TField *fieldByName(const QString &name) const;
    TField *findField(const QString &name) const;

    void first();
    void last();
    void next();
    void prior();
    // Moves up to |distance| rows; returns how far it went.
    int moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // Stored rows in range (a pending new row is not counted).
    int recordCount();
    bool isEmpty();
    // 1-based position of the current record (the pending row while inserting); 0 on no row.
    int recNo();
    // Moves to stored row n (1-based), after ending a pending record.
    void setRecNo(int n);

    // On a data set without rows (or standing on none) edit starts inserting.
    void edit();
    // A new record after the last row / before the current row: the pending record is ended
    // first, then master values, onNewRecord, afterInsert, afterScroll.
    void append();
    void insert();
    // Data links' updateData, data sources' onUpdateData, beforePost, write, afterPost.
    // A failed write goes to onPostError first (default daFail re-raises); the record stays
    // pending with its values.
    void post();
    // Editing: restores the stored values; inserting: drops the new row; otherwise nothing.
    void cancel();
    // While inserting only discards the new row.
    void deleteRecord();
    // Ends a pending record, re-reads the rows and stays on the current row.
    void refresh();
    // Posts a modified pending record, drops an unmodified one; dsSetKey ends key entry.
    void checkBrowseMode();
    // Lets the bound controls store their values (data links' updateData, onUpdateData).
    void updateRecord();

    bool modified() const { return modified_; }
    bool autoCalcFields() const { return autoCalcFields_; }
    void setAutoCalcFields(bool on) { autoCalcFields_ = on; }
    bool canModify() const;
    // The cursor for DbiSaveChanges; null while closed.
    hDBICur handle() const { return active() ? const_cast<TDataSet *>(this) : nullptr; }

    // For controls that show many rows. The rows shown are the stored rows in range plus the
    // pending new row while inserting, in its place.
    int displayRecordCount();
    // The same when it is at most `limit`, otherwise `limit`, without counting further: a
    // control that shows a screenful of a long range needs to know no more than that.
    int displayRecordCountUpTo(int limit);
    // 1-based position of the current record among the rows shown; 0 when there is none.
    int displayRecNo();

    // What a control that shows the rows around the current one goes by: a number for each
    // row shown. From the first row on the numbers are the positions (1-based); after last()
    // they count back from a number past any position for the last row, so that standing on
    // the end of a long range, showing it and moving from there never counts the range. Only
    // differences between numbers mean something, and they hold until first(), last() or a
    // new range. displayNumber() is the current record's (0 when there is none).
    int displayNumber();
    // Rows shown from `number` on (that row included), at most `limit`; 0 when no row has it.
    int displayRowsFrom(int number, int limit);
    // Rows shown before the row with `number`, at most `limit`.
    int displayRowsBefore(int number, int limit);
    bool displayNumberedFromEnd() const { return positions_.numberedFromEnd(); }

    // While one lives, field reads return the row shown with `displayNumber` without
    // moving the current record or firing events; for the current row while editing or
    // inserting that is the pending buffer. Scopes nest; valid() is false for a position
    // outside the rows shown (fields then read null).
    class DisplayRecord {
    public:
        DisplayRecord(TDataSet *dataSet, int displayNumber);
        ~DisplayRecord();
        DisplayRecord(const DisplayRecord &) = delete;
        DisplayRecord &operator=(const DisplayRecord &) = delete;
        bool valid() const { return valid_; }

    private:
        TDataSet *dataSet_;
        const std::vector<QVariant> *previous_;
        bool valid_ = false;
    };

    using DataSetEvent = std::function<void(TDataSet *)>;
    using ErrorEvent = std::function<void(TDataSet *, EDatabaseError &, TDataAction &)>;
    DataSetEvent beforeOpen, afterOpen, beforeClose, afterClose;
    DataSetEvent beforeInsert, afterInsert, beforeEdit, afterEdit;
    DataSetEvent beforePost, afterPost, beforeCancel, afterCancel;
    DataSetEvent beforeDelete, afterDelete, beforeScroll, afterScroll;
    DataSetEvent beforeRefresh, afterRefresh;
    // Inside the transaction of every post and delete, after the row is written (not for a
    // post that changed no field): what it runs on the same alias's connection commits with
    // the row or not at all. When it throws, the write is undone and fails with that error.
    DataSetEvent beforeCommit;
    DataSetEvent onNewRecord, onCalcFields;
    ErrorEvent onPostError, onDeleteError, onEditError;

protected:
    using Row = std::vector<QVariant>; // storage values, one per field (calculated included)
    using Key = std::int64_t;          // the engine's key of a stored row

    // What TTable and TQuery supply. Positions are 0-based within the range.
    // Prepare the rows; fields are attached (a storage may create default fields).
    virtual void internalOpen() = 0;
    virtual void internalClose() = 0;
    virtual int internalRowCount() = 0;
    virtual int internalRowCountUpTo(int limit) { return std::min(internalRowCount(), limit); }
    virtual std::optional<Key> internalKeyAt(int position) = 0;
    // -1 when the row is not in range.
    virtual int internalPositionOf(Key key) = 0;
    // The row count when it is known without counting.
    virtual std::optional<int> internalKnownRowCount() { return internalRowCount(); }
    // A row by its distance from the last (0 is the last); none past the first row.
    virtual std::optional<Key> internalKeyFromEnd(int fromEnd);
    // -1 when the row is not in range.
    virtual int internalPositionFromEndOf(Key key);
    // Data-field values of a stored row into `row`, and when asked the same as the engine
    // returned them (before the fields converted them) into `raw`; false when the row is gone.
    virtual bool internalReadRow(Key key, Row &row, Row *raw = nullptr) = 0;
    // Stores a new row and returns its key; the range learns of it. A storage that keeps one
    // row per range may write the row another writer made meanwhile instead, as an update
    // whose fields were read empty: `originalRaw` (empty until then) is what its guards hold
    // the stored values to, and a conflict fills it as internalUpdateRow's does, so that the
    // next post of the same new record writes over.
    virtual Key internalInsertRow(const Row &row, Row &originalRaw) = 0;
    // After a post's write and the handlers before its commit (`handled`: some ran), inside
    // its transaction: the row written as stored, and its key. A storage may let its write's
    // answer come only now (its key, the row as the write gave it back; a guard that held it
    // back is raised here), and may give the row only in internalStored, once the transaction
    // has ended. By default the row is read back here.
    virtual Key internalWritten(Key key, Row &stored, bool)
    {
        internalReadRow(key, stored, nullptr);
        return key;
    }
    virtual Key internalStored(Key key, Row &) { return key; }
    // Writes `fields` of `row` to a stored row, each where it still holds its value in
    // `originalRaw` (or already the new one). A row gone is an EDatabaseError; a field another
    // writer changed writes nothing, takes what is stored now into `originalRaw` and raises
    // EDBEngineError kind Conflict. With no fields it only checks that the row exists.
    virtual void internalUpdateRow(Key key, const Row &row, const std::vector<size_t> &fields, Row &originalRaw) = 0;
    virtual void internalDeleteRow(Key key) = 0;
    // Runs a write and what comes with it as one transaction; rolled back when it throws.
    virtual void internalTransaction(const std::function<void()> &work) { work(); }
    // What was read may no longer hold: the next access reads the rows anew (a storage that
    // can tell nothing changed since may keep them, which reads the same).
    virtual void internalRefresh() = 0;
    // After a refresh has read the current row again.
    virtual void internalRefreshed() {}
    // Raises when rows may not be added or changed now.
    virtual void internalCheckCanModify() {}
    // Values a new record starts with (a detail's master values).
    virtual void internalInitRecord(Row &) {}
    virtual bool internalReadOnly() const { return false; }

    void checkActive() const;
    void checkInactive() const;
    // The range has new rows (another master value, another order): end the pending
    // record, stand on the first row, tell the data sources.
    void rangeChanged();
    // Stand on the stored row with this key (found by a search); the links hear of it.
    void gotoFoundKey(Key key);
    // Stand on no row: eof and bof true, fields read null; dependants show nothing.
    void gotoNoRecord();
    bool standsOnRow() const { return positions_.standsOnRow(); }
    void setState(TDataSetState state);
    void dataEvent(TDataEvent event, TField *field = nullptr, int info = 0);
    // Records kept for drawing; dropped whenever the rows may have changed.
    void clearDisplayCache() { displayCache_.clear(); }
    Row &keyBuffer() { return keyBuffer_; }
    const std::vector<TField *> &fields() const { return fields_; }
    void attachDefaultField(TField *field); // owned by the data set, gone at close
    // Subclass destructors call this: closes without events while the storage still exists.
    void shutdown() noexcept;
    [[noreturn]] static void databaseError(const QString &message);

private:
    friend class TField;
    friend class TDataSource;
    friend class RowPositions;

    void attachField(TField *field);
    void detachField(TField *field);
    void attachDataSource(TDataSource *source);
    void detachDataSource(TDataSource *source);
    const QVariant &fieldValue(const TField *field) const;
    void setFieldValue(TField *field, const QVariant &value);
    Row &activeBuffer();
    const Row &activeBuffer() const;

    bool readCurrent(Row *raw = nullptr);
    void calculate(Row &row);
    RowPositions::Shown shownAt(int number);
    void beginNewRecord(bool append);
    void writePending();
    void resetFieldsToNull(Row &row) const;
    void dropPending();
    std::vector<size_t> changedFields() const;
    const Row *displayRow(int number);
    // Reads the row it stands on now.
    void standOn(const RowPositions::Place &place);
    // first() (false) and last() (true).
    void standOnEnd(bool last);
    void closeStorageQuietly() noexcept;
    template <class Operation>
    void runWithErrorEvent(const ErrorEvent &event, Operation operation);
    void destroyDefaultFields();
    void doEvent(const DataSetEvent &event) { if (event) event(this); }

    std::vector<TField *> fields_;
    std::vector<TField *> defaultFields_;
    std::vector<TDataSource *> dataSources_;
    TDataSetState state_ = TDataSetState::dsInactive;
    bool eof_ = true;
    bool bof_ = true;
    bool modified_ = false;
    bool noRecord_ = false; // stands on no row after a failed search
    bool autoCalcFields_ = true;
    RowPositions positions_{*this};
    Row currentRow_;
    Row pending_;
    Row editRaw_;                // editing: the row as the engine returned it when the edit began;
                                 // inserting: empty, or what a conflict found stored
    std::vector<bool> assigned_; // editing: the fields given a value since
    Row keyBuffer_;
    Row nullRow_;
    const Row *display_ = nullptr;
    Row *calcTarget_ = nullptr;
    const TField *validating_ = nullptr;
    const QVariant *validatingValue_ = nullptr;
    std::unordered_map<Key, Row> displayCache_;
    int displayDepth_ = 0;
    bool hasCalculatedFields_ = false;
};
