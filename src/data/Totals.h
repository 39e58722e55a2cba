// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Set while DURFKAPITAAL in Tot_Pga reflects the current loss lines. Starts set, so a visit
// that changes no loss line never recomputes; the loss table's handlers clear it.
extern bool TotalsCurrent;

// Sets the taxpayer's total to the sum of the loss lines, with one statement; errors go to
// the caller.
void ExecTotalsStatement();
// Recomputes the taxpayer's total from the loss lines, unless it is current. A failure is
// shown and leaves the total out of date.
void RecalcTotals();
// Writes the taxpayer's and the partner's share, in whole euros, into the end totals.
void HandOverShares();
// X rounded to the whole number away from zero (2.0001 gives 3, -0.0001 gives -1).
std::int64_t RoundAway(long double X);
