// SPDX-License-Identifier: MIT
#include "support/ChildProgram.h"
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "data/Totals.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <sqlite3.h>

namespace {

// The form at work while another program of the suite holds the database's write lock (a
// child process in the middle of a transaction). Every save waits the engine's bounded time
// and then fails with the engine's message; the user is told, nothing typed or saved before
// is lost, and once the lock is gone the same actions save everything.
class FormLockTest : public ModuleFixture {
protected:
    void TearDown() override
    {
        holder_.kill();
        ModuleFixture::TearDown();
    }

    // What was saved before anybody took the lock.
    void seedSavedFigures()
    {
        addTaxpayer(clientId(), QStringLiteral("J"));
        addLossLine(clientId(), QStringLiteral("Fonds A"), 300);
        addShare(clientId(), 50);
        addTotals(clientId(), 300);
        addEndTotals(clientId(), 150, 150);
    }

    void lock(const char *mode = "IMMEDIATE")
    {
        ASSERT_TRUE(holder_.start(QStringLiteral(DURF_LOCK_HOLDER), {databaseFile(), QString::fromLatin1(mode)}));
        ASSERT_TRUE(holder_.waitForLine(QStringLiteral("locked"), ChildProgram::StartLimitMs))
            << holder_.errors().toStdString();
    }

    void release()
    {
        holder_.send("release\n");
        ASSERT_TRUE(holder_.finish(10000));
        EXPECT_EQ(holder_.exitCode(), 0) << holder_.errors().toStdString();
    }

    // The engine's own words for a database another program has locked.
    static QString lockedMessage() { return QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)); }

    static TTable *lossTable() { return DataModule1->Tbl_Pga_Durfkapitaal; }

    // A new line typed into the grid and left pending: the cell editor is still open on its
    // amount (Enter there would save it and begin the next line).
    static void typePendingLine(const QString &description, const QString &amount)
    {
        pressKey(Qt::Key_Insert);
        typeText(description);
        pressKey(Qt::Key_Tab);
        typeText(amount);
    }

    std::string shown() { return dialogs().texts().join(QStringLiteral(" | ")).toStdString(); }

    void expectLines(const std::vector<std::pair<QString, double>> &expected)
    {
        const auto lines = lossLines(clientId());
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].first.toString(), expected[i].first);
            EXPECT_EQ(lines[i].second.toDouble(), expected[i].second);
        }
    }

    // The figures seeded before the lock, untouched.
    void expectSavedFiguresKept()
    {
        expectLines({{QStringLiteral("Fonds A"), 300}});
        EXPECT_EQ(storedShare(clientId()), 50.0);
        EXPECT_EQ(storedTotal(clientId()), 300.0);
        EXPECT_EQ(endTotalTaxpayer(clientId()), 150.0);
        EXPECT_EQ(endTotalPartner(clientId()), 150.0);
    }

    // After a visit that saved a second line of 701 next to the seeded 300 and handed the
    // shares of the recomputed total over.
    void expectEverythingSaved()
    {
        expectLines({{QStringLiteral("Fonds A"), 300}, {QStringLiteral("Fonds B"), 701}});
        EXPECT_EQ(storedShare(clientId()), 50.0);
        EXPECT_EQ(storedTotal(clientId()), 1001.0);
        EXPECT_EQ(endTotalTaxpayer(clientId()), 501.0);
        EXPECT_EQ(endTotalPartner(clientId()), 501.0);
        EXPECT_TRUE(allTablesClosed());
    }

    ChildProgram holder_;
};

