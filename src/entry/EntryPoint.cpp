// SPDX-License-Identifier: MIT
#include "durfkapitaal.h"

#include "entry/Visit.h"
#include "platform/core/Dispatch.h"

extern "C" void GetPga_DurfKapitaal(int32_t /*reserved*/, int32_t clientId, uintptr_t hostWindow,
                                    DurfAnchorRecord anchor, int32_t *result)
{
    // The record came by value: this copy is all the visit ever reads, the caller's own is
    // never touched. Only Left and Top mean anything.
    const TAnchorPosition position{anchor.Left, anchor.Top};
    // No error may reach the host: one that ends the call early is reported like any other,
    // and the result is then left as it was.
    dispatch::guarded([&] { RunVisit(clientId, static_cast<WId>(hostWindow), position, result); });
}
