// SPDX-License-Identifier: MIT
#include "startup/res/StartupResources.h"

#include <QtGlobal>

void initStartupResources()
{
    // Refers to the registration function rcc generated, which also makes the linker
    // keep the resource data.
    Q_INIT_RESOURCE(startup_icon);
}
