// SPDX-License-Identifier: MIT
#include "platform/win/ScrollBar.h"

#include <QAbstractScrollArea>

// Passes a request to show or hide scroll bars to a control that draws its own, or else to a Qt
// scroll area. A ScrollBarOwner handles only the vertical bar, so SB_HORZ returns false for it and
// SB_BOTH returns true.
bool ShowScrollBar(QWidget *widget, int bar, bool show)
{
    if (!widget)
        return false;
    const bool vertical = bar == SB_VERT || bar == SB_BOTH;
    const bool horizontal = bar == SB_HORZ || bar == SB_BOTH;
    if (auto *owner = dynamic_cast<ScrollBarOwner *>(widget)) {
        if (vertical)
            owner->showVerticalScrollBar(show);
        return vertical;
    }
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
        const auto policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        if (vertical)
            area->setVerticalScrollBarPolicy(policy);
        if (horizontal)
            area->setHorizontalScrollBarPolicy(policy);
        return vertical || horizontal;
    }
    return false;
}
