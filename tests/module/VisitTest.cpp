// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"

#include <QApplication>
#include <QTest>

namespace {

// Plays visits to the form with simulated key strokes and clicks and checks what they leave in the
// database. VisitTest types two loss lines and a share, reads the overview page and closes in one
// of the two ways listed here; CloseFromPageTest seeds its data with SQL and presses F12 from a
// given page. Typed keys go to whatever has the focus, so the bodies wait for the page or control
// before they go on.
enum class CloseBy { F12, CloseButton };

// GoogleTest finds this by argument type, so it has to stay in the namespace of CloseBy.
// PrintToStringParamName builds the test names from it, which is why the texts are plain
// identifiers.
void PrintTo(CloseBy by, std::ostream *os)
{
    *os << (by == CloseBy::F12 ? "F12" : "CloseButton");
}

// A whole visit as the user makes it: two loss lines typed into the grid, the partner's
// share typed on its page, the overview read, the window closed.
class VisitTest : public ModuleFixture, public ::testing::WithParamInterface<CloseBy> {
protected:
    // Needs the focus in the grid: Ins opens a new line and Tab moves from the description to the
    // amount.
    static void typeLine(const QString &description, const QString &amount)
    {
        pressKey(Qt::Key_Insert);
        typeText(description);
        pressKey(Qt::Key_Tab);
        typeText(amount);
        pressKey(Qt::Key_Return);
    }
};

TEST_P(VisitTest, TypedLinesAndShareReachTheOverviewAndTheEndTotals)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId());
    addLossLine(otherClientId(), QStringLiteral("Ander"), 5000);
    openForm();

    const bool closed = runModal([&](TFrm_Hoofd &form) {
        // The host window is hidden while the form is open and must be back after the close.
        EXPECT_FALSE(hostWindow()->isVisible());
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));

        typeLine(QStringLiteral("Fonds A"), QStringLiteral("300"));
        // Ins saves nothing by itself: the first line is saved as the grid leaves it.
        pressKey(Qt::Key_Up);
        pressKey(Qt::Key_Down);
        typeLine(QStringLiteral("Fonds B"), QStringLiteral("701"));

        clickTab(form, 1);
        ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 1; }));
        EXPECT_EQ(lossLineCount(clientId()), 2);
        EXPECT_EQ(storedTotal(clientId()), 1001.0) << "leaving the loss page recomputes the total";
        // Without this wait the typed share could end up in another control.
        ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); }));
        typeText(QStringLiteral("50"));

        clickTab(form, 2);
        ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
        // The share was typed but not posted by the test; changing the page is what stored it.
        EXPECT_EQ(storedShare(clientId()), 50.0);
        // 500.5 each: the display rounds half away from zero.
        EXPECT_EQ(form.DBEdit5->text(), QStringLiteral("1.001"));
        EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("501"));
        EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("501"));

        if (GetParam() == CloseBy::F12)
            pressKey(form, Qt::Key_F12);
        else
            pressCloseButton(form);
    });

    EXPECT_TRUE(closed);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 501.0);
    EXPECT_EQ(endTotalPartner(clientId()), 501.0);
    EXPECT_TRUE(allTablesClosed());
    EXPECT_TRUE(hostWindow()->isVisible());
    // The lines come back in key order, so the first one typed is expected first.
    const auto lines = lossLines(clientId());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first.toString(), QStringLiteral("Fonds A"));
    EXPECT_EQ(lines[0].second.toDouble(), 300.0);
    EXPECT_EQ(lines[1].first.toString(), QStringLiteral("Fonds B"));
    EXPECT_EQ(lines[1].second.toDouble(), 701.0);
    // The other taxpayer's line was there from the start and must be neither changed nor joined by
    // a new one.
    EXPECT_EQ(lossLineCount(otherClientId()), 1);
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Close, VisitTest, ::testing::Values(CloseBy::F12, CloseBy::CloseButton),
                         ::testing::PrintToStringParamName());

// F12 closes from every page, whatever control has the focus; the shares handed over are
// those of the stored total.
class CloseFromPageTest : public ModuleFixture, public ::testing::WithParamInterface<int> {};

TEST_P(CloseFromPageTest, F12ClosesFromEveryPage)
{
    addTaxpayer(clientId(), QStringLiteral("N"));
    addLossLine(clientId(), QStringLiteral("Fonds A"), -300);
    addLossLine(clientId(), QStringLiteral("Fonds B"), -701);
    // Half of -1001 is -500.5, which rounds away from zero to -501 for both shares. The N given
    // above does not stop the partner from getting a share.
    addShare(clientId(), 50);
    addTotals(clientId(), -1001);
    openForm();
    const int page = GetParam();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        // The form opens on page 0, so that case needs no click and tests F12 straight after
        // opening.
        if (page > 0) {
            clickTab(form, page);
            ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == page; }));
        }
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(endTotalTaxpayer(clientId()), -501.0);
    EXPECT_EQ(endTotalPartner(clientId()), -501.0);
    EXPECT_TRUE(allTablesClosed());
}

INSTANTIATE_TEST_SUITE_P(Pages, CloseFromPageTest,
                         ::testing::Values(0, 1, 2),
                         [](const auto &info) { return "Page" + std::to_string(info.param); });

} // namespace
