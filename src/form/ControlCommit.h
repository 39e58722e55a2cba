// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class TControl;

// The record behind a control is stored before a page or the form is left.

// Drops the pending record of Grid's data set when every field the grid shows is empty.
// A failure is reported and then ends the caller's command silently (EAbort).
void NoEmptyRecord(TControl *Grid);
// Saves the record behind a data grid or a data edit (exactly those classes), posting and
// flushing it when Flush is set. DataSetName receives the table's component name
// once the record is pending. Failures are reported and go no further.
void SaveActiveControlData(TControl *Control, bool Flush, QString &DataSetName);
// Saves the record behind the focused control; recomputes the total after a loss line.
void CommitActiveControl(TControl *Control);
