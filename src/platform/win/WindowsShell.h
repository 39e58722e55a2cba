// SPDX-License-Identifier: MIT
#pragma once

#include "platform/win/Shell.h"

// The shell of Windows itself: every call goes to the system as it is (NativeShell). The one
// change: a compiled help file (.chm) that is not there opens the HTML page of the same name
// beside it, as on Linux (resolveDocument), since the module ships its help as a page.
class WindowsShell : public ShellService {
public:
    UINT winExec(const QString &cmdLine, int nCmdShow) override;
    HINSTANCE shellExecute(HWND hwnd, const QString &verb, const QString &file, const QString &parameters,
                           const QString &directory, int nCmdShow) override;
    HWND findWindow(const QString &className, const QString &windowName) override;
    bool setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override;
    QString windowsDirectory() override;
    QString executablePath() override;
    QString currentDirectory() override;
};
