// SPDX-License-Identifier: MIT
// durfkapitaal-host run as a user runs it: a fresh home for its configuration and data,
// Qt's offscreen platform, and DURF_HOST_AUTOCLOSE_MS to close its windows unattended.
#include "PlainSql.h"
#include "TestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Runs the host program as a child process in a temporary home and judges it by its exit code, its
// output and the files it leaves there. The fixture's host() builds the environment, has
// runProgram run the program and splits stderr into lines; the path helpers then lead each test to
// the alias file and database. Runs within one test share the home, so a first run with --demo
// makes the database that later SQL edits and runs need. The parameterised cases start from an
// incomplete setup and expect one error line and no changes.
struct HostRun {
    int exitCode = -1;
    QString out;
    // Stderr without its empty lines, so size() counts the messages themselves.
    QStringList errorLines;
};

// googletest makes a new fixture object for each test, so no test sees another's alias file or
// database.
class Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        QDir(home_.path()).mkpath(QStringLiteral("runtime"));
        // The XDG rules want the runtime directory open to its owner only. Qt may warn on stderr
        // about other permissions, and one extra line would break the tests that expect exactly
        // one.
        QFile::setPermissions(home_.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeFile(home_.filePath(QStringLiteral("user.reg")), "REGEDIT4\n");
    }

    QString home() const { return home_.path(); }
    QString path(const QString &relative) const { return home_.filePath(relative); }
    // Follows from XDG_DATA_HOME as host() sets it, just as the alias file below follows from
    // XDG_CONFIG_HOME; a change there must be made here too.
    QString demoDatabase() const { return path(QStringLiteral("data/Ovix/OVIX11/ovix.sqlite")); }
    QString defaultAliasFile() const { return path(QStringLiteral("config/Ovix/aliases.ini")); }

    // Returns void because ASSERT_TRUE needs that: a failure leaves this function and marks the
    // test as failed, but does not by itself stop the caller.
    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty, so comparing before and after also works for a
    // file that never existed.
    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs the host with args; extra is added to (or, with an empty value, removed from) the
    // environment.
    HostRun host(const QStringList &args, const QString &program = QStringLiteral(DURF_HOST_PATH),
             const std::vector<std::pair<QString, QString>> &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An alias file set in the developer's own shell must not reach the host; a test that
        // wants one passes it in extra.
        env.remove(QStringLiteral("OVIX_ALIASES"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("OVIX_REGISTRY"), path(QStringLiteral("user.reg")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DURF_HOST_AUTOCLOSE_MS"), QStringLiteral("300"));
        // Applied last, so that extra wins over the settings above: an empty QT_QPA_PLATFORM takes
        // the offscreen platform away again.
        for (const auto &[name, value] : extra) {
            if (value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
        const ProgramRun ran = runProgram(program, args, env);
        return {ran.exitCode, ran.out, ran.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
    }

private:
    QTemporaryDir home_;
};

} // namespace

TEST_F(Host, DemoOnAnEmptyConfigurationCreatesTheAliasAndDatabaseAndShowsTheList)
{
    const HostRun run = host({QStringLiteral("--demo")});
    EXPECT_EQ(run.exitCode, 0) << run.errorLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("autoclose: Durfkapitaal - belastingplichtigen"))) << run.out.toStdString();

    // PATH names the directory; the database file lies inside it.
    EXPECT_TRUE(readFile(defaultAliasFile()).contains(("PATH=" + path(QStringLiteral("data/Ovix/OVIX11"))).toUtf8()));
    ASSERT_TRUE(QFileInfo::exists(demoDatabase()));
    PlainSql db(demoDatabase());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Belplichtige")).toInt(), 3);
    for (const char *table : {"Pga_Durfkapitaal", "Pga_DurfkapitaalAlg", "Tot_Pga", "B_Totalen", "P_Totalen"})
        EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table))).toInt(), 0) << table;
}

