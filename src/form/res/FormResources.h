// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Toolbar glyphs. The colour of each one's bottom-left pixel is drawn transparent.
// The euro calculator: 44 x 32, 256 colours, a blue euro sign on white.
inline const QString SpeedButton1Glyph = QStringLiteral(":/form/SpeedButton1.bmp");
// Delete: 32 x 32, true colour, a waste basket with a recycling arrow on olive.
inline const QString SpeedButton2Glyph = QStringLiteral(":/form/SpeedButton2.bmp");
// The Windows calculator: 32 x 32, 16 colours, a pocket calculator on silver.
inline const QString SpeedButton3Glyph = QStringLiteral(":/form/SpeedButton3.bmp");

// Registers the compiled-in glyphs. A static library's resources are not registered by
// themselves once it is linked into the shared library, so call this once before the
// first use; calling it again does no harm.
void initFormResources();
