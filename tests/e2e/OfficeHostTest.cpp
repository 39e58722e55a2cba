// SPDX-License-Identifier: MIT
// durfkapitaal-host on an office's PostgreSQL server: --create-database makes the schema on
// the server, and a visit through the library works there as on a file.
#include "OfficeHost.h"
#include "platform/db/PgDriver.h"

#include <gtest/gtest.h>

namespace {

// Runs the host program against the server and then looks at the database itself, so the outcome
// is judged by the tables as well as by the exit code. One test creates the schema twice with a
// row added in between; the other fills the demo data, clears one total and has a single visit put
// it back.
TEST_F(OfficeHost, CreateDatabaseMakesTheSchemaOnTheServerAndKeepsWhatIsThere)
{
    const ProgramRun first = host({QStringLiteral("--create-database")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Index_Totalen occurs under three tables, so each index is looked up through its own table. A
    // null index means that only the table's existence is checked.
    const std::pair<const char *, const char *> tables[] = {
        {"Belplichtige", nullptr},           {"Pga_Durfkapitaal", "Index_PGA_DurfKapitaal"},
        {"Pga_DurfkapitaalAlg", "Index_Pga_DurfKapitaalAlg"}, {"Tot_Pga", "Index_Totalen"},
        {"B_Totalen", "Index_Totalen"},      {"P_Totalen", "Index_Totalen"},
    };
    for (const auto &[name, index] : tables) {
        const auto info = server()->table(QString::fromLatin1(name));
        // Fatal, because info is dereferenced next and the check after the loop dereferences
        // Pga_Durfkapitaal's entry again.
        ASSERT_TRUE(info) << name;
        if (index) {
            EXPECT_TRUE(info->index(QString::fromLatin1(index))) << name << " " << index;
        }
    }
    EXPECT_EQ(server()->table(QStringLiteral("Pga_Durfkapitaal"))->column(QStringLiteral("BEDRAG"))->declaredType,
              QStringLiteral("MONEY"));

    // A second run that dropped and rebuilt the tables would also exit with 0; this row would be
    // gone, though.
    server()->execute(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM) VALUES (7, 'Jansen')"));
    const ProgramRun again = host({QStringLiteral("--create-database")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CORRESP_NAAM FROM Belplichtige WHERE ID = 7")).toString(), QStringLiteral("Jansen"));
}

TEST_F(OfficeHost, AVisitThroughTheLibraryHandsOverOnTheServer)
{
    ASSERT_EQ(host({QStringLiteral("--demo")}).exitCode, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Belplichtige")).toInt(), 3);
    // With the total cleared first, the amount read at the end can come only from the visit below.
    server()->execute(QStringLiteral("UPDATE B_Totalen SET PGA_DURFKAPITAAL = 0 WHERE ID = 1"));

    const ProgramRun run = host({QStringLiteral("--client-id"), QStringLiteral("1"), QStringLiteral("--once")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The newline belongs to the match: without it result=10 would pass as well.
    EXPECT_TRUE(run.out.contains(QStringLiteral("result=1\n"))) << run.out.toStdString();
    // 15.750 less the partner's 40 %, in ten-thousandths.
    EXPECT_EQ(scalar(QStringLiteral("SELECT PGA_DURFKAPITAAL FROM B_Totalen WHERE ID = 1")).toLongLong(), 9450LL * 10000);
}

} // namespace
