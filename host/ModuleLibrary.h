// SPDX-License-Identifier: MIT
#pragma once

#include "durfkapitaal.h"

#include <QString>
#include <QtGui/qwindowdefs.h>

// The module as the suite loads it: libDurfkapitaal.so from the directory of this program,
// opened once and kept until the program ends.
class ModuleLibrary {
public:
    ModuleLibrary() = default;
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary &) = delete;
    ModuleLibrary &operator=(const ModuleLibrary &) = delete;

    // The library next to the running executable.
    static QString defaultPath();

    // Throws HostError naming the path and the loader's reason.
    void load(const QString &path);
    bool loaded() const { return entry_ != nullptr; }

    // One visit; blocks until the module's window is closed. Returns the result the module
    // wrote, or -1 when it wrote none.
    int open(int clientId, WId hostWindow, int left, int top);

private:
    void *handle_ = nullptr;
    GetPga_DurfKapitaalFn entry_ = nullptr;
};
