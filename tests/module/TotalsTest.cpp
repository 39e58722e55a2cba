// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "data/Totals.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QTest>

namespace {

// Checks how the loss total stored in Tot_Pga is kept up to date and how closing the form splits
// it into the taxpayer's share in B_Totalen and the partner's in P_Totalen. Apart from the plain
// rounding check at the end, a test seeds rows with SQL, calls openForm, drives the form in a
// runModal body and then reads the tables back, so what counts is what reached the database. The
// global TotalsCurrent, which the fixture's SetUp sets to true, is false while the total is out of
// date; leaving a page or closing then has to recompute it first.
class TotalsFixture : public ModuleFixture {
protected:
    // Counts the statements that change Tot_Pga, seen from the database itself.
    void countTotalsUpdates()
    {
        // The trigger below adds one row here per updated Tot_Pga row. An UPDATE that writes the
        // same value still counts, one that matches no row does not, and the INSERTs of addTotals
        // stay out of the count.
        db().exec(QStringLiteral("CREATE TABLE totals_updates (n INTEGER)"));
        afterRowWrite(QStringLiteral("Tot_Pga"), QStringLiteral("UPDATE"), QStringLiteral("INSERT INTO totals_updates VALUES (1)"));
    }
    int totalsUpdates() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM totals_updates")).toInt(); }
    int rowsOf(const char *table, int id)
    {
        // A table name cannot be a bound parameter, so it is spliced into the text while the id is
        // bound.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(QString::fromLatin1(table)), {id}).toInt();
    }
};

// One hand-over scenario: what is seeded before the form opens, then the amounts expected after
// the close. An empty share means that no share row is added.
struct HandOverCase {
    const char *name;
    std::vector<double> lines;
    std::optional<double> share;
    bool totalsRow;    // the taxpayer has a Tot_Pga row (holding the lines' sum)
    bool taxpayerRow;  // a B_Totalen row exists before
    bool partnerRow;   // a P_Totalen row exists before
    const char *fiscalPartner;
    double taxpayer;   // B_Totalen afterwards
    double partner;    // P_Totalen afterwards
};

class HandOverTest : public OnEachDriverWith<TotalsFixture, HandOverCase> {};

TEST_P(HandOverTest, ClosingWritesBothRoundedShares)
{
    const HandOverCase c = testCase();
    addTaxpayer(clientId(), QString::fromLatin1(c.fiscalPartner));
    // The other taxpayer's 11 and 22 must come through unchanged, which exposes an update that
    // forgets to restrict itself to the current ID.
    addTaxpayer(otherClientId());
    addEndTotals(otherClientId(), 11, 22);
    double sum = 0;
    for (double amount : c.lines) {
        addLossLine(clientId(), QStringLiteral("regel"), amount);
        sum += amount;
    }
    // Without lines the row holds NULL, not 0, so the NoLinesGiveZero case proves that a NULL
    // total is handed over as 0.
    if (c.totalsRow)
        addTotals(clientId(), c.lines.empty() ? std::nullopt : std::optional<double>(sum));
    if (c.share)
        addShare(clientId(), c.share);
    // 99 goes in as a raw column value and would read back as 0.0099. That equals no expected
    // amount, so a row the close failed to overwrite shows up.
    if (c.taxpayerRow)
        db().exec(QStringLiteral("INSERT INTO B_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, 99)"), {clientId()});
    if (c.partnerRow)
        db().exec(QStringLiteral("INSERT INTO P_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, 99)"), {clientId()});
    openForm();

    EXPECT_TRUE(runModal([](TFrm_Hoofd &form) { QTest::keyClick(&form, Qt::Key_F12); }));

    // An empty optional never equals a number, so a NULL end total fails even where 0 is expected.
    EXPECT_EQ(endTotalTaxpayer(clientId()), c.taxpayer);
    EXPECT_EQ(endTotalPartner(clientId()), c.partner);
    EXPECT_EQ(rowsOf("B_Totalen", clientId()), 1);
    EXPECT_EQ(rowsOf("P_Totalen", clientId()), 1);
    // The close may create missing end-total rows, but it must not create a Tot_Pga row.
    EXPECT_EQ(rowsOf("Tot_Pga", clientId()), c.totalsRow ? 1 : 0);
    EXPECT_EQ(endTotalTaxpayer(otherClientId()), 11.0);
    EXPECT_EQ(endTotalPartner(otherClientId()), 22.0);
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

// With 300 + 701 = 1001 at 50 percent both shares are 500.5 and become 501, so together they
// exceed the total by 1. With 1000 at 40 percent the partner gets 400 and the taxpayer 600. The
// case without a Tot_Pga row expects 0 although there is a line of 1000, because the shares come
// from the stored total and not from the lines. The last two cases show that the share applies
// whatever the fiscal partner flag says.
DURF_CASES_ON_EACH_DRIVER(
    Cases, HandOverTest,
    ::testing::Values(HandOverCase{"HalvesRoundAwayFromZero", {300, 701}, 50, true, true, true, "J", 501, 501},
                      HandOverCase{"NegativeHalvesRoundAwayFromZero", {-300, -701}, 50, true, true, true, "J", -501, -501},
                      HandOverCase{"NoLinesGiveZero", {}, 50, true, true, true, "J", 0, 0},
                      HandOverCase{"MissingTaxpayerRowIsCreated", {1000}, 40, true, false, true, "J", 600, 400},
                      HandOverCase{"MissingPartnerRowIsCreated", {1000}, 40, true, true, false, "J", 600, 400},
                      HandOverCase{"NoTotalsRowGivesZeroAndCreatesNone", {1000}, 40, false, false, false, "J", 0, 0},
                      HandOverCase{"PartnerShareWithoutFiscalPartner", {1000}, 25, true, true, true, "N", 750, 250},
                      HandOverCase{"LowerCaseJIsNoPartnerButStillGetsTheShare", {1000}, 25, true, true, true, "j", 750, 250}),
    [](const auto &c) { return c.name; });

using TotalsTest = OnEachDriver<TotalsFixture>;

TEST_P(TotalsTest, LeavingTheLossPageUnchangedRunsNoStatement)
{
    addTaxpayer(clientId());
    addLossLine(clientId(), QStringLiteral("Fonds A"), 300);
    addTotals(clientId(), 999); // stale on purpose: nothing may recompute it
    countTotalsUpdates();
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        clickTab(form, 1);
        EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 1; }));
        // A recompute leaves the maximum at 1, as the next test checks, so 100 means that none has
        // run.
        EXPECT_EQ(form.ProgressBar_Durf->max(), 100);
        EXPECT_EQ(form.ProgressBar_Durf->position(), 0);
    });
    EXPECT_EQ(totalsUpdates(), 0);
    EXPECT_EQ(storedTotal(clientId()), 999.0);
}

