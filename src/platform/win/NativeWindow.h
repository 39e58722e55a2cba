// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The system's side of a window that is none of Qt's: on Windows the suite's own main window,
// which the module hides and restores by its handle. A Linux process has no such windows.
// The handle is plain here so that the Windows side can include the system's headers alone.
namespace native {

// Applies a ShowWindow command to a window of this process that Qt does not know; false when
// there is none with that handle. *wasVisible tells whether it was visible before.
bool showForeignWindow(std::uintptr_t handle, int nCmdShow, bool *wasVisible);

} // namespace native
