// SPDX-License-Identifier: MIT
#include "platform/testing/RecordingShell.h"
#include "platform/win/DesktopShell.h"
#include "platform/win/WindowsPath.h"
#include "support/BrowserStandIn.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

std::string text(const QStringList &lines)
{
    return lines.join(u'\n').toStdString();
}

TEST(RecordingShell, RecordsEveryCallInOrder)
{
    RecordingShell shell;
    shell.addWindow(QStringLiteral("SciCalc"), QStringLiteral("Rekenmachine"), 77);
    EXPECT_GT(WinExec(QStringLiteral("C:\\WINDOWS\\Calc.exe"), 1), 31u);
    EXPECT_GT(ShellExecute(5, QStringLiteral("Open"), QStringLiteral("/home/u\\Calculator.exe"), QString(), QString(), 1), 32);
    // The lower-case class finds the window added as "SciCalc", while the log below keeps the
    // spelling that was asked for. The null title means any title and is logged as nil.
    const HWND calc = FindWindow(QStringLiteral("scicalc"), QString());
    EXPECT_EQ(calc, HWND(77));
    EXPECT_TRUE(SetWindowPos(calc, HWND_TOPMOST, 0, 0, 0, 0, 0x13));
    EXPECT_EQ(text(shell.log()), text({
        QStringLiteral("WinExec(\"C:\\WINDOWS\\Calc.exe\", 1)"),
        QStringLiteral("ShellExecute(5, \"Open\", \"/home/u\\Calculator.exe\", nil, nil, 1)"),
        QStringLiteral("FindWindow(\"scicalc\", nil)"),
        QStringLiteral("SetWindowPos(77, HWND_TOPMOST, 0, 0, 0, 0, 0x13)"),
    }));
    // A recorded call keeps its arguments as bare texts: the number 1 becomes "1", and the path
    // has none of the quotes that the log puts round it.
    EXPECT_EQ(shell.calls()[0], (ShellCall{QStringLiteral("WinExec"), {QStringLiteral("C:\\WINDOWS\\Calc.exe"), QStringLiteral("1")}}));
}

TEST(RecordingShell, FindWindowAnswersFromItsTable)
{
    RecordingShell shell;
    shell.addWindow(QStringLiteral("SciCalc"), QStringLiteral("Rekenmachine"), 7);
    shell.addWindow(QStringLiteral("Notepad"), QStringLiteral("Naamloos"), 8);
    EXPECT_EQ(FindWindow(QStringLiteral("Notepad"), QString()), HWND(8));
    EXPECT_EQ(FindWindow(QString(), QStringLiteral("rekenmachine")), HWND(7));
    // Class and title must belong to one and the same window. Here the class is that of window 7
    // and the title that of window 8, so nothing is found.
    EXPECT_EQ(FindWindow(QStringLiteral("SciCalc"), QStringLiteral("Naamloos")), HWND(0));
    EXPECT_EQ(FindWindow(QStringLiteral("Other"), QString()), HWND(0));
    EXPECT_FALSE(SetWindowPos(9, HWND_TOPMOST, 0, 0, 0, 0, 0x13)) << "no such window";
}

TEST(RecordingShell, InstallsForItsLifetimeAndAnswersDirectories)
{
    {
        RecordingShell outer;
        {
            // The newest recorder takes over from the one around it, and its end puts the outer
            // one back. The inner block is there to end its life before the checks on outer.
            RecordingShell inner;
            inner.setWinExecResult(ERROR_FILE_NOT_FOUND);
            inner.setCurrentDirectory(QStringLiteral("/srv/klant"));
            EXPECT_EQ(WinExec(QStringLiteral("x"), 1), ERROR_FILE_NOT_FOUND);
            EXPECT_EQ(GetCurrentDirectory(), QStringLiteral("/srv/klant"));
            // The WinExec above went to inner alone; it is not passed on to the recorder
            // underneath.
            EXPECT_EQ(outer.calls().size(), 0u);
        }
        EXPECT_EQ(&shellService(), &outer);
        EXPECT_EQ(GetModuleFileName(), QStringLiteral("/opt/ovix/bin/host"));
        EXPECT_TRUE(outer.calls().empty()) << "directory queries are not launches";
    }
    EXPECT_EQ(&shellService(), &systemShell()) << "the system's shell is back";
}

