// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "data/Totals.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QTest>

namespace {

class LifecycleTest : public ModuleFixture {
protected:
    static TTable *lossTable() { return DataModule1->Tbl_Pga_Durfkapitaal; }
    static TTable *shareTable() { return DataModule1->Tbl_Pga_DurfkapitaalAlg; }

    static void goToPage(TFrm_Hoofd &form, int page)
    {
        clickTab(form, page);
        EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == page; }))
            << "page " << page << " was not reached";
    }
};

// The window caption follows the page the user moves to; the show keeps the design one.
TEST_F(LifecycleTest, CaptionFollowsThePages)
{
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        EXPECT_EQ(form.caption(), QStringLiteral("Verliezen op beleggingen in durfkapitaal"));
        EXPECT_EQ(form.PageControl1->activePageIndex(), 0);
        const struct {
            int page;
            const char *caption;
        } steps[] = {{2, "Overzicht Durfkapitaal"}, {0, "Durfkapitaal"}, {1, "Durfkapitaal algemeen"},
                     {2, "Overzicht Durfkapitaal"}};
        for (const auto &step : steps) {
            goToPage(form, step.page);
            EXPECT_EQ(form.caption(), QString::fromUtf8(step.caption)) << "page " << step.page;
        }
    });
}

// The toolbar's colour and banner tell whether the taxpayer has a fiscal partner; only an
// upper-case J counts.
struct PartnerCase {
    const char *name;
    const char *fiscalPartner; // null: the column is NULL
    TColor color;
    const char *banner;
};

void PrintTo(const PartnerCase &c, std::ostream *os)
{
    *os << c.name;
}

class ToolbarBannerTest : public LifecycleTest, public ::testing::WithParamInterface<PartnerCase> {};

TEST_P(ToolbarBannerTest, ColourAndBannerFollowTheFiscalPartner)
{
    const PartnerCase &c = GetParam();
    addTaxpayer(clientId(), c.fiscalPartner ? QString::fromUtf8(c.fiscalPartner) : QString());
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        TToolBar *bar = form.ToolBar;
        EXPECT_EQ(bar->color(), c.color);

        // The bar itself shows the colour, away from the buttons and the banner.
        const QImage shown = bar->grab().toImage();
        EXPECT_EQ(shown.pixelColor(200, bar->height() / 2), toQColor(c.color));

        // The banner stands right-aligned, its right margin the width of its first letter.
        const QString text = QString::fromUtf8(c.banner);
        TCanvas *canvas = bar->canvas();
        const int expectedLeft = bar->width() - canvas->textWidth(text) - canvas->textWidth(text.left(1));
        const QImage &overlay = bar->overlay();
        int left = overlay.width();
        int right = -1;
        for (int y = 0; y < overlay.height(); ++y) {
            for (int x = 0; x < overlay.width(); ++x) {
                const QColor px = overlay.pixelColor(x, y);
                if (px.alpha() > 0 && px.lightness() < 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_GE(right, 0) << "no banner drawn";
        EXPECT_NEAR(left, expectedLeft, 6);
        EXPECT_NEAR(right, expectedLeft + canvas->textWidth(text), 6);
    });
}

INSTANTIATE_TEST_SUITE_P(FiscalPartner, ToolbarBannerTest,
                         ::testing::Values(PartnerCase{"UpperCaseJ", "J", 0x0000FFFF, "BELASTINGPLICHTIGE & PARTNER"},
                                           PartnerCase{"LowerCaseJ", "j", 0x000000FF, "BELASTINGPLICHTIGE"},
                                           PartnerCase{"EmptyText", "", 0x000000FF, "BELASTINGPLICHTIGE"},
                                           PartnerCase{"Null", nullptr, 0x000000FF, "BELASTINGPLICHTIGE"}),
                         ::testing::PrintToStringParamName());

// Ins appends one empty line after the last, in browse state on the loss page only.
TEST_F(LifecycleTest, InsAppendsALineOnlyOnTheLossPageInBrowse)
{
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    addLossLine(clientId(), QStringLiteral("Fonds B"), 200);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        ASSERT_TRUE(waitFor([&] { return grid->focused(); }));
        grid->setSelectedIndex(1);
        pressKey(Qt::Key_Insert);
        EXPECT_EQ(lossTable()->state(), TDataSetState::dsInsert);
        EXPECT_EQ(lossTable()->displayRecordCount(), 3);
        EXPECT_EQ(lossTable()->displayRecNo(), 3) << "the new line stands after the last";
        EXPECT_EQ(grid->selectedIndex(), 0) << "the cursor goes to the description";

        // While a line is pending, Ins adds nothing.
        pressKey(Qt::Key_Insert);
        EXPECT_EQ(lossTable()->displayRecordCount(), 3);

        for (int page : {1, 2}) {
            goToPage(form, page);
            pressKey(form, Qt::Key_Insert);
            EXPECT_EQ(lossTable()->state(), TDataSetState::dsBrowse) << "page " << page;
        }
    });
    EXPECT_EQ(lossLineCount(clientId()), 2) << "the untouched new line was dropped";
}

