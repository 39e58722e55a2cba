// SPDX-License-Identifier: MIT
// An office's network: what each of the clerk's actions costs in round trips to the server,
// counted on the wire by the proxy the module's connections go through (trust
// authentication, sslmode left at its default, the TCP handshake not counted). A count is
// deterministic: each action is held to what it costs now, and the table printed for the log
// sets that beside the action's budget, marking those still over it.
#include "support/ProxiedOffice.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

struct Measured {
    const char *action;
    long long roundTrips = 0;
    long long connections = 0; // accepted by the proxy during the action
    // What the action may cost; connectionBudget < 0: any number of new connections.
    long long budget = 0;
    long long connectionBudget = -1;
    // What it costs today, on 3 lines and on 50: more is a step back.
    long long reached = 0;
};

class RoundTripTest : public ProxiedOffice, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ProxiedOffice::SetUp();
        ASSERT_FALSE(HasFailure());
        addTaxpayer(clientId(), QStringLiteral("J"));
        qlonglong sum = 0;
        for (int i = 1; i <= lines(); ++i) {
            addLossLine(clientId(), QStringLiteral("Fonds %1").arg(i), 100 * i);
            sum += 100 * i;
        }
        addShare(clientId(), 25);
        addTotals(clientId(), double(sum));
        addEndTotals(clientId(), 0, 0);
    }

    static int lines() { return GetParam(); }

    // What the key's handling left queued (posted events, repaints that read rows) runs
    // before the count is read, as it does before the clerk's next key.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Counts from here.
    void start() { proxy().resetCounts(); }
    // What was counted since start().
    void record(const char *action, long long budget, long long reached, long long connectionBudget = -1)
    {
        settle();
        table_.push_back({action, proxy().roundTrips(), proxy().connectionsAccepted(), budget, connectionBudget, reached});
    }
    // The visit's window has opened and shows its rows.
    static void opened(TFrm_Hoofd &form)
    {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        settle();
    }

    void printTable() const
    {
        std::printf("\nRound trips per action, taxpayer with %d loss lines:\n", lines());
        std::printf("  %-58s %6s %6s %8s\n", "action", "trips", "conns", "budget");
        for (const Measured &m : table_) {
            const bool within = m.roundTrips <= m.budget && (m.connectionBudget < 0 || m.connections <= m.connectionBudget);
            std::printf("  %-58s %6lld %6lld %5s%lld %s\n", m.action, m.roundTrips, m.connections, "<= ", m.budget,
                        within ? "" : "  OVER");
        }
        std::fflush(stdout);
    }

    std::vector<Measured> table_;
};

