// SPDX-License-Identifier: MIT
// durfkapitaal-host on an office's PostgreSQL server: --create-database makes the schema on
// the server, and a visit through the library works there as on a file.
#include "PgTestServer.h"
#include "PlainSql.h"
#include "TestKit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/PgDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the host as a separate program against a PostgreSQL schema and checks over connections of
// its own what the program left there. SetUp writes the alias and registry files to a temporary
// directory, and host() points the child process at them through its environment. The tables do
// not exist until a run with --create-database or --demo has made them, so each test starts with
// such a run before it queries anything.
class OfficeHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        write(QStringLiteral("aliases.ini"),
              QStringLiteral("[OVIX11]\nDRIVER=POSTGRES\nCONNECTION=%1\n").arg(schema_.connection()).toUtf8());
        write(QStringLiteral("user.reg"), "REGEDIT4\n");
        QDir(home_.path()).mkpath(QStringLiteral("runtime"));
        // The runtime directory has to be accessible to its owner alone; Qt checks this and warns
        // otherwise.
        QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A failed ASSERT returns from this helper only, so SetUp carries on, but GoogleTest still
    // skips the test body. The file is closed on return, before any program is started that reads
    // it.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(home_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Starts from the environment of the test itself and replaces only what must differ. Sending
    // the configuration and data directories to the temporary one keeps the user's own settings
    // out of the test, and the test out of them.
    ProgramRun host(const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OVIX_ALIASES"), home_.filePath(QStringLiteral("aliases.ini")));
        env.insert(QStringLiteral("OVIX_REGISTRY"), home_.filePath(QStringLiteral("user.reg")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
        // The child needs no display, and since the test cannot press keys in another process, its
        // windows must go away unattended.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DURF_HOST_AUTOCLOSE_MS"), QStringLiteral("300"));
        return runProgram(QStringLiteral(DURF_HOST_PATH), args, env);
    }

    // Opens a connection on each call, so a query sees what an earlier program run has committed.
    std::shared_ptr<PgDriver> server() { return PgDriver::open(schema_.connection()); }
    QVariant scalar(const QString &sql) { return PlainSql(server()).scalar(sql); }

private:
    QTemporaryDir home_;
    PgTestSchema schema_;
};

TEST_F(OfficeHost, CreateDatabaseMakesTheSchemaOnTheServerAndKeepsWhatIsThere)
{
    const ProgramRun first = host({QStringLiteral("--create-database")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // A null index name means that only the table is checked. Index_Totalen is expected on three
    // tables, so each index is looked up through its own table and not by name alone.
    const std::pair<const char *, const char *> tables[] = {
        {"Belplichtige", nullptr},           {"Pga_Durfkapitaal", "Index_PGA_DurfKapitaal"},
        {"Pga_DurfkapitaalAlg", "Index_Pga_DurfKapitaalAlg"}, {"Tot_Pga", "Index_Totalen"},
        {"B_Totalen", "Index_Totalen"},      {"P_Totalen", "Index_Totalen"},
    };
    for (const auto &[name, index] : tables) {
        const auto info = server()->table(QString::fromLatin1(name));
        ASSERT_TRUE(info) << name;
        if (index) {
            EXPECT_TRUE(info->index(QString::fromLatin1(index))) << name << " " << index;
        }
    }
    EXPECT_EQ(server()->table(QStringLiteral("Pga_Durfkapitaal"))->column(QStringLiteral("BEDRAG"))->declaredType,
              QStringLiteral("MONEY"));

    // Added between the two runs: a second run that dropped and remade the tables would lose this
    // row.
    server()->execute(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM) VALUES (7, 'Jansen')"));
    const ProgramRun again = host({QStringLiteral("--create-database")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CORRESP_NAAM FROM Belplichtige WHERE ID = 7")).toString(), QStringLiteral("Jansen"));
}

TEST_F(OfficeHost, AVisitThroughTheLibraryHandsOverOnTheServer)
{
    ASSERT_EQ(host({QStringLiteral("--demo")}).exitCode, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Belplichtige")).toInt(), 3);
    // Cleared first, so that the total found afterwards can only come from the visit below.
    server()->execute(QStringLiteral("UPDATE B_Totalen SET PGA_DURFKAPITAAL = 0 WHERE ID = 1"));

    const ProgramRun run = host({QStringLiteral("--client-id"), QStringLiteral("1"), QStringLiteral("--once")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The line end is part of the text, so that a result such as 10 does not match.
    EXPECT_TRUE(run.out.contains(QStringLiteral("result=1\n"))) << run.out.toStdString();
    // 15.750 less the partner's 40 %, in ten-thousandths.
    EXPECT_EQ(scalar(QStringLiteral("SELECT PGA_DURFKAPITAAL FROM B_Totalen WHERE ID = 1")).toLongLong(), 9450LL * 10000);
}

} // namespace
