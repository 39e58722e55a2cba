// SPDX-License-Identifier: MIT
// The suite reads one general record, one total and one row of each end total per taxpayer.
// A workstation whose visit found none of them must not add a second one when another
// workstation added it meanwhile: its save updates that row instead, under the rule of every
// save over another workstation's change (a field the other set to something else is refused
// in Dutch, what was typed stays, and the next save writes over).
#include "support/ModuleFixture.h"
#include "support/Workstation.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"

#include <cmath>

namespace {

constexpr int OverviewPage = 2;
constexpr int SharePage = 1;

// Whether any box shown since the last clear told the clerk of the other workstation's change
// to `what`.
bool toldOfConflict(RecordingDialogs &dialogs, const QString &what)
{
    for (const QString &text : dialogs.texts())
        if (text.contains(what + QStringLiteral(" is intussen op een andere werkplek gewijzigd")))
            return true;
    return false;
}

struct ShareMeanwhileCase {
    const char *name;
    std::optional<double> theirShare; // what the other workstation stored in the row it added
    bool conflict;
};

class ShareAddedMeanwhileTest : public OnEachDriverWith<ModuleFixture, ShareMeanwhileCase> {};

TEST_P(ShareAddedMeanwhileTest, IsUpdatedAndNeverAddedTwice)
{
    const ShareMeanwhileCase &c = testCase();
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId(), 1000);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        clickTab(form, SharePage);
        ASSERT_TRUE(waitFor([&] { return form.DBEdit4->hasFocus(); }));
        ASSERT_TRUE(DataModule1->Tbl_Pga_DurfkapitaalAlg->isEmpty());
        // The other workstation adds the taxpayer's general record after this visit read none.
        addShare(clientId(), c.theirShare);
        typeText(QStringLiteral("25"));
        clickTab(form, OverviewPage);
        EXPECT_EQ(shareRowCount(clientId()), 1);
        if (!c.conflict) {
            EXPECT_EQ(form.PageControl1->activePageIndex(), OverviewPage);
            EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(storedShare(clientId()), 25.0);
            EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalAlg->recordCount(), 1);
            EXPECT_EQ(DataModule1->Tbl_TotalenCALC_AANDEELPARTNER->asCurrency().raw(), money(250));
            pressKey(form, Qt::Key_F12);
            return;
        }
        EXPECT_EQ(form.PageControl1->activePageIndex(), SharePage) << "the refused save keeps the page";
        EXPECT_TRUE(toldOfConflict(dialogs(), QStringLiteral("Het aandeel van de partner")))
            << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(storedShare(clientId()), c.theirShare) << "nothing overwritten silently";
        EXPECT_EQ(form.DBEdit4->text(), QStringLiteral("25")) << "what was typed stays";

        // Told of it, the clerk saves again: now the share is the clerk's, still in one row.
        dialogs().clear();
        clickTab(form, OverviewPage);
        EXPECT_EQ(form.PageControl1->activePageIndex(), OverviewPage);
        EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_EQ(shareRowCount(clientId()), 1);
    EXPECT_EQ(storedShare(clientId()), 25.0);
    EXPECT_EQ(endTotalPartner(clientId()), 250.0);
}

DURF_CASES_ON_EACH_DRIVER(Shares, ShareAddedMeanwhileTest,
                          ::testing::Values(ShareMeanwhileCase{"WithoutAShareTakesOurs", std::nullopt, false},
                                            ShareMeanwhileCase{"WithTheSameShareIsNoConflict", 25, false},
                                            ShareMeanwhileCase{"WithAnotherShareIsRefusedUntilSavedAgain", 40, true}),
                          [](const ShareMeanwhileCase &c) { return c.name; });

class EndTotalsFixture : public ModuleFixture {
protected:
    // A taxpayer with a partner, one line of 1000, its total and a share of 25 %: the end
    // totals handed over are 750 and 250.
    void addTaxpayerWithTotalAndShare()
    {
        addTaxpayer(clientId(), QStringLiteral("J"));
        addLossLine(clientId(), QStringLiteral("Fonds A"), 1000);
        addTotals(clientId(), 1000);
        addShare(clientId(), 25);
    }
    int endTotalRows(const QString &table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(table), {clientId()}).toInt();
    }
};

using EndTotalsAddedMeanwhileTest = OnEachDriver<EndTotalsFixture>;

