// SPDX-License-Identifier: MIT
#include "platform/win/DesktopShell.h"

ShellService &systemShell()
{
    static DesktopShell desktop;
    return desktop;
}
