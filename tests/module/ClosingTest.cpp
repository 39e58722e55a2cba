// SPDX-License-Identifier: MIT
// Closing the visit: a line nobody typed is never stored on the way out, and a save that
// fails for good never traps the clerk over a hidden host.
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "data/Totals.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QTest>

namespace {

class ClosingTest : public ModuleFixture {
protected:
    int questions()
    {
        int n = 0;
        for (const DialogRecord &box : dialogs().shown())
            n += box.buttons == TMsgDlgButtons({mbYes, mbNo}) ? 1 : 0;
        return n;
    }
};

enum class EmptyClose { F12OnNoLines, CloseButtonOnNoLines, F12AfterDeletingTheOnlyLine };

void PrintTo(EmptyClose road, std::ostream *os)
{
    switch (road) {
    case EmptyClose::F12OnNoLines: *os << "F12OnNoLines"; return;
    case EmptyClose::CloseButtonOnNoLines: *os << "CloseButtonOnNoLines"; return;
    default: *os << "F12AfterDeletingTheOnlyLine"; return;
    }
}

class EmptyLineOnClosingTest : public ClosingTest, public ::testing::WithParamInterface<EmptyClose> {};

TEST_P(EmptyLineOnClosingTest, StoresNoLine)
{
    addTotals(clientId());
    if (GetParam() == EmptyClose::F12AfterDeletingTheOnlyLine)
        addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    openForm();
    EXPECT_TRUE(runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        if (GetParam() == EmptyClose::F12AfterDeletingTheOnlyLine) {
            dialogs().answer(mrOk);
            pressKey(form, Qt::Key_Delete);
            ASSERT_EQ(lossLineCount(clientId()), 0);
        }
        if (GetParam() == EmptyClose::CloseButtonOnNoLines)
            pressCloseButton(form);
        else
            pressKey(form, Qt::Key_F12);
    }));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal")).toInt(), 0);
    EXPECT_EQ(storedTotal(clientId()), std::nullopt);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Roads, EmptyLineOnClosingTest,
                         ::testing::Values(EmptyClose::F12OnNoLines, EmptyClose::CloseButtonOnNoLines,
                                           EmptyClose::F12AfterDeletingTheOnlyLine),
                         ::testing::PrintToStringParamName());

struct StuckCase {
    const char *name;
    const char *refusal;   // statement that makes the save fail for good
    bool typeAmount;       // the clerk changes the line's amount to 150 before closing
    const char *named;     // what the question says cannot be saved
    double taxpayer;       // the end totals afterwards: those of the stored lines when they
    double partner;        // can still be handed over, else as they were (5 and 6)
};

void PrintTo(const StuckCase &c, std::ostream *os)
{
    *os << c.name;
}

class StuckSaveTest : public ClosingTest, public ::testing::WithParamInterface<StuckCase> {};

// Every close shows the error; from the second on the clerk is asked whether to leave
// without what failed. No keeps the form and the value; Yes ends the visit and gives the
// host its window back, and what was stored before stays.
TEST_P(StuckSaveTest, TheClerkCanAlwaysLeave)
{
    const StuckCase c = GetParam();
    addTaxpayer(clientId());
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    addTotals(clientId(), 100);
    addEndTotals(clientId(), 5, 6);
    db().exec(QString::fromUtf8(c.refusal));
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        if (c.typeAmount) {
            pressKey(Qt::Key_Tab);
            typeText(QStringLiteral("150"));
        } else {
            TotalsCurrent = false; // a change of the lines asks for a recomputation at close
        }

        pressKey(form, Qt::Key_F12);
        ASSERT_TRUE(form.isVisible());
        EXPECT_GE(dialogs().count(), 1);
        EXPECT_EQ(questions(), 0) << "the first failure only shows the error";

        dialogs().answerQuestions(mrNo);
        pressKey(form, Qt::Key_F12);
        ASSERT_TRUE(form.isVisible());
        ASSERT_EQ(questions(), 1) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
        const DialogRecord *question = nullptr;
        for (const DialogRecord &box : dialogs().shown())
            if (box.buttons == TMsgDlgButtons({mbYes, mbNo}))
                question = &box;
        EXPECT_EQ(question->type, mtConfirmation);
        EXPECT_TRUE(question->text.contains(QString::fromUtf8(c.named))) << question->text.toStdString();
        EXPECT_TRUE(question->text.contains(QStringLiteral("afsluiten zonder"))) << question->text.toStdString();
        EXPECT_FALSE(hostWindow()->isVisible());
        if (c.typeAmount) {
            EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->asInteger(), 150) << "No keeps the value";
        }

        dialogs().answerQuestions(mrYes);
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(questions(), 2);
    EXPECT_TRUE(allTablesClosed());
    EXPECT_TRUE(hostWindow()->isVisible());
    EXPECT_EQ(lossLines(clientId()).front(), (std::pair<QVariant, QVariant>{QStringLiteral("Fonds A"), 100.0}));
    EXPECT_EQ(endTotalTaxpayer(clientId()), c.taxpayer);
    EXPECT_EQ(endTotalPartner(clientId()), c.partner);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StuckSaveTest,
    ::testing::Values(
        StuckCase{"LineRefusedByAnotherProgram",
                  "CREATE TRIGGER refuse_lines BEFORE UPDATE ON Pga_Durfkapitaal BEGIN SELECT RAISE(ABORT, 'alleen lezen'); "
                  "END",
                  true, "de verliesregel \"Fonds A\"", 100, 0},
        StuckCase{"EndTotalsRefusedByAnotherProgram",
                  "CREATE TRIGGER refuse_end_totals BEFORE UPDATE ON B_Totalen BEGIN SELECT RAISE(ABORT, 'alleen lezen'); "
                  "END",
                  false, "de eindtotalen", 5, 6},
        // Two lines another program stored, whose sum leaves the 64-bit range of the money
        // column: the total cannot be computed and a stale one is never handed over.
        StuckCase{"TotalOutOfRange",
                  "INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG) VALUES (7, 'Groot', 9223372036854775000)",
                  false, "de verliesregel \"Groot\"", 5, 6}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
