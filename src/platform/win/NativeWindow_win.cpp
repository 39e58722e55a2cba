// SPDX-License-Identifier: MIT
#include "platform/win/NativeWindow.h"

#include <windows.h>

namespace {

// Shows a window or sets its owner by raw handle, once ofThisProcess has confirmed that the handle
// is a live window of this process. Null, stale and other processes' handles are turned away
// there.
bool ofThisProcess(HWND window)
{
    DWORD process = 0;
    return window && IsWindow(window) && GetWindowThreadProcessId(window, &process)
           && process == GetCurrentProcessId();
}

} // namespace

bool native::showForeignWindow(std::uintptr_t handle, int nCmdShow, bool *wasVisible)
{
    HWND window = reinterpret_cast<HWND>(handle);
    if (!ofThisProcess(window))
        return false;
    *wasVisible = IsWindowVisible(window) != FALSE;
    // The visibility has to be read before this call, which may change it.
    ShowWindow(window, nCmdShow);
    return true;
}

void native::setWindowOwner(std::uintptr_t window, std::uintptr_t owner)
{
    HWND owned = reinterpret_cast<HWND>(window);
    if (ofThisProcess(owned) && ofThisProcess(reinterpret_cast<HWND>(owner)))
        SetWindowLongPtrW(owned, GWLP_HWNDPARENT, static_cast<LONG_PTR>(owner));
}
