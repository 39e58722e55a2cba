// SPDX-License-Identifier: MIT
#include "platform/win/Shell.h"

#include <algorithm>
#include <utility>

namespace {

// Forwards Windows-style shell calls to one service object, either an installed one or the
// built-in DesktopShell. The service is looked up anew at each call, so setShellService takes
// effect from the next call on. The pointer is not owned: an installed service must stay alive
// until it is replaced.
ShellService *installed = nullptr;

} // namespace

ShellService &shellService()
{
    return installed ? *installed : systemShell();
}

ShellService *setShellService(ShellService *service)
{
    // Handing back the previous service lets a caller restore it later.
    return std::exchange(installed, service);
}

UINT WinExec(const QString &cmdLine, int nCmdShow)
{
    return shellService().winExec(cmdLine, nCmdShow);
}

HINSTANCE ShellExecute(HWND hwnd, const QString &verb, const QString &file, const QString &parameters,
                       const QString &directory, int nCmdShow)
{
    return shellService().shellExecute(hwnd, verb, file, parameters, directory, nCmdShow);
}

HWND FindWindow(const QString &className, const QString &windowName)
{
    return shellService().findWindow(className, windowName);
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return shellService().setWindowPos(hwnd, insertAfter, x, y, cx, cy, flags);
}

UINT GetWindowsDirectory(QChar *buffer, UINT size)
{
    const QString dir = shellService().windowsDirectory();
    const auto length = static_cast<UINT>(dir.size());
    // `size` counts the null too: a directory of 10 characters needs 11. With size 10 the buffer
    // gets only a null and the answer is 11.
    if (!buffer || size <= length) {
        if (buffer && size > 0)
            buffer[0] = QChar(0);
        return length + 1;
    }
    std::copy(dir.cbegin(), dir.cend(), buffer);
    buffer[length] = QChar(0);
    return length;
}

QString GetModuleFileName()
{
    return shellService().executablePath();
}

QString GetCurrentDirectory()
{
    return shellService().currentDirectory();
}
