// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QString>

class QWidget;
class TDBGrid;

// What the controls tell assistive technology (a screen reader through AT-SPI): the loss
// grid as a table of rows and cells with its column titles as headers, the current cell as
// the focused descendant; the edits and the memo with a text interface of their own that
// reports the whole text and answers every query at every offset; the right roles for
// panels, pages, the progress bar and the status bars, whose panels (and the toolbar's
// banner) are texts of their own. Installed once, before the first control is made.
namespace accessibility {

void install();

// The segment of `text` that the boundary makes around `offset`, as a text interface answers:
// characters, words (a word and the blanks after it), sentences, lines and paragraphs (up to
// and with the line feed), or the whole text. An offset at the end of the text belongs to the
// last segment (an empty one for characters); outside the text the answer is empty. Never
// loops on any input.
struct Segment {
    int start = 0;
    int end = 0;
};
Segment segmentAt(const QString &text, int offset, QAccessible::TextBoundaryType boundary);

// The grid's current cell, row count or state changed: the reader hears the current cell
// when the grid itself has the focus, and new or removed rows. `focusArrived` announces the
// current cell even when it did not change (the grid has just taken the focus).
void gridChanged(TDBGrid *grid, bool focusArrived = false);

// The focus has just been handed on by an enter handler: once the event that moved it is
// done, the reader hears where it is (Qt's own report names the control that handed it).
void announceFocusLater();

} // namespace accessibility
