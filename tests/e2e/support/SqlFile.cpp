// SPDX-License-Identifier: MIT
#include "SqlFile.h"

#include "platform/core/Exceptions.h"
#include "platform/db/SqliteDriver.h"

#include <gtest/gtest.h>

// Runs single statements on its own connection to an SQLite file and turns an Exception from the
// driver into a recorded test failure. When the open fails, db_ stays empty and exec and scalar
// return at once, so the test reports the failed open and not each statement after it.
SqlFile::SqlFile(const QString &file)
{
    try {
        db_ = SqliteDriver::open(file);
        db_->setBusyTimeout(5000);
    } catch (const Exception &e) {
        ADD_FAILURE() << "cannot open " << file.toStdString() << ": " << e.message().toStdString();
    }
}

SqlFile::~SqlFile() = default;

void SqlFile::exec(const QString &sql, const QVariantList &values)
{
    if (!db_)
        return;
    try {
        db_->execute(db_->dialect().positional(sql), values);
    } catch (const Exception &e) {
        ADD_FAILURE() << "statement failed: " << e.message().toStdString() << "\n  " << sql.toStdString();
    }
}

QVariant SqlFile::scalar(const QString &sql, const QVariantList &values)
{
    if (!db_)
        return {};
    try {
        auto statement = db_->prepare(db_->dialect().positional(sql));
        // Parameters are numbered from 1, the list from 0.
        for (int i = 0; i < values.size(); ++i)
            statement->bind(i + 1, values.at(i));
        // No row gives an invalid QVariant, which the caller can tell from the null number below.
        if (!statement->step())
            return {};
        const QVariant value = statement->value(0);
        // NULL reads as a null number, so a test can tell it from "no row".
        return value.isValid() ? value : QVariant(QMetaType::fromType<qlonglong>());
    } catch (const Exception &e) {
        ADD_FAILURE() << "query failed: " << e.message().toStdString() << "\n  " << sql.toStdString();
        return {};
    }
}
