// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"

#include "platform/ui/Dialogs.h"

// The few controls the data module's handlers act on. A control the design has not made
// yet shows nothing.

void TFrm_Hoofd::showDataSetState(Page page, const QString &text)
{
    TAdvStatusBar *bar = page == Page::Losses ? StatusBar_Durfkapitaal : StatusBar_Aandeel;
    if (bar)
        bar->panels()->items(0)->setText(text);
}

void TFrm_Hoofd::selectFirstColumn()
{
    if (DBGrid_Durfkapitaal)
        DBGrid_Durfkapitaal->setSelectedIndex(0);
}

void TFrm_Hoofd::beginProgress(int steps)
{
    ProgressBar_Durf->setMax(steps);
    ProgressBar_Durf->setPosition(0);
}

void TFrm_Hoofd::stepProgress()
{
    ProgressBar_Durf->stepIt();
}

void TFrm_Hoofd::endProgress()
{
    ProgressBar_Durf->setPosition(0);
}

void TFrm_Hoofd::showError(const QString &text)
{
    MessageDlg(text, mtError, {mbOK}, 0);
}
