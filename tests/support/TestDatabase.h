// SPDX-License-Identifier: MIT
#pragma once

#include "TestDrivers.h"

#include <QString>
#include <functional>
#include <memory>

class PgTestSchema;
class SqlDriver;

// Where one test keeps its data: an SQLite file in a directory of the test's own, or a schema
// of its own on the test run's PostgreSQL server (gone with this object). Making the server's
// schema fails the test when there is no server.
class TestDatabase {
public:
    TestDatabase(DbDriver driver, const QString &directory);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool onPostgres() const { return schema_ != nullptr; }
    // SQLite only.
    QString databaseFile() const;
    // The section of an alias file that names this database; on PostgreSQL with other
    // settings added to its connection string (throughPort(proxy.port())).
    QString aliasSection(const QString &extraConnection = QString()) const;
    // Writes an alias file whose one alias names this database.
    void writeAliasFile(const QString &path, const QString &alias = QStringLiteral("OVIX11"),
                        const QString &extraConnection = QString()) const;
    // Makes the tables, the SQLite file first; false, with the test failed, when that throws.
    bool create(const std::function<void(SqlDriver &)> &makeTables) const;
    // A new plain connection; on SQLite it waits out another connection's lock for up to 5 s.
    std::shared_ptr<SqlDriver> connect() const;

private:
    QString directory_;
    std::unique_ptr<PgTestSchema> schema_;
};
