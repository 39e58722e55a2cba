// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"

void TFrm_Hoofd::SpeedButton1Click(TComponent *Sender)
{
}

void TFrm_Hoofd::SpeedButton3Click(TComponent *Sender)
{
}

void TFrm_Hoofd::Help1Click(TComponent *Sender)
{
}
