// SPDX-License-Identifier: MIT
#include "platform/win/DesktopShell.h"

#include "platform/win/Window.h"
#include "platform/win/WindowsPath.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

// Gives Windows-style calls for starting programs, opening documents and handling windows a Qt
// implementation. winExec() splits a command line, resolves the program and starts it detached;
// shellExecute() chooses between the desktop's URL handler and a direct start. Both report by
// number, and these two success values lie above 32, as callers following the Windows convention
// expect. findWindow() and setWindowPos() reach only the widgets of this application.
constexpr UINT WinExecStarted = 33;
constexpr HINSTANCE ShellExecuteStarted = 42;

// The class name is the "windowClass" property where one is set, otherwise the object name.
QString windowClass(const QWidget *w)
{
    const QVariant cls = w->property("windowClass");
    return cls.isValid() ? cls.toString() : w->objectName();
}

} // namespace

// Returns the program first and its arguments after it, or an empty list for a blank line. A line
// of "C:\My Apps\a.exe" /x with the path in quotes gives C:\My Apps\a.exe and /x.
QStringList DesktopShell::splitCommandLine(const QString &cmdLine)
{
    const QString line = cmdLine.trimmed();
    if (line.isEmpty())
        return {};
    if (!line.startsWith(u'"')) {
        // An unquoted line that names an existing file is taken whole, so a path with blanks is
        // not cut at the first one.
        if (QFileInfo(translateWindowsPath(line)).isFile())
            return {line};
        const qsizetype blank = line.indexOf(u' ');
        if (blank < 0)
            return {line};
        return QStringList{line.left(blank)} + QProcess::splitCommand(line.mid(blank + 1));
    }
    const qsizetype close = line.indexOf(u'"', 1);
    // Without a closing quote the whole rest of the line is the program.
    if (close < 0)
        return {line.mid(1)};
    return QStringList{line.mid(1, close - 1)} + QProcess::splitCommand(line.mid(close + 1));
}

UINT DesktopShell::winExec(const QString &cmdLine, int nCmdShow)
{
    Q_UNUSED(nCmdShow);
    QStringList parts = splitCommandLine(cmdLine);
    if (parts.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    const QString program = resolveProgram(parts.takeFirst());
    if (program.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    // A file that was found but cannot be run gets its own error, apart from the one for a missing
    // file.
    if (!QFileInfo(program).isExecutable())
        return ERROR_BAD_FORMAT;
    return QProcess::startDetached(program, parts, currentDirectory()) ? WinExecStarted : ERROR_FILE_NOT_FOUND;
}

HINSTANCE DesktopShell::shellExecute(HWND hwnd, const QString &verb, const QString &file, const QString &parameters,
                                     const QString &directory, int nCmdShow)
{
    Q_UNUSED(hwnd);
    Q_UNUSED(nCmdShow);
    // An empty verb counts as "open"; other verbs, such as "print", are refused before the file is
    // looked at.
    if (!verb.isEmpty() && verb.compare(QStringLiteral("open"), Qt::CaseInsensitive) != 0
        && verb.compare(QStringLiteral("explore"), Qt::CaseInsensitive) != 0)
        return SE_ERR_NOASSOC;
    if (file.contains(QStringLiteral("://")))
        return QDesktopServices::openUrl(QUrl(file)) ? ShellExecuteStarted : SE_ERR_NOASSOC;

    // The working directory serves twice: relative file names are resolved against it, and a
    // started program runs in it.
    const QString workDir = directory.isEmpty() ? currentDirectory() : translateWindowsPath(directory);
    QString path = translateWindowsPath(file);
    if (QDir::isRelativePath(path))
        path = translateWindowsPath(QDir(workDir).filePath(path));
    const QFileInfo info(resolveDocument(path));
    if (!info.exists())
        return SE_ERR_FNF;
    if (info.isFile() && info.isExecutable()) {
        return QProcess::startDetached(path, QProcess::splitCommand(parameters), workDir) ? ShellExecuteStarted
                                                                                           : ERROR_BAD_FORMAT;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? ShellExecuteStarted
                                                                                   : SE_ERR_NOASSOC;
}

HWND DesktopShell::findWindow(const QString &className, const QString &windowName)
{
    const auto topLevels = QApplication::topLevelWidgets();
    for (const QWidget *w : topLevels) {
        // internalWinId() only reads the handle, whereas winId() would create a native window for
        // each widget looked at. Widgets without one have no handle to return and are passed over.
        if (w->internalWinId() == 0)
            continue;
        // A null name matches every window, as a NULL pointer does in the Windows call. Names are
        // compared without regard to case.
        if (!className.isNull() && windowClass(w).compare(className, Qt::CaseInsensitive) != 0)
            continue;
        if (!windowName.isNull() && w->windowTitle().compare(windowName, Qt::CaseInsensitive) != 0)
            continue;
        return w->internalWinId();
    }
    return 0;
}

bool DesktopShell::setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    QWidget *w = widgetFromHandle(hwnd);
    if (!w)
        return false;
    // Of the stacking requests only topmost and not topmost are carried out; with another
    // insertAfter the order stays as it is.
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        const bool topmost = insertAfter == HWND_TOPMOST;
        if (w->isWindow() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != topmost) {
            // setWindowFlags would hide the window and may give it a new native window,
            // and with it a new handle; telling the existing window keeps both.
            Qt::WindowFlags f = w->windowFlags();
            f.setFlag(Qt::WindowStaysOnTopHint, topmost);
            w->overrideWindowFlags(f);
            if (QWindow *window = w->windowHandle())
                window->setFlags(f);
        }
    }
    if (!(flags & SWP_NOMOVE))
        w->move(x, y);
    if (!(flags & SWP_NOSIZE))
        w->resize(cx, cy);
    // Hiding wins when both flags are given.
    if (flags & SWP_HIDEWINDOW)
        w->hide();
    else if (flags & SWP_SHOWWINDOW)
        w->show();
    // Activation comes last, so that a window shown by this very call is activated and one just
    // hidden is not.
    if (!(flags & SWP_NOACTIVATE) && w->isVisible())
        w->activateWindow();
    return true;
}

QString DesktopShell::windowsDirectory()
{
    return WindowsDirectoryName;
}

QString DesktopShell::executablePath()
{
    // applicationFilePath() needs the application object; before it exists, the path is read from
    // the link Linux keeps for the running process.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString DesktopShell::currentDirectory()
{
    return QDir::currentPath();
}
