// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "form/Hoofd.h"
#include "form/Launchers.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/RecordingShell.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

// Readable texts in failure messages.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

std::string text(const QStringList &lines)
{
    return lines.join(u'\n').toStdString();
}

const QString OpenCalc = QStringLiteral("WinExec(\"C:\\WINDOWS\\Calc.exe\", 1)");
const QString OpenSystemCalc = QStringLiteral("WinExec(\"C:\\WINDOWS\\System32\\Calc.exe\", 1)");
const QString LookForCalc = QStringLiteral("FindWindow(\"SciCalc\", nil)");
const QString CalcOnTop = QStringLiteral("SetWindowPos(77, HWND_TOPMOST, 0, 0, 0, 0, 0x13)");
const QString OpenEuroCalc = QStringLiteral("ShellExecute(0, \"Open\", \"/srv/klant\\Calculator.exe\", nil, nil, 1)");
const QString OpenHelp = QStringLiteral("ShellExecute(0, \"Open\", \"/opt/ovix/bin/Ovix.chm\", nil, nil, 1)");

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

class Launchers : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        shell_ = std::make_unique<RecordingShell>();
        shell_->setExecutablePath(QStringLiteral("/opt/ovix/bin/host"));
        shell_->setCurrentDirectory(QStringLiteral("/srv/klant"));
    }
    void TearDown() override
    {
        shell_.reset();
        ModuleFixture::TearDown();
    }
    RecordingShell &shell() { return *shell_; }

private:
    std::unique_ptr<RecordingShell> shell_;
};

struct ButtonCase {
    const char *label;
    bool euroButton;
    bool calculatorOpen;
    QStringList expected;
};

void PrintTo(const ButtonCase &c, std::ostream *os)
{
    *os << c.label;
}

class LauncherButtons : public Launchers, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(LauncherButtons, StartTheirProgramAndRaiseAnOpenCalculator)
{
    const ButtonCase &c = GetParam();
    if (c.calculatorOpen)
        shell().addWindow(QStringLiteral("SciCalc"), QStringLiteral("Rekenmachine"), 77);
    runModal([&](TFrm_Hoofd &form) {
        click(c.euroButton ? form.SpeedButton1 : form.SpeedButton3);
        EXPECT_EQ(text(shell().log()), text(c.expected));
    });
    EXPECT_EQ(dialogs().count(), 0);
}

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
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
            ASSERT_EQ(form.PageControl1->activePageIndex(), page);
            shell().clear();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            EXPECT_EQ(text(shell().log()), text({OpenHelp})) << "F1 on page " << page;
        }
        shell().clear();
        clickMenu(form, QStringLiteral("Help"));
        EXPECT_EQ(text(shell().log()), text({OpenHelp})) << "menu item Help";
    });
}

TEST_F(Launchers, FailedLaunchesShowNothing)
{
    shell().setWinExecResult(ERROR_FILE_NOT_FOUND);
    shell().setShellExecuteResult(SE_ERR_FNF);
    runModal([&](TFrm_Hoofd &form) {
        click(form.SpeedButton1);
        click(form.SpeedButton3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(shell().log().size(), 6);
    });
    EXPECT_EQ(dialogs().count(), 0) << text(dialogs().texts());
}

// A shell whose launches themselves fail, as a broken system would.
class ThrowingShell : public RecordingShell {
public:
    UINT winExec(const QString &, int) override { throw Exception(QStringLiteral("no process")); }
};

TEST_F(Launchers, AnErrorOnTheWayIsReportedOnceAndGoesNoFurther)
{
    ThrowingShell broken;
    StartCalculator(QStringLiteral("Calculator"));
    ASSERT_EQ(dialogs().count(), 1);
    const DialogRecord &box = dialogs().shown().front();
    EXPECT_EQ(box.kind, DialogRecord::MessageBox);
    EXPECT_EQ(box.type, mtError);
    EXPECT_EQ(box.text, QStringLiteral("Fout bij uitvoeren"));
    EXPECT_EQ(box.buttons, TMsgDlgButtons({mbOK}));
    EXPECT_TRUE(broken.calls().empty()) << "the calculator window is not looked for after the error";
}

TEST_F(Launchers, OnlyTheExactNamesStartAnything)
{
    for (const QString &name : {QStringLiteral("calculator"), QStringLiteral("EUROCALC"), QString()})
        StartCalculator(name);
    EXPECT_EQ(text(shell().log()), text({LookForCalc, LookForCalc, LookForCalc}));
}

TEST_F(Launchers, WindowsDirectoryAsTheSystemReportsIt)
{
    EXPECT_EQ(GetWindowsDir(), QStringLiteral("C:\\WINDOWS"));
    shell().setWindowsDirectory(QStringLiteral("D:\\") + QString(195, u'w'));
    EXPECT_EQ(GetWindowsDir().size(), 199 - 1) << "exactly fills the buffer";
    shell().setWindowsDirectory(QStringLiteral("D:\\") + QString(196, u'w'));
    EXPECT_EQ(GetWindowsDir(), QString()) << "too long for the buffer: nothing";
}

// The desktop's own shell: a euro calculator that is not in the current directory
// starts nothing and says nothing.
class DesktopLaunchers : public ModuleFixture {};

TEST_F(DesktopLaunchers, MissingEuroCalculatorShowsNoMessage)
{
    QTemporaryDir empty;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(empty.path()));
    runModal([&](TFrm_Hoofd &form) { click(form.SpeedButton1); });
    QDir::setCurrent(before);
    EXPECT_EQ(dialogs().count(), 0) << text(dialogs().texts());
}

} // namespace
