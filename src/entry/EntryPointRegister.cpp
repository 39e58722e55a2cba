// SPDX-License-Identifier: MIT
// The entry point as the suite's 32-bit Windows host calls it (see durfkapitaal.h).
#include "durfkapitaal.h"

#include "entry/Visit.h"
#include "platform/core/Dispatch.h"

namespace {

// The host may call with a stack aligned to 4 bytes only; the code below it (Qt's among it)
// counts on 16. Realigning needs a register the register convention already uses, so it
// happens one call further in.
__attribute__((noinline, force_align_arg_pointer)) void
visit(std::int32_t clientId, std::uint32_t hostWindow, DurfAnchorRecord anchor, std::int32_t *result)
{
    const TAnchorPosition position{anchor.Left, anchor.Top};
    // No error may reach the host: one that ends the call early is reported like any other,
    // and the result is then left as it was.
    dispatch::guarded([&] { RunVisit(clientId, static_cast<WId>(hostWindow), position, result); });
}

} // namespace

extern "C" void DURF_ENTRY_CONVENTION GetPga_DurfKapitaal(std::int32_t /*reserved*/, std::int32_t clientId,
                                                         std::uint32_t hostWindow, std::int32_t *result,
                                                         const DurfAnchorRecord *anchor)
{
    // The caller's record is copied before anything else happens and never written; only
    // Left and Top mean anything.
    const DurfAnchorRecord copy = *anchor;
    visit(clientId, hostWindow, copy, result);
}
