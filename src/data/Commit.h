// SPDX-License-Identifier: MIT
#pragma once

class TDataSet;
class TTable;

// What the user typed is written to the tables before a page or the form is left.

// Posts, flushes and re-reads whichever of the loss, general and totals tables is pending.
void PostPendingEdits();
// Deletes Table's current row and writes the deletion away at once; a table without rows
// is left alone. Asking first is the caller's business.
void DeleteCurrentRow(TTable *Table);
