// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"

void TFrm_Hoofd::AppExceptionHook(TComponent *Sender, Exception &E)
{
}

void TFrm_Hoofd::DBEdit4Enter(TComponent *Sender)
{
}

void TFrm_Hoofd::DBEdit4Exit(TComponent *Sender)
{
}

void TFrm_Hoofd::DBEdit4KeyPress(TComponent *Sender, QChar &Key)
{
}
