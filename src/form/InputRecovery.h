// SPDX-License-Identifier: MIT
#pragma once

class Exception;
class TComponent;
class TForm;

// Decides whether an error that reached the application's error event is bad input that
// has been wiped and marked (true: drop it silently) or must be shown (false). Looks at
// Form's active control and E's exact class.
bool HandleInputException(const Exception &E, TForm *Form);

// The recoveries, each on Form's active control; true when the input was dealt with.
// The grid's cell editor: text cleared, background red.
bool RecoverCellEditor(TForm *Form);
// A data edit: its field set to null, background red.
bool RecoverDataEdit(TForm *Form);
// The grid itself: cell editor cleared, selected field null, editor red. Swallows any
// error of its own steps (and then answers false).
bool RecoverGrid(TForm *Form);

// Focus highlight of the partner-share edit. Sender must be a TDBEdit; anything else
// raises EInvalidCast.
void HighlightEditOn(TComponent *Sender);
void HighlightEditOff(TComponent *Sender);
