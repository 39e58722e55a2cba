// SPDX-License-Identifier: MIT
#include "platform/win/NativeWindow.h"

// No window is ever found here, and *wasVisible stays untouched.
bool native::showForeignWindow(std::uintptr_t, int, bool *)
{
    return false;
}

void native::setWindowOwner(std::uintptr_t, std::uintptr_t) {}
