// SPDX-License-Identifier: MIT
// Closing while an amount is still being typed: the line is saved on the way out and the
// end totals are those of the lines as stored, not of the total before the line.
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QTest>

namespace {

enum class CloseBy { F12, CloseButton };

class ClosingTotalsTest : public OnEachDriverWith<ModuleFixture, CloseBy> {};

TEST_P(ClosingTotalsTest, ALineTypedJustBeforeClosingCountsInTheEndTotals)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId(), 300);
    addLossLine(clientId(), QStringLiteral("Fonds A"), 300);
    addShare(clientId(), 50);
    openForm();

    const bool closed = runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        pressKey(Qt::Key_Insert);
        typeText(QStringLiteral("Fonds B"));
        pressKey(Qt::Key_Tab);
        typeText(QStringLiteral("701"));
        // The amount is still in the cell editor when the window is closed.
        ASSERT_TRUE(form.DBGrid_Durfkapitaal->inplaceEditor());
        if (testCase() == CloseBy::F12)
            pressKey(form, Qt::Key_F12);
        else
            pressCloseButton(form);
    });

    EXPECT_TRUE(closed);
    EXPECT_EQ(lossLineCount(clientId()), 2);
    EXPECT_EQ(storedTotal(clientId()), 1001.0);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 501.0);
    EXPECT_EQ(endTotalPartner(clientId()), 501.0);
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

DURF_CASES_ON_EACH_DRIVER(Close, ClosingTotalsTest, ::testing::Values(CloseBy::F12, CloseBy::CloseButton),
                         [](CloseBy c) { return c == CloseBy::F12 ? "F12" : "CloseButton"; });

} // namespace

namespace {

enum class LeaveBy { F12, PageDown, TabClick };

class TypedCellTest : public OnEachDriverWith<ModuleFixture, LeaveBy> {};

// A new line whose description is still in the cell editor is no empty line: leaving the page
// or closing saves it instead of dropping it.
TEST_P(TypedCellTest, ALineTypedOnlyInTheCellEditorIsKept)
{
    addTaxpayer(clientId(), QStringLiteral("N"));
    addTotals(clientId());
    openForm();

    runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        pressKey(Qt::Key_Insert);
        typeText(QStringLiteral("Fonds X"));
        ASSERT_TRUE(form.DBGrid_Durfkapitaal->editorMode());
        switch (testCase()) {
        case LeaveBy::F12:
            pressKey(form, Qt::Key_F12);
            break;
        case LeaveBy::PageDown:
            pressKey(form, Qt::Key_PageDown);
            EXPECT_EQ(form.PageControl1->activePageIndex(), 1);
            break;
        case LeaveBy::TabClick:
            clickTab(form, 2);
            EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
            break;
        }
    });

    const auto lines = lossLines(clientId());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first.toString(), QStringLiteral("Fonds X"));
    EXPECT_TRUE(lines[0].second.isNull());
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

DURF_CASES_ON_EACH_DRIVER(Leave, TypedCellTest, ::testing::Values(LeaveBy::F12, LeaveBy::PageDown, LeaveBy::TabClick),
                         [](LeaveBy c) {
                             switch (c) {
                             case LeaveBy::F12: return "F12";
                             case LeaveBy::PageDown: return "PageDown";
                             default: return "TabClick";
                             }
                         });

} // namespace