// The save of a line recomputes the total in its own transaction and reads it again: the
// overview shows it, and leaving the loss page has nothing left to recompute.
TEST_P(TotalsTest, AChangedLineRecomputesTheTotalOnceWithItsSave)
{
    addTaxpayer(clientId());
    addLossLine(clientId(), QStringLiteral("Fonds A"), 300);
    addLossLine(clientId(), QStringLiteral("Fonds B"), 200);
    addLossLine(otherClientId(), QStringLiteral("Ander"), 5000);
    addTotals(clientId(), 500);
    addTotals(otherClientId(), 5000);
    countTotalsUpdates();
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        TTable *lines = DataModule1->Tbl_Pga_Durfkapitaal;
        lines->first();
        lines->edit();
        DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->setAsInteger(400);
        lines->post();
        clickTab(form, 2);
        EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
        EXPECT_EQ(DataModule1->Tbl_TotalenDURFKAPITAAL->asCurrency(), Currency::fromUnits(600));
        EXPECT_EQ(form.DBEdit5->text(), QStringLiteral("600"));
        EXPECT_TRUE(TotalsCurrent);
        EXPECT_EQ(form.ProgressBar_Durf->max(), 100) << "no recomputation when the page was left";
        // Back and away again without a change: nothing more runs.
        clickTab(form, 0);
        EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 0; }));
        clickTab(form, 1);
        EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 1; }));
    });
    EXPECT_EQ(totalsUpdates(), 1);
    EXPECT_EQ(storedTotal(clientId()), 600.0);
    EXPECT_EQ(storedTotal(otherClientId()), 5000.0);
}

TEST_P(TotalsTest, DeletingTheLastLineEmptiesTheTotal)
{
    addTaxpayer(clientId());
    addLossLine(clientId(), QStringLiteral("Fonds A"), 300);
    addTotals(clientId(), 300);
    addShare(clientId(), 50);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        DataModule1->Tbl_Pga_Durfkapitaal->deleteRecord();
        clickTab(form, 2);
        EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
        // With no lines left the total is NULL rather than 0, while the calculated shares still
        // have to come out as 0.
        EXPECT_TRUE(DataModule1->Tbl_TotalenDURFKAPITAAL->isNull());
        EXPECT_EQ(DataModule1->Tbl_TotalenCALC_AANDEELBELPL->asCurrency(), Currency());
        EXPECT_EQ(DataModule1->Tbl_TotalenCALC_AANDEELPARTNER->asCurrency(), Currency());
    });
    EXPECT_EQ(storedTotal(clientId()), std::nullopt);
    // The row count tells an emptied total from a deleted row, since storedTotal reads a NULL as
    // nullopt.
    EXPECT_EQ(rowsOf("Tot_Pga", clientId()), 1);
}

