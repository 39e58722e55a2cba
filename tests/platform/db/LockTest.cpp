// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/Table.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Another program holding the write lock: the sqlite3 shell in an open transaction.
class LockTest : public DbFixture {
protected:
    void SetUp() override
    {
        // The base fixture is ready before anything here touches the session or the database, and
        // TearDown undoes the steps in reverse.
        DbFixture::SetUp();
        shell_ = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        // Skipping leaves SetUp before the timeout is changed. TearDown still runs then, and it
        // tests the same empty path to know there is no timeout to restore.
        if (shell_.isEmpty())
            GTEST_SKIP() << "the sqlite3 shell is not installed";
        previousTimeout_ = Session().busyTimeout();
        Session().setBusyTimeout(TimeoutMs);
        exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG) VALUES (7, 'a', 10000)"));
    }
    void TearDown() override
    {
        release();
        if (!shell_.isEmpty())
            Session().setBusyTimeout(previousTimeout_);
        DbFixture::TearDown();
    }

    // Whether anyone holds the write lock, probed without waiting.
    bool writeLocked()
    {
        auto probe = SqliteDriver::open(databaseFile());
        // With no wait allowed, a held lock shows up as an immediate error instead of stalling the
        // poll loops built on this probe.
        probe->setBusyTimeout(0);
        try {
            // IMMEDIATE asks for the write lock at once; a plain BEGIN would put that off until
            // the first write and so detect nothing.
            probe->execute(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const EDatabaseError &) {
            return true;
        }
        probe->execute(QStringLiteral("ROLLBACK"));
        return false;
    }

    void lock()
    {
        holder_.start(shell_, {databaseFile()});
        ASSERT_TRUE(holder_.waitForStarted());
        // The probe below takes the write lock for a moment while it looks: the holder waits
        // that out rather than failing its BEGIN and never holding the lock.
        holder_.write(".timeout 10000\nBEGIN IMMEDIATE;\nUPDATE Tot_Pga SET DURFKAPITAAL = 0;\n");
        // The shell runs its input in its own time, so the started process proves nothing yet.
        // Only a failing probe shows that the lock is held.
        ASSERT_TRUE(QTest::qWaitFor([this] { return writeLocked(); }, 10000));
    }

    void release()
    {
        if (holder_.state() == QProcess::NotRunning)
            return;
        holder_.write("COMMIT;\n.quit\n");
        holder_.closeWriteChannel();
        // A shell that has not ended within five seconds is killed, so no test goes on waiting for
        // it.
        if (!holder_.waitForFinished(5000))
            holder_.kill();
    }

    static constexpr int TimeoutMs = 400;
    QString shell_;
    QProcess holder_;
    int previousTimeout_ = 0;
};

TEST_F(LockTest, PostFailsWithinTheBoundedWaitKeepsTheRecordAndSucceedsOnceFree)
{
    auto t = table(QStringLiteral("Pga_Durfkapitaal"));
    t->open();
    t->edit();
    // The edit is made before the lock is taken, which leaves post() as the step that runs into
    // it.
    t->fieldByName(QStringLiteral("BEDRAG"))->setAsString(QStringLiteral("250"));
    lock();

    QElapsedTimer clock;
    clock.start();
    try {
        t->post();
        ADD_FAILURE() << "posted past the lock";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Busy) << e.message().toStdString();
    }
    // With a timeout of 400 ms the post must take between 200 and 3400 ms: it really waited, and
    // it gave up.
    EXPECT_GE(clock.elapsed(), TimeoutMs / 2);
    EXPECT_LT(clock.elapsed(), TimeoutMs + 3000);
    EXPECT_EQ(t->state(), TDataSetState::dsEdit);
    EXPECT_EQ(t->fieldByName(QStringLiteral("BEDRAG"))->asInteger(), 250);
    EXPECT_EQ(scalar(QStringLiteral("SELECT BEDRAG FROM Pga_Durfkapitaal")).toLongLong(), 10000);

    release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !writeLocked(); }, 10000));
    t->post();
    // Amounts are stored in ten-thousandths, so 250 becomes 2500000. The second post needs no new
    // edit because the failed one left the record in dsEdit.
    EXPECT_EQ(scalar(QStringLiteral("SELECT BEDRAG FROM Pga_Durfkapitaal")).toLongLong(), 2500000);
}

TEST_F(LockTest, DeleteFailsWhileLockedAndLosesNothing)
{
    auto t = table(QStringLiteral("Pga_Durfkapitaal"));
    t->open();
    lock();
    // The refused delete must leave the row in the table's own view too, so that the same call can
    // succeed after the release.
    EXPECT_THROW(t->deleteRecord(), EDatabaseError);
    EXPECT_EQ(t->recordCount(), 1);
    release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !writeLocked(); }, 10000));
    t->deleteRecord();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal")).toInt(), 0);
}
