// SPDX-License-Identifier: MIT
#include "platform/core/Exceptions.h"
#include "platform/win/Registry.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Exercises a registry reader that takes its keys from a text file in the registry editor's
// format, found through the environment. RegistryFileTest points OVIX_REGISTRY at a file in a
// temporary directory; a test writes bytes there, opens a key with TRegistry and reads values. The
// file must be written before openKey, which is when it is read. A table of small files covers the
// format through one body that switches on the expected outcome, and separate tests cover key
// state, rereading, cut-off files and the choice of file name.
const char *const WindowInfo = "\\Software\\Ovix\\T2011\\WindowInfo";

QByteArray v5(const char *body)
{
    // The reader needs this header line: a file that starts straight with a section counts as
    // holding nothing.
    return QByteArray("Windows Registry Editor Version 5.00\r\n\r\n") + body;
}

// As the registry editor writes its files: UTF-16LE with a byte order mark.
QByteArray utf16(const QByteArray &utf8Text)
{
    // The encoder writes no byte order mark unless told to, so the two bytes are put in front by
    // hand.
    return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringEncoder::Utf16LE)(QString::fromUtf8(utf8Text));
}

// Points the reader at a registry file of the test's own and restores the environment.
class RegistryFileTest : public ::testing::Test {
protected:
    // Sets the variable but creates no file, so a test that never calls write() runs against a
    // missing one.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The optional keeps a variable that was not set apart from one set to an empty value,
        // since qgetenv returns an empty array for both. TearDown uses it to choose between
        // restoring and unsetting.
        saved_ = qEnvironmentVariableIsSet("OVIX_REGISTRY") ? std::optional(qgetenv("OVIX_REGISTRY")) : std::nullopt;
        qputenv("OVIX_REGISTRY", path().toLocal8Bit());
    }
    void TearDown() override
    {
        if (saved_)
            qputenv("OVIX_REGISTRY", *saved_);
        else
            qunsetenv("OVIX_REGISTRY");
    }
    QString path() const { return dir_.filePath(QStringLiteral("user.reg")); }
    void write(const QByteArray &bytes) const
    {
        // Truncating makes a second write replace the file rather than leave the tail of a longer
        // one. The file closes when this function returns, so the bytes are there before a reader
        // opens it.
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir dir_;
    std::optional<QByteArray> saved_;
};

// NoKey means that opening fails; NoValue that the key opens but lacks the value; Raises that the
// value is there but reading it as an integer throws.
enum class Expect { Integer, Text, Raises, NoKey, NoValue };

