// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/SqlDriver.h"

#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct pg_conn;

// A connection to a PostgreSQL server through libpq, for an office whose workstations share
// one database. Every statement is prepared once per connection and kept. A lock held
// elsewhere is waited for as long as the busy timeout (lock_timeout), then reported as Busy.
// A connection the server dropped while idle is made again once, outside a transaction;
// what was prepared on it is prepared anew. A statement keeps its connection open.
class PgDriver : public SqlDriver, public std::enable_shared_from_this<PgDriver> {
public:
    // conninfo: a libpq connection string or "service=NAME". The password never comes from
    // here (libpq's password file or environment give it); a string naming one is refused.
    // The client library is not linked: the first open loads it and keeps it. EDBEngineError
    // (Connection) when it is missing or lacks what the driver calls.
    static std::shared_ptr<PgDriver> open(const QString &conninfo);
    static constexpr const char *ClientLibraryFile = DURF_LIBPQ_FILE;
    // What open() raises when file could not serve as the client library; nothing when it could.
    static void checkClientLibrary(const char *file);
    ~PgDriver() override;

    const SqlDialect &dialect() const override { return dialect_; }
    std::unique_ptr<SqlStatement> prepare(const QString &sql) override;
    void execute(const QString &sql) override;
    int execute(const QString &sql, const QVariantList &values) override;
    std::optional<SqlTableInfo> table(const QString &name) override;
    // Counts the schema changes made on this connection and its reconnects; changes made
    // elsewhere are seen by table(), which never answers from memory.
    qint64 schemaVersion() override { return schemaVersion_; }
    void setBusyTimeout(int milliseconds) override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    int transactionDepth() const override { return depth_; }
    // The connection string as given: a connection is known by it.
    QString location() const override { return conninfo_; }

    // The server's process for this connection (pg_backend_pid), for tests and tools.
    int backendPid() const;
    // Hears every statement run through prepare or execute with its values, for tools that
    // measure the engine against the same statements run bare.
    std::function<void(const QString &sql, const QVariantList &values)> onStatement;

    struct Result;
    // Runs a prepared statement; the result holds every row. Used by the statements it hands out.
    std::shared_ptr<Result> run(const QString &sql, const QVariantList &values);

private:
    PgDriver(pg_conn *conn, QString conninfo);
    void configure();
    bool reconnect();
    std::optional<SqlTableInfo> readTable(const QString &name);
    std::shared_ptr<Result> runOnce(const QString &sql, const QVariantList &values);

    pg_conn *conn_;
    QString conninfo_;
    PgDialect dialect_;
    int busyTimeoutMs_ = 2000;
    int depth_ = 0;
    qint64 schemaVersion_ = 0;
    std::unordered_map<QString, QByteArray> prepared_; // statement text → its server-side name
};
