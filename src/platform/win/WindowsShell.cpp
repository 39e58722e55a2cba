// SPDX-License-Identifier: MIT
#include "platform/win/WindowsShell.h"

#include "platform/win/NativeShell.h"
#include "platform/win/WindowsPath.h"

#include <QDir>

ShellService &systemShell()
{
    static WindowsShell windows;
    return windows;
}

UINT WindowsShell::winExec(const QString &cmdLine, int nCmdShow)
{
    return native::winExec(cmdLine, nCmdShow);
}

HINSTANCE WindowsShell::shellExecute(HWND hwnd, const QString &verb, const QString &file, const QString &parameters,
                                     const QString &directory, int nCmdShow)
{
    QString document = file;
    if (!file.contains(QStringLiteral("://"))) {
        const QString base = directory.isEmpty() ? currentDirectory() : directory;
        document = QDir::toNativeSeparators(resolveDocument(QDir(base).absoluteFilePath(QDir::fromNativeSeparators(file))));
    }
    return native::shellExecute(hwnd, verb, document, parameters, directory, nCmdShow);
}

HWND WindowsShell::findWindow(const QString &className, const QString &windowName)
{
    return native::findWindow(className, windowName);
}

bool WindowsShell::setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return native::setWindowPos(hwnd, insertAfter, x, y, cx, cy, flags);
}

QString WindowsShell::windowsDirectory()
{
    return native::windowsDirectory();
}

QString WindowsShell::executablePath()
{
    return native::executablePath();
}

QString WindowsShell::currentDirectory()
{
    return native::currentDirectory();
}
