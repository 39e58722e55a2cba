// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

// Windows' own shell and window calls, with the system's answers unchanged (WindowsShell
// puts them behind the ShellService). A null QString is a null pointer argument. Built on
// Windows only.
namespace native {

unsigned winExec(const QString &cmdLine, int nCmdShow);
std::intptr_t shellExecute(std::uintptr_t hwnd, const QString &verb, const QString &file,
                           const QString &parameters, const QString &directory, int nCmdShow);
std::uintptr_t findWindow(const QString &className, const QString &windowName);
bool setWindowPos(std::uintptr_t hwnd, std::uintptr_t insertAfter, int x, int y, int cx, int cy, unsigned flags);
QString windowsDirectory();
QString executablePath();
QString currentDirectory();

} // namespace native