// A changed line saved before the lock brought the stored total in step in its own
// transaction; a line begun after it and dropped when the page is left leaves the total to
// be recomputed, which the lock refuses: the recomputation is tried again at the next page
// leave.
TEST_F(FormLockTest, LeavingTheLossPageReportsTheFailedRecalculationAndTriesAgain)
{
    seedSavedFigures();
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        typePendingLine(QStringLiteral("Fonds B"), QStringLiteral("701"));
        pressKey(Qt::Key_Up);
        ASSERT_EQ(lossLineCount(clientId()), 2) << "the line is saved before the lock";

        lock();
        pressKey(Qt::Key_Insert);
        clickTab(form, 1);
        EXPECT_EQ(dialogs().texts(), QStringList{QStringLiteral("Fout in berekening Durfkapitaal\n") + lockedMessage()});
        EXPECT_EQ(form.PageControl1->activePageIndex(), 1) << "a failed recalculation does not hold the page";
        EXPECT_EQ(form.ProgressBar_Durf->position(), 0);
        EXPECT_EQ(storedTotal(clientId()), 1001.0);
        EXPECT_FALSE(TotalsCurrent);

        release();
        dialogs().clear();
        clickTab(form, 0);
        clickTab(form, 1);
        EXPECT_EQ(dialogs().count(), 0) << shown();
        EXPECT_TRUE(TotalsCurrent);
        clickTab(form, 0);
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(dialogs().count(), 0) << shown();
    expectEverythingSaved();
}

// The partner's share typed while the lock is held: the general record has no message of its
// own, so the user sees the engine's error; the share stays in the edit and is saved later.
TEST_F(FormLockTest, AShareThatCannotBeSavedStaysOnItsPageWithItsValue)
{
    seedSavedFigures();
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        clickTab(form, 1);
        ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); }));
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("30"));

        lock();
        clickTab(form, 2);
        // Told in words, what was not saved and why, with the engine's own text after them.
        EXPECT_EQ(dialogs().texts(),
                  QStringList{exceptionBoxText(QStringLiteral("Het aandeel van de partner is niet opgeslagen: een andere "
                                                              "werkplek houdt deze gegevens vast. Uw invoer staat nog op "
                                                              "het scherm: sla zo opnieuw op.\n\n(%1)")
                                                   .arg(lockedMessage()))});
        EXPECT_EQ(form.PageControl1->activePageIndex(), 1);
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalAlgAANDEELPARTNER->asInteger(), 30);
        expectSavedFiguresKept();

        release();
        dialogs().clear();
        clickTab(form, 2);
        ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
        EXPECT_EQ(storedShare(clientId()), 30.0);
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(dialogs().count(), 0) << shown();
    expectLines({{QStringLiteral("Fonds A"), 300}});
    EXPECT_EQ(endTotalTaxpayer(clientId()), 210.0);
    EXPECT_EQ(endTotalPartner(clientId()), 90.0);
}

// A pending line whose save fails: the data module's message first, and the line keeps its
// values in the grid; the same action saves it once the lock is gone.
enum class SaveBy { RowMove, LeavePage, F12, CloseButton };

void PrintTo(SaveBy by, std::ostream *os)
{
    switch (by) {
    case SaveBy::RowMove:
        *os << "RowMove";
        return;
    case SaveBy::LeavePage:
        *os << "LeavePage";
        return;
    case SaveBy::F12:
        *os << "F12";
        return;
    case SaveBy::CloseButton:
        break;
    }
    *os << "CloseButton";
}

class PendingLineUnderLockTest : public FormLockTest, public ::testing::WithParamInterface<SaveBy> {
protected:
    static void act(TFrm_Hoofd &form)
    {
        switch (GetParam()) {
        case SaveBy::RowMove:
            pressKey(form, Qt::Key_Up);
            break;
        case SaveBy::LeavePage:
            clickTab(form, 1);
            break;
        case SaveBy::F12:
            pressKey(form, Qt::Key_F12);
            break;
        case SaveBy::CloseButton:
            pressCloseButton(form);
            break;
        }
    }
    static bool closes() { return GetParam() == SaveBy::F12 || GetParam() == SaveBy::CloseButton; }
};

