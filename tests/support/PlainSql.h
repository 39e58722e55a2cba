// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class SqlDriver;

// Plain SQL on a connection of the test's own, apart from the engine's: seeds rows before the
// code under test runs and reads back what it stored. Statements mark values with '?' (or
// '?N'); values are always bound. A failing statement fails the test.
class PlainSql {
public:
    // An SQLite file, waiting out another connection's write lock for up to 5 s.
    explicit PlainSql(const QString &file);
    explicit PlainSql(std::shared_ptr<SqlDriver> db);
    ~PlainSql();
    PlainSql(const PlainSql &) = delete;
    PlainSql &operator=(const PlainSql &) = delete;

    // Returns the rows changed; -1 when the statement failed.
    int exec(const QString &sql, const QVariantList &values = {});
    // Every row, each as its column values in order (an invalid QVariant for SQL NULL).
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    SqlDriver *driver() const { return db_.get(); }

private:
    std::shared_ptr<SqlDriver> db_;
};
