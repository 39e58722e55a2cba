// SPDX-License-Identifier: MIT
#include "platform/win/NativeShell.h"

#include <windows.h>
#include <shellapi.h>

namespace {

// Passes shell and window calls on to Win32, converting handles and strings on the way. Optional
// text goes through orNull, which turns a null QString into a null pointer but keeps an empty one
// as an empty string. The folder and path queries share systemText, which supplies the buffer.
const wchar_t *orNull(const QString &text)
{
    return text.isNull() ? nullptr : reinterpret_cast<const wchar_t *>(text.utf16());
}

// Expects a call that fills the buffer and returns a length. 0 means failure, and more than
// MAX_PATH means the text did not fit: GetModuleFileNameW returns the whole buffer size, 261, when
// it truncates. Both give a null QString.
template <typename Call>
QString systemText(Call call)
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = call(buffer, static_cast<DWORD>(MAX_PATH + 1));
    return length > 0 && length <= MAX_PATH ? QString::fromWCharArray(buffer, static_cast<int>(length)) : QString();
}

} // namespace

unsigned native::winExec(const QString &cmdLine, int nCmdShow)
{
    // WinExec takes the ANSI code page; the system converts as it would for any ANSI caller.
    return WinExec(cmdLine.toLocal8Bit().constData(), static_cast<UINT>(nCmdShow));
}

std::intptr_t native::shellExecute(std::uintptr_t hwnd, const QString &verb, const QString &file,
                                   const QString &parameters, const QString &directory, int nCmdShow)
{
    return reinterpret_cast<std::intptr_t>(ShellExecuteW(reinterpret_cast<HWND>(hwnd), orNull(verb), orNull(file),
                                                         orNull(parameters), orNull(directory), nCmdShow));
}

std::uintptr_t native::findWindow(const QString &className, const QString &windowName)
{
    // A null argument matches any class or title, so null and empty must stay distinct here.
    return reinterpret_cast<std::uintptr_t>(FindWindowW(orNull(className), orNull(windowName)));
}

bool native::setWindowPos(std::uintptr_t hwnd, std::uintptr_t insertAfter, int x, int y, int cx, int cy,
                          unsigned flags)
{
    return SetWindowPos(reinterpret_cast<HWND>(hwnd), reinterpret_cast<HWND>(insertAfter), x, y, cx, cy, flags)
        != FALSE;
}

QString native::windowsDirectory()
{
    return systemText([](wchar_t *buffer, DWORD size) { return GetWindowsDirectoryW(buffer, size); });
}

QString native::executablePath()
{
    return systemText([](wchar_t *buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); });
}

QString native::currentDirectory()
{
    // This call takes the size first, unlike the other two, so the lambda swaps the arguments.
    return systemText([](wchar_t *buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}
