// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"

void TFrm_Hoofd::FormShow(TComponent *Sender)
{
}

void TFrm_Hoofd::GTDBForm1GTOnActivate(TComponent *Sender)
{
}

void TFrm_Hoofd::PageControl1Changing(TComponent *Sender, bool &AllowChange)
{
}

void TFrm_Hoofd::PageControl1Change(TComponent *Sender)
{
}

void TFrm_Hoofd::Nieuw1Click(TComponent *Sender)
{
}

void TFrm_Hoofd::Afsluiten1Click(TComponent *Sender)
{
}

void TFrm_Hoofd::SpeedButton2Click(TComponent *Sender)
{
}

void TFrm_Hoofd::DBEdit1Enter(TComponent *Sender)
{
}

void TFrm_Hoofd::FormClose(TComponent *Sender, TCloseAction &Action)
{
}

void TFrm_Hoofd::CommitOnSysCommand(TWMSysCommand &Msg)
{
}
