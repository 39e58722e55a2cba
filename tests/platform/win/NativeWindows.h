// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

// A window of the test's own made with Windows' calls, and what Windows says of it: kept
// apart from the module's headers, whose window types are Qt's.
namespace testwindows {

struct Place {
    int left, top, width, height;
};
std::uintptr_t create(const QString &className, const QString &title, Place place);
void destroy(std::uintptr_t window, const QString &className);
bool topmost(std::uintptr_t window);
Place place(std::uintptr_t window);
QString windowsDirectory();

} // namespace testwindows
