// SPDX-License-Identifier: MIT
#include "platform/win/NativeWindow.h"

bool native::showForeignWindow(std::uintptr_t, int, bool *)
{
    return false;
}
