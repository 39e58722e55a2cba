// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/SqlDriver.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

// A connection to one SQLite file, in WAL mode with synchronous=FULL, so each committed
// statement is on disk when it returns and readers never block the writer. Prepared
// statements are cached by their SQL text and reused.
class SqliteDriver : public SqlDriver {
public:
    // The file is named by a plain path, never read as a URI. create: make the file when it is
    // missing (the schema tool); otherwise a missing file is an EDatabaseError.
    static std::shared_ptr<SqliteDriver> open(const QString &file, bool create = false);
    ~SqliteDriver() override;

    const SqlDialect &dialect() const override { return dialect_; }
    std::unique_ptr<SqlStatement> prepare(const QString &sql) override;
    void execute(const QString &sql) override;
    int execute(const QString &sql, const QVariantList &values) override;
    std::optional<SqlTableInfo> table(const QString &name) override;
    qint64 schemaVersion() override;
    void setBusyTimeout(int milliseconds) override;
    std::optional<SqlChangeMark> changeMark(const QString &table) override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    int transactionDepth() const override { return static_cast<int>(levels_.size()); }
    QString location() const override { return file_; }

    sqlite3 *handle() const { return db_; }

    struct StatementCache;

private:
    SqliteDriver(sqlite3 *db, QString file);
    std::optional<SqlTableInfo> readTable(const QString &name);
    static void rowChanged(void *driver, int operation, const char *database, const char *table, long long rowid);

    sqlite3 *db_;
    QString file_;
    SqliteDialect dialect_;
    std::shared_ptr<StatementCache> cache_;
    std::unordered_map<QString, std::optional<SqlTableInfo>> tables_; // by the name asked for
    qint64 tablesVersion_ = -1;                                       // the schema they describe
    std::vector<bool> levels_; // the open transaction levels; true for a savepoint
    std::unordered_map<QByteArray, quint64> rowsChanged_; // per table, lower case
    qint64 rowsTold_ = 0;                                 // their sum
    quint64 rollbacks_ = 0;
};
