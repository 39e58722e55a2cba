// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_BOTH = 3;

// A control that draws its own scroll bars (the data grid) takes the call this way, so
// this layer needs to know nothing of the controls themselves.
class ScrollBarOwner {
public:
    virtual ~ScrollBarOwner() = default;
    virtual void showVerticalScrollBar(bool show) = 0;
};

// Shows or hides the vertical bar of a ScrollBarOwner; a plain Qt scroll area gets the
// matching scroll bar policy. False when the widget has no such bar to show.
bool ShowScrollBar(QWidget *widget, int bar, bool show);
