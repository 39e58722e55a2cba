// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

class SqlDriver;

// The indexes the detail tables are read through, each by the taxpayer's ID.
inline const QString LossLinesIndex = QStringLiteral("Index_PGA_DurfKapitaal");
inline const QString ShareIndex = QStringLiteral("Index_Pga_DurfKapitaalAlg");
inline const QString TotalsIndex = QStringLiteral("Index_Totalen");

// The declaration tables this module works with, as the suite keeps them, described once:
// the schema is made from this description, the import takes these fields over, the data
// module's text fields take their sizes from it, and the host writes its rows by it.
enum class DeclarationType {
    TaxpayerId, // a detail table's ID: the taxpayer's, a long integer
    OwnId,      // the taxpayer table's own ID, numbered by the database (autoincrement)
    Text,       // at most size characters
    Money,      // exact, in ten-thousandths
};

struct DeclarationColumn {
    QString name;
    DeclarationType type;
    int size = 0; // characters, for text
};

struct DeclarationTable {
    QString name;
    // The taxpayer's ID first; the engine's own key (ROW_KEY, of every table whose ID is not
    // its own) is not among them.
    std::vector<DeclarationColumn> columns;
    // The index on ID a detail table is read through; empty for the taxpayer table.
    QString index;

    // The taxpayer table: one row per ID, which is the table's key.
    bool ownsIds() const { return columns.front().type == DeclarationType::OwnId; }
    // Null when there is none of that name (any case).
    const DeclarationColumn *column(const QString &name) const;
    // A statement that adds a row with every column, its values bound in column order.
    QString insertStatement() const;
};

// The six, in the order the schema makes them: Pga_Durfkapitaal, Pga_DurfkapitaalAlg,
// Tot_Pga, B_Totalen, P_Totalen and Belplichtige.
const std::vector<DeclarationTable> &DeclarationTables();
// The table found as the engine finds one (any case, with or without ".db"); null for none.
const DeclarationTable *DeclarationTableNamed(const QString &name);

// Creates whatever is missing of the declaration tables and their indexes, all or nothing;
// never drops or changes what is there. EDatabaseError on failure.
void CreateDeclarationSchema(SqlDriver &db);
// The same in an SQLite file, made when it is missing.
void CreateDeclarationSchema(const QString &databaseFile);