TEST_F(Host, OnceOpensTheModuleForTheClientAndPrintsItsResult)
{
    ASSERT_EQ(host({QStringLiteral("--demo")}).exitCode, 0);
    {
        PlainSql db(demoDatabase());
        // Cleared first, so the amount found at the end can only have been written after this
        // point, not left by the demo data.
        db.exec(QStringLiteral("UPDATE B_Totalen SET PGA_DURFKAPITAAL = 0 WHERE ID = 1"));
    }

    const HostRun run = host({QStringLiteral("--client-id"), QStringLiteral("1"), QStringLiteral("--once")});
    EXPECT_EQ(run.exitCode, 0) << run.errorLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("autoclose: Verliezen op beleggingen in durfkapitaal"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("result=1\n"))) << run.out.toStdString();
    // The module handed the taxpayer's share over when it closed: 15.750 less the partner's 40 %.
    PlainSql db(demoDatabase());
    // The column is compared as a whole number of ten-thousandths: 9,450 is expected as
    // 94,500,000.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PGA_DURFKAPITAAL FROM B_Totalen WHERE ID = 1")).toLongLong(), 9450LL * 10000);
}

TEST_F(Host, ListsATaxpayerWhoseIdNeedsMoreThan32BitsAndRefusesToOpenItInDutch)
{
    ASSERT_EQ(host({QStringLiteral("--demo")}).exitCode, 0);
    // 2^32 + 1: cut to the entry point's 32 bits it is taxpayer 1.
    const qlonglong bigId = 4294967297LL;
    {
        PlainSql db(demoDatabase());
        db.exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, FISCAAL_PARTNER) VALUES (?, ?, 'N')"),
                {bigId, QStringLiteral("K. Groot")});
        // Zero serves as a marker: a visit to taxpayer 1 would write a share here, as the --once
        // test above shows.
        db.exec(QStringLiteral("UPDATE B_Totalen SET PGA_DURFKAPITAAL = 0 WHERE ID = 1"));
    }
    // %1 takes the name in brackets when the list refuses, and nothing under --once. The limit is
    // 2^31 - 1, the largest signed 32-bit number.
    const QString refused = QStringLiteral("Belastingplichtige 4294967297%1 kan niet in Durfkapitaal worden geopend: "
                                           "de module neemt alleen nummers tot en met 2147483647.");

    // From the list: the name shows the row was found under its whole ID.
    const HostRun listed = host({QStringLiteral("--client-id"), QStringLiteral("4294967297")});
    // In the list the refusal is a message window and the program ends normally; only --once turns
    // it into a failing exit code.
    EXPECT_EQ(listed.exitCode, 0) << listed.errorLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(listed.out.contains(QStringLiteral("autoclose: Durfkapitaal: ") + refused.arg(QStringLiteral(" (K. Groot)"))))
        << listed.out.toStdString();

    // Unattended: the same refusal as the one line on stderr.
    const HostRun once = host({QStringLiteral("--client-id"), QStringLiteral("4294967297"), QStringLiteral("--once")});
    EXPECT_NE(once.exitCode, 0);
    // Compares the whole of stderr, so a second line would fail the test as well.
    EXPECT_EQ(once.errorLines.join(QLatin1Char('\n')).toStdString(),
              (QStringLiteral("durfkapitaal-host: ") + refused.arg(QString())).toStdString());
    EXPECT_FALSE(once.out.contains(QStringLiteral("result="))) << once.out.toStdString();

    for (const HostRun *run : {&listed, &once})
        EXPECT_FALSE(run->out.contains(QStringLiteral("autoclose: Verliezen op beleggingen"))) << "the module was opened";
    PlainSql db(demoDatabase());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PGA_DURFKAPITAAL FROM B_Totalen WHERE ID = 1")).toLongLong(), 0)
        << "taxpayer 1 was visited in its place";
}

// Without any display (no X, no Wayland, no platform chosen) the modes that open no window
// still run: a database made on a server, the version asked by a package's check.
TEST_F(Host, CreatingTheDatabaseAndTheVersionNeedNoDisplay)
{
    // Empty values make host() remove these variables, including the offscreen platform it has
    // just set.
    const std::vector<std::pair<QString, QString>> noDisplay = {
        {QStringLiteral("QT_QPA_PLATFORM"), QString()},
        {QStringLiteral("DISPLAY"), QString()},
        {QStringLiteral("WAYLAND_DISPLAY"), QString()},
    };
    const HostRun version = host({QStringLiteral("--version")}, QStringLiteral(DURF_HOST_PATH), noDisplay);
    EXPECT_EQ(version.exitCode, 0) << version.errorLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("durfkapitaal-host "))) << version.out.toStdString();

    const HostRun create = host({QStringLiteral("--create-database")}, QStringLiteral(DURF_HOST_PATH), noDisplay);
    EXPECT_EQ(create.exitCode, 0) << create.errorLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(create.out, QStringLiteral("database %1\n").arg(demoDatabase()));
    PlainSql db(demoDatabase());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Belplichtige")).toInt(), 0) << "an empty database";
}

