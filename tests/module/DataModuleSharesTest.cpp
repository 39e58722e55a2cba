// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QTest>

namespace {

// Checks how a loss total is split between taxpayer and partner by a percentage, and how that
// percentage is entered, saved and shown. Rows are seeded before openForm; inside runModal the
// split is read from two calculated fields of the totals table as raw integers, so comparisons are
// exact. Entry tests replace the edit's text with typeShare and then click another tab, and it is
// leaving the page that saves or refuses the share. The last tests work on DataModule1's tables
// directly and look at the stored rows or the status bars.
class DataModuleSharesFixture : public ModuleFixture {
protected:
    // Rows of another taxpayer that must not count.
    void addOtherTaxpayer()
    {
        // A total of 5000 with a share of 10 would split into 4500 and 500. No expected split
        // below has those amounts, so a mix-up of taxpayers shows.
        addTaxpayer(otherClientId(), QStringLiteral("J"), QStringLiteral("Bakker"));
        addTotals(otherClientId(), 5000);
        addShare(otherClientId(), 10);
    }
    // The raw value counts ten-thousandths: 750 euros reads as 7500000.
    static qint64 taxpayerShare() { return DataModule1->Tbl_TotalenCALC_AANDEELBELPL->asCurrency().raw(); }
    static qint64 partnerShare() { return DataModule1->Tbl_TotalenCALC_AANDEELPARTNER->asCurrency().raw(); }

    // Replaces the partner-share edit's text with typed keys.
    static void typeShare(TFrm_Hoofd &form, const QString &text)
    {
        TDBEdit *edit = form.DBEdit4;
        // Keys must not be sent before the edit has the focus, which may arrive only some time
        // after the tab click.
        EXPECT_TRUE(waitFor([&] { return edit->hasFocus(); }));
        // Backspace removes what is left of the caret, so the caret has to start at the end for
        // the loop to clear the whole text.
        QTest::keyClick(edit, Qt::Key_End);
        while (!edit->text().isEmpty() && edit->cursorPosition() > 0) {
            const qsizetype before = edit->text().size();
            QTest::keyClick(edit, Qt::Key_Backspace);
            // A Backspace that removes nothing ends the loop; otherwise an edit that refuses the
            // key would keep the test here forever.
            if (edit->text().size() == before)
                break;
        }
        QTest::keyClicks(edit, text);
        EXPECT_EQ(edit->text(), text);
    }
};

struct ShareCase {
    const char *name;
    std::optional<double> total;  // DURFKAPITAAL
    bool shareRow;                // a general record exists
    std::optional<double> share;  // its AANDEELPARTNER
    qint64 taxpayer;              // CALC_AANDEELBELPL, ten-thousandths
    qint64 partner;               // CALC_AANDEELPARTNER, ten-thousandths
};

class SharesTest : public OnEachDriverWith<DataModuleSharesFixture, ShareCase> {};

TEST_P(SharesTest, OverviewSplitsTheTotal)
{
    const ShareCase c = testCase();
    addTaxpayer(clientId(), QStringLiteral("J"));
    addOtherTaxpayer();
    addTotals(clientId(), c.total);
    // A missing general record and a record with an empty share are different cases in the
    // database, but both must leave the whole total with the taxpayer.
    if (c.shareRow)
        addShare(clientId(), c.share);
    openForm();
    runModal([&](TFrm_Hoofd &) {
        EXPECT_EQ(taxpayerShare(), c.taxpayer);
        EXPECT_EQ(partnerShare(), c.partner);
    });
}

// The partner gets total × share / 100, kept to four decimals, and the two parts add up to the
// total. Half of 1001 is 500.5, not rounded to whole euros. For TiesGoToEven, 12.345 % of 1 is
// 1234.5 ten-thousandths, which becomes the even 1234 and leaves 8766. A share of -20 gives the
// partner -200 and the taxpayer 1200. In the last case the parts add up to 9000000000000000000,
// just within 64 bits.
DURF_CASES_ON_EACH_DRIVER(
    Cases, SharesTest,
    ::testing::Values(ShareCase{"NoGeneralRecord", 1000, false, std::nullopt, 10000000, 0},
                      ShareCase{"EmptyShare", 1000, true, std::nullopt, 10000000, 0},
                      ShareCase{"Share100", 1000, true, 100, 0, 10000000},
                      ShareCase{"NegativeShare", 1000, true, -20, 12000000, -2000000},
                      ShareCase{"Share33_33", 1000, true, 33.33, 6667000, 3333000},
                      ShareCase{"HalfOfAnOddTotal", 1001, true, 50, 5005000, 5005000},
                      ShareCase{"TiesGoToEven", 1, true, 12.345, 8766, 1234},
                      ShareCase{"EmptyTotal", std::nullopt, true, 50, 0, 0},
                      ShareCase{"ExactAtTheTopOfTheRange", 900000000000000, true, 33.33, 6000300000000000000,
                                2999700000000000000}),
    [](const auto &c) { return c.name; });

using DataModuleSharesTest = OnEachDriver<DataModuleSharesFixture>;

TEST_P(DataModuleSharesTest, SavingAChangedShareUpdatesTheOverview)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId(), 1000);
    addShare(clientId(), 40);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        clickTab(form, 1);
        typeShare(form, QStringLiteral("25"));
        clickTab(form, 2);
        EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
        // Read while the form is still open, so leaving the page must have saved the share. A
        // quarter of 1000 is 250 for the partner, and 750 remains for the taxpayer.
        EXPECT_EQ(storedShare(clientId()), 25.0);
        EXPECT_EQ(partnerShare(), 2500000);
        EXPECT_EQ(taxpayerShare(), 7500000);
        EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("250"));
        EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("750"));
    });
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

