// SPDX-License-Identifier: MIT
#include "form/KeyFilter.h"

// Judges Key alone, whatever text is already typed.
void FilterKey(QChar &Key, QStringView Allowed)
{
    constexpr char16_t Backspace = 8;
    // With AmountKeys, '-' passes but '.' becomes null.
    if (Key == Backspace || (Key >= u'0' && Key <= u'9') || Allowed.contains(Key))
        return;
    Key = QChar(0);
}
