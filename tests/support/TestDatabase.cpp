// SPDX-License-Identifier: MIT
#include "TestDatabase.h"

#include "PgTestServer.h"
#include "platform/db/PgDriver.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDriver.h"

#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Lets the same test keep its data on SQLite or PostgreSQL. Whether a schema was made here decides
// which way aliasSection(), create() and connect() go: with one, to the server through that
// schema, without one, to a file in the given directory. Call create() before connect() so that
// the tables are there.
TestDatabase::TestDatabase(DbDriver driver, const QString &directory)
    : directory_(directory)
{
    if (driver == DbDriver::Postgres)
        schema_ = std::make_unique<PgTestSchema>();
}

// Defaulted here, where PgTestSchema is a complete type, as the unique_ptr needs to delete it.
TestDatabase::~TestDatabase() = default;

QString TestDatabase::databaseFile() const
{
    return QDir(directory_).filePath(databaseFileName());
}

QString TestDatabase::aliasSection(const QString &extraConnection) const
{
    if (onPostgres())
        return QStringLiteral("DRIVER=POSTGRES\nCONNECTION=%1\n").arg(schema_->connection(extraConnection));
    return QStringLiteral("DRIVER=SQLITE\nPATH=%1\n").arg(directory_);
}

void TestDatabase::writeAliasFile(const QString &path, const QString &alias, const QString &extraConnection) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    // For the alias OVIX11 on SQLite this gives [OVIX11], DRIVER=SQLITE and PATH= on three lines.
    file.write((QStringLiteral("[%1]\n").arg(alias) + aliasSection(extraConnection)).toUtf8());
}

bool TestDatabase::create(const std::function<void(SqlDriver &)> &makeTables) const
{
    try {
        std::shared_ptr<SqlDriver> db;
        if (onPostgres())
            db = PgDriver::open(schema_->connection());
        else
            db = SqliteDriver::open(databaseFile(), true);
        // On PostgreSQL the tables land in the test's schema, since the connection's search path
        // names only that.
        makeTables(*db);
        return true;
    } catch (const Exception &e) {
        ADD_FAILURE() << "cannot make the test database: " << e.message().toStdString();
        return false;
    }
}

std::shared_ptr<SqlDriver> TestDatabase::connect() const
{
    if (onPostgres())
        return PgDriver::open(schema_->connection());
    auto db = SqliteDriver::open(databaseFile());
    db->setBusyTimeout(5000);
    return db;
}
