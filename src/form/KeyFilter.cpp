// SPDX-License-Identifier: MIT
#include "form/KeyFilter.h"

namespace {

bool isEditCommand(QChar Key)
{
    constexpr auto ctrl = [](char letter) { return static_cast<char16_t>(letter - 'A' + 1); };
    switch (Key.unicode()) {
    case ctrl('A'):
    case ctrl('C'):
    case ctrl('V'):
    case ctrl('X'):
    case ctrl('Z'):
        return true;
    default:
        return false;
    }
}

} // namespace

void FilterKey(QChar &Key, QStringView Allowed)
{
    constexpr char16_t Backspace = 8;
    if (Key == Backspace || (Key >= u'0' && Key <= u'9') || isEditCommand(Key) || Allowed.contains(Key))
        return;
    Key = QChar(0);
}
