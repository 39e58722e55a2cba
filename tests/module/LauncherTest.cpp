// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "form/Hoofd.h"
#include "form/Launchers.h"
#include "platform/core/Exceptions.h"
#include "platform/testing/RecordingDialogs.h"
#include "platform/testing/RecordingShell.h"
#include "support/BrowserStandIn.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks which programs the form's buttons, F1 and the Help menu start, and what the user is told
// when a start fails. A recording shell takes the place of the desktop and writes down each call
// as a line of text, so a test compares its whole log with the expected lines, order included.
// Creating a shell object is enough to put it in use: it is never handed to the form or to
// StartCalculator. Variants of that shell let chosen launches fail or throw. The last tests run
// without the recording shell and go through the desktop's own.
std::string text(const QStringList &lines)
{
    return lines.join(u'\n').toStdString();
}

const QString WindowsCalc = QStringLiteral("C:\\WINDOWS\\Calc.exe");
const QString SystemCalc = QStringLiteral("C:\\WINDOWS\\System32\\Calc.exe");
// The current directory given in SetUp, then a backslash and the program name; the mixed
// separators are expected as they stand.
const QString EuroCalc = QStringLiteral("/srv/klant\\Calculator.exe");
// Lies in the directory of the executable path given in SetUp, not in the current directory.
const QString HelpFile = QStringLiteral("/opt/ovix/bin/Ovix.chm");
const QString CannotStart = QStringLiteral("Fout bij uitvoeren");

const QString OpenCalc = QStringLiteral("WinExec(\"%1\", 1)").arg(WindowsCalc);
const QString OpenSystemCalc = QStringLiteral("WinExec(\"%1\", 1)").arg(SystemCalc);
const QString LookForCalc = QStringLiteral("FindWindow(\"SciCalc\", nil)");
// The 77 is the handle that the button test gives to its calculator window.
const QString CalcOnTop = QStringLiteral("SetWindowPos(77, HWND_TOPMOST, 0, 0, 0, 0, 0x13)");
const QString OpenEuroCalc = QStringLiteral("ShellExecute(0, \"Open\", \"%1\", nil, nil, 1)").arg(EuroCalc);
const QString OpenHelp = QStringLiteral("ShellExecute(0, \"Open\", \"%1\", nil, nil, 1)").arg(HelpFile);

// Sends a real mouse click to the middle of the item in the menu bar. The & that marks the
// shortcut letter is removed before comparing, so callers pass the plain caption. An unknown
// caption fails the test and clicks nothing.
void clickMenu(TFrm_Hoofd &form, const QString &caption)
{
    QMenuBar *bar = form.menuBar();
    for (QAction *action : bar->actions()) {
        if (action->text().remove(u'&') == caption) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << caption.toStdString();
}

// A desktop on which some programs and files are missing: launches of those fail.
class PartlyInstalledShell : public RecordingShell {
public:
    // Compared with the full command line or file name, so an entry must match the launch text
    // exactly.
    QStringList missing;

    // The base class is called first so that a failing attempt is logged too. WinExec reports
    // failure by a value of 31 or less, and ERROR_FILE_NOT_FOUND is 2.
    UINT winExec(const QString &cmdLine, int nCmdShow) override
    {
        const UINT started = RecordingShell::winExec(cmdLine, nCmdShow);
        return missing.contains(cmdLine) ? ERROR_FILE_NOT_FOUND : started;
    }
    // Works like winExec: log first, then replace the result. ShellExecute counts values above 32
    // as success, and SE_ERR_FNF is 2.
    HINSTANCE shellExecute(HWND hwnd, const QString &verb, const QString &file, const QString &parameters,
                           const QString &directory, int nCmdShow) override
    {
        const HINSTANCE started = RecordingShell::shellExecute(hwnd, verb, file, parameters, directory, nCmdShow);
        return missing.contains(file) ? SE_ERR_FNF : started;
    }
};

class Launchers : public ModuleFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the shell on top of it; TearDown undoes them in the
        // reverse order.
        ModuleFixture::SetUp();
        shell_ = std::make_unique<PartlyInstalledShell>();
        shell_->setExecutablePath(QStringLiteral("/opt/ovix/bin/host"));
        shell_->setCurrentDirectory(QStringLiteral("/srv/klant"));
    }
    void TearDown() override
    {
        shell_.reset();
        ModuleFixture::TearDown();
    }
    // Valid only between SetUp and TearDown, as the pointer is empty outside them.
    PartlyInstalledShell &shell() { return *shell_; }

private:
    std::unique_ptr<PartlyInstalledShell> shell_;
};

// One button press: which button, whether a calculator window is already open, and the calls
// expected in order.
struct ButtonCase {
    const char *label;
    bool euroButton;
    bool calculatorOpen;
    QStringList expected;
};

