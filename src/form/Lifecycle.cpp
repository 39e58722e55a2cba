// SPDX-License-Identifier: MIT
#include "form/Lifecycle.h"

#include "data/Commit.h"
#include "data/DataModule.h"
#include "data/Totals.h"
#include "entry/CallContext.h"
#include "form/Hoofd.h"
#include "platform/db/Dbi.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Window.h"
#include "startup/Config.h"

#include <array>

namespace {

constexpr int LossPage = 0;
constexpr int SharePage = 1;
constexpr int OverviewPage = 2;

constexpr TColor PartnerToolbarColor = 0x0000FFFF;

// The six tables in the order they are opened.
std::array<TTable *, 6> tablesInOpenOrder(TDataModule1 *dm)
{
    return {dm->Tbl_Belastingplichtige, dm->Tbl_Pga_Durfkapitaal, dm->Tbl_Pga_DurfkapitaalAlg,
            dm->Tbl_Totalen,            dm->Tbl_B_EindTotalen,    dm->Tbl_P_EindTotalen};
}

// The same six in the order they are closed (the details first, the taxpayer last).
std::array<TTable *, 6> tablesInCloseOrder(TDataModule1 *dm)
{
    return {dm->Tbl_Pga_DurfkapitaalAlg, dm->Tbl_Pga_Durfkapitaal, dm->Tbl_Totalen,
            dm->Tbl_B_EindTotalen,       dm->Tbl_P_EindTotalen,    dm->Tbl_Belastingplichtige};
}

bool pending(const TDataSet *dataSet)
{
    return dataSet->state() == TDataSetState::dsEdit || dataSet->state() == TDataSetState::dsInsert;
}

// Deletes the current row of a page's table without asking and writes it away at once.
void deleteCurrentRow(TTable *table)
{
    if (table->recordCount() < 1)
        return;
    table->deleteRecord();
    DbiSaveChanges(table->handle());
    table->refresh();
}

} // namespace

void DrawToolbarBanner(TToolBar *ToolBar, const QString &Text, TColor Color)
{
    ToolBar->repaint();
    TCanvas *canvas = ToolBar->canvas();
    canvas->font().setSize(14);
    canvas->font().setColor(Color);
    canvas->brush().setColor(ToolBar->color());
    // The right margin is as wide as the text's first letter.
    const int x = ToolBar->width() - canvas->textWidth(Text) - canvas->textWidth(Text.left(1));
    const int y = ToolBar->height() / 4;
    canvas->textOut(x, y, Text);
}

void TFrm_Hoofd::FormShow(TComponent *)
{
    ShowWindow(HostWindow, SW_HIDE);
    PageControl1->setActivePageIndex(LossPage);
    DBGrid_Durfkapitaal->setDefaultRowHeight(20);

    tablesLinked_ = false;
    taxpayerFound_ = false;
    TDataModule1 *dm = DataModule1;
    try {
        for (TTable *table : tablesInOpenOrder(dm)) {
            if (!table->active())
                table->open();
        }

        dm->Tbl_Belastingplichtige->setKey();
        dm->Tbl_BelastingplichtigeID->setAsInteger(ClientId);
        taxpayerFound_ = dm->Tbl_Belastingplichtige->gotoKey();
        // Not found, the taxpayer table stands on no row, so the details linked to it
        // below show no rows and take none: nothing of another taxpayer can be seen or
        // touched.
        if (!taxpayerFound_)
            MessageDlg(QStringLiteral("Kan record niet vinden"), mtError, {mbOK}, 0);

        if (!dm->Tbl_Totalen->active())
            dm->Tbl_Totalen->open();

        const struct {
            TTable *table;
            const char *index;
        } links[] = {
            {dm->Tbl_Pga_DurfkapitaalAlg, "Index_Pga_DurfKapitaalAlg"},
            {dm->Tbl_Pga_Durfkapitaal, "Index_PGA_DurfKapitaal"},
            {dm->Tbl_Totalen, "Index_Totalen"},
            {dm->Tbl_B_EindTotalen, "Index_Totalen"},
            {dm->Tbl_P_EindTotalen, "Index_Totalen"},
        };
        for (const auto &link : links) {
            link.table->setIndexName(QString::fromLatin1(link.index));
            link.table->setMasterSource(dm->DtSrc_Belastingplichtige);
            link.table->setMasterFields(QStringLiteral("ID"));
        }
        tablesLinked_ = true;

        DBGrid_Durfkapitaal->setFocus();
    } catch (const Exception &e) {
        MessageDlg(QStringLiteral("Fout bij openen tabellen ") + QStringLiteral("\n\r") + e.message(), mtError, {mbOK},
                   0);
    }
}

