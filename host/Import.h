// SPDX-License-Identifier: MIT
#pragma once

#include "HostError.h"

#include <QString>
#include <vector>

class SqlDriver;

// Bringing an office's tables over from the desktop engine: the six declaration tables,
// read from their Paradox files and added to the alias's database.

struct ImportedTable {
    QString table;   // as the module names it
    QString file;    // the Paradox file it was read from
    int records = 0;
};

// What stops an import; nothing has been written. The text (Dutch) names the file, the
// record and the reason.
class ImportError : public HostError {
public:
    using HostError::HostError;
};

// Reads the six tables from the Paradox files in directory (names compared without regard to
// case, with or without ".db") and adds their rows to db in one transaction, after checking
// every file, every record and that no ID of a file is in its table yet: existing rows are
// never overwritten. With dryRun it checks the same and writes nothing. Only the fields the
// module keeps are taken; other columns of the suite's shared tables stay behind.
std::vector<ImportedTable> importParadoxTables(const QString &directory, SqlDriver &db, bool dryRun);

// --import: the same on the host's alias, with a line per table on stdout. Returns the exit
// code; an ImportError or HostError goes to the caller.
int runImport(const QString &directory, bool dryRun);
