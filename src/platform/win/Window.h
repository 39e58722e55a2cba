// SPDX-License-Identifier: MIT
#pragma once

#include "platform/win/WinTypes.h"

class QWidget;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// Hides or shows the top-level window with that handle: one of Qt's, or one of this process
// that Qt does not know (the suite's own window on Windows). Returns whether it was visible
// before; 0 or a handle of no window of this process does nothing and returns false.
bool ShowWindow(HWND hwnd, int nCmdShow);

// The widget behind a handle: a top-level widget of this process, or a native child.
// Null for 0 and for windows of other processes. Never creates a native window.
QWidget *widgetFromHandle(HWND handle);
