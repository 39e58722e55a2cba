// SPDX-License-Identifier: MIT
#pragma once

#include "platform/win/Shell.h"

// The shell of a Linux desktop. Programs start detached (QProcess) and files open with
// the desktop's default application (QDesktopServices); Windows paths go through
// translateWindowsPath, the system calculator maps to the desktop's (resolveProgram) and a
// compiled help file to its HTML page, which the desktop's browser shows (resolveDocument).
// The show command does not reach outside programs. FindWindow and SetWindowPos see
// only this process's own top-level widgets: a window's class is its "windowClass"
// property, else its objectName. A program started outside, the desktop calculator
// among them, is never found, so FindWindow answers 0 for it.
class DesktopShell : public ShellService {
public:
    UINT winExec(const QString &cmdLine, int nCmdShow) override;
    HINSTANCE shellExecute(HWND hwnd, const QString &verb, const QString &file, const QString &parameters,
                           const QString &directory, int nCmdShow) override;
    HWND findWindow(const QString &className, const QString &windowName) override;
    bool setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override;
    QString windowsDirectory() override;
    QString executablePath() override;
    QString currentDirectory() override;

    // The program and its arguments of a command line; a program path with blanks needs
    // quotes unless the whole unquoted line names a file.
    static QStringList splitCommandLine(const QString &cmdLine);
};
