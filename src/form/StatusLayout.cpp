// SPDX-License-Identifier: MIT
#include "form/StatusLayout.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/SystemMetrics.h"

#include <exception>

namespace {
// Whether Panel is the panel at index of Bar (a handler serves more than one bar).
bool isPanel(TAdvStatusBar *Bar, TStatusPanel *Panel, int index)
{
    const TStatusPanels *panels = Bar->panels();
    return index < panels->count() && panels->items(index) == Panel;
}
} // namespace

void DrawPersonPanels(TAdvStatusBar *Bar, TStatusPanel *Panel, const QRect &Rect)
{
    TCanvas *canvas = Bar->canvas();
    if (isPanel(Bar, Panel, 1)) {
        canvas->font().setColor(clBlack);
        canvas->textOut(Rect.left(), Rect.top(),
                        QLatin1Char(' ') + DataModule1->Tbl_BelastingplichtigeCORRESP_NAAM->asString());
    }
    // The module always acts for the taxpayer, never for the partner.
    if (isPanel(Bar, Panel, 2)) {
        canvas->font().setColor(clBlack);
        canvas->textOut(Rect.left(), Rect.top(), QStringLiteral(" Bel.plichtige"));
    }
}

void PlaceProgressBar(TProgressBar *ProgressBar, TAdvStatusBar *Bar, TStatusPanel *Panel, const QRect &Rect)
{
    if (!isPanel(Bar, Panel, 3) || Panel->style() != psOwnerDraw)
        return;
    ProgressBar->setBounds(Rect.left(), Rect.top(), Rect.width(), Bar->height() - 5);
}

void SizeStatusPanels(TForm *Form, TAdvStatusBar *Bar)
{
    try {
        const int width = Form->width();
        TStatusPanels *panels = Bar->panels();
        panels->items(0)->setWidth(width / 8);
        panels->items(1)->setWidth(width / 3);
        panels->items(2)->setWidth(width / 7);
    } catch (const std::exception &) {
        // The widths set so far stay; the layout goes on with its next step.
        MessageDlg(QStringLiteral("Fout: Statusbarvakjes"), mtWarning, {mbOK}, 0);
    }
}

void AdjustLabelHeights(TForm *Form)
{
    for (int i = Form->componentCount() - 1; i >= 0; --i) {
        auto *label = dynamic_cast<TLabel *>(Form->component(i));
        if (!label || label->tag() != 0)
            continue;
        // Each band is checked on the height the previous one left; 18 and 35 lie outside
        // the later bands, so a label changes at most once.
        if (label->height() >= 0 && label->height() <= 20)
            label->setHeight(18);
        if (label->height() >= 21 && label->height() <= 35)
            label->setHeight(35);
        if (label->height() >= 36 && label->height() <= 40)
            label->setHeight(40);
        // The bands suit the design's font; scaled up for a larger window, the font needs
        // more than 18 pixels, and a lower label would lose its descenders.
        if (label->height() >= 0 && label->height() < label->textHeight())
            label->setHeight(label->textHeight());
    }
}

void LayoutLossGrid(TDBGrid *Grid)
{
    TFrm_Hoofd *form = Frm_Hoofd;
    TDBGridColumns &columns = Grid->columns();
    const int width = Grid->width();
    if (columns.count() >= 2) {
        TColumn *description = columns.items(0);
        TColumn *amount = columns.items(1);
        // 1 % and 15 % in whole pixels, a part of one counting as one: integers, not money rounding.
        description->setWidth((width + 99) / 100);
        amount->setWidth((width * 15 + 99) / 100);
        // The description takes whatever the amount leaves of the width. A grid under 3
        // pixels has nothing left over, and the two starting widths stay.
        if (description->width() + amount->width() < width)
            description->setWidth(width - amount->width());
    }
    FitGridColumns(Grid);
    Grid->setHeight(form->TabSheet_Durf->height() - form->Memo_Durf->height()
                    - form->StatusBar_Durfkapitaal->height() - 5);
    Grid->setWidth(form->TabSheet_Durf->width() - 2 * ScreenScale());
    form->Memo_Durf->setTop(form->StatusBar_Durfkapitaal->top() - form->Memo_Durf->height());
}

void FitGridColumns(TDBGrid *Grid)
{
    TDBGridColumns &columns = Grid->columns();
    const int n = columns.count();
    if (n == 0)
        return;
    const TDBGridOptions options = Grid->options();
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += columns.items(i)->width();
    if (options.testFlag(dgColLines))
        total += n;

    int avail = Grid->width() - GetSystemMetrics(SM_CXVSCROLL);
    if (options.testFlag(dgIndicator)) {
        avail -= 11;
        if (options.testFlag(dgColLines))
            avail -= 1;
    }
    if (Grid->borderStyle() == bsSingle)
        avail -= Grid->ctl3D() ? 4 : 2;

    if (avail > total) {
        const int grow = (avail - total) / n;
        for (int i = 0; i < n; ++i)
            columns.items(i)->setWidth(columns.items(i)->width() + grow);
    } else if (avail < total) {
        const int shrink = (total - avail + n - 1) / n;
        for (int i = 0; i < n; ++i)
            columns.items(i)->setWidth(columns.items(i)->width() - shrink);
    }
}

int PanelHeightBetween(TControl *InfoPanel, TControl *Sheet, TControl *Bar)
{
    return Sheet->height() - InfoPanel->height() - Bar->height();
}

int ScreenScale()
{
    return GetSystemMetrics(SM_CXSCREEN) / 640;
}

void TFrm_Hoofd::StatusBar_DurfkapitaalDrawPanel(TAdvStatusBar *StatusBar, TStatusPanel *Panel, const QRect &Rect)
{
    DrawPersonPanels(StatusBar, Panel, Rect);
    // For the partner-share bar this finds no panel of the loss bar and places nothing.
    PlaceProgressBar(ProgressBar_Durf, StatusBar_Durfkapitaal, Panel, Rect);
}

void TFrm_Hoofd::StatusBar_OverzichtDrawPanel(TAdvStatusBar *StatusBar, TStatusPanel *Panel, const QRect &Rect)
{
    DrawPersonPanels(StatusBar, Panel, Rect);
    PlaceProgressBar(ProgressBar1, StatusBar_Overzicht, Panel, Rect);
}

void TFrm_Hoofd::GTDBForm1GTOnResize(TComponent *Sender)
{
    (void)Sender;
    AdjustLabelHeights(this);
    LayoutLossGrid(DBGrid_Durfkapitaal);
    // Three tabs side by side, 12 pixels for the control's edges.
    PageControl1->setTabWidth(static_cast<qint16>((width() - 12) / 3));
    SizeStatusPanels(this, StatusBar_Durfkapitaal);
    SizeStatusPanels(this, StatusBar_Aandeel);
    SizeStatusPanels(this, StatusBar_Overzicht);
    // Shown whether or not the lines overflow, so the columns fitted beside it stay put.
    ShowScrollBar(DBGrid_Durfkapitaal, SB_VERT, true);
    Panel_Overzicht->setHeight(PanelHeightBetween(Panel_Info, TabSheet_Overzicht, StatusBar_Overzicht));
    Panel_Aandeel->setHeight(TabSheet_Aandeel->height() - StatusBar_Aandeel->height());
}
