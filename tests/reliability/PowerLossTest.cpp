// SPDX-License-Identifier: MIT
#include "support/ChildProgram.h"
#include "support/LinePlan.h"
#include "support/ModuleFixture.h"
#include "support/PowerLossVfs.h"
#include "support/Seed.h"
#include "support/StoredLines.h"

#include "data/Schema.h"
#include "platform/db/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {

// A program saving loss lines as the module does loses its power at a seeded moment, again
// and again, on one database: every file goes back to what its last sync made durable, and
// the program ends on the spot. A kill cannot show a missing flush (the system keeps what
// was written); this can. After every cut the database must be whole and hold every save the
// program said had returned; only the one in flight may be there or not.
//
// Every moment is drawn from the seed and counted in the program's own writes, so
// DURF_RELIABILITY_SEED replays a failure exactly.
class PowerLossTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        seed_ = reliabilitySeed();
        RecordProperty("seed", std::to_string(seed_));
        std::printf("%s\n", seedTrace(seed_).c_str());

        oldAliases_ = qgetenv("OVIX_ALIASES");
        const QString aliases = dir_.filePath(QStringLiteral("aliases.ini"));
        QFile file(aliases);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[OVIX11]\nDRIVER=SQLITE\nPATH=%1\n").arg(dir_.path()).toUtf8());
        file.close();
        qputenv("OVIX_ALIASES", aliases.toUtf8());

        // No connection of this process may stay open over a cut: a power loss ends them all,
        // and one left open would go on trusting the lost program's shared-memory index.
        database_ = dir_.filePath(databaseFileName());
        CreateDeclarationSchema(database_);
        PlainSql db(database_);
        db.exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, FISCAAL_PARTNER) VALUES (?, 'Jansen', 'N')"),
                {LinePlan::ClientId});
        db.exec(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (?, NULL)"), {LinePlan::ClientId});
    }

    void TearDown() override { qputenv("OVIX_ALIASES", oldAliases_); }

    struct Tally {
        qint64 acknowledged = 0;      // saves the program said had returned
        int inFlightCommitted = 0;    // rounds whose unreported step was found stored
        int roundsWithLoss = 0;       // rounds that lost saves they had acknowledged
        qint64 lost = 0;              // the acknowledged saves of those rounds
        long dropped = 0;             // unsynced writes and truncates the cuts took back
        long kept = 0;                // and those they left on disk
    };

    // Rounds of the saving program losing power. A sound build loses no acknowledged save;
    // with synchronousOff (its connection told not to flush) losses are counted instead.
    void play(int rounds, bool synchronousOff, Tally &tally)
    {
        // A dozen saves or so, the power going after any one of their writes or syncs.
        constexpr quint64 MostOperations = 100;
        std::mt19937_64 random(seed_ ^ (synchronousOff ? 0x5ca1ab1eull : 0));
        SavedSteps steps(seed_);
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round) + ", first step " + std::to_string(steps.next()));
            const qint64 cutAfter = 1 + static_cast<qint64>(random() % MostOperations);
            // A disk may have written any part of what was not synced. Not in the control,
            // where each round must start from what the one before left whole.
            const quint64 survivors = !synchronousOff && random() % 2 ? (random() >> 1) | 1 : 0;
            // Half the rounds write the log back every few pages, so that the power also goes
            // while the database file itself is being written.
            const bool checkpoints = random() % 2;
            QStringList arguments{QString::number(seed_), QString::number(steps.next()),
                                  QStringLiteral("--lose-power-after"), QString::number(cutAfter)};
            if (survivors)
                arguments << QStringLiteral("--survivors") << QString::number(survivors);
            if (checkpoints)
                arguments << QStringLiteral("--checkpoint-pages") << QStringLiteral("4");
            if (synchronousOff)
                arguments << QStringLiteral("--synchronous-off");

            ChildProgram saver;
            ASSERT_TRUE(saver.start(QStringLiteral(DURF_LINE_SAVER), arguments));
            const bool ended = saver.finish(ChildProgram::StartLimitMs);
            const QStringList output = saver.lines();
            const std::string said = output.join(QLatin1Char('\n')).toStdString() + saver.errors().toStdString();
            ASSERT_TRUE(ended && saver.exitCode() == PowerLoss::ExitCode)
                << "the saving program ended without losing power (" << arguments.join(QLatin1Char(' ')).toStdString()
                << "):\n" << said;
            EXPECT_TRUE(output.filter(QStringLiteral("dialog ")).isEmpty()) << said;
            for (const QString &line : output.filter(QStringLiteral("power lost "))) {
                const QStringList counts = line.split(QLatin1Char(' '));
                tally.dropped += counts.value(2).toLong();
                tally.kept += counts.value(3).toLong();
            }
            const std::vector<qint64> saved = reported(output, QStringLiteral("saved "));
            ASSERT_TRUE(steps.report(saved)) << "steps are reported in order";
            tally.acknowledged += static_cast<qint64>(saved.size());

            // The index in shared memory describes the log as the program wrote it, not as
            // the disk kept it; the first connection builds it again.
            QFile::remove(database_ + QStringLiteral("-shm"));
            PlainSql db(database_);
            ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            std::vector<LinePlan::Line> stored;
            for (const StoredLine &line : storedLines(db)) {
                EXPECT_EQ(line.id, LinePlan::ClientId);
                EXPECT_EQ(line.declarant, QStringLiteral("1"));
                stored.push_back({line.description, line.amount});
            }
            switch (steps.check(stored)) {
            case SavedSteps::Outcome::AsReported:
                break;
            case SavedSteps::Outcome::InFlightCommitted:
                ++tally.inFlightCommitted;
                break;
            case SavedSteps::Outcome::Differs:
                ASSERT_TRUE(synchronousOff) << "saves that had returned are gone: " << stored.size()
                                            << " lines stored, " << steps.expected().size() << " expected";
                ++tally.roundsWithLoss;
                tally.lost += static_cast<qint64>(saved.size());
                steps.restartFrom(stored);
                break;
            }
            if (!synchronousOff)
                totals_.check(db, LinePlan::ClientId, round);
        }
    }

    static void print(const char *what, int rounds, const Tally &t)
    {
        std::printf("%s: %d rounds, %lld saves acknowledged, %d committed in flight, %d rounds lost %lld acknowledged "
                    "saves; %ld unsynced writes taken back, %ld left on disk\n",
                    what, rounds, static_cast<long long>(t.acknowledged), t.inFlightCommitted, t.roundsWithLoss,
                    static_cast<long long>(t.lost), t.dropped, t.kept);
    }

    QTemporaryDir dir_;
    QString database_;
    QByteArray oldAliases_;
    quint64 seed_ = 0;
    TotalWatch totals_;
};

TEST_F(PowerLossTest, EverySaveThatReturnedOutlivesAPowerCutAtAnyMoment)
{
    SCOPED_TRACE(seedTrace(seed_));
    constexpr int Rounds = 200;
    Tally tally;
    play(Rounds, false, tally);
    if (HasFatalFailure())
        return;
    print("power cuts", Rounds, tally);
    totals_.expectKept(Rounds);
    // The cuts must have come while the program was saving, and taken unsynced writes back.
    EXPECT_GT(tally.acknowledged, Rounds);
    EXPECT_GT(tally.dropped, 0);
}

// The control: the same program on a connection that does not flush its commits must be
// caught losing saves it had acknowledged, or the test above could not see a missing flush.
TEST_F(PowerLossTest, AConnectionThatDoesNotFlushIsCaughtLosingSaves)
{
    SCOPED_TRACE(seedTrace(seed_));
    constexpr int Rounds = 40;
    Tally tally;
    play(Rounds, true, tally);
    if (HasFatalFailure())
        return;
    print("power cuts without flushing", Rounds, tally);
    EXPECT_GT(tally.roundsWithLoss, 0) << "no acknowledged save was lost by a connection that never flushes";
}

} // namespace