TEST_P(PendingLineUnderLockTest, FailedSaveKeepsTheLineAndTheSameActionSavesItLater)
{
    seedSavedFigures();
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        typePendingLine(QStringLiteral("Fonds B"), QStringLiteral("701"));
        ASSERT_EQ(lossTable()->state(), TDataSetState::dsInsert);

        lock();
        act(form);
        ASSERT_GE(dialogs().count(), 1);
        EXPECT_EQ(dialogs().shown().front().text, QStringLiteral("Fout bij opslaan (Durfkapitaal)/Pga ")) << shown();
        EXPECT_TRUE(dialogs().texts().join(QLatin1Char('\n')).contains(lockedMessage()))
            << "the user sees why: " << shown();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.PageControl1->activePageIndex(), 0);
        EXPECT_EQ(lossTable()->state(), TDataSetState::dsInsert);
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING->asString(), QStringLiteral("Fonds B"));
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->asVariant().isNull(), false);
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->asInteger(), 701);
        expectSavedFiguresKept();

        release();
        dialogs().clear();
        act(form);
        EXPECT_EQ(dialogs().count(), 0) << shown();
        if (!closes()) {
            EXPECT_EQ(lossLineCount(clientId()), 2);
            // Leaving the loss page (if the action has not) recomputes the total; F12 hands
            // its shares over.
            clickTab(form, 1);
            ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 1; }));
            pressKey(form, Qt::Key_F12);
        }
    });
    EXPECT_TRUE(closed);
    expectLines({{QStringLiteral("Fonds A"), 300}, {QStringLiteral("Fonds B"), 701}});
    EXPECT_EQ(storedShare(clientId()), 50.0);
    EXPECT_TRUE(allTablesClosed());
    if (!closes()) {
        EXPECT_EQ(storedTotal(clientId()), 1001.0);
        EXPECT_EQ(endTotalTaxpayer(clientId()), 501.0);
        EXPECT_EQ(endTotalPartner(clientId()), 501.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, PendingLineUnderLockTest,
                         ::testing::Values(SaveBy::RowMove, SaveBy::LeavePage, SaveBy::F12, SaveBy::CloseButton),
                         ::testing::PrintToStringParamName());

// Every line saved, but closing must still write (the current line and the end totals): the
// error is shown and the form stays open with its tables and what they show; closing again
// after the lock is gone ends the visit with everything saved.
enum class CloseBy { F12, CloseButton };

void PrintTo(CloseBy by, std::ostream *os)
{
    *os << (by == CloseBy::F12 ? "F12" : "CloseButton");
}

class CloseUnderLockTest : public FormLockTest, public ::testing::WithParamInterface<CloseBy> {
protected:
    static void close(TFrm_Hoofd &form)
    {
        if (GetParam() == CloseBy::F12)
            pressKey(form, Qt::Key_F12);
        else
            pressCloseButton(form);
    }
};

TEST_P(CloseUnderLockTest, ShowsTheErrorKeepsTheFormOpenAndClosesOnceFree)
{
    seedSavedFigures();
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        typePendingLine(QStringLiteral("Fonds B"), QStringLiteral("701"));
        clickTab(form, 1);
        clickTab(form, 0);
        ASSERT_EQ(lossLineCount(clientId()), 2) << "the line is saved before the lock";
        ASSERT_EQ(storedTotal(clientId()), 1001.0) << "and so is its total";

        lock("EXCLUSIVE");
        close(form);
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(hostWindow()->isVisible());
        EXPECT_TRUE(lossTable()->active());
        ASSERT_GE(dialogs().count(), 1);
        EXPECT_TRUE(dialogs().texts().join(QLatin1Char('\n')).contains(lockedMessage())) << shown();
        EXPECT_EQ(dialogs().shown().back().kind, DialogRecord::ErrorBox) << shown();
        // Nothing saved before the lock is lost, the line typed in this visit included.
        expectLines({{QStringLiteral("Fonds A"), 300}, {QStringLiteral("Fonds B"), 701}});
        // Back on the loss page the grid stands on the last line, its amount column selected:
        // a lock is no bad input, so nothing of that line may be wiped.
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING->asString(), QStringLiteral("Fonds B"));
        EXPECT_FALSE(DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->asVariant().isNull()) << "the grid wiped the amount";
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->asInteger(), 701);
        EXPECT_EQ(storedShare(clientId()), 50.0);
        EXPECT_EQ(storedTotal(clientId()), 1001.0);
        EXPECT_EQ(endTotalTaxpayer(clientId()), 150.0);
        EXPECT_EQ(endTotalPartner(clientId()), 150.0);

        release();
        dialogs().clear();
        close(form);
        EXPECT_EQ(dialogs().count(), 0) << shown();
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(hostWindow()->isVisible());
    expectEverythingSaved();
}

INSTANTIATE_TEST_SUITE_P(Close, CloseUnderLockTest, ::testing::Values(CloseBy::F12, CloseBy::CloseButton),
                         ::testing::PrintToStringParamName());

} // namespace

