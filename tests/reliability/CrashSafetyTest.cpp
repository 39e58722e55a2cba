// SPDX-License-Identifier: MIT
#include "support/ChildProgram.h"
#include "support/LinePlan.h"
#include "support/ModuleFixture.h"
#include "support/Seed.h"
#include "support/StoredLines.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QWidget>
#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace {

static_assert(LinePlan::ClientId == 7, "the fixture's taxpayer");

// A program that saves loss lines is killed outright at random moments, again and again, on
// one database. After every kill the database must be whole and hold every save the program
// said had returned; only the one save in flight at the kill may be there or not.
class CrashSafetyTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        seed_ = reliabilitySeed();
        RecordProperty("seed", std::to_string(seed_));
    }

    std::vector<LinePlan::Line> storedPlanLines()
    {
        std::vector<LinePlan::Line> result;
        for (const StoredLine &s : storedLines(db())) {
            EXPECT_EQ(s.id, LinePlan::ClientId);
            EXPECT_EQ(s.declarant, QStringLiteral("1"));
            result.push_back({s.description, s.amount});
        }
        return result;
    }

    QString integrity() { return db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(); }

    // Lets the child run for a random while: the kill must land anywhere in its work.
    static void runFor(std::mt19937_64 &random, int minMs, int maxMs)
    {
        std::uniform_int_distribution<int> ms(minMs, maxMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms(random)));
    }

    quint64 seed_ = 0;
    TotalWatch totals_;
};

TEST_F(CrashSafetyTest, EverySaveThatReturnedOutlivesAKillAtAnyMoment)
{
    SCOPED_TRACE(seedTrace(seed_));
    addTaxpayer(clientId());
    addTotals(clientId());
    std::mt19937_64 random(seed_);
    SavedSteps steps(seed_);
    int killedInFlight = 0;
    constexpr int Rounds = 200;
    QElapsedTimer clock;
    clock.start();

    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", first step " + std::to_string(steps.next()));
        ChildProgram saver;
        ASSERT_TRUE(saver.start(QStringLiteral(DURF_LINE_SAVER), {QString::number(seed_), QString::number(steps.next())}));
        // One kill in four may land while the program is still starting and opening the
        // database (recovering the journal of the one killed before it); the others after.
        if (random() % 4 != 0) {
            ASSERT_TRUE(saver.waitForLine(QStringLiteral("ready"), ChildProgram::StartLimitMs))
                << saver.errors().toStdString();
        }
        runFor(random, 5, 60);
        ASSERT_TRUE(saver.running()) << "the saving program stopped by itself: " << saver.errors().toStdString();
        saver.kill();

        const QStringList output = saver.lines();
        EXPECT_TRUE(output.filter(QStringLiteral("dialog ")).isEmpty()) << output.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(steps.report(reported(output, QStringLiteral("saved ")))) << "steps are reported in order";

        ASSERT_EQ(integrity(), QStringLiteral("ok"));
        const SavedSteps::Outcome outcome = steps.check(storedPlanLines());
        ASSERT_NE(outcome, SavedSteps::Outcome::Differs)
            << "the stored lines are neither those of the reported saves nor those plus the one in flight";
        if (outcome == SavedSteps::Outcome::InFlightCommitted)
            ++killedInFlight;
        totals_.check(db(), clientId(), round);
    }
    totals_.expectKept(Rounds);
    // The kills must have hit a program that really was saving, not just starting.
    EXPECT_GT(steps.next(), Rounds);
    std::printf("%d rounds, %lld steps saved, %d committed in flight, %zu lines stored, %lld ms\n", Rounds,
                static_cast<long long>(steps.next()), killedInFlight, steps.expected().size(),
                static_cast<long long>(clock.elapsed()));
}

// A real visit of the form, killed while the user types lines into the grid: what is stored
// are whole lines as typed (never a half-typed one, never one twice), and every line whose
// save returned is there.
TEST_F(CrashSafetyTest, AVisitKilledWhileTypingKeepsEveryLineItSaved)
{
    SCOPED_TRACE(seedTrace(seed_));
    addTaxpayer(clientId());
    addTotals(clientId());
    std::mt19937_64 random(seed_);
    const QRegularExpression lineText(QStringLiteral("^Regel (\\d+)$"));
    std::map<qint64, bool> confirmed; // line number -> reported saved
    qint64 next = 0;
    constexpr int Rounds = 30;

    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", first line " + std::to_string(next));
        ChildProgram typist;
        ASSERT_TRUE(typist.start(QStringLiteral(DURF_FORM_TYPIST), {QString::number(seed_), QString::number(next)}));
        ASSERT_TRUE(typist.waitForLine(QStringLiteral("ready"), ChildProgram::StartLimitMs))
            << typist.lines().join(QLatin1Char('\n')).toStdString() << typist.errors().toStdString();
        runFor(random, 20, 400);
        ASSERT_TRUE(typist.running()) << "the visit ended by itself: "
                                      << typist.lines().join(QLatin1Char('\n')).toStdString()
                                      << typist.errors().toStdString();
        typist.kill();

        const QStringList output = typist.lines();
        EXPECT_TRUE(output.filter(QStringLiteral("dialog ")).isEmpty())
            << output.join(QLatin1Char('\n')).toStdString();
        const std::vector<qint64> saved = reported(output, QStringLiteral("saved "));
        for (std::size_t i = 0; i < saved.size(); ++i) {
            ASSERT_EQ(saved[i], next + static_cast<qint64>(i));
            confirmed[saved[i]] = true;
        }
        const qint64 inFlight = next + static_cast<qint64>(saved.size());

        ASSERT_EQ(integrity(), QStringLiteral("ok"));
        std::map<qint64, bool> seen;
        qint64 previous = -1;
        for (const StoredLine &line : storedLines(db())) {
            const auto match = lineText.match(line.description);
            ASSERT_TRUE(match.hasMatch()) << "a line not typed whole: \"" << line.description.toStdString() << '"';
            const qint64 n = match.captured(1).toLongLong();
            EXPECT_EQ(line.id, clientId());
            EXPECT_EQ(line.amount, qint64(LinePlan::typedEuros(seed_, n)) * 10000) << line.description.toStdString();
            EXPECT_EQ(line.declarant, QStringLiteral("1"));
            EXPECT_GT(n, previous) << "lines stored once each, in the order typed";
            previous = n;
            seen[n] = true;
            EXPECT_TRUE(confirmed.count(n) || n == inFlight) << line.description.toStdString() << " was never typed whole";
        }
        for (const auto &entry : confirmed)
            EXPECT_TRUE(seen.count(entry.first)) << "line " << entry.first << " was reported saved but is gone";
        totals_.check(db(), clientId(), round);
        // Numbering goes on after whatever is stored, the line in flight included.
        next = std::max(inFlight, previous + 1);
        if (seen.count(inFlight))
            confirmed[inFlight] = true;
    }
    totals_.expectKept(Rounds);
    EXPECT_GT(confirmed.size(), std::size_t(Rounds)) << "the kills must come while lines are being typed and saved";
    std::printf("%d visits, %zu lines saved, %d stored lines\n", Rounds, confirmed.size(), lossLineCount(clientId()));
}

} // namespace
