// SPDX-License-Identifier: MIT
#include "data/Schema.h"

#include "platform/db/SqlDriver.h"
#include "platform/db/SqliteDriver.h"

namespace {
// Turns a fixed list of table definitions into SQL through the driver's dialect and runs it in one
// transaction. Small helpers build the columns, and detail adds the key, ID and index that the
// per-taxpayer tables share. The overload taking a file name opens an SQLite driver and passes it
// to the other one.
SqlColumnDef integer(const char *name)
{
    return {QString::fromLatin1(name), SqlColumnType::Integer, 0};
}

SqlColumnDef text(const char *name, int size)
{
    return {QString::fromLatin1(name), SqlColumnType::Text, size};
}

SqlColumnDef money(const char *name)
{
    return {QString::fromLatin1(name), SqlColumnType::Money, 0};
}

// Every table but the taxpayer table has its own engine key, ROW_KEY, which keeps rows of
// one ID in insertion order.
SqlTableDef detail(const char *name, const QString &index, std::vector<SqlColumnDef> columns)
{
    // Tot_Pga, given only DURFKAPITAAL, ends up as ROW_KEY, ID, DURFKAPITAAL. The second insert
    // calls begin() anew because the first may have moved the storage.
    columns.insert(columns.begin(), {EngineKeyColumn, SqlColumnType::EngineKey, 0});
    columns.insert(columns.begin() + 1, integer("ID"));
    return {QString::fromLatin1(name), std::move(columns), {{index, {QStringLiteral("ID")}}}};
}

// Belplichtige is written out because its ID is an Identity column and it takes no index; in the
// detail tables ID is a plain integer that may repeat.
std::vector<SqlTableDef> declarationTables()
{
    return {
        detail("Pga_Durfkapitaal", LossLinesIndex, {text("OMSCHRIJVING", 70), money("BEDRAG"), text("AANGEVER", 1)}),
        detail("Pga_DurfkapitaalAlg", ShareIndex, {money("AANDEELPARTNER"), text("AANGEVER", 1)}),
        detail("Tot_Pga", TotalsIndex, {money("DURFKAPITAAL")}),
        detail("B_Totalen", TotalsIndex, {money("PGA_DURFKAPITAAL")}),
        detail("P_Totalen", TotalsIndex, {money("PGA_DURFKAPITAAL")}),
        {QStringLiteral("Belplichtige"),
         {{QStringLiteral("ID"), SqlColumnType::Identity, 0}, text("CORRESP_NAAM", 30), text("P_NAAM", 30),
          text("FISCAAL_PARTNER", 1)},
         {}},
    };
}
} // namespace

void CreateDeclarationSchema(SqlDriver &db)
{
    // Statements run in list order, so the dialect's types come before the tables.
    const SqlDialect &dialect = db.dialect();
    QStringList statements = dialect.createTypes();
    for (const SqlTableDef &t : declarationTables())
        statements.append(dialect.createTable(t));
    // All or nothing: a half-made schema would look like a database with missing tables.
    db.transaction([&] {
        for (const QString &s : statements)
            db.execute(s);
    });
}

void CreateDeclarationSchema(const QString &databaseFile)
{
    const auto db = SqliteDriver::open(databaseFile, true);
    CreateDeclarationSchema(*db);
}
