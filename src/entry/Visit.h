// SPDX-License-Identifier: MIT
#pragma once

#include "startup/CallContext.h"

#include <cstdint>

// One call of the entry point: creates the main form into Frm_Hoofd, stores the call
// context, shows the form modally and, when it has been closed, writes the declarant code
// into *result. The form is released before this returns. Errors propagate; the result is
// then not written.
void RunVisit(std::int32_t clientId, WId hostWindow, const TAnchorPosition &anchor, std::int32_t *result);
