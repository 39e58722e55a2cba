// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/Graphics.h"

#include <QString>

class TToolBar;

// Draws Text right-aligned onto the toolbar's surface in a 14-point font of Color, on the
// toolbar's own colour, after repainting the toolbar so an earlier banner is gone. The
// banner is not part of the toolbar's painting: the next repaint wipes it.
void DrawToolbarBanner(TToolBar *ToolBar, const QString &Text, TColor Color);
