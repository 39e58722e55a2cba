// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QStringView>

// Keystroke filter of the form's figures: backspace, the digits and the characters of
// Allowed pass; every other character becomes the null character, which drops it.
void FilterKey(QChar &Key, QStringView Allowed);

// The amount column's: its amounts are whole euros, so the decimal comma and the thousands
// point cannot be typed.
inline constexpr QStringView AmountKeys = u"%'-";
// The partner's share, a percentage with decimals.
inline constexpr QStringView PercentKeys = u"%',-.";
