// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// The loss lines the crash tests write, worked out from a seed, so that the program that
// saves them and the test that checks them agree on every step without talking to each other.
// Steps are numbered from 0 across all runs of the saving program.
namespace LinePlan {

// The taxpayer whose lines are written.
inline constexpr int ClientId = 7;

enum class Step { Insert, Update, Delete };

// What step `index` does. Updates and deletes work on the last line; on an empty table the
// step inserts instead.
Step step(quint64 seed, qint64 index, bool tableEmpty);
// The amount step `index` writes, in ten-thousandths of a euro (either sign, any decimals).
qint64 amount(quint64 seed, qint64 index);
// Whole euros for a line typed into the grid: 1 to 99999.
int typedEuros(quint64 seed, qint64 index);
// "Regel <index>".
QString description(qint64 index);

struct Line {
    QString description;
    qint64 amount = 0; // ten-thousandths
    friend bool operator==(const Line &, const Line &) = default;
};

// The stored lines after step `index`, given those before it (in the order they were stored).
void apply(std::vector<Line> &lines, quint64 seed, qint64 index);

} // namespace LinePlan
