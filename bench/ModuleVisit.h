// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The module in a benchmark's process, set up as a host's first call sets it up.

// The application object, the data module and a form (made once, not shown): what the data
// side of a visit runs with.
void prepareModule();

// The data side of showing the form for a taxpayer: the form's own show handler, which opens
// the six tables, finds the taxpayer and links the rest to it.
void openVisit(std::int32_t taxpayer);

// The tables closed in the order the form's close closes them; like the close, it leaves the
// master links set for the next visit.
void closeVisit();
