// SPDX-License-Identifier: MIT
#include "platform/win/NativeWindow.h"

#include <windows.h>

bool native::showForeignWindow(std::uintptr_t handle, int nCmdShow, bool *wasVisible)
{
    HWND window = reinterpret_cast<HWND>(handle);
    DWORD process = 0;
    if (!handle || !IsWindow(window) || !GetWindowThreadProcessId(window, &process)
        || process != GetCurrentProcessId())
        return false;
    *wasVisible = IsWindowVisible(window) != FALSE;
    ShowWindow(window, nCmdShow);
    return true;
}
