// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;

// A plain connection to a database file of the suite, apart from anything the library or
// the host opens: seeds rows before a visit and reads what the visit stored. Values are
// always bound. Failures fail the test.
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
    sqlite3 *db_ = nullptr;
};

// Money as the tables keep it: whole ten-thousandths of a euro.
constexpr qlonglong euros(qlonglong whole) { return whole * 10000; }