void TFrm_Hoofd::GTDBForm1GTOnActivate(TComponent *)
{
    TTable *taxpayer = DataModule1->Tbl_Belastingplichtige;
    const QString partner =
        taxpayer->active() ? DataModule1->Tbl_BelastingplichtigeFISCAAL_PARTNER->asString() : QString();
    if (partner == QStringLiteral("J")) {
        ToolBar->setColor(PartnerToolbarColor);
        DrawToolbarBanner(ToolBar, QStringLiteral("BELASTINGPLICHTIGE & PARTNER"), clBlack);
    } else {
        ToolBar->setColor(ToolbarSingleColor);
        DrawToolbarBanner(ToolBar, QStringLiteral("BELASTINGPLICHTIGE"), clBlack);
    }
}

void TFrm_Hoofd::PageControl1Changing(TComponent *, bool &)
{
    NoEmptyRecord(DBGrid_Durfkapitaal);
    PostPendingEdits();
    if (PageControl1->activePageIndex() == LossPage)
        RecalcTotals();
}

void TFrm_Hoofd::PageControl1Change(TComponent *)
{
    PostPendingEdits();
    switch (PageControl1->activePageIndex()) {
    case LossPage:
        setCaption(QStringLiteral("Durfkapitaal"));
        DBGrid_Durfkapitaal->setFocus();
        DataModule1->Tbl_Pga_Durfkapitaal->last();
        break;
    case SharePage:
        setCaption(QStringLiteral("Durfkapitaal algemeen"));
        DBEdit4->setFocus();
        break;
    case OverviewPage:
        setCaption(QStringLiteral("Overzicht Durfkapitaal"));
        PageControl1->setFocus();
        // Only what is shown changes; the next read of the totals shows the fields again.
        for (TDBEdit *value : {DBEdit5, DBEdit1, DBEdit2}) {
            if (value->text().isEmpty())
                value->setText(QStringLiteral("0"));
        }
        break;
    default:
        break;
    }
}

void TFrm_Hoofd::Nieuw1Click(TComponent *)
{
    TTable *lines = DataModule1->Tbl_Pga_Durfkapitaal;
    if (PageControl1->activePageIndex() == LossPage && !pending(lines))
        lines->append();
}

void TFrm_Hoofd::Afsluiten1Click(TComponent *)
{
    NoEmptyRecord(DBGrid_Durfkapitaal);
    PostPendingEdits();
    CommitActiveControl(activeControl());
    close();
}

void TFrm_Hoofd::SpeedButton2Click(TComponent *)
{
    switch (PageControl1->activePageIndex()) {
    case LossPage:
        deleteCurrentRow(DataModule1->Tbl_Pga_Durfkapitaal);
        break;
    case SharePage:
        deleteCurrentRow(DataModule1->Tbl_Pga_DurfkapitaalAlg);
        break;
    default:
        break;
    }
}

void TFrm_Hoofd::DBEdit1Enter(TComponent *)
{
    PageControl1->setFocus();
}

void TFrm_Hoofd::FormClose(TComponent *, TCloseAction &)
{
    TDataModule1 *dm = DataModule1;
    // A visit whose tables did not all open and link at show time (the user has been told)
    // hands nothing over: the end totals would not be tied to the taxpayer. Without the
    // taxpayer's row there is no one to hand over to. Either way the visit still ends.
    if (dm->Tbl_Pga_Durfkapitaal->active())
        dm->Tbl_Pga_Durfkapitaal->refresh();
    if (tablesLinked_ && taxpayerFound_) {
        // A line saved on the way out (F12 or the close button while its cell was being
        // typed in: the cell editor is no control the commit recognises) leaves the total
        // out of date; the shares handed over must be those of the lines as stored.
        // Does nothing when the total is current.
        RecalcTotals();
        HandOverShares();
    }
    PostPendingEdits();
    for (TTable *table : tablesInCloseOrder(dm)) {
        if (table->active())
            table->close();
    }
    ShowWindow(HostWindow, SW_RESTORE);
}

void TFrm_Hoofd::CommitOnSysCommand(TWMSysCommand &Msg)
{
    NoEmptyRecord(DBGrid_Durfkapitaal);
    CommitActiveControl(activeControl());
    defaultHandler(Msg);
}
