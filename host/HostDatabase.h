// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

class SqlDriver;

// The alias under which the suite keeps its shared database.
inline const QString HostAlias = QStringLiteral("OVIX11");

// Where the host finds the suite's database: the alias in the engine's alias file. For an
// alias on a PostgreSQL server databaseFile is the alias's connection string and directory
// is empty.
struct DatabaseLocation {
    QString aliasFile;
    QString directory;
    QString databaseFile;
};

// No OVIX_ALIASES and no alias file at the default location: the host then works on the
// demo alias.
bool noConfiguration();

// The alias file, alias and database file (or server) must all be there; HostError names the
// first that is missing. Nothing is created or changed.
DatabaseLocation requireDatabase(bool checkServer = true);

// For --create-database and --demo. With no configuration at all writes the demo alias,
// whose database lives under $XDG_DATA_HOME/Ovix/OVIX11. Creates the database with the
// declaration tables when the alias has none; an existing database is left as it is. On a
// PostgreSQL server the tables missing from the database are made; those there are kept.
// HostError when an alias file is configured but missing or lacks the alias.
DatabaseLocation createDatabase();

// The demo alias's directory.
QString demoDatabaseDirectory();

// A connection of the host's own to the database a location names (its databaseFile): the
// alias's server when it is the alias's connection string, else that SQLite file.
// EDatabaseError on failure.
std::shared_ptr<SqlDriver> connectDatabase(const QString &databaseFile);
