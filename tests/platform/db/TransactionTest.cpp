// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/SqlDriver.h"
#include "platform/db/Table.h"

#include <functional>

// Loss lines of taxpayer 7 with the totals statement the module runs before each commit.
class TransactionFixture : public DbFixture {
protected:
    // The base set-up comes first because the inserts rely on it. The stored total equals the
    // single line's amount, 10000, so the two start in step.
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (7, 10000)"));
        exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG) VALUES (7, 'a', 10000)"));
        // The query names the same alias as the table and so shares its connection; that is what
        // lets its update join the table's transaction.
        totals.setDatabaseName(Alias);
        totals.sql().append(QStringLiteral("UPDATE \"Tot_Pga.db\" SET DURFKAPITAAL = "
                                           "(SELECT SUM(BEDRAG) FROM \"Pga_Durfkapitaal.db\" WHERE ID = :ID) WHERE ID = :ID"));
        // Setting the parameter once fills both places where :ID stands in the statement.
        totals.paramByName(QStringLiteral("ID")).setAsInteger(7);
        lines = table(QStringLiteral("Pga_Durfkapitaal"));
        lines->open();
    }
    void TearDown() override
    {
        // The table goes before the base takes down what it was opened on.
        lines.reset();
        DbFixture::TearDown();
    }

    void recomputeBeforeCommit()
    {
        // The handler runs after the line is written but before the commit, so its SUM already
        // includes the change and both are committed together.
        lines->beforeCommit = [this](TDataSet *) { totals.execSQL(); };
    }
    TField *amount() { return lines->fieldByName(QStringLiteral("BEDRAG")); }
    // The stored... helpers read outside the session's connection, so they see only what has been
    // committed.
    qint64 storedTotal() { return scalar(QStringLiteral("SELECT DURFKAPITAAL FROM Tot_Pga WHERE ID = 7")).toLongLong(); }
    qint64 storedSum() { return scalar(QStringLiteral("SELECT SUM(BEDRAG) FROM Pga_Durfkapitaal")).toLongLong(); }
    int storedLines() { return scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal")).toInt(); }
    int depth() { return Session().database(Alias)->transactionDepth(); }

    TQuery totals;
    std::unique_ptr<TTable> lines;
};

using Write = std::function<void(TTable &)>;
// One way of writing to the table, which stands on its only line when the write starts. The sum
// expected afterwards is in stored units, ten-thousandths.
struct WriteCase {
    const char *name;
    Write write;
    qint64 sumAfter;
};

class BeforeCommitTest : public OnEachDriverWith<TransactionFixture, WriteCase> {};

TEST_P(BeforeCommitTest, CommitsWithTheWrite)
{
    recomputeBeforeCommit();
    testCase().write(*lines);
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(storedSum(), testCase().sumAfter);
    // After the delete, SUM over no rows is null, which reads as 0 and so matches the expected
    // value in both places.
    EXPECT_EQ(storedTotal(), testCase().sumAfter);
}

TEST_P(BeforeCommitTest, FailingUndoesTheWriteAndReachesTheErrorEvent)
{
    // The total is updated before the throw, so the rollback has two statements to undo: the
    // line's write and this one.
    lines->beforeCommit = [this](TDataSet *) {
        totals.execSQL();
        throw EDatabaseError(QStringLiteral("totaal niet bij te werken"));
    };
    QString reported;
    // The action argument is left alone, so the error still reaches the caller after being
    // reported. One function serves both events, since a delete reports through a different one
    // than a post.
    const auto report = [&](TDataSet *, EDatabaseError &e, TDataAction &) { reported = e.message(); };
    lines->onPostError = report;
    lines->onDeleteError = report;
    const int linesBefore = storedLines();
    try {
        testCase().write(*lines);
        ADD_FAILURE() << "the write went through";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("totaal niet bij te werken"));
    }
    EXPECT_EQ(reported, QStringLiteral("totaal niet bij te werken"));
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(storedLines(), linesBefore);
    EXPECT_EQ(storedSum(), 10000);
    EXPECT_EQ(storedTotal(), 10000);
    EXPECT_EQ(lines->recordCount(), linesBefore);
    // After a failed insert or update the table is still in its editing state; a failed delete
    // leaves it browsing and has nothing to repeat.
    if (lines->state() != TDataSetState::dsBrowse) {
        // A post stays pending and goes through once the handler lets it.
        lines->beforeCommit = nullptr;
        // The values typed earlier are still there, so posting again is enough. Only the sum is
        // checked, as no handler recomputes the total now.
        lines->post();
        EXPECT_EQ(storedSum(), testCase().sumAfter);
    }
}

// Starting from 10000, the insert adds 2 × 10000 to make 30000, the update replaces the amount
// with 4 × 10000, and the delete leaves nothing. The last argument names each test after its case.
DURF_CASES_ON_EACH_DRIVER(Writes, BeforeCommitTest,
                         ::testing::Values(WriteCase{"Insert",
                                                     [](TTable &t) {
                                                         t.append();
                                                         t.fieldByName(QStringLiteral("ID"))->setAsInteger(7);
                                                         t.fieldByName(QStringLiteral("BEDRAG"))->setAsInteger(2);
                                                         t.post();
                                                     },
                                                     30000},
                                           WriteCase{"Update",
                                                     [](TTable &t) {
                                                         t.edit();
                                                         t.fieldByName(QStringLiteral("BEDRAG"))->setAsInteger(4);
                                                         t.post();
                                                     },
                                                     40000},
                                           WriteCase{"Delete", [](TTable &t) { t.deleteRecord(); }, 0}),
                         [](const auto &c) { return c.name; });

