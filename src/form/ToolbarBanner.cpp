// SPDX-License-Identifier: MIT
#include "form/ToolbarBanner.h"

#include "platform/ui/TToolBar.h"

void DrawToolbarBanner(TToolBar *ToolBar, const QString &Text, TColor Color)
{
    ToolBar->repaint();
    TCanvas *canvas = ToolBar->canvas();
    canvas->font().setSize(14);
    canvas->font().setColor(Color);
    canvas->brush().setColor(ToolBar->color());
    // The right margin is as wide as the text's first letter.
    const int x = ToolBar->width() - canvas->textWidth(Text) - canvas->textWidth(Text.left(1));
    const int y = ToolBar->height() / 4;
    canvas->textOut(x, y, Text);
}