// The waste basket deletes at once, without a question, what the page shows.
TEST_F(LifecycleTest, WasteBasketDeletesTheCurrentRowOfThePage)
{
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    addLossLine(clientId(), QStringLiteral("Fonds B"), 200);
    addLossLine(otherClientId(), QStringLiteral("Ander"), 900);
    addShare(clientId(), 40);
    addShare(otherClientId(), 10);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        lossTable()->first();
        click(form.SpeedButton2);
        EXPECT_EQ(lossLineCount(clientId()), 1);
        EXPECT_EQ(lossLines(clientId()).at(0).first.toString(), QStringLiteral("Fonds B"));

        goToPage(form, 2);
        click(form.SpeedButton2);
        EXPECT_EQ(lossLineCount(clientId()), 1) << "nothing is deleted from the overview";
        EXPECT_EQ(shareRowCount(clientId()), 1);

        goToPage(form, 1);
        click(form.SpeedButton2);
        EXPECT_EQ(shareRowCount(clientId()), 0);
        click(form.SpeedButton2);
        EXPECT_EQ(shareRowCount(clientId()), 0);
    });
    EXPECT_EQ(lossLineCount(otherClientId()), 1);
    EXPECT_EQ(shareRowCount(otherClientId()), 1);
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(LifecycleTest, WasteBasketOnAnEmptyLossPageDoesNothing)
{
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        click(form.SpeedButton2);
        EXPECT_EQ(lossTable()->recordCount(), 0);
        EXPECT_EQ(form.PageControl1->activePageIndex(), 0);
    });
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

// A new line left empty is dropped when the user changes page; one with only an amount is kept.
TEST_F(LifecycleTest, EmptyNewLineIsDroppedOnAPageChange)
{
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        pressKey(Qt::Key_Insert);
        ASSERT_EQ(lossTable()->state(), TDataSetState::dsInsert);
        goToPage(form, 1);
        EXPECT_EQ(lossTable()->state(), TDataSetState::dsBrowse);
        EXPECT_EQ(lossLineCount(clientId()), 0);
    });
    EXPECT_EQ(lossLineCount(clientId()), 0);
}

// A pending line that cannot be saved keeps the user on the loss page with the line.
TEST_F(LifecycleTest, FailedSaveOfAPendingLineKeepsThePage)
{
    addTotals(clientId(), 0);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        pressKey(Qt::Key_Insert);
        typeText(QStringLiteral("Fonds A"));
        pressKey(Qt::Key_Return);
        ASSERT_EQ(DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING->asString(), QStringLiteral("Fonds A"));
        // Another program holds the database's write lock.
        db().exec(QStringLiteral("BEGIN IMMEDIATE"));
        clickTab(form, 1);
        EXPECT_EQ(form.PageControl1->activePageIndex(), 0);
        EXPECT_EQ(lossTable()->state(), TDataSetState::dsInsert);
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING->asString(), QStringLiteral("Fonds A"));
        db().exec(QStringLiteral("ROLLBACK"));
        ASSERT_GE(dialogs().count(), 1);
        EXPECT_EQ(dialogs().shown().front().text, QStringLiteral("Fout bij opslaan (Durfkapitaal)/Pga "));

        dialogs().clear();
        goToPage(form, 1);
        EXPECT_EQ(lossLineCount(clientId()), 1);
    });
}

