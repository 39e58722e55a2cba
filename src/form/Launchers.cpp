// SPDX-License-Identifier: MIT
#include "form/Launchers.h"

#include "form/Hoofd.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Shell.h"
#include "platform/win/Window.h"

namespace {

// The calculator's top-level window, whatever its title.
const QString CalculatorWindowClass = QStringLiteral("SciCalc");
// Stay where and as big as it is, and leave the focus with us.
constexpr UINT KeepInPlaceNoActivate = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
// The size the system reports its directory in, terminating null included.
constexpr UINT WindowsDirBufferSize = 199;

// The directory part of a path, separator kept; paths of either form.
QString directoryOf(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.left(cut + 1);
}

// A click or F1 that starts nothing is not left without an answer.
void ReportCannotStart()
{
    MessageDlg(QStringLiteral("Fout bij uitvoeren"), mtError, {mbOK}, 0);
}

} // namespace

QString GetWindowsDir()
{
    QChar buffer[WindowsDirBufferSize];
    buffer[0] = QChar(0);
    GetWindowsDirectory(buffer, WindowsDirBufferSize);
    // A directory too long for the buffer comes back empty: the launches that build on
    // it then find nothing, like any other missing program.
    QString dir;
    for (UINT i = 0; i < WindowsDirBufferSize && buffer[i] != QChar(0); ++i)
        dir += buffer[i];
    return dir;
}

void StartCalculator(const QString &Name)
{
    bool started = true;
    try {
        if (Name == QStringLiteral("Calculator")) {
            // The calculator has lived in both places; both are tried, and only when neither
            // starts is there anything to tell.
            const bool inWindows = winExecStarted(WinExec(GetWindowsDir() + QStringLiteral("\\Calc.exe"), SW_SHOWNORMAL));
            const bool inSystem = winExecStarted(
                WinExec(GetWindowsDir() + QStringLiteral("\\System32\\Calc.exe"), SW_SHOWNORMAL));
            started = inWindows || inSystem;
        }
        // An open calculator is brought in front of the form, whichever button was used.
        if (const HWND calc = FindWindow(CalculatorWindowClass, QString()))
            SetWindowPos(calc, HWND_TOPMOST, 0, 0, 0, 0, KeepInPlaceNoActivate);
        if (Name == QStringLiteral("EuroCalc")) {
            started = shellExecuteStarted(ShellExecute(Application->handle(), QStringLiteral("Open"),
                                                       GetCurrentDirectory() + QStringLiteral("\\Calculator.exe"),
                                                       QString(), QString(), SW_SHOWNORMAL));
        }
    } catch (...) {
        started = false;
    }
    if (!started)
        ReportCannotStart();
}

void ShowHelpFile()
{
    // Next to the host's program, not this library: the suite installs its help there. An
    // error on the way goes to the application's error handling like any other.
    const QString path = directoryOf(GetModuleFileName()) + QStringLiteral("Ovix.chm");
    if (!shellExecuteStarted(
            ShellExecute(Application->handle(), QStringLiteral("Open"), path, QString(), QString(), SW_SHOWNORMAL)))
        ReportCannotStart();
}

void TFrm_Hoofd::SpeedButton1Click(TComponent *Sender)
{
    Q_UNUSED(Sender);
    StartCalculator(QStringLiteral("EuroCalc"));
}

void TFrm_Hoofd::SpeedButton3Click(TComponent *Sender)
{
    Q_UNUSED(Sender);
    StartCalculator(QStringLiteral("Calculator"));
}

void TFrm_Hoofd::Help1Click(TComponent *Sender)
{
    Q_UNUSED(Sender);
    ShowHelpFile();
}
