// SPDX-License-Identifier: MIT
#include "startup/CallContext.h"

// Holds the shared call state, all zero until first written.
std::int32_t ClientId = 0;
std::int32_t DeclarantCode = 0;
WId HostWindow = 0;
TAnchorPosition AnchorPosition;
