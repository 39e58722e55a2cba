// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"

void TFrm_Hoofd::DBGrid_DurfkapitaalDrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State)
{
}

void TFrm_Hoofd::DBGrid_DurfkapitaalEnter(TComponent *Sender)
{
}

void TFrm_Hoofd::DBGrid_DurfkapitaalExit(TComponent *Sender)
{
}

void TFrm_Hoofd::DBGrid_DurfkapitaalKeyDown(TComponent *Sender, quint16 &Key, TShiftState Shift)
{
}

void TFrm_Hoofd::DBGrid_DurfkapitaalKeyPress(TComponent *Sender, QChar &Key)
{
}

void TFrm_Hoofd::FormKeyDown(TComponent *Sender, quint16 &Key, TShiftState Shift)
{
}

void TFrm_Hoofd::Memo_DurfEnter(TComponent *Sender)
{
}
