// SPDX-License-Identifier: MIT
#include "FuzzTargets.h"

// Passes each input libFuzzer generates straight to the Paradox table reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzParadoxTable(data, size);
    return 0;
}
