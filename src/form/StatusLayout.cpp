// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"

void TFrm_Hoofd::StatusBar_DurfkapitaalDrawPanel(TAdvStatusBar *StatusBar, TStatusPanel *Panel, const QRect &Rect)
{
}

void TFrm_Hoofd::StatusBar_OverzichtDrawPanel(TAdvStatusBar *StatusBar, TStatusPanel *Panel, const QRect &Rect)
{
}

void TFrm_Hoofd::GTDBForm1GTOnResize(TComponent *Sender)
{
}