// For a refused entry, stored is the seeded 40, since the typed text must not reach the table.
struct EntryCase {
    const char *name;
    const char *typed;
    bool accepted;
    double stored;
};

class ShareEntryTest : public OnEachDriverWith<DataModuleSharesFixture, EntryCase> {};

TEST_P(ShareEntryTest, AboveHundredIsRefusedOnLeavingTheEdit)
{
    const EntryCase c = testCase();
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId(), 1000);
    addShare(clientId(), 40);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        clickTab(form, 1);
        typeShare(form, QString::fromLatin1(c.typed));
        clickTab(form, 2);
        if (c.accepted) {
            EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
        } else {
            // A refusal shows itself by a box, so the test waits for that; the page must then not
            // have changed, and the focus must be back in the edit.
            EXPECT_TRUE(waitFor([&] { return dialogs().count() > 0; }));
            EXPECT_EQ(form.PageControl1->activePageIndex(), 1);
            EXPECT_TRUE(form.DBEdit4->hasFocus());
        }
    });
    // Read after the visit has ended, so a refused percentage must not slip in while the form
    // closes either.
    EXPECT_EQ(storedShare(clientId()), c.stored);
    if (c.accepted) {
        EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    } else {
        ASSERT_GE(dialogs().count(), 1);
        EXPECT_TRUE(dialogs().texts().front().startsWith(QStringLiteral("Percentage kan niet groter dan 100 % zijn")))
            << dialogs().texts().front().toStdString();
    }
}

// The limit applies to the rounded percentage, with a half going to the even number: 100,5 rounds
// to 100 and passes, 100,51 rounds to 101 and is refused. What is stored is the value as typed,
// 100.5. There is no lower limit, so -5 is accepted.
DURF_CASES_ON_EACH_DRIVER(Entries, ShareEntryTest,
                         ::testing::Values(EntryCase{"Hundred20", "120", false, 40},
                                           EntryCase{"JustAboveHalf", "100,51", false, 40},
                                           EntryCase{"HalfRoundsToHundred", "100,5", true, 100.5},
                                           EntryCase{"Negative", "-5", true, -5}),
                         [](const auto &c) { return c.name; });

TEST_P(DataModuleSharesTest, EverySavedRowCarriesTheDeclarant)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId(), 0);
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    addShare(clientId(), 40);
    // Both tables start with a declarant other than '1', so a '1' found afterwards can only come
    // from the saves below.
    db().exec(QStringLiteral("UPDATE Pga_Durfkapitaal SET AANGEVER = '2'"));
    db().exec(QStringLiteral("UPDATE Pga_DurfkapitaalAlg SET AANGEVER = NULL"));
    openForm();
    runModal([&](TFrm_Hoofd &) {
        TDataModule1 *dm = DataModule1;
        dm->Tbl_Pga_Durfkapitaal->edit();
        dm->Tbl_Pga_DurfkapitaalBEDRAG->setAsInteger(150);
        dm->Tbl_Pga_Durfkapitaal->post();
        dm->Tbl_Pga_Durfkapitaal->append();
        dm->Tbl_Pga_DurfkapitaalOMSCHRIJVING->setAsString(QStringLiteral("Fonds B"));
        dm->Tbl_Pga_Durfkapitaal->post();
        dm->Tbl_Pga_DurfkapitaalAlg->edit();
        // No field is changed between edit and post, yet the NULL declarant must become '1', so
        // saving has to fill it in by itself.
        dm->Tbl_Pga_DurfkapitaalAlg->post();
    });
    // DISTINCT folds the edited and the added line into one row only if both carry '1'.
    EXPECT_EQ(db().rows(QStringLiteral("SELECT DISTINCT AANGEVER FROM Pga_Durfkapitaal")),
              (std::vector<QVariantList>{{QStringLiteral("1")}}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AANGEVER FROM Pga_DurfkapitaalAlg")).toString(), QStringLiteral("1"));
}

TEST_P(DataModuleSharesTest, EachPageShowsTheStateOfItsOwnTable)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId(), 0);
    addShare(clientId(), 40);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        const auto panel0 = [](TAdvStatusBar *bar) { return bar->panels()->items(0)->text(); };
        EXPECT_EQ(panel0(form.StatusBar_Durfkapitaal), QStringLiteral("Bladeren"));
        EXPECT_EQ(panel0(form.StatusBar_Aandeel), QStringLiteral("Bladeren"));
        // From here two tables are in different states at once; a bar that followed the wrong
        // table would show the other one's text.
        DataModule1->Tbl_Pga_Durfkapitaal->append();
        EXPECT_EQ(panel0(form.StatusBar_Durfkapitaal), QStringLiteral("Invoegen"));
        EXPECT_EQ(panel0(form.StatusBar_Aandeel), QStringLiteral("Bladeren"));
        DataModule1->Tbl_Pga_DurfkapitaalAlg->edit();
        EXPECT_EQ(panel0(form.StatusBar_Aandeel), QStringLiteral("Wijzigen"));
        EXPECT_EQ(panel0(form.StatusBar_Durfkapitaal), QStringLiteral("Invoegen"));
        // Refreshing the totals must not put a state text on the overview page, whose first panel
        // stays empty.
        DataModule1->Tbl_Totalen->refresh();
        EXPECT_EQ(panel0(form.StatusBar_Overzicht), QString());
        // Both open records are dropped so that the end of the visit finds nothing to save.
        DataModule1->Tbl_Pga_DurfkapitaalAlg->cancel();
        DataModule1->Tbl_Pga_Durfkapitaal->cancel();
    });
}

DURF_ON_EACH_DRIVER(DataModuleSharesTest);

} // namespace
