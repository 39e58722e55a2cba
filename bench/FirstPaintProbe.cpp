// SPDX-License-Identifier: MIT
// Preloaded into a program (LD_PRELOAD) that shows a modal window: when the window's first
// paint has ended, prints "first-paint-ns=<steady clock in ns>" and ends the program at once,
// leaving its database as it was. The same probe times the host and its bare peer.
#include "ModalPaintWatch.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

void watchFirstPaint()
{
    new ModalPaintWatch([] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("first-paint-ns=%lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        _exit(0);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)
