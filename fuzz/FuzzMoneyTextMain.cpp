// SPDX-License-Identifier: MIT
#include "FuzzTargets.h"

// libFuzzer calls this once per generated input; a broken money round trip aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzMoneyText(data, size);
    return 0;
}
