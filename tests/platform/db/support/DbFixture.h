// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/FormatSettings.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

class PgTestSchema;
class SqlDriver;
class TTable;

// The database products the engine runs on.
enum class DbDriver { Sqlite, Postgres };
std::string driverName(DbDriver driver);
inline void PrintTo(DbDriver driver, std::ostream *out) { *out << driverName(driver); }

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
    QString databaseFile() const;
    // The alias file's section for the test's database.
    QString aliasSection() const;
    // A new plain connection to the test's database.
    std::shared_ptr<SqlDriver> connect() const;
    SqlDriver &checkDriver() { return *check_; }

    // Plain SQL on the second connection; values are bound, marked '?' or '?N'.
    int exec(const QString &sql, const QVariantList &values = {});
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});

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
    std::unique_ptr<PgTestSchema> schema_;
    std::shared_ptr<SqlDriver> check_;
    FormatSettings previousFormats_;
};

// A suite whose every case runs once on each driver:
//     using TableTest = OnEachDriver<TableFixture>;  TEST_P(TableTest, ...)
//     DURF_ON_EACH_DRIVER(TableTest);
template <class Fixture>
class OnEachDriver : public Fixture, public ::testing::WithParamInterface<DbDriver> {
protected:
    DbDriver driver() const override { return this->GetParam(); }
};

// A table of cases that runs once on each driver; testCase() is the case.
//     DURF_CASES_ON_EACH_DRIVER(Prefix, Suite, ::testing::ValuesIn(cases), caseName)
// where caseName(const Case &) gives the case's part of the test name.
template <class Fixture, class Case>
class OnEachDriverWith : public Fixture, public ::testing::WithParamInterface<std::tuple<DbDriver, Case>> {
protected:
    DbDriver driver() const override { return std::get<0>(this->GetParam()); }
    const Case &testCase() const { return std::get<1>(this->GetParam()); }
};

inline auto EachDriver = ::testing::Values(DbDriver::Sqlite, DbDriver::Postgres);

#define DURF_ON_EACH_DRIVER(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(Drivers, Suite, EachDriver,                                                   \
                             [](const ::testing::TestParamInfo<DbDriver> &info) { return driverName(info.param); })

#define DURF_CASES_ON_EACH_DRIVER(Prefix, Suite, cases, caseName)                                         \
    INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::Combine(EachDriver, cases), [](const auto &info) { \
        return driverName(std::get<0>(info.param)) + "_" + std::string(caseName(std::get<1>(info.param)));  \
    })

// The same for cases without names of their own: numbered.
#define DURF_NUMBERED_CASES_ON_EACH_DRIVER(Prefix, Suite, cases)                                          \
    INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::Combine(EachDriver, cases), [](const auto &info) { \
        return driverName(std::get<0>(info.param)) + "_" + std::to_string(info.index);                     \
    })