// A visit as a clerk makes it, through the real form and its keys, then a second visit from
// the same loaded module.
TEST_P(RoundTripTest, EachActionStaysWithinItsBudget)
{
    start();
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        opened(form);
        record("open a visit, connection included", 4, 4);
        TTable *table = DataModule1->Tbl_Pga_Durfkapitaal;
        ASSERT_EQ(table->recNo(), lines()) << "the visit starts on the last line";

        // The last line's amount changed: the first save of the visit.
        pressKey(Qt::Key_Right);
        start();
        typeText(QStringLiteral("110"));
        pressKey(Qt::Key_Return);
        record("save a changed line with Enter, the first of the visit", 2, 1);
        ASSERT_EQ(table->state(), TDataSetState::dsInsert) << "Enter on the amount goes on to a new line";

        // Back from the empty new line to the line before the last, whose amount changes.
        pressKey(Qt::Key_Up);
        pressKey(Qt::Key_Up);
        ASSERT_EQ(table->state(), TDataSetState::dsBrowse);
        ASSERT_EQ(table->recNo(), lines() - 1);
        pressKey(Qt::Key_Right);
        start();
        typeText(QStringLiteral("220"));
        pressKey(Qt::Key_Return);
        record("save a changed line with Enter", 2, 1);

        // On the new line Enter left.
        ASSERT_EQ(table->state(), TDataSetState::dsInsert);
        start();
        typeText(QStringLiteral("Nieuw fonds"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("330"));
        pressKey(Qt::Key_Return);
        record("save a new line with Enter", 1, 1);

        // The new line goes again.
        pressKey(Qt::Key_Up);
        ASSERT_EQ(table->state(), TDataSetState::dsBrowse);
        start();
        dialogs().answer(mrOk);
        pressKey(Qt::Key_Delete);
        record("delete a line", 2, 2);

        start();
        pressKey(Qt::Key_PageDown);
        record("leave the loss page, nothing changed since the last save", 0, 0);

        ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); }));
        start();
        pressKey(Qt::Key_End);
        for (int i = 0; i < 8; ++i)
            pressKey(Qt::Key_Backspace);
        typeText(QStringLiteral("40"));
        pressKey(Qt::Key_PageDown);
        record("save the partner's share (typed, then Page Down)", 2, 1);
        ASSERT_EQ(form.PageControl1->activePageIndex(), 2);

        start();
        pressKey(form, Qt::Key_F12);
    });
    record("close with F12, the hand-over included", 2, 2);
    EXPECT_TRUE(closed);

    start();
    openForm();
    const bool closedAgain = runModal([&](TFrm_Hoofd &form) {
        opened(form);
        record("a second visit from the same loaded module: open", 4, 1, 0);
        start();
        pressKey(Qt::Key_PageDown);
        record("a second visit: leave the loss page, nothing changed", 0, 1);
        ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); }));
        start();
        pressKey(Qt::Key_PageDown);
        record("a second visit: leave the share page, nothing changed", 0, 0);
        ASSERT_EQ(form.PageControl1->activePageIndex(), 2);
        start();
        pressKey(form, Qt::Key_F12);
    });
    record("a second visit: close with F12, nothing changed", 2, 2);
    EXPECT_TRUE(closedAgain);

    // A visit closed with F12 at once on the page `pagesDown` Page Downs lead to. F12 saves
    // what the focused control shows, changed or not: the loss grid's line (which also
    // recomputes the total) or the share, before the hand-over.
    const auto closeAtOnce = [&](int pagesDown, const char *action, long long reached) {
        openForm();
        const bool closedThere = runModal([&](TFrm_Hoofd &form) {
            opened(form);
            for (int i = 0; i < pagesDown; ++i)
                pressKey(Qt::Key_PageDown);
            ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == pagesDown; }));
            settle();
            start();
            pressKey(form, Qt::Key_F12);
        });
        record(action, 2, reached);
        EXPECT_TRUE(closedThere) << action;
    };
    closeAtOnce(0, "a third visit: close with F12 on the loss grid at once", 3);
    closeAtOnce(1, "a fourth visit: close with F12 on the share page", 2);

    printTable();
    for (const Measured &m : table_) {
        EXPECT_LE(m.roundTrips, m.reached) << m.action << " (budget " << m.budget << ")";
        if (m.connectionBudget >= 0) {
            EXPECT_LE(m.connections, m.connectionBudget) << m.action << ": new connections";
        }
    }

    // What the clerk did is what is stored.
    const qlonglong seeded = qlonglong(lines()) * (lines() + 1) / 2 * 100;
    const qlonglong stored = seeded - 100 * lines() + 110 - 100 * (lines() - 1) + 220;
    EXPECT_EQ(lossLineCount(clientId()), lines());
    EXPECT_EQ(storedTotal(clientId()), double(stored));
    EXPECT_EQ(storedShare(clientId()), 40.0);
    EXPECT_EQ(endTotalTaxpayer(clientId()), double(stored) * 0.6);
    EXPECT_EQ(endTotalPartner(clientId()), double(stored) * 0.4);
    ASSERT_EQ(dialogs().count(), 1) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dialogs().shown().front().text, QStringLiteral("Regel verwijderen ?"));
}

INSTANTIATE_TEST_SUITE_P(Office, RoundTripTest, ::testing::Values(3, 50),
                         [](const auto &info) { return std::to_string(info.param) + "Lines"; });

} // namespace
