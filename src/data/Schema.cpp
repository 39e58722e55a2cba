// SPDX-License-Identifier: MIT
#include "data/Schema.h"

#include "platform/db/SqlDriver.h"
#include "platform/db/SqliteDriver.h"

namespace {

SqlColumnType sqlType(DeclarationType type)
{
    switch (type) {
    case DeclarationType::TaxpayerId: return SqlColumnType::Integer;
    case DeclarationType::OwnId: return SqlColumnType::Identity;
    case DeclarationType::Text: return SqlColumnType::Text;
    case DeclarationType::Money: return SqlColumnType::Money;
    }
    return SqlColumnType::Integer;
}

// A table whose ID is not its own has an engine key of its own, ROW_KEY, first, which keeps
// rows of one ID in insertion order; its index is on ID.
SqlTableDef sqlTable(const DeclarationTable &table)
{
    SqlTableDef def{table.name, {}, {}};
    if (!table.ownsIds())
        def.columns.push_back({EngineKeyColumn, SqlColumnType::EngineKey, 0});
    for (const DeclarationColumn &c : table.columns)
        def.columns.push_back({c.name, sqlType(c.type), c.size});
    if (!table.index.isEmpty())
        def.indexes.push_back({table.index, {QStringLiteral("ID")}});
    return def;
}

std::vector<SqlTableDef> declarationTables()
{
    std::vector<SqlTableDef> defs;
    for (const DeclarationTable &t : DeclarationTables())
        defs.push_back(sqlTable(t));
    return defs;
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
