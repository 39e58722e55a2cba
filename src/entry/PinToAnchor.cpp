// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"

void TFrm_Hoofd::PinToAnchor(TWMMove &Msg)
{
}
