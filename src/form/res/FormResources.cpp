// SPDX-License-Identifier: MIT
#include "form/res/FormResources.h"

#include <QtGlobal>

void initFormResources()
{
    // Refers to the registration function rcc generated, which also makes the linker
    // keep the resource data.
    Q_INIT_RESOURCE(form_pictures);
}
