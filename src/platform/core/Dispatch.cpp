// SPDX-License-Identifier: MIT
#include "platform/core/Dispatch.h"

#include <cstdio>

namespace dispatch {
namespace {
Handler &installed()
{
    // Created on first use, so a handler can be installed even while other statics are still being
    // initialised.
    static Handler handler;
    return handler;
}
} // namespace

void setHandler(Handler handler)
{
    installed() = std::move(handler);
}

void handle(const Exception &error)
{
    if (installed())
        installed()(error);
    else
        std::fprintf(stderr, "%s: %s\n", qPrintable(error.className()), error.what());
}

void handleCurrent() noexcept
{
    // A handler may itself raise; that error is reported on stderr and goes no further.
    try {
        try {
            // Rethrowing lets the clauses below sort the error by type. EAbort has to come before
            // Exception, its base class, or it would be reported. With no error under way, this
            // throw would end the program.
            throw;
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            handle(e);
        } catch (const std::exception &e) {
            handle(Exception(QString::fromUtf8(e.what())));
        } catch (...) {
            handle(Exception(QStringLiteral("Unknown error")));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error while handling an error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "error while handling an error\n");
    }
}

} // namespace dispatch
