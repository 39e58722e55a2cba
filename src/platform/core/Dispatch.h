// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Exceptions.h"

#include <QString>
#include <exception>
#include <functional>

// The one way from Qt into our code. Every event override, slot, timer and paint runs its
// body through `guarded`, so no exception ever crosses Qt: EAbort is dropped silently, any
// other error goes to the application's error handling (installed by the UI layer), a
// std::exception becomes an Exception with its message.
namespace dispatch {

using Handler = std::function<void(const Exception &)>;

// Installed by the application object; without one, errors are written to stderr.
void setHandler(Handler handler);
void handle(const Exception &error);
// Hands the error currently being thrown to `handle`; call only inside a catch block.
void handleCurrent() noexcept;

template <class F>
void guarded(F &&body) noexcept
{
    try {
        body();
    } catch (...) {
        handleCurrent();
    }
}

} // namespace dispatch