// One file and one lookup in it. Of integer and text only the one that fits expect is compared, so
// the other outcomes leave both at their defaults.
struct ReadCase {
    const char *name;
    std::optional<QByteArray> file; // no file at all when empty
    const char *key;
    const char *value;
    Expect expect;
    int integer = 0;
    const char *text = "";
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

// The digits after dword: are hexadecimal, so 00000400 reads as 1024. There is no header here;
// callers add it with v5(), or leave it out on purpose.
const char *const Good = "[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n"
                         "\"Width\"=dword:00000400\r\n";

// RegistryFileTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RegistryRead : public RegistryFileTest, public ::testing::WithParamInterface<ReadCase> {};

// Each outcome asserts whether the key opened and whether the value exists before it reads, so a
// failure points at the step that went wrong and not at a later one.
TEST_P(RegistryRead, ReadsWhatTheFileHolds)
{
    const ReadCase &c = GetParam();
    if (c.file)
        write(*c.file);
    TRegistry reg;
    const QString value = QString::fromUtf8(c.value);
    const bool opened = reg.openKey(QString::fromUtf8(c.key), false);
    switch (c.expect) {
    case Expect::NoKey:
        EXPECT_FALSE(opened);
        // With no key open a value lookup answers false and does not throw.
        EXPECT_FALSE(reg.valueExists(value));
        return;
    case Expect::NoValue:
        ASSERT_TRUE(opened);
        EXPECT_FALSE(reg.valueExists(value));
        // Reading a missing value as a string gives an empty result without an error; reading it
        // as an integer throws.
        EXPECT_EQ(reg.readString(value), QString());
        return;
    case Expect::Integer:
        ASSERT_TRUE(opened);
        ASSERT_TRUE(reg.valueExists(value));
        EXPECT_EQ(reg.getDataType(value), TRegDataType::rdInteger);
        EXPECT_EQ(reg.readInteger(value), c.integer);
        return;
    case Expect::Text:
        ASSERT_TRUE(opened);
        ASSERT_TRUE(reg.valueExists(value));
        EXPECT_EQ(reg.readString(value), QString::fromUtf8(c.text));
        return;
    case Expect::Raises:
        ASSERT_TRUE(opened);
        // Without this check a value the parser had dropped would also throw, but with the error
        // for missing data and not the one for a wrong type.
        ASSERT_TRUE(reg.valueExists(value));
        try {
            reg.readInteger(value);
            ADD_FAILURE() << "no error for " << c.value;
        } catch (const Exception &e) {
            // Catching the base class and comparing the exact type makes any other exception of
            // the family show up as a failure, a subclass of ERegistryException included.
            EXPECT_EQ(typeid(e), typeid(ERegistryException));
            EXPECT_EQ(e.message(), QStringLiteral("Invalid data type for '%1'").arg(value));
        }
        return;
    }
}

// Fields run in the order of ReadCase. Integers are signed 32-bit, so ffffffff is -1, and hex(4)
// lists the bytes lowest first: 18,00,00,00 is 0x18 = 24. A malformed line is skipped without
// ending its section, so Width after it is still found, while values under a section with an
// unknown root are dropped. Sections with the same key merge and the later value wins: 1, then 2,
// reads as 2. A parent of a listed key exists as a key without values. In hex text a zero ends the
// string.
const ReadCase readCases[] = {
    {"Dword", v5(Good), WindowInfo, "Width", Expect::Integer, 1024},
    {"DwordAllBitsIsMinusOne", v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Left\"=dword:ffffffff\r\n"),
     WindowInfo, "Left", Expect::Integer, -1},
    {"DwordAsHexBytes", v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"TabHeight\"=hex(4):18,00,00,00\r\n"),
     WindowInfo, "TabHeight", Expect::Integer, 24},
    {"StringTypedWidthRaises", v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Width\"=\"1024\"\r\n"),
     WindowInfo, "Width", Expect::Raises},
    {"BinaryTypedWidthRaises", v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Width\"=hex:00,04,00,00\r\n"),
     WindowInfo, "Width", Expect::Raises},
    {"QwordIsNotAnInteger", v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Width\"=hex(b):00,04,00,00,00,00,00,00\r\n"),
     WindowInfo, "Width", Expect::Raises},
    {"MissingFile", std::nullopt, WindowInfo, "Width", Expect::NoKey},
    {"MissingKey", v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2010\\WindowInfo]\r\n\"Width\"=dword:00000400\r\n"),
     WindowInfo, "Width", Expect::NoKey},
    {"KeyOfAnotherRoot", v5("[HKEY_LOCAL_MACHINE\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Width\"=dword:00000400\r\n"),
     WindowInfo, "Width", Expect::NoKey},
    {"MissingValue", v5(Good), WindowInfo, "Height", Expect::NoValue},
    {"ParentOfAKeyExists", v5(Good), "\\Software\\Ovix", "Width", Expect::NoValue},
    {"Utf16WithByteOrderMark", utf16(v5(Good)), WindowInfo, "Width", Expect::Integer, 1024},
    {"Utf8WithByteOrderMark", QByteArray("\xEF\xBB\xBF") + v5(Good), WindowInfo, "Width", Expect::Integer, 1024},
    {"Regedit4WithLineFeeds", QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\n\"Width\"=dword:00000320\n"),
     WindowInfo, "Width", Expect::Integer, 800},
    {"KeyAndValueNamesIgnoreCase", v5(Good), "\\SOFTWARE\\ovix\\t2011\\windowINFO", "wIDTH", Expect::Integer, 1024},
    {"LeadingBackslashOptional", v5(Good), "Software\\Ovix\\T2011\\WindowInfo\\", "Width", Expect::Integer, 1024},
    {"ShortRootName", v5("[HKCU\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Width\"=dword:00000400\r\n"),
     WindowInfo, "Width", Expect::Integer, 1024},
    {"NoHeaderHoldsNothing", QByteArray(Good), WindowInfo, "Width", Expect::NoKey},
    {"MalformedLinesAreSkipped",
     v5("\"Orphan\"=dword:00000001\r\n"
        "[HKEY_CURRENT_USER\\Software\r\n"
        "garbage line\r\n"
        "[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n"
        "\"Broken=dword:00000001\r\n"
        "\"Top\"=dword:xyz\r\n"
        "\"Left\"=dword:123456789\r\n"
        "\"Height\"=\"unterminated\r\n"
        "\"Name\"=hex(zz):00\r\n"
        "=dword:00000002\r\n"
        "\"Width\"=dword:00000400\r\n"),
     WindowInfo, "Width", Expect::Integer, 1024},
    {"MalformedValueIsAbsent",
     v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Height\"=dword:zz\r\n"), WindowInfo, "Height",
     Expect::NoValue},
    {"ValuesOfABadSectionAreDropped",
     v5("[HKEY_NOWHERE\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Height\"=dword:00000001\r\n"
        "[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n"),
     WindowInfo, "Height", Expect::NoValue},
    {"CommentsAndBlankLines",
     v5("; written by hand\r\n\r\n[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n;\"Width\"=dword:1\r\n\"Width\"=dword:00000400\r\n"),
     WindowInfo, "Width", Expect::Integer, 1024},
    {"WrappedHexDoesNotEatTheNextValue",
     v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Blob\"=hex:01,02,\\\r\n  03,04\r\n\"Width\"=dword:00000400\r\n"),
     WindowInfo, "Width", Expect::Integer, 1024},
    {"SectionsMergeAndLaterValuesWin",
     v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Width\"=dword:00000001\r\n"
        "[HKEY_CURRENT_USER\\Software\\Ovix]\r\n"
        "[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Width\"=dword:00000002\r\n"),
     WindowInfo, "Width", Expect::Integer, 2},
    {"DeletedValue", v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Width\"=dword:00000001\r\n\"Width\"=-\r\n"),
     WindowInfo, "Width", Expect::NoValue},
    {"DeletedKey", v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Width\"=dword:00000001\r\n[-HKEY_CURRENT_USER\\Software\\Ovix\\T2011]\r\n"),
     WindowInfo, "Width", Expect::NoKey},
    {"StringEscapes", v5("[HKEY_CURRENT_USER\\Software\\Ovix]\r\n\"Path\"=\"C:\\\\Ovix \\\"T2011\\\"\"\r\n"), "\\Software\\Ovix",
     "Path", Expect::Text, 0, "C:\\Ovix \"T2011\""},
    {"DefaultValue", v5("[HKEY_CURRENT_USER\\Software\\Ovix]\r\n@=\"standaard\"\r\n"), "\\Software\\Ovix", "", Expect::Text, 0,
     "standaard"},
    {"Utf16TextValue", utf16(v5("[HKEY_CURRENT_USER\\Software\\Ovix]\r\n\"Naam\"=\"Jansen – €\"\r\n")), "\\Software\\Ovix",
     "Naam", Expect::Text, 0, "Jansen – €"},
    {"Regedit4TextInTheWindowsCodePage", QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Ovix]\r\n\"Munt\"=\"\x80\"\r\n"),
     "\\Software\\Ovix", "Munt", Expect::Text, 0, "€"},
    {"Regedit4HexTextInTheWindowsCodePage",
     QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Ovix]\r\n\"Naam\"=hex(1):93,4a,61,6e,73,65,6e,94,20,80,00,41\r\n"),
     "\\Software\\Ovix", "Naam", Expect::Text, 0, "“Jansen” €"},
    {"ExpandStringAsHex", v5("[HKEY_CURRENT_USER\\Software\\Ovix]\r\n\"Dir\"=hex(2):25,00,41,00,25,00,00,00\r\n"),
     "\\Software\\Ovix", "Dir", Expect::Text, 0, "%A%"},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryRead, ::testing::ValuesIn(readCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RegistryFileTest, MissingValueIsAnErrorOnlyWhenReadAsInteger)
{
    write(v5(Good));
    TRegistry reg;
    ASSERT_TRUE(reg.openKey(QString::fromUtf8(WindowInfo)));
    try {
        reg.readInteger(QStringLiteral("Height"));
        FAIL() << "no error";
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failed to get data for 'Height'"));
    }
    // Width is still in the file, but after closeKey() there is no open key to look it up in.
    reg.closeKey();
    EXPECT_FALSE(reg.valueExists(QStringLiteral("Width")));
}