// A foreign key checked at commit: the write itself is refused only after the handler ran.
using TransactionTest = OnEachDriver<TransactionFixture>;

// A post that changes no field writes nothing, so it has nothing to keep in step.
TEST_P(TransactionTest, APostThatChangesNothingRunsNoHandler)
{
    int runs = 0;
    lines->beforeCommit = [&](TDataSet *) { ++runs; };
    lines->edit();
    lines->post();
    lines->edit();
    amount()->setAsInteger(1); // as stored
    lines->post();
    // Neither an untouched edit nor assigning the stored value counts as a change; only the later
    // step from 1 to 3 does.
    EXPECT_EQ(runs, 0);
    lines->edit();
    amount()->setAsInteger(3);
    lines->post();
    EXPECT_EQ(runs, 1);
}


TEST_P(TransactionTest, AWriteRefusedAtCommitTakesTheHandlersStatementWithIt)
{
    exec(QStringLiteral("CREATE TABLE Fonds (ID INTEGER PRIMARY KEY)"));
    const SqlDialect &dialect = checkDriver().dialect();
    // The reference is deferred, so the insert itself succeeds and the missing fund is noticed
    // only at commit. The key column's type comes from the dialect because it differs between
    // databases.
    exec(QStringLiteral("CREATE TABLE Belegging (ROW_KEY %1, FONDS INTEGER REFERENCES Fonds (ID) DEFERRABLE INITIALLY DEFERRED)")
             .arg(dialect.columnType({QStringLiteral("ROW_KEY"), SqlColumnType::EngineKey, 0})));
    // SQLite enforces foreign keys only on a connection where this is switched on, and ignores the
    // switch inside a transaction. It therefore goes to the session's connection, which the table
    // will use, before any write.
    if (!onPostgres())
        Session().database(Alias)->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    auto investments = table(QStringLiteral("Belegging"));
    investments->open();
    investments->beforeCommit = [this](TDataSet *) { totals.execSQL(); };
    // The handler would set the total back to 10000, the sum of the one loss line. Starting from 0
    // makes it visible whether its update was undone.
    exec(QStringLiteral("UPDATE Tot_Pga SET DURFKAPITAAL = 0"));
    investments->append();
    // Fonds is empty, so no fund 99 exists.
    investments->fieldByName(QStringLiteral("FONDS"))->setAsInteger(99);
    try {
        investments->post();
        ADD_FAILURE() << "stored a line without its fund";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Constraint) << e.message().toStdString();
    }
    EXPECT_EQ(depth(), 0);
    // The refused line stays pending in the table although nothing of it was stored.
    EXPECT_EQ(investments->state(), TDataSetState::dsInsert);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Belegging")).toInt(), 0);
    EXPECT_EQ(storedTotal(), 0);
}

TEST_P(TransactionTest, ATableAndAQueryOfOneAliasShareOneConnectionEvenAfterTheSessionDroppedIt)
{
    EXPECT_EQ(Session().database(Alias), Session().database(QStringLiteral("ovix11")));
    // The open table keeps its connection; the query opens after the session let go of it.
    Session().closeDatabases();
    const int previousTimeout = Session().busyTimeout();
    // On separate connections the handler's update could wait for a lock held by the table's own
    // transaction; a short timeout makes that fail quickly.
    Session().setBusyTimeout(100);
    recomputeBeforeCommit();
    lines->edit();
    amount()->setAsInteger(3);
    EXPECT_NO_THROW(lines->post());
    Session().setBusyTimeout(previousTimeout);
    EXPECT_EQ(storedTotal(), 30000);
}

TEST_P(TransactionTest, InnerTransactionsUndoOnlyTheirOwnWork)
{
    // The total goes to 1, then to 2 in an inner transaction that is undone, then to 3 in one that
    // succeeds. The figures are written by plain SQL, so they are stored unscaled.
    const auto db = Session().database(Alias);
    const auto setTotal = [&](int value) {
        db->execute(QStringLiteral("UPDATE Tot_Pga SET DURFKAPITAAL = %1").arg(db->dialect().placeholder(1)), {value});
    };
    db->transaction([&] {
        setTotal(1);
        EXPECT_THROW(db->transaction([&] {
            setTotal(2);
            throw EDatabaseError(QStringLiteral("binnen"));
        }),
                     EDatabaseError);
        // The failed inner transaction has closed only its own level; the outer one is still open
        // and usable.
        EXPECT_EQ(db->transactionDepth(), 1);
        db->transaction([&] {
            EXPECT_EQ(db->transactionDepth(), 2);
            setTotal(3);
        });
        // Not visible elsewhere before the outer commit.
        EXPECT_EQ(storedTotal(), 10000);
    });
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(storedTotal(), 3);
}

DURF_ON_EACH_DRIVER(TransactionTest);