// The partner's end total another workstation handed over meanwhile differs from ours: the
// close is refused, and the taxpayer's end total, written first, goes with it.
TEST_P(EndTotalsAddedMeanwhileTest, AreBothWrittenOrNeitherAndNeverTwice)
{
    addTaxpayerWithTotalAndShare();
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        db().exec(QStringLiteral("INSERT INTO P_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, ?)"), {clientId(), money(300)});
        pressKey(form, Qt::Key_F12);
        EXPECT_TRUE(form.isVisible()) << "the refused close keeps the form";
        EXPECT_TRUE(toldOfConflict(dialogs(), QStringLiteral("Het eindtotaal van de partner")))
            << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(endTotalRows(QStringLiteral("B_Totalen")), 0) << "one end total without the other";
        EXPECT_EQ(endTotalPartner(clientId()), 300.0);

        dialogs().clear();
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(endTotalRows(QStringLiteral("B_Totalen")), 1);
    EXPECT_EQ(endTotalRows(QStringLiteral("P_Totalen")), 1);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 750.0);
    EXPECT_EQ(endTotalPartner(clientId()), 250.0);
}

DURF_ON_EACH_DRIVER(EndTotalsAddedMeanwhileTest);

using EndTotalsChangedMeanwhileTest = OnEachDriver<EndTotalsFixture>;

// The taxpayer's end total, the first the close writes, was changed by another workstation
// after the visit read it: the close is refused naming that total, the partner's stays as it
// was, and the next close writes over both.
TEST_P(EndTotalsChangedMeanwhileTest, RefuseTheCloseNamingTheTotalUntilClosedAgain)
{
    addTaxpayerWithTotalAndShare();
    addEndTotals(clientId(), 0, 0);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        db().exec(QStringLiteral("UPDATE B_Totalen SET PGA_DURFKAPITAAL = ? WHERE ID = ?"), {money(999), clientId()});
        pressKey(form, Qt::Key_F12);
        EXPECT_TRUE(form.isVisible()) << "the refused close keeps the form";
        EXPECT_TRUE(toldOfConflict(dialogs(), QStringLiteral("Het eindtotaal van de belastingplichtige")))
            << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(endTotalTaxpayer(clientId()), 999.0);
        EXPECT_EQ(endTotalPartner(clientId()), 0.0) << "one end total without the other";

        dialogs().clear();
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(endTotalRows(QStringLiteral("B_Totalen")), 1);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 750.0);
    EXPECT_EQ(endTotalPartner(clientId()), 250.0);
}

DURF_ON_EACH_DRIVER(EndTotalsChangedMeanwhileTest);

using TwoWorkstationsTest = OnEachDriver<EndTotalsFixture>;

// Round after round a taxpayer with a total but no share and no end totals is opened on two
// workstations at once, and both save the same share and close together.
TEST_P(TwoWorkstationsTest, ClosingOneNewTaxpayerTogetherLeavesOneRowOfEach)
{
    constexpr int Rounds = 30;
    addTaxpayer(clientId());
    Workstation first(clientId());
    Workstation second(clientId());
    ASSERT_EQ(first.line(), QStringLiteral("ready"));
    ASSERT_EQ(second.line(), QStringLiteral("ready"));
    for (int round = 1; round <= Rounds; ++round) {
        SCOPED_TRACE(round);
        const int id = 100 + round;
        const double total = 1000 + round;
        const int share = 5 + 3 * round % 90;
        addTaxpayer(id);
        addTotals(id, total);
        for (Workstation *w : {&first, &second})
            w->send(QStringLiteral("visit %1").arg(id));
        ASSERT_EQ(first.line(), QStringLiteral("ready"));
        ASSERT_EQ(second.line(), QStringLiteral("ready"));
        for (Workstation *w : {&first, &second})
            w->send(QStringLiteral("close %1").arg(share));
        EXPECT_EQ(first.line(), QStringLiteral("closed"));
        EXPECT_EQ(second.line(), QStringLiteral("closed"));

        for (const char *table : {"Pga_DurfkapitaalAlg", "B_Totalen", "P_Totalen"})
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(QLatin1String(table)), {id})
                          .toInt(),
                      1)
                << table;
        EXPECT_EQ(storedShare(id), share);
        EXPECT_EQ(endTotalTaxpayer(id), std::ceil(total * (100 - share) / 100));
        EXPECT_EQ(endTotalPartner(id), std::ceil(total * share / 100));
        if (HasFailure())
            break;
    }
}

DURF_ON_EACH_DRIVER(TwoWorkstationsTest);

} // namespace