TEST_F(RegistryFileTest, StringReadOfAnIntegerRaises)
{
    write(v5(Good));
    TRegistry reg;
    ASSERT_TRUE(reg.openKey(QString::fromUtf8(WindowInfo)));
    // A number is not turned into text; the types have to match in this direction too.
    EXPECT_THROW(reg.readString(QStringLiteral("Width")), ERegistryException);
}

TEST_F(RegistryFileTest, RelativeOpensAndFailedOpensKeepTheKey)
{
    write(v5(Good));
    TRegistry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Ovix")));
    // The failed open must leave \Software\Ovix open. The relative open two steps down proves it,
    // as T2011\WindowInfo exists only below that key.
    EXPECT_FALSE(reg.openKey(QStringLiteral("Nowhere")));
    // The path is reported without the leading backslash it was opened with.
    EXPECT_EQ(reg.currentPath(), QStringLiteral("Software\\Ovix"));
    ASSERT_TRUE(reg.openKey(QStringLiteral("T2011\\WindowInfo")));
    EXPECT_EQ(reg.readInteger(QStringLiteral("Width")), 1024);
    // A path from the root is not taken relative to the open key.
    EXPECT_FALSE(reg.openKey(QStringLiteral("\\T2011")));
}

TEST_F(RegistryFileTest, EveryOpenCountsAndRereadsTheFile)
{
    // The count is shared by all TRegistry objects and earlier tests have raised it, so it starts
    // again from zero here.
    TRegistry::resetOpenCount();
    write(v5(Good));
    TRegistry reg;
    ASSERT_TRUE(reg.openKey(QString::fromUtf8(WindowInfo)));
    write(v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n\"Width\"=dword:00000500\r\n"));
    // The values are those of the moment of opening.
    EXPECT_EQ(reg.readInteger(QStringLiteral("Width")), 1024);
    ASSERT_TRUE(reg.openKey(QString::fromUtf8(WindowInfo)));
    // The second open reads the file again, which now holds 0x500 = 1280.
    EXPECT_EQ(reg.readInteger(QStringLiteral("Width")), 1280);
    // With the file gone the next open has to fail and may not fall back on the values read
    // before.
    QFile::remove(path());
    EXPECT_FALSE(reg.openKey(QString::fromUtf8(WindowInfo)));
    EXPECT_FALSE(TRegistry().openKey(QStringLiteral("\\Software"), true)) << "a missing key is never created";
    // Three opens on reg and one on the temporary object; the two that failed count as well.
    EXPECT_EQ(TRegistry::openCount(), 4);
}

