// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The application icon: a Windows icon file with one 16 x 16 image in 16 colours.
inline const QString PijlIconResource = QStringLiteral(":/rcdata/PIJL");

// Registers the compiled-in resources. A static library's resources are not registered
// by themselves once it is linked into the shared library, so call this once before the
// first use; calling it again does no harm.
void initStartupResources();
