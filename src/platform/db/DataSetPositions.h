// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

class TDataSet;

// Where a data set stands in its range and how its rows are numbered, apart from the state
// machine. The rows are numbered from the first one on (positions, 0-based) or, after
// last(), back from the last one, so that standing on the end of a long range and showing it
// never counts the range. It keeps the current row's key with whichever of its two numbers is
// known, finds the other when asked, and says where to stand when the current row has gone.
// The rows themselves come from the data set's storage.
class RowPositions {
public:
    using Key = std::int64_t;

    // A row to stand on: its key (none: no row) and what is known of its numbers (-1: not yet).
    struct Place {
        std::optional<Key> key;
        int position = -1;
        int fromEnd = -1;
    };
    // Where a display number stands: the pending new row, or a stored row by position (from
    // the end while numbered from the end); -1 for none.
    struct Shown {
        bool pending = false;
        int stored = -1;
    };
    // One move from the current row: whether to stand elsewhere and where (no row when the
    // range ran out), how far that went, and which ends it reached.
    struct Step {
        bool stand = false;
        Place place;
        int moved = 0;
        bool bof = false;
        bool eof = false;
    };
    // The display number of the last row while numbered from the end.
    static constexpr int LastFromEnd = 1 << 30;

    explicit RowPositions(TDataSet &dataSet) : dataSet_(dataSet) {}

    bool standsOnRow() const { return current_.has_value(); }
    Key key() const { return current_->key; }
    // Standing on no row numbers from the first row again.
    void standOn(const Place &place);
    void leave() { current_.reset(); }
    // The rows may have moved: the current row's numbers are found again when asked.
    void forgetNumbers() { current_->position = current_->fromEnd = -1; }

    bool numberedFromEnd() const { return fromEnd_; }
    // The first row, numbered from it on; the last row (found reading backwards), numbered
    // back from it.
    Place first();
    Place last();
    // The current row's position, its distance from the last row, and of the two the one the
    // rows are numbered by now; -1 on no row.
    int position();
    int positionFromEnd();
    int place();
    // The same without asking the storage: what is known of it (-1 for nothing).
    int knownPlace() const;
    // The stored row at a place, numbered as now.
    std::optional<Key> keyAt(int place);

    // Where to stand once the current row has gone: the row now at its place (counted as the
    // rows are numbered), the nearest one when the range got shorter than that, none when it
    // is empty.
    Place stayAt(int place);
    // A move of `distance` rows (negative: back), on a data set that stands on a row.
    Step step(int distance);

    // The row `fromEnd` rows before the last, or the first row when the range is shorter (fromEnd
    // then tells which that is); none when the range is empty.
    std::optional<Key> keyFromEndWithin(int &fromEnd);
    // Reading back past the first row has counted the rows.
    int rowCountReadBack();

    // A new record goes before the current row, or after the last one when appended.
    void beginInsert(bool append);
    // Its position among the stored rows it is shown with.
    int pendingInsertPosition();
    // While numbered from the end: the current record's display number (0 for none), the
    // rows shown from `number` on and before it.
    int displayNumberFromEnd(bool inserting);
    int rowsFromEnd(int number, int limit, bool inserting);
    int rowsBeforeFromEnd(int number, int limit, bool inserting);
    // The pending new row takes the number of the row it goes before, which moves on by one
    // with the rows after it, as it is shown.
    Shown shownAt(int number, bool inserting);

private:
    struct Current {
        Key key;
        int position; // -1 until asked
        int fromEnd;  // the same counted back from the last row
    };

    TDataSet &dataSet_;
    std::optional<Current> current_;
    bool fromEnd_ = false; // display numbers count back from the last row
    // Where the pending new row is shown: before the stored row at this position (counted back
    // from the last row while numbered from the end); -1 after the last.
    int insertPosition_ = 0;
};
