// SPDX-License-Identifier: MIT
#include "PlainSql.h"

#include "platform/core/Exceptions.h"
#include "platform/db/SqliteDriver.h"

#include <gtest/gtest.h>

namespace {

// Runs plain SQL for tests and turns driver exceptions into test failures, so callers need no try
// blocks. A file that cannot be opened leaves a null driver, after which exec() returns -1 and
// rows() nothing, without a further failure. scalar() is built on rows().
std::shared_ptr<SqlDriver> openFile(const QString &file)
{
    try {
        auto db = SqliteDriver::open(file);
        // Another connection may hold a lock for a moment; the statement then waits instead of
        // failing at once.
        db->setBusyTimeout(5000);
        return db;
    } catch (const Exception &e) {
        ADD_FAILURE() << "cannot open " << file.toStdString() << ": " << e.message().toStdString();
        return nullptr;
    }
}

void fail(const Exception &e, const QString &sql)
{
    ADD_FAILURE() << "statement failed: " << e.message().toStdString() << "\n  " << sql.toStdString();
}

} // namespace

PlainSql::PlainSql(const QString &file)
    : PlainSql(openFile(file))
{
}

PlainSql::PlainSql(std::shared_ptr<SqlDriver> db)
    : db_(std::move(db))
{
}

PlainSql::~PlainSql() = default;

int PlainSql::exec(const QString &sql, const QVariantList &values)
{
    if (!db_)
        return -1;
    try {
        return db_->execute(db_->dialect().positional(sql), values);
    } catch (const Exception &e) {
        fail(e, sql);
        return -1;
    }
}

std::vector<QVariantList> PlainSql::rows(const QString &sql, const QVariantList &values)
{
    std::vector<QVariantList> result;
    if (!db_)
        return result;
    try {
        auto statement = db_->prepare(db_->dialect().positional(sql));
        for (int i = 0; i < values.size(); ++i)
            statement->bind(i + 1, values.at(i));
        while (statement->step()) {
            QVariantList row;
            for (int c = 0; c < statement->columnCount(); ++c)
                row << statement->value(c);
            result.push_back(row);
        }
    } catch (const Exception &e) {
        // Rows read before the error are still returned, so a short result comes with a failed
        // test.
        fail(e, sql);
    }
    return result;
}

QVariant PlainSql::scalar(const QString &sql, const QVariantList &values)
{
    const auto all = rows(sql, values);
    // A null result can mean no row or a stored NULL; the caller cannot tell which.
    return all.empty() || all.front().isEmpty() ? QVariant() : all.front().front();
}
