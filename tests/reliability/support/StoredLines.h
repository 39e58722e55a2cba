// SPDX-License-Identifier: MIT
#pragma once

#include "support/LinePlan.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class PlainSql;

// What the crash tests read back after a crash, on a plain SQLite connection of their own.
struct StoredLine {
    int id = 0;
    QString description;
    qint64 amount = 0;
    QString declarant;
};

// Every loss line, of any taxpayer, in the order stored.
std::vector<StoredLine> storedLines(PlainSql &db);

// The taxpayer's stored total is kept with their lines, so no moment of a crash can part
// them: after every round it equals the sum of the stored lines (null when there are none).
// Counted over the rounds, so a test reports it once, with the first difference seen.
class TotalWatch {
public:
    void check(PlainSql &db, int clientId, int round);
    // Fails the test when any of the rounds checked found the two apart.
    void expectKept(int rounds) const;

private:
    int mismatches_ = 0;
    std::string first_;
};

// The numbers after `prefix` in a child's lines, in order.
std::vector<qint64> reported(const QStringList &lines, const QString &prefix);

// The line plan as far as a saving program said its steps had returned: what must be stored.
// Only the step under way when the program ended may be there without having been reported.
class SavedSteps {
public:
    explicit SavedSteps(quint64 seed) : seed_(seed) {}

    // The step the next program starts with.
    qint64 next() const { return next_; }
    const std::vector<LinePlan::Line> &expected() const { return expected_; }
    // Takes the steps one program reported; false when they do not follow on from next().
    bool report(const std::vector<qint64> &saved);

    enum class Outcome { AsReported, InFlightCommitted, Differs };
    // Compares what is stored (the plan's taxpayer's lines, in order). The step in flight,
    // found committed, counts as saved from then on.
    Outcome check(const std::vector<LinePlan::Line> &stored);
    // Goes on from what is stored, after a loss the test expected to see.
    void restartFrom(const std::vector<LinePlan::Line> &stored) { expected_ = stored; }

private:
    quint64 seed_;
    qint64 next_ = 0;
    std::vector<LinePlan::Line> expected_;
};
