// SPDX-License-Identifier: MIT
// On Windows the module's shell is Windows' own (WindowsShell): programs started by WinExec
// and ShellExecute, the calculator found by its class and kept on top, the Windows folder.
// These cases ask the system itself; Linux has the desktop stand-in and its own cases.
#include "NativeWindows.h"
#include "platform/win/WindowsShell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int Hidden = 0; // SW_HIDE

class WindowsShellTest : public ::testing::Test {
protected:
    QString marker() const { return QDir::toNativeSeparators(dir_.filePath(QStringLiteral("ran.txt"))); }
    // What the started program wrote into the marker, once it is there.
    QString waitForMarker() const
    {
        if (!QTest::qWaitFor([&] { return QFile::exists(marker()); }, 20000))
            return {};
        QFile f(marker());
        // The program may still be writing when the file appears.
        for (int i = 0; i < 50 && f.size() == 0; ++i)
            QTest::qWait(100);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
    }

    QTemporaryDir dir_;
    WindowsShell shell_;
};

TEST_F(WindowsShellTest, WinExecStartsAProgramAndSaysWhenItCannot)
{
    ASSERT_TRUE(dir_.isValid());
    EXPECT_TRUE(winExecStarted(shell_.winExec(QStringLiteral("cmd.exe /c echo hallo> \"%1\"").arg(marker()), Hidden)));
    EXPECT_EQ(waitForMarker(), QStringLiteral("hallo"));

    const QString missing = QDir::toNativeSeparators(dir_.filePath(QStringLiteral("Missing.exe")));
    const UINT failed = shell_.winExec(missing, Hidden);
    EXPECT_FALSE(winExecStarted(failed));
    EXPECT_TRUE(failed == ERROR_FILE_NOT_FOUND || failed == ERROR_PATH_NOT_FOUND) << failed;
}

TEST_F(WindowsShellTest, ShellExecuteRunsAProgramInTheDirectoryGiven)
{
    ASSERT_TRUE(dir_.isValid());
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString workDir = QDir::toNativeSeparators(work.path());
    const QString cmd = testwindows::windowsDirectory() + QStringLiteral("\\system32\\cmd.exe");
    const HINSTANCE started = shell_.shellExecute(0, QStringLiteral("open"), cmd,
                                                  QStringLiteral("/c cd> \"%1\"").arg(marker()), workDir, Hidden);
    EXPECT_TRUE(shellExecuteStarted(started)) << started;
    EXPECT_EQ(QDir(waitForMarker()).canonicalPath(), QDir(work.path()).canonicalPath());

    EXPECT_FALSE(shellExecuteStarted(shell_.shellExecute(
        0, QStringLiteral("open"), QDir::toNativeSeparators(dir_.filePath(QStringLiteral("Calculator.exe"))), QString(),
        QString(), Hidden)));
}

// The calculator is found by its window class and put on top, at its place and size.
TEST(WindowsShellWindows, FindsAWindowByClassAndPutsItOnTop)
{
    const QString className = QStringLiteral("DurfTestCalculator");
    const std::uintptr_t window = testwindows::create(className, QStringLiteral("Rekenmachine"), {300, 200, 240, 160});
    ASSERT_NE(window, 0u);
    WindowsShell shell;

    const HWND found = shell.findWindow(className, QString());
    EXPECT_EQ(found, window);
    EXPECT_EQ(shell.findWindow(className, QStringLiteral("Rekenmachine")), found);
    EXPECT_EQ(shell.findWindow(QStringLiteral("DurfNoSuchClass"), QString()), 0u);

    EXPECT_TRUE(shell.setWindowPos(found, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW));
    EXPECT_TRUE(testwindows::topmost(window));
    const testwindows::Place place = testwindows::place(window);
    EXPECT_EQ(place.left, 300);
    EXPECT_EQ(place.top, 200);
    EXPECT_EQ(place.width, 240);
    EXPECT_EQ(place.height, 160);
    testwindows::destroy(window, className);
}

TEST(WindowsShellFolders, AreWindowsOwn)
{
    WindowsShell shell;
    EXPECT_FALSE(shell.windowsDirectory().isEmpty());
    EXPECT_EQ(shell.windowsDirectory(), testwindows::windowsDirectory());
    EXPECT_TRUE(QDir(shell.windowsDirectory()).exists());
    EXPECT_TRUE(shell.executablePath().endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        << qPrintable(shell.executablePath());
    EXPECT_EQ(QDir(shell.currentDirectory()).canonicalPath(), QDir::current().canonicalPath());
}

} // namespace
