// SPDX-License-Identifier: MIT
#include "platform/db/DataSetPositions.h"

#include "platform/db/DataSet.h"

#include <algorithm>
#include <limits>

// Makes a Place the current row. Numbers left at -1 stay unknown until position() or
// positionFromEnd() is asked.
void RowPositions::standOn(const Place &place)
{
    if (place.key) {
        current_ = Current{*place.key, place.position, place.fromEnd};
    } else {
        current_.reset();
        // last() on an empty range has already set this flag, so a keyless place has to clear it;
        // leave() keeps it.
        fromEnd_ = false;
    }
}

RowPositions::Place RowPositions::first()
{
    fromEnd_ = false;
    return Place{dataSet_.internalKeyAt(0), 0, -1};
}

RowPositions::Place RowPositions::last()
{
    const std::optional<Key> key = dataSet_.internalKeyFromEnd(0);
    // Only a count that is already known gives the position here; otherwise it stays -1, so going
    // to the end counts nothing itself.
    const std::optional<int> n = dataSet_.internalKnownRowCount();
    fromEnd_ = true;
    return Place{key, n ? *n - 1 : -1, 0};
}

int RowPositions::position()
{
    if (!current_)
        return -1;
    // The answer is kept until forgetNumbers(). A known distance from the end is converted by
    // counting: with 10 rows, distance 2 is position 7. Without one the storage looks the key up.
    if (current_->position < 0)
        current_->position = current_->fromEnd >= 0 ? dataSet_.internalRowCount() - 1 - current_->fromEnd
                                                    : dataSet_.internalPositionOf(current_->key);
    return current_->position;
}

int RowPositions::positionFromEnd()
{
    if (!current_)
        return -1;
    if (current_->fromEnd < 0) {
        // Converts only with a known count and otherwise looks the key up, so it never asks for a
        // full count.
        const std::optional<int> n = current_->position >= 0 ? dataSet_.internalKnownRowCount() : std::nullopt;
        current_->fromEnd = n ? *n - 1 - current_->position : dataSet_.internalPositionFromEndOf(current_->key);
    }
    return current_->fromEnd;
}

int RowPositions::place()
{
    return fromEnd_ ? positionFromEnd() : position();
}

int RowPositions::knownPlace() const
{
    // Needs a current row: unlike place(), it does not check for one.
    return fromEnd_ ? current_->fromEnd : current_->position;
}

std::optional<RowPositions::Key> RowPositions::keyAt(int place)
{
    return fromEnd_ ? dataSet_.internalKeyFromEnd(place) : dataSet_.internalKeyAt(place);
}

RowPositions::Place RowPositions::stayAt(int place)
{
    if (fromEnd_) {
        int p = place;
        const std::optional<Key> key = keyFromEndWithin(p);
        return Place{key, -1, p};
    }
    const int n = dataSet_.internalRowCount();
    if (n == 0)
        return Place{};
    // With 5 rows left, place 7 becomes 4, the last row.
    const int p = std::clamp(place, 0, n - 1);
    return Place{dataSet_.internalKeyAt(p), p, -1};
}

RowPositions::Step RowPositions::step(int distance)
{
    Step s;
    if (fromEnd_) {
        // A row no longer in range reports -1 and is taken as place 0.
        const int from = std::max(0, positionFromEnd());
        // Moving forward lowers the distance from the end, hence the minus. From 3, a move of 5
        // gives -2, which becomes 0 with eof set and 3 rows moved. The wide type keeps a huge
        // distance from overflowing.
        long long target = static_cast<long long>(from) - distance;
        if (target < 0) {
            target = 0;
            s.eof = true;
        }
        int at = static_cast<int>(std::min<long long>(target, std::numeric_limits<int>::max() - 1));
        const std::optional<Key> key = keyFromEndWithin(at);
        // keyFromEndWithin lowered the place to the first row, so the move ran out: with 10 rows,
        // from 8, a move of -5 aims at 13, lands on 9 and reports -1 moved.
        if (at < target)
            s.bof = true;
        if (!key) {
            s.stand = true;
            s.bof = s.eof = true;
        } else if (at != positionFromEnd()) {
            s.stand = true;
            s.place = Place{key, -1, at};
            s.moved = from - at;
        }
        return s;
    }
    const int from = std::max(0, position());
    long long target = static_cast<long long>(from) + distance;
    // Whether the target is past the end needs the rows counted only as far as the target.
    const int n = dataSet_.internalRowCountUpTo(
        static_cast<int>(std::clamp<long long>(target + 1, 1, std::numeric_limits<int>::max())));
    // At position 3 of 8 rows, a move of 10 aims at 13 and ends on 7 with eof set and 4 rows
    // moved. An empty range gives -1 here and is settled below.
    if (target >= n) {
        target = n - 1;
        s.eof = true;
    }
    if (target < 0) {
        target = 0;
        s.bof = true;
    }
    if (n == 0) {
        s.stand = true;
        s.bof = s.eof = true;
    } else if (target != position()) {
        s.stand = true;
        s.place = Place{dataSet_.internalKeyAt(static_cast<int>(target)), static_cast<int>(target), -1};
        s.moved = static_cast<int>(target) - from;
    }
    return s;
}

