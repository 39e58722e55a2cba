// SPDX-License-Identifier: MIT
#pragma once

#include "durfkapitaal.h"

#include <QString>
#include <QtGui/qwindowdefs.h>
#include <cstdint>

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

    // Whether the entry point can take this taxpayer's ID: it has room for 32 bits only.
    static bool takes(std::int64_t clientId);
    // Why a taxpayer whose ID the entry point cannot take is not opened, for the user;
    // name when the host knows it.
    static QString refusal(std::int64_t clientId, const QString &name = QString());

    // One visit; blocks until the module's window is closed. Returns the result the module
    // wrote, or -1 when it wrote none. HostError, with the refusal, for an ID it cannot take.
    int open(std::int64_t clientId, WId hostWindow, int left, int top);

private:
    void *handle_ = nullptr;
    GetPga_DurfKapitaalFn entry_ = nullptr;
};
