// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QStringView>

// Keystroke filter of the form's figures. What passes, and why:
// - the digits, which are what a figure is made of;
// - backspace, which takes back what was typed;
// - the edit commands' characters, Ctrl+A (select all), Ctrl+C (copy), Ctrl+V (paste),
//   Ctrl+X (cut) and Ctrl+Z (undo): they type nothing themselves, and what a paste brings in
//   comes through this same filter a character at a time;
// - the characters of Allowed (below).
// Every other character becomes the null character, which drops it. Enter, Tab and Escape
// are dropped as characters too; what they do is done on their key-down.
void FilterKey(QChar &Key, QStringView Allowed);

// The amount column's: whole euros, negative with a minus sign. The percent sign and the
// apostrophe pass as in the suite's other figures; a figure with them does not convert, and
// its save is refused with the data layer's message. The decimal comma and the full stop
// never reach this filter: the amount column refuses them with a warning of its own, so the
// cents after them cannot turn into euros.
inline constexpr QStringView AmountKeys = u"%'-";
// The partner's share, a percentage with decimals: also the decimal comma and the point.
inline constexpr QStringView PercentKeys = u"%',-.";