std::optional<RowPositions::Key> RowPositions::keyFromEndWithin(int &fromEnd)
{
    fromEnd = std::max(0, fromEnd);
    if (const std::optional<Key> key = dataSet_.internalKeyFromEnd(fromEnd))
        return key;
    const int n = rowCountReadBack();
    // A place within the count that still gave no key yields no row.
    if (n == 0 || fromEnd < n)
        return std::nullopt;
    fromEnd = n - 1;
    return dataSet_.internalKeyFromEnd(fromEnd);
}

int RowPositions::rowCountReadBack()
{
    const std::optional<int> known = dataSet_.internalKnownRowCount();
    return known ? *known : dataSet_.internalRowCount();
}

void RowPositions::beginInsert(bool append)
{
    // Kept in the numbering in force now, so it is only meaningful while that numbering lasts.
    insertPosition_ = append ? -1 : std::max(0, place());
}

int RowPositions::pendingInsertPosition()
{
    if (insertPosition_ < 0)
        return dataSet_.internalRowCount();
    return fromEnd_ ? dataSet_.internalRowCount() - 1 - insertPosition_ : insertPosition_;
}

int RowPositions::displayNumberFromEnd(bool inserting)
{
    // An appended record has -1 here and so gets LastFromEnd + 1.
    if (inserting)
        return LastFromEnd - insertPosition_;
    const int fromEnd = positionFromEnd();
    return fromEnd >= 0 ? LastFromEnd - fromEnd : 0;
}

int RowPositions::rowsFromEnd(int number, int limit, bool inserting)
{
    const Shown shown = shownAt(number, inserting);
    if (!shown.pending && shown.stored < 0)
        return 0;
    const int last = LastFromEnd + (inserting ? 1 : 0);
    return std::clamp(last - number + 1, 0, limit);
}

int RowPositions::rowsBeforeFromEnd(int number, int limit, bool inserting)
{
    // Probing the row `limit` places back answers without a count when the range reaches that far.
    const Shown far = shownAt(number - limit, inserting);
    if (far.pending || far.stored >= 0)
        return limit;
    // Fewer rows than that: the first row shown has the last one's number less the rows.
    const int first = LastFromEnd - rowCountReadBack() + 1;
    // With 5 rows the first is LastFromEnd - 4, so LastFromEnd - 1 has 3 rows before it.
    return std::clamp(number - first, 0, limit);
}

RowPositions::Shown RowPositions::shownAt(int number, bool inserting)
{
    Shown shown;
    if (number < 1)
        return shown;
    if (fromEnd_) {
        int e = LastFromEnd - number;
        if (inserting) {
            if (e == insertPosition_) {
                shown.pending = true;
                return shown;
            }
            // Rows after the pending one are shown one number later: inserting before distance 2,
            // number LastFromEnd - 1 means stored distance 2.
            if (e < insertPosition_)
                ++e;
        }
        if (e >= 0 && dataSet_.internalKeyFromEnd(e))
            shown.stored = e;
        return shown;
    }
    int d = number - 1;
    if (inserting) {
        const int at = pendingInsertPosition();
        if (d == at) {
            shown.pending = true;
            return shown;
        }
        if (d > at)
            --d;
    }
    // Counts no further than the row asked for.
    if (dataSet_.internalRowCountUpTo(d + 1) > d)
        shown.stored = d;
    return shown;
}
