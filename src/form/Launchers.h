// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Starts the calculator named "Calculator" (the system's) or "EuroCalc" (the euro
// calculator in the current directory); any other name starts nothing. A calculator that
// does not start, or an error raised on the way, shows "Fout bij uitvoeren" once.
void StartCalculator(const QString &Name);
// Opens Ovix.chm next to the host program's executable; when the desktop cannot open it,
// "Fout bij uitvoeren". Errors raised on the way go to the application's error handling.
void ShowHelpFile();
// The system directory as the shell reports it, without a trailing separator.
QString GetWindowsDir();
