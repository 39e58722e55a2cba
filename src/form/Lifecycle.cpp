// SPDX-License-Identifier: MIT
#include "data/Commit.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "data/Totals.h"
#include "form/ControlCommit.h"
#include "form/Hoofd.h"
#include "form/ToolbarBanner.h"
#include "platform/core/Dispatch.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Window.h"
#include "startup/CallContext.h"
#include "startup/Config.h"

#include <array>

namespace {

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

// What a failed close leaves unsaved, as the question to leave names it.
QString unsavedPart(TDataModule1 *dm)
{
    if (dm->Tbl_Pga_Durfkapitaal->editing())
        return LossLineName(dm->Tbl_Pga_DurfkapitaalOMSCHRIJVING->asString());
    if (dm->Tbl_Pga_DurfkapitaalAlg->editing())
        return QStringLiteral("het aandeel van de partner");
    if (dm->Tbl_Totalen->editing())
        return QStringLiteral("het totaal");
    return QStringLiteral("de eindtotalen");
}

// Drops whatever is pending; what is stored stays as it is.
void discardPendingEdits(TDataModule1 *dm)
{
    for (TTable *table : {dm->Tbl_Pga_Durfkapitaal, dm->Tbl_Pga_DurfkapitaalAlg, dm->Tbl_Totalen}) {
        try {
            if (table->active())
                table->cancel();
        } catch (const Exception &) {
            // The stored values could not be read back; the record is dropped with the table.
        }
    }
}

} // namespace

