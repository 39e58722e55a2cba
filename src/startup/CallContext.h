// SPDX-License-Identifier: MIT
#pragma once

#include <QtGui/qwindowdefs.h>
#include <cstdint>

// Whom and where the current visit is for. Written by the entry point at every call,
// kept between calls, 0 before the first.
struct TAnchorPosition {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
};

extern std::int32_t ClientId;
extern std::int32_t DeclarantCode; // 1 = taxpayer, 2 = fiscal partner; always 1 here
extern WId HostWindow;
extern TAnchorPosition AnchorPosition;
