// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

class TAdvStatusBar;
class TControl;
class TDBGrid;
class TForm;
class TProgressBar;
class TStatusPanel;

// Panels 1 and 2 of a page's status bar: the taxpayer's name and role.
void DrawPersonPanels(TAdvStatusBar *Bar, TStatusPanel *Panel, const QRect &Rect);
// Lays the progress bar over panel 3 of Bar when Panel is that panel; runs at every
// paint of the panel, so the bar follows the panel's size.
void PlaceProgressBar(TProgressBar *ProgressBar, TAdvStatusBar *Bar, TStatusPanel *Panel,
                      const QRect &Rect);
// Panels 0 to 2 get an eighth, a third and a seventh of the form's outer width; panel 3
// takes the rest. A failure shows the warning "Fout: Statusbarvakjes".
void SizeStatusPanels(TForm *Form, TAdvStatusBar *Bar);

// Snaps the heights of the form's labels with Tag 0 to 18, 35 or 40 pixels.
void AdjustLabelHeights(TForm *Form);
// The loss grid's columns, height and width, and the memo straight on the status bar.
void LayoutLossGrid(TDBGrid *Grid);
// Shares the room left beside the vertical scroll bar equally over the columns.
void FitGridColumns(TDBGrid *Grid);
// What is left of Sheet's height between InfoPanel and Bar.
int PanelHeightBetween(TControl *InfoPanel, TControl *Sheet, TControl *Bar);
// The screen width div 640: 1 for 640..1279, 2 for 1280..1919, ...
int ScreenScale();
