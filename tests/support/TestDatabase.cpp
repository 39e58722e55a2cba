// SPDX-License-Identifier: MIT
#include "TestDatabase.h"

#include "PgTestServer.h"
#include "platform/db/PgDriver.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDriver.h"

#include <QDir>

TestDatabase::TestDatabase(DbDriver driver, const QString &directory)
    : directory_(directory)
{
    if (driver == DbDriver::Postgres)
        schema_ = std::make_unique<PgTestSchema>();
}

TestDatabase::~TestDatabase() = default;

QString TestDatabase::databaseFile() const
{
    return QDir(directory_).filePath(databaseFileName());
}

QString TestDatabase::aliasSection() const
{
    if (onPostgres())
        return QStringLiteral("DRIVER=POSTGRES\nCONNECTION=%1\n").arg(schema_->connection());
    return QStringLiteral("DRIVER=SQLITE\nPATH=%1\n").arg(directory_);
}

std::shared_ptr<SqlDriver> TestDatabase::connect() const
{
    if (onPostgres())
        return PgDriver::open(schema_->connection());
    auto db = SqliteDriver::open(databaseFile());
    db->setBusyTimeout(5000);
    return db;
}
