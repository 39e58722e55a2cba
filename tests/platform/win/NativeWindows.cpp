// SPDX-License-Identifier: MIT
#include "NativeWindows.h"

#include <windows.h>

namespace {
// Makes a plain top-level window with Windows' own calls and reads back what Windows says of it,
// so that a test has a witness other than Qt. A window travels as an integer and is cast back to a
// handle here. The class that create registers is unregistered by destroy, so both need the same
// class name.
const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}
HWND handle(std::uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}
} // namespace

std::uintptr_t testwindows::create(const QString &className, const QString &title, Place place)
{
    WNDCLASSW cls{};
    cls.lpfnWndProc = DefWindowProcW;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = wide(className);
    if (!RegisterClassW(&cls))
        return 0;
    return reinterpret_cast<std::uintptr_t>(CreateWindowExW(0, wide(className), wide(title), WS_OVERLAPPEDWINDOW,
                                                            place.left, place.top, place.width, place.height, nullptr,
                                                            nullptr, cls.hInstance, nullptr));
}

void testwindows::destroy(std::uintptr_t window, const QString &className)
{
    // The window goes first, because Windows refuses to unregister a class that still has a
    // window.
    DestroyWindow(handle(window));
    UnregisterClassW(wide(className), GetModuleHandleW(nullptr));
}

bool testwindows::topmost(std::uintptr_t window)
{
    return (GetWindowLongW(handle(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

testwindows::Place testwindows::place(std::uintptr_t window)
{
    RECT r{};
    GetWindowRect(handle(window), &r);
    // RECT holds edges: left 120 and right 420 give width 300.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

QString testwindows::windowsDirectory()
{
    wchar_t buffer[MAX_PATH + 1];
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    return QString::fromWCharArray(buffer, static_cast<int>(length));
}
