// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>

// Keystroke filter of the amount column: backspace, "%", the apostrophe, "-" and the
// digits pass; every other character becomes the null character, which drops it. The
// amounts are whole euros, so the decimal comma and the thousands point cannot be typed.
void FilterAmountKey(QChar &Key);
