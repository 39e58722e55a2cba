// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

class SqlDriver;

// A plain connection to a database file of the suite, apart from anything the library or
// the host opens: seeds rows before a visit and reads what the visit stored. Values are
// marked '?' and always bound. Failures fail the test.
class SqlFile {
public:
    explicit SqlFile(const QString &file);
    ~SqlFile();
    SqlFile(const SqlFile &) = delete;
    SqlFile &operator=(const SqlFile &) = delete;

    void exec(const QString &sql, const QVariantList &values = {});
    // The first column of the first row; invalid when there is no row, null for NULL.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

private:
    std::shared_ptr<SqlDriver> db_;
};

// Money as the tables keep it: whole ten-thousandths of a euro.
constexpr qlonglong euros(qlonglong whole) { return whole * 10000; }
