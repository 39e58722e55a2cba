// SPDX-License-Identifier: MIT
#pragma once

// What the user typed is written to the tables before a page or the form is left.

// Posts, flushes and re-reads whichever of the loss, general and totals tables is pending.
void PostPendingEdits();
