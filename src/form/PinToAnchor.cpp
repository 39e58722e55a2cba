// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"
#include "startup/CallContext.h"

// The host decides where the module's window stands; a drag or a move from the window menu
// is undone as soon as it is reported. Each edge is set only when it differs, so the move
// this causes finds both edges in place and the handling settles after one repetition.
void TFrm_Hoofd::PinToAnchor(TWMMove &Msg)
{
    defaultHandler(Msg);
    TFrm_Hoofd *form = Frm_Hoofd;
    if (!form)
        return;
    if (form->left() != AnchorPosition.Left)
        form->setLeft(AnchorPosition.Left);
    if (form->top() != AnchorPosition.Top)
        form->setTop(AnchorPosition.Top);
}
