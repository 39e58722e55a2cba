// SPDX-License-Identifier: MIT
#pragma once

#include "PlainSql.h"
#include "TestDatabase.h"
#include "TestDrivers.h"
#include "platform/core/FormatSettings.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

class SqlDriver;
class TTable;


// A fresh database for every test with the declaration schema, named OVIX11 by an alias file
// (through OVIX_ALIASES): an SQLite file in a temporary alias directory, or a schema of its
// own on the test run's PostgreSQL server. A second, plain connection seeds rows and checks
// what the engine stored. The session's connections are dropped at the end, so no test sees
// another's database. Numbers are written the Dutch way, as the module sets them: "12,5",
// "1.234.567".
class DbFixture : public ::testing::Test {
protected:
    static inline const QString Alias = QStringLiteral("OVIX11");

    DbFixture();
    ~DbFixture() override;
    void SetUp() override;
    void TearDown() override;

    // SQLite unless the suite runs on each driver (OnEachDriver).
    virtual DbDriver driver() const { return DbDriver::Sqlite; }
    bool onPostgres() const { return driver() == DbDriver::Postgres; }

    QString directory() const { return dir_.path(); }
    // SQLite only.
    QString databaseFile() const { return database_->databaseFile(); }
    // The alias file's section for the test's database.
    QString aliasSection() const { return database_->aliasSection(); }
    // A new plain connection to the test's database.
    std::shared_ptr<SqlDriver> connect() const { return database_->connect(); }
    SqlDriver &checkDriver() { return *check_->driver(); }

    // Plain SQL on the second connection; values are bound, marked '?' or '?N'.
    int exec(const QString &sql, const QVariantList &values = {}) { return check_->exec(sql, values); }
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &values = {}) { return check_->rows(sql, values); }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) { return check_->scalar(sql, values); }

    // Another alias on the same database: its tables get a connection of their own, as another
    // workstation's would.
    void addAlias(const QString &name);
    // A table of the alias, not yet opened.
    std::unique_ptr<TTable> table(const QString &name, const QString &indexName = QString());

    static qint64 money(long long tenThousandths) { return tenThousandths; }

    // Statements written per product: what runs on SQLite, what on PostgreSQL.
    int execOn(const QString &sqlite, const QString &postgres) { return exec(onPostgres() ? postgres : sqlite); }
    // A table `writes` that gains a row for every insert and update of the table.
    void countWrites(const QString &table);
    // Inserts into the loss lines whose description is `description` are refused with `message`.
    void refuseDescription(const QString &description, const QString &message);

private:
    QTemporaryDir dir_;
    QByteArray previousAliases_;
    bool hadAliases_ = false;
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<PlainSql> check_;
    FormatSettings previousFormats_;
};
