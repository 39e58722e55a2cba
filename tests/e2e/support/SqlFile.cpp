// SPDX-License-Identifier: MIT
#include "SqlFile.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

bool prepare(sqlite3 *db, Statement &st, const QString &sql, const QVariantList &values)
{
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st.stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "prepare failed: " << sqlite3_errmsg(db) << "\n  " << sql.toStdString();
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (v.isNull()) {
            sqlite3_bind_null(st.stmt, i + 1);
        } else if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = v.toString().toUtf8();
            sqlite3_bind_text(st.stmt, i + 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st.stmt, i + 1, v.toLongLong());
        }
    }
    return true;
}

} // namespace

SqlFile::SqlFile(const QString &file)
{
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << file.toStdString() << ": " << sqlite3_errmsg(db_);
    sqlite3_busy_timeout(db_, 5000);
}

SqlFile::~SqlFile()
{
    sqlite3_close_v2(db_);
}

void SqlFile::exec(const QString &sql, const QVariantList &values)
{
    Statement st;
    if (!prepare(db_, st, sql, values))
        return;
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << "statement failed: " << sqlite3_errmsg(db_) << "\n  " << sql.toStdString();
}

QVariant SqlFile::scalar(const QString &sql, const QVariantList &values)
{
    Statement st;
    if (!prepare(db_, st, sql, values))
        return {};
    const int rc = sqlite3_step(st.stmt);
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW) {
        ADD_FAILURE() << "query failed: " << sqlite3_errmsg(db_) << "\n  " << sql.toStdString();
        return {};
    }
    switch (sqlite3_column_type(st.stmt, 0)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<qlonglong>());
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st.stmt, 0)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.stmt, 0))));
    }
}