// Feeds the reader every shorter prefix of a valid file, from no bytes to all but the last. The
// text is UTF-16, so an odd length cuts a character in half; other cuts fall inside the header, a
// section name, a quoted string or the wrapped hex value.
TEST_F(RegistryFileTest, TruncatedFilesNeverBreakTheReader)
{
    const QByteArray full = utf16(v5("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\r\n"
                                     "\"Name\"=\"a \\\"b\\\" c\"\r\n\"Blob\"=hex:01,02,\\\r\n  03\r\n"
                                     "\"Width\"=dword:00000400\r\n"));
    for (qsizetype n = 0; n < full.size(); ++n) {
        write(full.left(n));
        TRegistry reg;
        // Failing to open is a fair answer for a cut-off file, so it is not reported.
        if (reg.openKey(QString::fromUtf8(WindowInfo))) {
            // A cut-off number may still be a number; only the registry's own error may come out.
            for (const char *name : {"Name", "Blob", "Width"}) {
                try {
                    reg.readString(QString::fromUtf8(name));
                    reg.readInteger(QString::fromUtf8(name));
                } catch (const ERegistryException &) {
                }
            }
        }
    }
    // The whole file must read properly, or the loop above would prove nothing: its prefixes would
    // come from text the reader never understood.
    write(full);
    TRegistry reg;
    ASSERT_TRUE(reg.openKey(QString::fromUtf8(WindowInfo)));
    EXPECT_EQ(reg.readString(QStringLiteral("Name")), QStringLiteral("a \"b\" c"));
    // The hex value runs on over a second line and still counts as one binary value, with Width
    // found after it.
    EXPECT_EQ(reg.getDataType(QStringLiteral("Blob")), TRegDataType::rdBinary);
    EXPECT_EQ(reg.readInteger(QStringLiteral("Width")), 1024);
}