// Overview values that read empty show "0": no lines, or no Tot_Pga row at all.
struct OverviewCase {
    const char *name;
    bool totalsRow;
};

void PrintTo(const OverviewCase &c, std::ostream *os)
{
    *os << c.name;
}

class EmptyOverviewTest : public LifecycleTest, public ::testing::WithParamInterface<OverviewCase> {};

TEST_P(EmptyOverviewTest, EveryValueShowsZero)
{
    if (GetParam().totalsRow)
        addTotals(clientId(), std::nullopt);
    addShare(clientId(), 30);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        goToPage(form, 2);
        for (TDBEdit *value : {form.DBEdit5, form.DBEdit1, form.DBEdit2})
            EXPECT_EQ(value->text(), QStringLiteral("0")) << value->name().toStdString();
        EXPECT_TRUE(DataModule1->Tbl_TotalenDURFKAPITAAL->asVariant().isNull()) << "only the display changes";
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_EQ(endTotalTaxpayer(clientId()), 0.0);
    EXPECT_EQ(endTotalPartner(clientId()), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Totals, EmptyOverviewTest,
                         ::testing::Values(OverviewCase{"NoLossLines", true}, OverviewCase{"NoTotalsRow", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The overview values hand the focus on to the page control.
TEST_F(LifecycleTest, OverviewValuesNeverKeepTheFocus)
{
    addTotals(clientId(), 500);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        goToPage(form, 2);
        for (TDBEdit *value : {form.DBEdit5, form.DBEdit1, form.DBEdit2}) {
            click(value);
            EXPECT_TRUE(waitFor([&] { return form.PageControl1->focused(); })) << value->name().toStdString();
            EXPECT_FALSE(value->focused());
        }
    });
}

// An error while closing keeps the form open; a later close runs the whole closing again.
TEST_F(LifecycleTest, FailedHandOverKeepsTheFormOpen)
{
    addLossLine(clientId(), QStringLiteral("Fonds A"), 1000);
    addTotals(clientId(), 1000);
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        db().exec(QStringLiteral("BEGIN IMMEDIATE"));
        pressKey(form, Qt::Key_F12);
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(hostWindow()->isVisible());
        EXPECT_TRUE(lossTable()->active());
        db().exec(QStringLiteral("ROLLBACK"));
        EXPECT_GE(dialogs().count(), 1);
        dialogs().clear();
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 1000.0);
    EXPECT_TRUE(allTablesClosed());
    EXPECT_TRUE(hostWindow()->isVisible());
}

// No taxpayer row for the client id: the message, then a form whose detail tables show
// and take nothing of anybody; closing ends the visit without writing anything.
TEST_F(LifecycleTest, UnknownTaxpayerShowsNothingOfOthersAndStillCloses)
{
    addTaxpayer(otherClientId(), QStringLiteral("J"));
    addLossLine(otherClientId(), QStringLiteral("Ander"), 900);
    addShare(otherClientId(), 10);
    addTotals(otherClientId(), 900);
    addEndTotals(otherClientId(), 810, 90);
    noTaxpayer();
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        ASSERT_EQ(dialogs().texts(), QStringList{QStringLiteral("Kan record niet vinden")});
        dialogs().clear();
        EXPECT_EQ(form.ToolBar->color(), 0x000000FFu);
        for (TTable *t : {DataModule1->Tbl_Pga_Durfkapitaal, DataModule1->Tbl_Pga_DurfkapitaalAlg,
                          DataModule1->Tbl_Totalen, DataModule1->Tbl_B_EindTotalen, DataModule1->Tbl_P_EindTotalen})
            EXPECT_EQ(t->recordCount(), 0) << t->name().toStdString();

        // A line cannot be begun for nobody; whatever is said about it, nothing is stored.
        pressKey(form, Qt::Key_Insert);
        DataModule1->Tbl_Pga_Durfkapitaal->cancel();
        dialogs().clear();
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(allTablesClosed());
    EXPECT_TRUE(hostWindow()->isVisible());
    EXPECT_EQ(lossLineCount(clientId()), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal WHERE ID IS NULL")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM B_Totalen")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM P_Totalen")).toInt(), 1);
    EXPECT_EQ(endTotalTaxpayer(otherClientId()), 810.0);
    EXPECT_EQ(endTotalPartner(otherClientId()), 90.0);
    EXPECT_EQ(lossLineCount(otherClientId()), 1);
}

// The links stay set between visits; a later visit for a client id without a taxpayer row
// must not show the rows of the taxpayer of the visit before.
TEST_F(LifecycleTest, UnknownTaxpayerAfterAnotherVisitShowsNothing)
{
    addTaxpayer(otherClientId(), QStringLiteral("J"));
    addLossLine(otherClientId(), QStringLiteral("Ander"), 900);
    addShare(otherClientId(), 10);
    addTotals(otherClientId(), 900);
    TFrm_Hoofd *first = createForm(otherClientId());
    EXPECT_TRUE(runModal([&](TFrm_Hoofd &form) {
        EXPECT_EQ(lossTable()->recordCount(), 1);
        pressKey(form, Qt::Key_F12);
    }));
    Frm_Hoofd = nullptr;
    delete first;

    createForm(clientId());
    EXPECT_TRUE(runModal([&](TFrm_Hoofd &form) {
        EXPECT_EQ(dialogs().texts(), QStringList{QStringLiteral("Kan record niet vinden")});
        for (TTable *t : {DataModule1->Tbl_Pga_Durfkapitaal, DataModule1->Tbl_Pga_DurfkapitaalAlg,
                          DataModule1->Tbl_Totalen, DataModule1->Tbl_B_EindTotalen, DataModule1->Tbl_P_EindTotalen})
            EXPECT_EQ(t->recordCount(), 0) << t->name().toStdString();
        EXPECT_EQ(form.ToolBar->color(), 0x000000FFu) << "the other taxpayer's partner does not count";
        dialogs().clear();
        pressKey(form, Qt::Key_F12);
    }));
    EXPECT_EQ(lossLineCount(otherClientId()), 1);
    EXPECT_EQ(endTotalTaxpayer(otherClientId()), 810.0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM B_Totalen")).toInt(), 1);
}

// A table that cannot be opened: the message at show; closing still ends the visit, closes
// what did open and gives the host its window back, handing nothing over.
class UnopenedTableTest : public LifecycleTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(UnopenedTableTest, ClosingStillEndsTheVisit)
{
    addLossLine(clientId(), QStringLiteral("Fonds A"), 1000);
    addTotals(clientId(), 1000);
    addEndTotals(clientId(), 5, 5);
    db().exec(QStringLiteral("DROP TABLE %1").arg(QString::fromUtf8(GetParam())));
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        ASSERT_GE(dialogs().count(), 1) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(dialogs().shown().front().text.startsWith(QStringLiteral("Fout bij openen tabellen \n\r")))
            << dialogs().shown().front().text.toStdString();
        EXPECT_EQ(dialogs().shown().front().type, mtError);
        dialogs().clear();
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(allTablesClosed());
    EXPECT_TRUE(hostWindow()->isVisible());
    // Saving the focused grid's line is still tried and reported as it always is.
    for (const DialogRecord &box : dialogs().shown())
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Fout: \n"))) << box.text.toStdString();
    EXPECT_EQ(endTotalTaxpayer(clientId()), 5.0) << "nothing is handed over";
}

INSTANTIATE_TEST_SUITE_P(Tables, UnopenedTableTest, ::testing::Values("Pga_Durfkapitaal", "P_Totalen"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