// Lets the test framework print the label in its messages instead of the raw bytes of the struct.
void PrintTo(const ButtonCase &c, std::ostream *os)
{
    *os << c.label;
}

class LauncherButtons : public Launchers, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(LauncherButtons, StartTheirProgramAndRaiseAnOpenCalculator)
{
    const ButtonCase &c = GetParam();
    // The window must be there before the click, since the click itself looks for it.
    if (c.calculatorOpen)
        shell().addWindow(QStringLiteral("SciCalc"), QStringLiteral("Rekenmachine"), 77);
    runModal([&](TFrm_Hoofd &form) {
        click(c.euroButton ? form.SpeedButton1 : form.SpeedButton3);
        // The log is not cleared after the form opens, so this also shows that opening it starts
        // nothing.
        EXPECT_EQ(text(shell().log()), text(c.expected));
    });
    EXPECT_EQ(dialogs().count(), 0);
}

// The labels become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherButtons,
    ::testing::Values(
        // Both places are always tried; the one that is missing fails unnoticed.
        ButtonCase{"Calculator", false, false, {OpenCalc, OpenSystemCalc, LookForCalc}},
        ButtonCase{"CalculatorAlreadyOpen", false, true, {OpenCalc, OpenSystemCalc, LookForCalc, CalcOnTop}},
        ButtonCase{"EuroCalc", true, false, {LookForCalc, OpenEuroCalc}},
        // The open system calculator is raised before the euro calculator starts.
        ButtonCase{"EuroCalcWithCalculatorOpen", true, true, {LookForCalc, CalcOnTop, OpenEuroCalc}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(Launchers, HelpOpensTheFileNextToTheHostFromEveryPageAndTheMenu)
{
    runModal([&](TFrm_Hoofd &form) {
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                pressKey(Qt::Key_PageDown);
            ASSERT_EQ(form.PageControl1->activePageIndex(), page);
            // Cleared on each page, so the log holds just the one call made by this F1.
            shell().clear();
            pressKey(Qt::Key_F1);
            EXPECT_EQ(text(shell().log()), text({OpenHelp})) << "F1 on page " << page;
        }
        shell().clear();
        // Clicked while the last page is still showing.
        clickMenu(form, QStringLiteral("Help"));
        EXPECT_EQ(text(shell().log()), text({OpenHelp})) << "menu item Help";
    });
    EXPECT_EQ(dialogs().count(), 0) << text(dialogs().texts());
}

enum class Launch { CalculatorButton, EuroCalcButton, F1, HelpMenu };

// One way to launch something, the targets that are missing, and the messages the user must see.
struct OutcomeCase {
    const char *label;
    Launch launch;
    QStringList missing;
    QStringList messages;
};

void PrintTo(const OutcomeCase &c, std::ostream *os) { *os << c.label; }

class LaunchOutcomes : public Launchers, public ::testing::WithParamInterface<OutcomeCase> {};

// A launch that starts nothing says so in Dutch, once; a calculator found in one of its two
// places has started, so the other place's failure says nothing.
TEST_P(LaunchOutcomes, WhatTheUserIsTold)
{
    const OutcomeCase &c = GetParam();
    // Set before the launch, because the shell looks in the list at the moment of the call.
    shell().missing = c.missing;
    runModal([&](TFrm_Hoofd &form) {
        switch (c.launch) {
        case Launch::CalculatorButton: click(form.SpeedButton3); break;
        case Launch::EuroCalcButton: click(form.SpeedButton1); break;
        case Launch::F1: pressKey(Qt::Key_F1); break;
        case Launch::HelpMenu: clickMenu(form, QStringLiteral("Help")); break;
        }
    });
    EXPECT_EQ(text(dialogs().texts()), text(c.messages));
    // Runs zero times for the cases that expect no message.
    for (const DialogRecord &box : dialogs().shown()) {
        EXPECT_EQ(box.type, mtError);
        EXPECT_EQ(box.buttons, TMsgDlgButtons({mbOK}));
    }
}

// With both calculators missing there are two failed attempts but one message. With one missing
// there is none.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchOutcomes,
    ::testing::Values(OutcomeCase{"CalculatorOnlyInSystem32", Launch::CalculatorButton, {WindowsCalc}, {}},
                      OutcomeCase{"CalculatorOnlyInTheWindowsDirectory", Launch::CalculatorButton, {SystemCalc}, {}},
                      OutcomeCase{"NoCalculatorAnywhere", Launch::CalculatorButton, {WindowsCalc, SystemCalc}, {CannotStart}},
                      OutcomeCase{"NoEuroCalcInTheCurrentDirectory", Launch::EuroCalcButton, {EuroCalc}, {CannotStart}},
                      OutcomeCase{"NoHelpFileForF1", Launch::F1, {HelpFile}, {CannotStart}},
                      OutcomeCase{"NoHelpFileForTheMenu", Launch::HelpMenu, {HelpFile}, {CannotStart}}),
    [](const auto &info) { return std::string(info.param.label); });