void TFrm_Hoofd::FormShow(TComponent *)
{
    ShowWindow(HostWindow, SW_HIDE);
    PageControl1->setActivePageIndex(LossPage);
    DBGrid_Durfkapitaal->setDefaultRowHeight(20);

    tablesLinked_ = false;
    taxpayerFound_ = false;
    TDataModule1 *dm = DataModule1;
    try {
        // The taxpayer is found before the details open, and each detail is tied to it
        // before it opens (index, master source, master fields, in the order of the
        // design), so every detail reads its rows once, for this taxpayer only, instead of
        // first for whichever taxpayer the table stood on and again at every link.
        TTable *taxpayer = dm->Tbl_Belastingplichtige;
        const struct {
            TTable *table;
            const QString &index;
        } links[] = {
            {dm->Tbl_Pga_DurfkapitaalAlg, ShareIndex},
            {dm->Tbl_Pga_Durfkapitaal, LossLinesIndex},
            {dm->Tbl_Totalen, TotalsIndex},
            {dm->Tbl_B_EindTotalen, TotalsIndex},
            {dm->Tbl_P_EindTotalen, TotalsIndex},
        };
        for (const auto &link : links) {
            link.table->setIndexName(link.index);
            link.table->setMasterSource(dm->DtSrc_Belastingplichtige);
            link.table->setMasterFields(QStringLiteral("ID"));
        }
        // Over a network every read is a round trip: what the visit reads as it opens (the
        // taxpayer, and each detail's rows for that taxpayer, the loss lines also from the
        // end, where the grid stands) goes to the server at once.
        taxpayer->readAhead();
        taxpayer->readAheadKey({ClientId});
        for (const auto &link : links)
            link.table->readAhead({ClientId}, link.table == dm->Tbl_Pga_Durfkapitaal);

        if (!taxpayer->active())
            taxpayer->open();
        taxpayer->setKey();
        dm->Tbl_BelastingplichtigeID->setAsInteger(ClientId);
        const bool found = taxpayer->gotoKey();

        for (TTable *table : tablesInOpenOrder(dm)) {
            if (!table->active())
                table->open();
        }

        // Not found, the taxpayer table stands on no row, so the details linked to it show
        // no rows and take none: nothing of another taxpayer can be seen or touched.
        taxpayerFound_ = found;
        // A screen reader names the window with whose return is open.
        setTitleDetail(found ? dm->Tbl_BelastingplichtigeCORRESP_NAAM->asString().trimmed() : QString());
        if (!taxpayerFound_)
            MessageDlg(QStringLiteral("Kan record niet vinden"), mtError, {mbOK}, 0);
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
    if (PageControl1->activePageIndex() == LossPage && !lines->editing())
        lines->append();
}

void TFrm_Hoofd::Afsluiten1Click(TComponent *)
{
    if (!closeStep([this] {
            NoEmptyRecord(DBGrid_Durfkapitaal);
            PostPendingEdits();
            CommitActiveControl(activeControl());
        }))
        return;
    close();
}

// A close that fails shows why and keeps the form. A save that fails for good must not
// trap the clerk over a hidden host, though: when closing fails again, the clerk is asked
// whether to leave without what could not be saved. Returns whether the close goes on.
bool TFrm_Hoofd::closeStep(const std::function<void()> &step)
{
    if (leaving_)
        return true;
    try {
        step();
        return true;
    } catch (const Exception &e) {
        if (!dynamic_cast<const EAbort *>(&e))
            dispatch::handle(e);
    }
    if (++failedCloses_ < 2)
        return false;
    const QString part = unsavedPart(DataModule1);
    const QString question = QStringLiteral("Het opslaan van %1 is niet gelukt.").arg(part) + QChar(10) +
                             QStringLiteral("Wilt u afsluiten zonder %1 op te slaan?").arg(part);
    if (MessageDlg(question, mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return false;
    leaving_ = true;
    return true;
}

void TFrm_Hoofd::SpeedButton2Click(TComponent *)
{
    switch (PageControl1->activePageIndex()) {
    case LossPage:
        DeleteCurrentRow(DataModule1->Tbl_Pga_Durfkapitaal);
        break;
    case SharePage:
        DeleteCurrentRow(DataModule1->Tbl_Pga_DurfkapitaalAlg);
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
    const bool handOver = tablesLinked_ && taxpayerFound_;
    bool handOverTried = false;
    const bool saved = closeStep([&] {
        // The loss lines' re-read ends a line still pending, saving it when it was changed;
        // with none pending, the rows it would read are closed unseen right after.
        if (dm->Tbl_Pga_Durfkapitaal->active() && dm->Tbl_Pga_Durfkapitaal->editing())
            dm->Tbl_Pga_Durfkapitaal->refresh();
        if (handOver) {
            handOverTried = true;
            // A line saved on the way out (F12 or the close button while its cell was being
            // typed in: the cell editor is no control the commit recognises) leaves the
            // total out of date; the shares handed over must be those of the lines as
            // stored. Does nothing when the total is current, and a total that could not
            // be recomputed (the user has been told) is never handed over.
            RecalcTotals();
            if (!TotalsCurrent)
                Abort();
            HandOverShares();
        }
        PostPendingEdits();
    });
    if (!saved)
        Abort();
    if (leaving_)
        leaveWithoutSaving(handOver && !handOverTried);
    for (TTable *table : tablesInCloseOrder(dm)) {
        if (table->active())
            table->close();
    }
    ShowWindow(HostWindow, SW_RESTORE);
}

// The clerk chose to leave although a save failed: what failed is dropped, what is stored
// stays. When the failure came before the hand-over, the end totals are still brought in
// step with what is stored; when that fails too the clerk is told, and the visit ends all
// the same.
void TFrm_Hoofd::leaveWithoutSaving(bool handOver)
{
    TDataModule1 *dm = DataModule1;
    discardPendingEdits(dm);
    if (!handOver)
        return;
    try {
        RecalcTotals();
        if (!TotalsCurrent)
            return;
        HandOverShares();
    } catch (const Exception &e) {
        discardPendingEdits(dm);
        MessageDlg(QStringLiteral("De eindtotalen zijn niet bijgewerkt.") + QChar(10) + e.message(), mtWarning, {mbOK}, 0);
    }
}

void TFrm_Hoofd::CommitOnSysCommand(TWMSysCommand &Msg)
{
    const auto commit = [this] {
        NoEmptyRecord(DBGrid_Durfkapitaal);
        CommitActiveControl(activeControl());
    };
    if ((Msg.cmdType & 0xFFF0) != SC_CLOSE)
        commit();
    else if (!closeStep(commit))
        return;
    defaultHandler(Msg);
}
