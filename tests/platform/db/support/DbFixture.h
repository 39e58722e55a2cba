// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/FormatSettings.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

class SqliteDriver;
class TTable;

// A fresh database for every test: a temporary alias directory with the declaration schema,
// an alias file naming it OVIX11 (through OVIX_ALIASES), and a second, plain connection for
// seeding rows and checking what the engine stored. The session's connections are dropped
// at the end, so no test sees another's database. Numbers are written the Dutch way, as the
// module sets them: "12,5", "1.234.567".
class DbFixture : public ::testing::Test {
protected:
    static inline const QString Alias = QStringLiteral("OVIX11");

    void SetUp() override;
    void TearDown() override;

    QString directory() const { return dir_.path(); }
    QString databaseFile() const;

    // Plain SQL on the second connection; values are bound.
    int exec(const QString &sql, const QVariantList &values = {});
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    // A table of the alias, not yet opened.
    std::unique_ptr<TTable> table(const QString &name, const QString &indexName = QString());

    static qint64 money(long long tenThousandths) { return tenThousandths; }

private:
    QTemporaryDir dir_;
    QByteArray previousAliases_;
    bool hadAliases_ = false;
    std::shared_ptr<SqliteDriver> check_;
    FormatSettings previousFormats_;
};