// A shell whose launches themselves fail, as a broken system would.
class ThrowingShell : public RecordingShell {
public:
    // Throws without calling the base class, so the failed launch leaves no trace in calls().
    UINT winExec(const QString &, int) override { throw Exception(QStringLiteral("no process")); }
    HINSTANCE shellExecute(HWND, const QString &, const QString &, const QString &, const QString &, int) override
    {
        throw Exception(QStringLiteral("Geen shell"));
    }
};

TEST_F(Launchers, AnErrorOnTheWayIsReportedOnceAndGoesNoFurther)
{
    // Takes over from the fixture's shell until the end of the test body, and is gone before
    // TearDown removes that one.
    ThrowingShell broken;
    StartCalculator(QStringLiteral("Calculator"));
    ASSERT_EQ(dialogs().count(), 1);
    const DialogRecord &box = dialogs().shown().front();
    EXPECT_EQ(box.kind, DialogRecord::MessageBox);
    EXPECT_EQ(box.type, mtError);
    // The user sees the fixed text and not the exception's own "no process".
    EXPECT_EQ(box.text, CannotStart);
    EXPECT_EQ(box.buttons, TMsgDlgButtons({mbOK}));
    EXPECT_TRUE(broken.calls().empty()) << "the calculator window is not looked for after the error";
}

// The help has no guard of its own: its error is the application's to show.
TEST_F(Launchers, AnErrorOpeningTheHelpGoesToTheApplicationsErrorHandling)
{
    ThrowingShell broken;
    runModal([&](TFrm_Hoofd &) { pressKey(Qt::Key_F1); });
    ASSERT_EQ(dialogs().count(), 1) << text(dialogs().texts());
    EXPECT_EQ(dialogs().shown().front().kind, DialogRecord::ErrorBox);
    // The application shows the exception's own message, with a full stop added.
    EXPECT_EQ(dialogs().shown().front().text, QStringLiteral("Geen shell."));
}

TEST_F(Launchers, OnlyTheExactNamesStartAnything)
{
    for (const QString &name : {QStringLiteral("calculator"), QStringLiteral("EUROCALC"), QString()})
        StartCalculator(name);
    // Names differing only in case launch nothing, yet each call still looks for the calculator
    // window, hence three searches.
    EXPECT_EQ(text(shell().log()), text({LookForCalc, LookForCalc, LookForCalc}));
}

TEST_F(Launchers, WindowsDirectoryAsTheSystemReportsIt)
{
    EXPECT_EQ(GetWindowsDir(), QStringLiteral("C:\\WINDOWS"));
    // 3 + 195 makes 198 characters, which with the closing zero fills a buffer of 199. One more
    // leaves no room for the zero.
    shell().setWindowsDirectory(QStringLiteral("D:\\") + QString(195, u'w'));
    EXPECT_EQ(GetWindowsDir().size(), 199 - 1) << "exactly fills the buffer";
    shell().setWindowsDirectory(QStringLiteral("D:\\") + QString(196, u'w'));
    EXPECT_EQ(GetWindowsDir(), QString()) << "too long for the buffer: nothing";
}

// The desktop's own shell, with the help page the build puts beside the program.
class DesktopLaunchers : public ModuleFixture {};

TEST_F(DesktopLaunchers, F1ShowsTheDutchHelpPageInTheBrowser)
{
    BrowserStandIn desktop;
    runModal([&](TFrm_Hoofd &) { pressKey(Qt::Key_F1); });
    EXPECT_EQ(dialogs().count(), 0) << text(dialogs().texts());
    // The page shown is the HTML file beside the test program, not the .chm name that the
    // recording shell logs.
    EXPECT_EQ(desktop.shown(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Ovix.html")));
    EXPECT_EQ(desktop.browser.documentTitle(), QStringLiteral("Help bij Durfkapitaal"));
}

TEST_F(DesktopLaunchers, MissingEuroCalculatorIsReported)
{
    QTemporaryDir empty;
    const QString before = QDir::currentPath();
    // The euro calculator is looked for in the current directory, so an empty one guarantees that
    // it is missing. If the change fails the test stops here, with nothing to restore.
    ASSERT_TRUE(QDir::setCurrent(empty.path()));
    runModal([&](TFrm_Hoofd &form) { click(form.SpeedButton1); });
    // The current directory belongs to the whole process, so it is put back before the check and
    // before the temporary directory is removed.
    QDir::setCurrent(before);
    EXPECT_EQ(text(dialogs().texts()), text({CannotStart}));
}

} // namespace
