// SPDX-License-Identifier: MIT
// What only a server brings: locks of other workstations' transactions, connections the
// server drops, statements kept prepared on the server.
#include "support/DbFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/PgDriver.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QTest>
#include <ostream>

namespace {

// Sets up a save of two statements: posting a loss line also recalculates the taxpayer's total
// through the beforeCommit hook, in the same transaction. The tests disturb that save from a
// second connection, the one exec() and scalar() use, while the tables and the totals query work
// over the connection engine() returns.
class PgDriverTest : public DbFixture {
protected:
    DbDriver driver() const override { return DbDriver::Postgres; }

    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (7, 10000)"));
        exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG) VALUES (7, 'Fonds A', 10000)"));
        totals.setDatabaseName(Alias);
        totals.sql().append(QStringLiteral("UPDATE \"Tot_Pga.db\" SET DURFKAPITAAL = "
                                           "(SELECT SUM(BEDRAG) FROM \"Pga_Durfkapitaal.db\" WHERE ID = :ID) WHERE ID = :ID"));
        // The statement names :ID twice but has one parameter, so a single assignment serves every
        // later run of the hook.
        totals.paramByName(QStringLiteral("ID")).setAsInteger(7);
        lines = table(QStringLiteral("Pga_Durfkapitaal"));
        // Running the totals before the commit ties them to the line: if the update fails, the
        // line is not saved either.
        lines->beforeCommit = [this](TDataSet *) { totals.execSQL(); };
        lines->open();
    }
    void TearDown() override
    {
        // The table goes first, since its hook uses the totals query.
        lines.reset();
        // Puts back the two seconds that the first test expects to find, after a test may have
        // lowered them.
        Session().setBusyTimeout(2000);
        DbFixture::TearDown();
    }

    // The cast to a reference throws if the alias is served by another driver, so a wrong set-up
    // cannot pass unnoticed.
    PgDriver &engine() { return dynamic_cast<PgDriver &>(*Session().database(Alias)); }
    void dropEngineConnection()
    {
        // The order comes from the other connection, and the server answers true, read here as 1,
        // when it has signalled the backend.
        ASSERT_EQ(scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {engine().backendPid()}).toInt(), 1);
    }
    // Leaves the line in edit for the test to post. Whole amounts are stored in ten-thousandths,
    // so 3 ends up as 30000.
    void setAmount(int euros)
    {
        lines->edit();
        lines->fieldByName(QStringLiteral("BEDRAG"))->setAsInteger(euros);
    }
    qint64 stored() { return scalar(QStringLiteral("SELECT BEDRAG FROM Pga_Durfkapitaal")).toLongLong(); }
    qint64 storedTotal() { return scalar(QStringLiteral("SELECT DURFKAPITAAL FROM Tot_Pga")).toLongLong(); }

    TQuery totals;
    std::unique_ptr<TTable> lines;
};

TEST_F(PgDriverTest, ALockHeldElsewhereIsWaitedForThenReportedAsBusyAndNothingIsWritten)
{
    // SHOW reports the setting of the connection it runs on, so it has to go through the engine
    // and not through scalar().
    auto shown = engine().prepare(QStringLiteral("SHOW lock_timeout"));
    ASSERT_TRUE(shown->step());
    EXPECT_EQ(shown->value(0).toString(), QStringLiteral("2s")) << "the session's busy timeout";

    Session().setBusyTimeout(200);
    exec(QStringLiteral("BEGIN"));
    // Assigning the column to itself changes no value but locks the row until the transaction
    // ends. The line's own update gets through; the totals update in the hook is the one that
    // waits.
    exec(QStringLiteral("UPDATE Tot_Pga SET DURFKAPITAAL = DURFKAPITAAL"));
    setAmount(3);
    try {
        lines->post();
        ADD_FAILURE() << "saved under another workstation's lock";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Busy) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("lock timeout"))) << e.message().toStdString();
    }
    EXPECT_EQ(lines->state(), TDataSetState::dsEdit);
    exec(QStringLiteral("ROLLBACK"));
    // The line had already been written inside the save, so the old 10000 shows that the failed
    // total rolled it back.
    EXPECT_EQ(stored(), 10000) << "the line went with its total";
    lines->post();
    EXPECT_EQ(stored(), 30000);
    EXPECT_EQ(storedTotal(), 30000);
}

TEST_F(PgDriverTest, AnIdleConnectionTheServerDroppedIsMadeAgainOnce)
{
    const int before = engine().backendPid();
    dropEngineConnection();
    // The connection was lost between saves, with no transaction open, so nothing is lost by
    // repeating the work on a new one. The changed backend pid proves that a new one was made.
    setAmount(4);
    EXPECT_NO_THROW(lines->post());
    EXPECT_NE(engine().backendPid(), before);
    EXPECT_EQ(stored(), 40000);
    EXPECT_EQ(storedTotal(), 40000);
}