TEST(GetWindowsDirectory, CopiesWhenItFitsAndSaysWhatItNeedsWhenNot)
{
    RecordingShell shell;
    QChar buffer[199];
    // "C:\WINDOWS" has 10 characters and needs 11 with its null. When it fits, the result is the
    // length without the null (10); when it does not, it is the size needed with the null (11). A
    // result not below the buffer size therefore means that nothing was copied.
    EXPECT_EQ(GetWindowsDirectory(buffer, 199), 10u);
    EXPECT_EQ(QString(buffer), QStringLiteral("C:\\WINDOWS"));
    EXPECT_EQ(GetWindowsDirectory(buffer, 11), 10u);
    EXPECT_EQ(GetWindowsDirectory(buffer, 10), 11u) << "no room for the null";
    // The failed call must also have cleared the text left by the call before it, or the old
    // directory would still be read here.
    EXPECT_EQ(QString(buffer), QString());
    EXPECT_EQ(GetWindowsDirectory(nullptr, 0), 11u);
}

// A Windows directory on disk with a calculator in a case Windows would not care about.
class WindowsTree : public ::testing::Test {
protected:
    // The directory is in lower case and the file in upper case, so a path written as
    // System32\Calc.exe is found only by a search that ignores case, also on a file system that
    // does not.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(root()).mkpath(QStringLiteral("system32")));
        touch(root() + QStringLiteral("/system32/CALC.EXE"));
    }
    QString root() const { return dir_.path(); }
    // Returns nothing because ASSERT_TRUE leaves the function with a plain return. A failed open
    // thus ends only this helper, and the test that called it goes on with the failure recorded.
    static void touch(const QString &path, const QByteArray &content = QByteArray(), bool executable = false)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
    }

    // Removes the whole tree when the fixture is destroyed. Each test has its own fixture, so
    // files made or deleted in one test are not seen by the next.
    QTemporaryDir dir_;
};

struct PathCase {
    const char *name;
    const char *windows;
    const char *expected; // "%W" is the Windows directory on disk
};

// Makes googletest show a failing row by its name instead of by the bytes of the struct.
void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

class PathTranslation : public WindowsTree, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathTranslation, MapsOntoThisSystem)
{
    QString expected = QString::fromUtf8(GetParam().expected);
    // The temporary directory is known only at run time, so the rows carry a placeholder for it.
    expected.replace(QStringLiteral("%W"), root());
    EXPECT_EQ(translateWindowsPath(QString::fromUtf8(GetParam().windows), root()), expected);
}

// Parts that exist take their spelling from the disk and the rest stays as given:
// System32\Sub\X.exe becomes system32/Sub/X.exe, since only system32 is there. The Windows
// directory counts only as a whole part, so C:\WINDOWSX merely loses its drive letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathTranslation,
    ::testing::Values(PathCase{"SystemCalculatorMatchedWithoutCase", "C:\\WINDOWS\\System32\\Calc.exe", "%W/system32/CALC.EXE"},
                      PathCase{"WindowsDirectoryAnyCase", "c:\\windows\\Calc.exe", "%W/Calc.exe"},
                      PathCase{"WindowsDirectoryItself", "C:\\Windows", "%W"},
                      PathCase{"MissingPartsKeptAsGiven", "C:\\WINDOWS\\System32\\Sub\\X.exe", "%W/system32/Sub/X.exe"},
                      PathCase{"LookalikeIsNotTheWindowsDirectory", "C:\\WINDOWSX\\a.exe", "/WINDOWSX/a.exe"},
                      PathCase{"OtherDriveLosesItsLetter", "D:\\Data\\x.txt", "/Data/x.txt"},
                      PathCase{"QuotesGo", "\"C:\\WINDOWS\\Calc.exe\"", "%W/Calc.exe"},
                      PathCase{"LinuxDirectoryWithWindowsTail", "/home/u\\Calculator.exe", "/home/u/Calculator.exe"},
                      PathCase{"DotsFolded", "C:\\WINDOWS\\Help\\..\\Calc.exe", "%W/Calc.exe"},
                      PathCase{"Relative", "sub\\file.txt", "sub/file.txt"},
                      PathCase{"NetworkNameUntouched", "\\\\server\\share\\x", "//server/share/x"}),
    [](const auto &info) { return std::string(info.param.name); });

