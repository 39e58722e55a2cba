// SPDX-License-Identifier: MIT
#include "platform/testing/RecordingShell.h"

namespace {

// The two special handles print by name, which toString recognises by the HWND_ prefix and leaves
// unquoted.
QString handleText(HWND hwnd)
{
    if (hwnd == HWND_TOPMOST)
        return QStringLiteral("HWND_TOPMOST");
    if (hwnd == HWND_NOTOPMOST)
        return QStringLiteral("HWND_NOTOPMOST");
    return QString::number(hwnd);
}

// Tells null from empty: a null string prints nil, an empty one prints "".
QString quoted(const QString &s)
{
    return s.isNull() ? QStringLiteral("nil") : u'"' + s + u'"';
}

} // namespace

QString ShellCall::toString() const
{
    // Texts are quoted, numbers and names are not; arguments recorded as null print nil.
    QStringList shown;
    for (const QString &a : arguments) {
        bool number = false;
        // Base 0 also accepts hexadecimal, so flags recorded as 0x40 stay unquoted. The test sees
        // only the characters, so a text argument consisting of digits prints as a number too.
        a.toLongLong(&number, 0);
        shown << (number || a.startsWith(QStringLiteral("HWND_")) ? a : quoted(a));
    }
    return function + u'(' + shown.join(QStringLiteral(", ")) + u')';
}

RecordingShell::RecordingShell() : previous_(setShellService(this)) {}

RecordingShell::~RecordingShell()
{
    // Instances must end in reverse order of creation, or an older service is put back too early.
    setShellService(previous_);
}

QStringList RecordingShell::log() const
{
    QStringList out;
    for (const ShellCall &c : calls_)
        out << c.toString();
    return out;
}

void RecordingShell::addWindow(const QString &className, const QString &title, HWND hwnd)
{
    windows_.push_back({className, title, hwnd});
}

// Starts nothing: the call is logged and the preset result returned, whatever the command.
UINT RecordingShell::winExec(const QString &cmdLine, int nCmdShow)
{
    calls_.push_back({QStringLiteral("WinExec"), {cmdLine, QString::number(nCmdShow)}});
    return winExecResult_;
}

HINSTANCE RecordingShell::shellExecute(HWND hwnd, const QString &verb, const QString &file,
                                       const QString &parameters, const QString &directory, int nCmdShow)
{
    calls_.push_back({QStringLiteral("ShellExecute"),
                      {handleText(hwnd), verb, file, parameters, directory, QString::number(nCmdShow)}});
    return shellExecuteResult_;
}

// A null argument matches any window, while an empty one matches only an empty name. The first
// window added that fits both wins, and 0 means none did. The call is logged either way.
HWND RecordingShell::findWindow(const QString &className, const QString &windowName)
{
    calls_.push_back({QStringLiteral("FindWindow"), {className, windowName}});
    for (const Window &w : windows_) {
        if (!className.isNull() && w.className.compare(className, Qt::CaseInsensitive) != 0)
            continue;
        if (!windowName.isNull() && w.title.compare(windowName, Qt::CaseInsensitive) != 0)
            continue;
        return w.hwnd;
    }
    return 0;
}

// Succeeds only for a handle given to addWindow. The position is logged but not kept, with the
// flags in hexadecimal: 64 shows as 0x40.
bool RecordingShell::setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    calls_.push_back({QStringLiteral("SetWindowPos"),
                      {handleText(hwnd), handleText(insertAfter), QString::number(x), QString::number(y),
                       QString::number(cx), QString::number(cy), QStringLiteral("0x%1").arg(flags, 0, 16)}});
    for (const Window &w : windows_) {
        if (w.hwnd == hwnd)
            return true;
    }
    return false;
}
