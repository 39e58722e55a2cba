// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The system's side of windows beyond what Qt does with them: on Windows the suite's own
// main window, which the module hides and restores by its handle and which owns the
// module's form. A Linux process has no such windows, and its windows no owners.
// The handles are plain here so that the Windows side can include the system's headers alone.
namespace native {

// Applies a ShowWindow command to a window of this process that Qt does not know; false when
// there is none with that handle. *wasVisible tells whether it was visible before.
bool showForeignWindow(std::uintptr_t handle, int nCmdShow, bool *wasVisible);

// Makes owner the owner of the top-level window: the system keeps an owned window above its
// owner and gives it no taskbar button of its own. Nothing unless both are windows of this
// process.
void setWindowOwner(std::uintptr_t window, std::uintptr_t owner);

} // namespace native
