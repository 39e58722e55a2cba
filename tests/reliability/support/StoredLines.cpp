// SPDX-License-Identifier: MIT
#include "support/StoredLines.h"

#include "support/ModuleFixture.h"

// Reads back what a crash left in the database and judges it against what the saving program
// reported. storedLines() fetches the lines by rowid, so that they can be compared position by
// position. TotalWatch compares a stored total with the database's own sum and keeps count until
// expectKept() fails the test. reported() turns a child's output into step numbers;
// SavedSteps::report() must take these before check() compares the stored lines.
std::vector<StoredLine> storedLines(PlainSql &db)
{
    std::vector<StoredLine> result;
    for (const QVariantList &row :
         db.rows(QStringLiteral("SELECT ID, OMSCHRIJVING, BEDRAG, AANGEVER FROM Pga_Durfkapitaal ORDER BY rowid")))
        result.push_back({row.at(0).toInt(), row.at(1).toString(), row.at(2).toLongLong(), row.at(3).toString()});
    return result;
}

void TotalWatch::check(PlainSql &db, int clientId, int round)
{
    const auto text = [](const QVariant &v) { return v.isNull() ? std::string("NULL") : v.toString().toStdString(); };
    const std::vector<QVariantList> totals =
        db.rows(QStringLiteral("SELECT DURFKAPITAAL, (SELECT SUM(BEDRAG) FROM Pga_Durfkapitaal WHERE ID = ?1) "
                               "FROM Tot_Pga WHERE ID = ?1"),
                {clientId});
    std::string mismatch;
    if (totals.size() != 1) {
        mismatch = std::to_string(totals.size()) + " totals rows";
    } else {
        const QVariant &stored = totals.front().at(0);
        const QVariant &sum = totals.front().at(1);
        // Null is compared apart from the number, because toLongLong() turns null into 0: a stored
        // 0 with no lines to sum is a mismatch.
        if (stored.isNull() != sum.isNull() || (!sum.isNull() && stored.toLongLong() != sum.toLongLong()))
            mismatch = "stored total " + text(stored) + ", sum of the lines " + text(sum);
    }
    // The count goes up only on a mismatch, and only the one that finds it at 0 sets the text.
    if (!mismatch.empty() && mismatches_++ == 0)
        first_ = "round " + std::to_string(round) + ": " + mismatch;
}

void TotalWatch::expectKept(int rounds) const
{
    EXPECT_EQ(mismatches_, 0) << "rounds of " << rounds << " after which the total was not the sum of the lines; "
                              << "the first: " << first_;
}

std::vector<qint64> reported(const QStringList &lines, const QString &prefix)
{
    std::vector<qint64> numbers;
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            numbers.push_back(line.mid(prefix.size()).toLongLong());
    return numbers;
}

bool SavedSteps::report(const std::vector<qint64> &saved)
{
    for (const qint64 step : saved) {
        // Steps before a gap stay applied: with next_ at 3, the report 3, 4, 6 takes 3 and 4, then
        // returns false with next_ at 5.
        if (step != next_)
            return false;
        LinePlan::apply(expected_, seed_, step);
        ++next_;
    }
    return true;
}

SavedSteps::Outcome SavedSteps::check(const std::vector<LinePlan::Line> &stored)
{
    if (stored == expected_)
        return Outcome::AsReported;
    std::vector<LinePlan::Line> withInFlight = expected_;
    // Played on a copy, so expected_ and next_ stay as they were when the outcome is Differs.
    LinePlan::apply(withInFlight, seed_, next_);
    if (stored != withInFlight)
        return Outcome::Differs;
    expected_ = std::move(withInFlight);
    ++next_;
    return Outcome::InFlightCommitted;
}
