// SPDX-License-Identifier: MIT
#pragma once

#include <qwindowdefs.h>
#include <cstdint>

// The few Windows scalar types the module passes around. A window handle is the native
// window id Qt gives a widget, so the host's handle and ours are one kind of value.
using HWND = WId;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// Result of ShellExecute: above 32 means the launch was handed on.
using HINSTANCE = std::intptr_t;
