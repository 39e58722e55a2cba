// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Starts the calculator named "Calculator" (the system's) or "EuroCalc" (the euro
// calculator in the current directory); any other name starts nothing. Launch results
// are never examined; only an error raised on the way shows "Fout bij uitvoeren".
void StartCalculator(const QString &Name);
// Opens Ovix.chm next to the host program's executable.
void ShowHelpFile();
// The system directory as the shell reports it, without a trailing separator.
QString GetWindowsDir();
