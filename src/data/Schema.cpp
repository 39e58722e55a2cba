// SPDX-License-Identifier: MIT
#include "data/Schema.h"

#include "platform/db/SqlDriver.h"
#include "platform/db/SqliteDriver.h"

#include <QStringList>

namespace {
struct TableDef {
    const char *name;
    const char *columns;
    const char *index; // secondary index on ID; null for none
};

// Money columns hold a count of ten-thousandths (see Currency). Every table but the taxpayer
// table has its own engine key, ROW_KEY, which keeps rows of one ID in insertion order.
const TableDef Tables[] = {
    {"Pga_Durfkapitaal",
     "ROW_KEY INTEGER PRIMARY KEY, ID INTEGER, OMSCHRIJVING VARCHAR(70), BEDRAG MONEY, AANGEVER VARCHAR(1)",
     "Index_PGA_DurfKapitaal"},
    {"Pga_DurfkapitaalAlg", "ROW_KEY INTEGER PRIMARY KEY, ID INTEGER, AANDEELPARTNER MONEY, AANGEVER VARCHAR(1)",
     "Index_Pga_DurfKapitaalAlg"},
    {"Tot_Pga", "ROW_KEY INTEGER PRIMARY KEY, ID INTEGER, DURFKAPITAAL MONEY", "Index_Totalen"},
    {"B_Totalen", "ROW_KEY INTEGER PRIMARY KEY, ID INTEGER, PGA_DURFKAPITAAL MONEY", "Index_Totalen"},
    {"P_Totalen", "ROW_KEY INTEGER PRIMARY KEY, ID INTEGER, PGA_DURFKAPITAAL MONEY", "Index_Totalen"},
    {"Belplichtige",
     "ID INTEGER PRIMARY KEY AUTOINCREMENT, CORRESP_NAAM VARCHAR(30), P_NAAM VARCHAR(30), FISCAAL_PARTNER VARCHAR(1)",
     nullptr},
};
} // namespace

void CreateDeclarationSchema(const QString &databaseFile)
{
    const auto db = SqliteDriver::open(databaseFile, true);
    const SqlDialect &dialect = db->dialect();
    QStringList statements;
    for (const TableDef &t : Tables) {
        const QString table = QString::fromLatin1(t.name);
        statements.append(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                              .arg(dialect.quoteIdentifier(table), QString::fromLatin1(t.columns)));
        if (t.index)
            statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (ID)")
                                  .arg(dialect.quoteIdentifier(engineIndexName(table, QString::fromLatin1(t.index))),
                                       dialect.quoteIdentifier(table)));
    }
    // All or nothing: a half-made schema would look like a database with missing tables.
    db->execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const QString &s : statements)
            db->execute(s);
        db->execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            db->execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}
