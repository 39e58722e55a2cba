// SPDX-License-Identifier: MIT
#include "support/LinePlan.h"

namespace LinePlan {

namespace {
// splitmix64: a well-mixed value for every (seed, index), cheap and the same everywhere.
quint64 mix(quint64 seed, qint64 index, quint64 salt)
{
    quint64 z = seed + 0x9E3779B97F4A7C15ull * (static_cast<quint64>(index) + 1) + salt;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

Step step(quint64 seed, qint64 index, bool tableEmpty)
{
    if (tableEmpty)
        return Step::Insert;
    // Mostly new lines, so the table grows over the runs; changes and deletes of the newest.
    const quint64 r = mix(seed, index, 1) % 10;
    if (r < 6)
        return Step::Insert;
    return r < 8 ? Step::Update : Step::Delete;
}

qint64 amount(quint64 seed, qint64 index)
{
    // Up to a hundred million euros either way, with four decimals.
    const quint64 range = 2'000'000'000'000ull;
    return static_cast<qint64>(mix(seed, index, 2) % range) - static_cast<qint64>(range / 2);
}

int typedEuros(quint64 seed, qint64 index)
{
    return static_cast<int>(mix(seed, index, 3) % 99999) + 1;
}

QString description(qint64 index)
{
    return QStringLiteral("Regel %1").arg(index);
}

void apply(std::vector<Line> &lines, quint64 seed, qint64 index)
{
    switch (step(seed, index, lines.empty())) {
    case Step::Insert:
        lines.push_back({description(index), amount(seed, index)});
        break;
    case Step::Update:
        lines.back().amount = amount(seed, index);
        break;
    case Step::Delete:
        lines.pop_back();
        break;
    }
}

} // namespace LinePlan