// Inside a save the connection's loss takes the save's first statements with it, once they
// have gone to the server: trying the rest again on a new connection would commit half a save.
TEST_F(PgDriverTest, AConnectionLostInsideASaveIsReportedAndTheSaveTriedWhole)
{
    bool dropped = false;
    lines->beforeCommit = [&](TDataSet *) {
        totals.execSQL();
        if (!dropped) {
            dropped = true;
            // Its count is asked for: the save so far goes to the server now.
            totals.rowsAffected();
            dropEngineConnection();
            totals.execSQL();
        }
    };
    setAmount(5);
    try {
        lines->post();
        ADD_FAILURE() << "a save without its connection returned";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Connection) << e.message().toStdString();
    }
    EXPECT_EQ(stored(), 10000);
    EXPECT_EQ(engine().transactionDepth(), 0);
    EXPECT_NO_THROW(lines->post());
    EXPECT_EQ(stored(), 50000);
    EXPECT_EQ(storedTotal(), 50000);
}

// Lost before anything of the save went out, the connection is made again and the save
// goes whole on the new one.
TEST_F(PgDriverTest, AConnectionLostBeforeASaveSpokeIsMadeAgainForTheWholeSave)
{
    bool dropped = false;
    lines->beforeCommit = [&](TDataSet *) {
        if (!dropped) {
            dropped = true;
            dropEngineConnection();
        }
        totals.execSQL();
    };
    setAmount(5);
    EXPECT_NO_THROW(lines->post());
    EXPECT_EQ(stored(), 50000);
    EXPECT_EQ(storedTotal(), 50000);
}

TEST_F(PgDriverTest, EveryStatementIsPreparedOnceOnItsConnection)
{
    for (int euros : {6, 7, 8}) {
        setAmount(euros);
        lines->post();
    }
    auto prepared = engine().prepare(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE 'WITH written AS (UPDATE \"pga_durfkapitaal\"%'"));
    ASSERT_TRUE(prepared->step());
    EXPECT_EQ(prepared->value(0).toInt(), 1);
}

// The visit's tables share one connection, and the next visit uses it again: a connection's
// start is round trips a visit over the network would feel. Closing the session's databases
// ends it.
TEST_F(PgDriverTest, AVisitsTablesShareOneConnectionThatTheNextVisitUsesAgain)
{
    auto taxpayers = table(QStringLiteral("Belplichtige"));
    taxpayers->open();
    const int pid = engine().backendPid();
    const auto connected = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt() == 1;
    };
    EXPECT_TRUE(connected());
    lines->close();
    EXPECT_EQ(engine().backendPid(), pid) << "one connection for every table of the alias";
    taxpayers->close();
    taxpayers->open();
    EXPECT_EQ(engine().backendPid(), pid) << "the next visit made a connection of its own";
    taxpayers->close();
    Session().closeDatabases();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !connected(); }, 5000)) << "the connection outlived the session";
}

} // namespace

// The client library is opened at the first connection; one that will not do says so in the
// words of a failed connection, naming the file and what is wrong with it.
struct UnusableClient {
    const char *file;
    const char *reason;
};

// Found by GoogleTest through its name and signature; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const UnusableClient &c, std::ostream *os)
{
    *os << c.file;
}

class UnusableClientLibrary : public ::testing::TestWithParam<UnusableClient> {};

TEST_P(UnusableClientLibrary, IsReportedAsAConnectionFailure)
{
    try {
        PgDriver::checkClientLibrary(GetParam().file);
        ADD_FAILURE() << "accepted " << GetParam().file;
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Connection);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Kan geen verbinding maken met de databaseserver")))
            << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(GetParam().file))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(GetParam().reason))) << qPrintable(e.message());
    }
}

#ifdef _WIN32
// The loader's own words are in the system's language; what it says comes after the file's name.
constexpr UnusableClient missingClient{"durf-no-such-client.dll", "durf-no-such-client.dll: "};
constexpr UnusableClient clientWithoutEntryPoints{"sqlite3.dll", "PQbackendPID ontbreekt"};
#else
constexpr UnusableClient missingClient{"libdurf-no-such-client.so.5", "cannot open shared object file"};
constexpr UnusableClient clientWithoutEntryPoints{"libsqlite3.so.0", "PQbackendPID ontbreekt"};
#endif
INSTANTIATE_TEST_SUITE_P(Files, UnusableClientLibrary, ::testing::Values(missingClient, clientWithoutEntryPoints),
                         [](const auto &info) { return info.index == 0 ? "Missing" : "WithoutTheEntryPoints"; });