// A total that could not be recomputed is known to be out of date: the next page leave and
// the close try again, and its shares are never handed over.
TEST_P(TotalsTest, AFailedRecomputeIsRetriedAndNeverHandedOver)
{
    addTaxpayer(clientId());
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    addLossLine(clientId(), QStringLiteral("Fonds B"), 50);
    // The stored 100 is deliberately not the lines' sum of 150, and the end totals of 7 match
    // neither, so the checks at the end can tell which value was handed over.
    addTotals(clientId(), 100);
    addEndTotals(clientId(), 7, 7);
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        TotalsCurrent = false; // as after a change of a line
        // The lock is held by the test's own connection, so the form can still read but its writes
        // fail until releaseDatabase.
        holdDatabase();
        clickTab(form, 1);
        EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 1; }));
        // The flag must stay false after a failed attempt, otherwise the close would take the old
        // 100 for current.
        EXPECT_FALSE(TotalsCurrent);
        EXPECT_EQ(form.ProgressBar_Durf->position(), 0);
        pressKey(form, Qt::Key_F12);
        EXPECT_TRUE(form.isVisible()) << "no hand-over of a total known to be out of date";
        releaseDatabase();
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    // Once when the loss page was left, once at the first close; the share edit's own save
    // under the lock is reported as it always is.
    int recomputeErrors = 0;
    for (const DialogRecord &box : dialogs().shown()) {
        // Other boxes may appear while the lock is held, so only those with the recompute's own
        // heading are counted.
        if (!box.text.startsWith(QStringLiteral("Fout in berekening Durfkapitaal\n")))
            continue;
        ++recomputeErrors;
        EXPECT_EQ(box.type, mtError);
        EXPECT_TRUE(box.text.contains(lockedMessage())) << box.text.toStdString();
    }
    EXPECT_EQ(recomputeErrors, 2) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    // The second F12 recomputed 100 + 50 and, with no share row, gave the taxpayer the full 150.
    EXPECT_EQ(storedTotal(clientId()), 150.0);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 150.0);
}

// The waste basket on the share page deletes the share: from then on the partner's part is 0,
// on the overview and in the hand-over.
TEST_P(TotalsTest, ADeletedShareCountsAsNone)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addLossLine(clientId(), QStringLiteral("Fonds A"), 1);
    addLossLine(clientId(), QStringLiteral("Fonds B"), 2);
    addTotals(clientId(), 3);
    addShare(clientId(), 50);
    openForm();
    EXPECT_TRUE(runModal([&](TFrm_Hoofd &form) {
        clickTab(form, 1);
        // ASSERT leaves just this lambda. runModal then ends the dialog itself and returns false,
        // so the EXPECT_TRUE around it fails as well.
        ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 1; }));
        click(form.SpeedButton2);
        // The row is gone as soon as the button is clicked, before the page is left.
        EXPECT_EQ(shareRowCount(clientId()), 0);
        clickTab(form, 2);
        ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
        EXPECT_EQ(form.DBEdit5->text(), QStringLiteral("3"));
        // Had the 50 percent survived, both shares would be 1.5 and show as 2 instead of 3 and 0.
        EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("3"));
        EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("0"));
        pressKey(form, Qt::Key_F12);
    }));
    EXPECT_EQ(endTotalTaxpayer(clientId()), 3.0);
    EXPECT_EQ(endTotalPartner(clientId()), 0.0);
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

// Another workstation stores another share while this visit is open: the close hands over
// the shares of the share stored, not of the one this visit read when it opened.
TEST_P(TotalsTest, AShareChangedElsewhereIsTheOneHandedOver)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addLossLine(clientId(), QStringLiteral("Fonds A"), 1000);
    addTotals(clientId(), 1000);
    addShare(clientId(), 40);
    openForm();
    EXPECT_TRUE(runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        db().exec(QStringLiteral("UPDATE Pga_DurfkapitaalAlg SET AANDEELPARTNER = ? WHERE ID = ?"),
                  {money(50), clientId()});
        clickTab(form, 2);
        ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
        pressKey(form, Qt::Key_F12);
    }));
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(storedShare(clientId()), 50.0);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 500.0);
    EXPECT_EQ(endTotalPartner(clientId()), 500.0);
}

TEST(RoundAwayTest, RoundsAwayFromZero)
{
    // Any fraction moves away from zero, not just a half: 2.0001 gives 3 and -0.0001 gives -1,
    // while whole numbers stay as they are.
    const std::pair<long double, std::int64_t> cases[] = {
        {2.0L, 2}, {2.0001L, 3}, {500.5L, 501}, {-500.5L, -501}, {-0.0001L, -1}, {0.0L, 0}, {-2.0L, -2},
    };
    for (const auto &[x, expected] : cases)
        EXPECT_EQ(RoundAway(x), expected) << static_cast<double>(x);
}

DURF_ON_EACH_DRIVER(TotalsTest);

} // namespace