struct ProgramCase {
    const char *name;
    const char *windows;
    bool calculatorInTree;            // System32 holds a calculator file
    std::vector<const char *> onPath; // calculators the finder knows
    const char *expected;             // "%W" as above; "" for nothing to start
};

void PrintTo(const ProgramCase &c, std::ostream *os) { *os << c.name; }

class ProgramResolution : public WindowsTree, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramResolution, PicksWhatToStart)
{
    const ProgramCase &c = GetParam();
    // SetUp puts a calculator into every tree, so the rows that need it absent take it away again.
    if (!c.calculatorInTree)
        QFile::remove(root() + QStringLiteral("/system32/CALC.EXE"));
    std::map<QString, QString> known;
    for (const char *name : c.onPath)
        known[QString::fromUtf8(name)] = QStringLiteral("/usr/bin/") + QString::fromUtf8(name);
    // Looks before it indexes, because indexing a map adds an empty entry for an unknown name. A
    // null string tells resolveProgram that the program is not on the path.
    const auto finder = [&](const QString &name) { return known.count(name) ? known[name] : QString(); };
    QString expected = QString::fromUtf8(c.expected);
    expected.replace(QStringLiteral("%W"), root());
    EXPECT_EQ(resolveProgram(QString::fromUtf8(c.windows), root(), finder), expected);
}