// What is missing, how the host is run, and what its one line must name.
struct MissingCase {
    const char *name;
    const char *aliasFile;     // relative to the home; "" for the default location
    const char *aliasContents; // written when not null; %1 = the home directory
    bool hostWithoutLibrary;
    // A slash marks a path, which the test puts under the home before it searches the error line.
    const char *named;         // relative to the home, or a plain word
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// MissingCase.
void PrintTo(const MissingCase &c, std::ostream *os)
{
    *os << c.name;
}

// Host already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HostMissing : public Host, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(HostMissing, SaysWhatInOneLineExitsNonZeroAndChangesNothing)
{
    const MissingCase c = GetParam();
    QString aliasFile = defaultAliasFile();
    std::vector<std::pair<QString, QString>> env;
    // With "" OVIX_ALIASES stays unset and the host looks in its default place.
    if (*c.aliasFile) {
        aliasFile = path(QString::fromUtf8(c.aliasFile));
        env.emplace_back(QStringLiteral("OVIX_ALIASES"), aliasFile);
    }
    if (c.aliasContents)
        writeFile(aliasFile, QString::fromUtf8(c.aliasContents).arg(home()).toUtf8());
    // Taken after the case's own file is written and before the first run. Where no file exists
    // this is empty, and a host that wrote an alias file there would be caught.
    const QByteArray aliasBefore = readFile(aliasFile);

    QString program = QStringLiteral(DURF_HOST_PATH);
    if (c.hostWithoutLibrary) {
        QDir().mkpath(path(QStringLiteral("alone")));
        program = path(QStringLiteral("alone/durfkapitaal-host"));
        // The copy stands alone in its directory, without the module's library beside it.
        // QFile::copy makes no directories, hence the mkpath, and it keeps the permissions, so the
        // copy can be executed.
        ASSERT_TRUE(QFile::copy(QStringLiteral(DURF_HOST_PATH), program));
    }

    // Both ways in must refuse alike: opening one client unattended, and the plain start without
    // arguments. The second run also meets whatever the first left behind.
    for (const QStringList &args : {QStringList{QStringLiteral("--client-id"), QStringLiteral("1"), QStringLiteral("--once")},
                                    QStringList{}}) {
        const HostRun run = host(args, program, env);
        EXPECT_NE(run.exitCode, 0) << args.join(QLatin1Char(' ')).toStdString();
        // Fatal, because front() below needs a line to exist.
        ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.join(QLatin1Char('\n')).toStdString();
        const QString named = QString::fromUtf8(c.named).contains(QLatin1Char('/'))
                                  ? path(QString::fromUtf8(c.named))
                                  : QString::fromUtf8(c.named);
        EXPECT_TRUE(run.errorLines.front().contains(named)) << run.errorLines.front().toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("result="))) << run.out.toStdString();
    }
    EXPECT_EQ(readFile(aliasFile), aliasBefore) << "the alias file was changed";
    EXPECT_FALSE(QFileInfo::exists(demoDatabase())) << "a database was made";
}

// Library has no alias file either, yet the library must be named and nothing created, so the host
// has to notice it before it sets up any data. AliasFile points at a file that is never written,
// Alias at a file with only another alias, and Database at a directory that is never made. The
// names become part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostMissing,
    ::testing::Values(
        MissingCase{"Library", "", nullptr, true, "alone/libDurfkapitaal.so"},
        MissingCase{"AliasFile", "elsewhere/aliases.ini", nullptr, false, "elsewhere/aliases.ini"},
        MissingCase{"Alias", "", "[OTHER]\nDRIVER=SQLITE\nPATH=%1/empty\n", false, "OVIX11"},
        MissingCase{"Database", "", "[OVIX11]\nDRIVER=SQLITE\nPATH=%1/empty\n", false, "empty/ovix.sqlite"}),
    [](const ::testing::TestParamInfo<MissingCase> &info) { return std::string(info.param.name); });
