// SPDX-License-Identifier: MIT
// A host that has no Qt application of its own: loads the library, makes two calls, checks
// that the application the first call made is still there for the second, and unloads the
// library again. Usage: BareHost <library>
//
// It does link Qt, only to close the module's window unattended: the startup hook runs when
// the library creates its QApplication and closes whatever modal window is up, every 200 ms.
#include "durfkapitaal.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>

namespace {

void closeModalWindows()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    timer->start(200);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(closeModalWindows)

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: BareHost <library>\n");
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<GetPga_DurfKapitaalFn>(dlsym(library, "GetPga_DurfKapitaal"));
    if (!entry) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    std::printf("before=%s\n", QCoreApplication::instance() ? "application" : "none");
    for (std::int32_t client : {1, 2}) {
        std::int32_t result = -1;
        DurfCallEntry(entry, 0, client, 0, DurfAnchorRecord{100, 50, 0, 0}, &result);
        std::printf("result=%d application=%s\n", result, QCoreApplication::instance() ? "kept" : "none");
        std::fflush(stdout);
    }
    dlclose(library);
    std::printf("unloaded application=%s\n", QCoreApplication::instance() ? "kept" : "none");
    return 0;
}
