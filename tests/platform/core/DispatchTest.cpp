// SPDX-License-Identifier: MIT
#include "platform/core/Dispatch.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <typeinfo>

namespace {
// Checks that errors thrown inside a guarded call reach the installed handler under their class
// name, and that a stored copy is raised again as its own class.
TEST(Dispatch, GuardedHandsErrorsOnKeepsTheirClassAndDropsAbort)
{
    std::vector<QString> seen;
    dispatch::setHandler([&](const Exception &e) { seen.push_back(e.className() + ":" + e.message()); });
    dispatch::guarded([] { throw EConvertError("bad"); });
    dispatch::guarded([] { Abort(); });
    dispatch::guarded([] { throw std::runtime_error("std"); });
    dispatch::guarded([] {});
    // The handler refers to the local list, so it is removed before the list goes.
    dispatch::setHandler({});
    EXPECT_EQ(seen, (std::vector<QString>{"EConvertError:bad", "Exception:std"}));
}

TEST(Dispatch, CloneAndRaiseKeepTheExactClass)
{
    std::unique_ptr<Exception> stored = EDatabaseError("locked").clone();
    try {
        stored->raise();
    } catch (const Exception &e) {
        // typeid looks at the object actually thrown, so a sliced copy would show here.
        EXPECT_TRUE(typeid(e) == typeid(EDatabaseError));
        EXPECT_FALSE(typeid(e) == typeid(Exception));
        EXPECT_EQ(e.message(), "locked");
    }
}
} // namespace