// Holds the two environment variables and the file name that should follow from them. A path in
// registry is used as it stands; a configHome directory gets Ovix/user.reg added, and a relative
// one is passed over in favour of ~/.config.
struct FileNameCase {
    const char *name;
    const char *registry;
    const char *configHome;
    const char *expected; // "~" is the home directory
};

void PrintTo(const FileNameCase &c, std::ostream *os) { *os << c.name; }

class RegistryFileName : public ::testing::TestWithParam<FileNameCase> {};

// Sets the variables itself and does not use RegistryFileTest, which would point OVIX_REGISTRY at
// its own file.
TEST_P(RegistryFileName, FollowsTheEnvironment)
{
    const FileNameCase &c = GetParam();
    const QByteArray savedRegistry = qgetenv("OVIX_REGISTRY"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    // Whether a variable was set is noted separately, because qgetenv gives an empty array both
    // for an unset variable and for an empty one. Both must be read before the first qputenv.
    const bool hadRegistry = qEnvironmentVariableIsSet("OVIX_REGISTRY"), hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("OVIX_REGISTRY", c.registry);
    qputenv("XDG_CONFIG_HOME", c.configHome);
    QString expected = QString::fromUtf8(c.expected);
    // The home directory differs between machines, so it is filled in only when the test runs.
    expected.replace(u'~', QDir::homePath());
    // EXPECT and not ASSERT: a mismatch must not return early, or the variables below would stay
    // changed for the tests that follow.
    EXPECT_EQ(TRegistry::fileName(), expected);
    hadRegistry ? qputenv("OVIX_REGISTRY", savedRegistry) : qunsetenv("OVIX_REGISTRY");
    hadConfig ? qputenv("XDG_CONFIG_HOME", savedConfig) : qunsetenv("XDG_CONFIG_HOME");
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryFileName,
                         ::testing::Values(FileNameCase{"Explicit", "/etc/ovix/test.reg", "/cfg", "/etc/ovix/test.reg"},
                                           FileNameCase{"ConfigHome", "", "/cfg", "/cfg/Ovix/user.reg"},
                                           FileNameCase{"DefaultConfig", "", "", "~/.config/Ovix/user.reg"},
                                           FileNameCase{"RelativeConfigIgnored", "", "cfg", "~/.config/Ovix/user.reg"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