// A file in the tree goes before the desktop's calculators, and these have a fixed order of
// preference: kcalc is taken although the row lists xcalc first. Only the System32 path and the
// bare name fall back on them; C:\WINDOWS\Calc.exe gives an empty result even with kcalc known.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramResolution,
    ::testing::Values(
        ProgramCase{"FileInTheWindowsTreeWins", "C:\\WINDOWS\\System32\\Calc.exe", true, {"gnome-calculator"}, "%W/system32/CALC.EXE"},
        ProgramCase{"SystemCalculatorIsTheDesktopOne", "C:\\WINDOWS\\System32\\Calc.exe", false, {"xcalc", "kcalc"}, "/usr/bin/kcalc"},
        ProgramCase{"GnomeFirst", "C:\\WINDOWS\\System32\\Calc.exe", false, {"xcalc", "gnome-calculator"}, "/usr/bin/gnome-calculator"},
        ProgramCase{"BareName", "calc.exe", false, {"galculator"}, "/usr/bin/galculator"},
        ProgramCase{"WindowsDirectoryCalculatorOnlyIfThere", "C:\\WINDOWS\\Calc.exe", false, {"kcalc"}, ""},
        ProgramCase{"NoCalculatorAnywhere", "C:\\WINDOWS\\System32\\Calc.exe", false, {}, ""},
        ProgramCase{"OtherProgramMissing", "C:\\WINDOWS\\System32\\Notepad.exe", true, {"kcalc"}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The desktop shell for real: programs are small scripts in a temporary Windows tree.
class DesktopLaunch : public WindowsTree {
protected:
    void SetUp() override
    {
        // Googletest calls only the most derived SetUp, so the tree has to be asked for here.
        WindowsTree::SetUp();
        // The optional tells a variable that was not set from one set to an empty value, so that
        // TearDown can restore either state exactly.
        saved_ = qEnvironmentVariableIsSet("OVIX_WINDOWS_DIR") ? std::optional(qgetenv("OVIX_WINDOWS_DIR")) : std::nullopt;
        // From here on C:\WINDOWS means the temporary tree. The shell_ member already exists by
        // now, so the tests depend on the variable being read after the shell's construction.
        qputenv("OVIX_WINDOWS_DIR", root().toLocal8Bit());
        // Writes its working directory and first argument into the file named by the second.
        touch(root() + QStringLiteral("/tool.sh"), "#!/bin/sh\n{ pwd; echo \"$1\"; } > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"\n", true);
    }
    void TearDown() override
    {
        if (saved_)
            qputenv("OVIX_WINDOWS_DIR", *saved_);
        else
            qunsetenv("OVIX_WINDOWS_DIR");
    }
    QString marker() const { return root() + QStringLiteral("/ran.txt"); }
    // Waits up to five seconds, since the program runs on its own after the launch call returns.
    // The script writes to a .tmp file and renames it, so a marker that exists is complete. An
    // empty list means that nothing arrived.
    QStringList waitForMarker() const
    {
        if (!QTest::qWaitFor([&] { return QFile::exists(marker()); }, 5000))
            return {};
        QFile f(marker());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Trimming drops the newline after the last line; otherwise the split would give a third,
        // empty entry and the size checks for 2 would fail.
        return QString::fromLocal8Bit(f.readAll()).trimmed().split(u'\n');
    }

    DesktopShell shell_;
    std::optional<QByteArray> saved_;
};

TEST_F(DesktopLaunch, WinExecStartsATranslatedProgram)
{
    // The marker path is the script's second argument and stands here without quotes, so the
    // temporary directory's path must not contain a space. TOOL.SH also has to be matched to
    // tool.sh on disk.
    const UINT result = shell_.winExec(QStringLiteral("C:\\WINDOWS\\TOOL.SH hallo ") + marker(), 1);
    EXPECT_GT(result, 31u);
    const QStringList out = waitForMarker();
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[1], QStringLiteral("hallo"));
}

TEST_F(DesktopLaunch, WinExecFailuresAreErrorCodes)
{
    // This file exists but is not executable and holds no program, which sets it apart from the
    // missing one: bad format instead of file not found. An empty command line counts as not
    // found.
    touch(root() + QStringLiteral("/Data.exe"), "MZ");
    EXPECT_EQ(shell_.winExec(QStringLiteral("C:\\WINDOWS\\Missing.exe"), 1), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(shell_.winExec(QStringLiteral("C:\\WINDOWS\\Data.exe"), 1), ERROR_BAD_FORMAT);
    EXPECT_EQ(shell_.winExec(QString(), 1), ERROR_FILE_NOT_FOUND);
}

TEST_F(DesktopLaunch, ShellExecuteRunsProgramsInTheirDirectory)
{
    const QString work = root() + QStringLiteral("/system32");
    // Program, arguments and working directory come separately here, unlike with WinExec. The
    // program path is a local directory with a backslash tail, so it has to be translated as well.
    const HINSTANCE result = shell_.shellExecute(0, QStringLiteral("Open"), root() + QStringLiteral("\\tool.sh"),
                                                 QStringLiteral("doei ") + marker(), work, 1);
    EXPECT_GT(result, 32);
    const QStringList out = waitForMarker();
    ASSERT_EQ(out.size(), 2);
    // The first line is the script's pwd, which shows that the directory passed was really used.
    EXPECT_EQ(out[0], work);
    EXPECT_EQ(out[1], QStringLiteral("doei"));
}

TEST_F(DesktopLaunch, ShellExecuteFailuresAreErrorCodes)
{
    EXPECT_EQ(shell_.shellExecute(0, QStringLiteral("Open"), root() + QStringLiteral("\\Calculator.exe"), QString(), QString(), 1),
              SE_ERR_FNF);
    // The file exists this time, so it is the verb "print" that is refused, with a code of its
    // own.
    EXPECT_EQ(shell_.shellExecute(0, QStringLiteral("print"), root() + QStringLiteral("/tool.sh"), QString(), QString(), 1),
              SE_ERR_NOASSOC);
    EXPECT_FALSE(QFile::exists(marker()));
}

struct HelpCase {
    const char *name;
    std::vector<const char *> files; // in the directory the file is asked for in
    const char *asked;
    const char *opened; // "" when nothing opens
};

void PrintTo(const HelpCase &c, std::ostream *os) { *os << c.name; }

// Builds on the launch fixture for its shell and its Windows directory; each row gets a fresh
// tree.
class HelpFileOpening : public DesktopLaunch, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpFileOpening, OpensTheHelpPageForAMissingCompiledHelpFile)
{
    const HelpCase &c = GetParam();
    const QString dir = root() + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const char *name : c.files)
        touch(dir + u'/' + QString::fromUtf8(name), "<html lang=\"nl\"><title>Hulp</title></html>");
    // Has to exist before the call, as it catches what would be opened on the desktop; shown()
    // then gives the path.
    BrowserStandIn desktop;
    const HINSTANCE result = shell_.shellExecute(0, QStringLiteral("Open"), dir + u'/' + QString::fromUtf8(c.asked),
                                                 QString(), QString(), 1);
    const QString opened = QString::fromUtf8(c.opened);
    // A null string equals an empty one in Qt, so rows where nothing opens compare well with
    // either.
    EXPECT_EQ(desktop.shown(), opened.isEmpty() ? QString() : dir + u'/' + opened);
    EXPECT_EQ(shellExecuteStarted(result), !opened.isEmpty()) << result;
}

// Only a missing .chm is replaced, by an .html of the same name beside it, compared without case:
// OVIX.CHM opens ovix.HTML. A .chm that exists goes before the page, and a missing .txt has no
// substitute.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpFileOpening,
    ::testing::Values(HelpCase{"PageBesideStandsForTheMissingHelpFile", {"Ovix.html"}, "Ovix.chm", "Ovix.html"},
                      HelpCase{"PageMatchedWithoutCase", {"ovix.HTML"}, "OVIX.CHM", "ovix.HTML"},
                      HelpCase{"ACompiledHelpFileThatIsThereOpensItself", {"Ovix.chm", "Ovix.html"}, "Ovix.chm", "Ovix.chm"},
                      HelpCase{"NoPageNothingOpens", {"Andere.html"}, "Ovix.chm", ""},
                      HelpCase{"OnlyHelpFilesStandForPages", {"Ovix.html"}, "Ovix.txt", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DesktopShellCommandLine, SplitsProgramAndArguments)
{
    // Quotes keep a part with spaces together and are themselves removed, while backslashes stay
    // as they are and do not escape anything.
    EXPECT_EQ(DesktopShell::splitCommandLine(QStringLiteral("\"C:\\Program Files\\x.exe\" -a \"b c\"")),
              (QStringList{QStringLiteral("C:\\Program Files\\x.exe"), QStringLiteral("-a"), QStringLiteral("b c")}));
    EXPECT_EQ(DesktopShell::splitCommandLine(QStringLiteral("C:\\WINDOWS\\Calc.exe")), QStringList{QStringLiteral("C:\\WINDOWS\\Calc.exe")});
    EXPECT_EQ(DesktopShell::splitCommandLine(QStringLiteral("calc.exe 1 2")),
              (QStringList{QStringLiteral("calc.exe"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(DesktopShell::splitCommandLine(QStringLiteral("   ")).isEmpty());
}

TEST(DesktopShellWindows, FindsOwnTopLevelWidgetsByClassAndTitle)
{
    DesktopShell shell;
    QWidget calc, other;
    // A widget can give its window class in this property; the other widget has none and is found
    // by its object name instead.
    calc.setProperty("windowClass", QStringLiteral("SciCalc"));
    calc.setWindowTitle(QStringLiteral("Rekenmachine"));
    other.setObjectName(QStringLiteral("TFrm_Hoofd"));
    EXPECT_EQ(shell.findWindow(QStringLiteral("SciCalc"), QString()), HWND(0)) << "a widget never shown is no window yet";
    calc.show();
    other.show();
    // The native window must really be there before its handle is compared below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calc));
    EXPECT_EQ(shell.findWindow(QStringLiteral("scicalc"), QString()), calc.winId());
    EXPECT_EQ(shell.findWindow(QString(), QStringLiteral("Rekenmachine")), calc.winId());
    EXPECT_EQ(shell.findWindow(QStringLiteral("TFrm_Hoofd"), QString()), other.winId());
    EXPECT_EQ(shell.findWindow(QStringLiteral("SciCalc"), QStringLiteral("Andere")), HWND(0));
}

TEST(DesktopShellWindows, TopmostKeepsHandlePlaceAndSize)
{
    DesktopShell shell;
    QWidget w;
    w.setGeometry(120, 80, 300, 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Changing the flags through QWidget hides the window and may make a new native one. Handle,
    // visibility and geometry are therefore compared with their state before the call, because
    // callers hold on to the handle.
    const HWND handle = w.winId();
    const QRect before = w.geometry();
    // With SWP_NOSIZE and SWP_NOMOVE the four zeros are ignored; if they were applied, the
    // geometry check below would fail.
    ASSERT_TRUE(shell.setWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The widget and its native window each keep their own flags, so both must have changed.
    EXPECT_TRUE(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.winId(), handle);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), before);
    // Without those two flags the numbers do count, and the size becomes 150 by 100 in the same
    // call that ends topmost.
    ASSERT_TRUE(shell.setWindowPos(handle, HWND_NOTOPMOST, 10, 20, 150, 100, SWP_NOACTIVATE));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.size(), QSize(150, 100));
    EXPECT_FALSE(shell.setWindowPos(0, HWND_TOPMOST, 0, 0, 0, 0, 0x13));
}

} // namespace
