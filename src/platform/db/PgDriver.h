// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/SqlDriver.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <optional>
#include <memory>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;
class EDBEngineError;

// A connection to a PostgreSQL server through libpq, for an office whose workstations share
// one database, where a round trip to the server is what an action costs. Every statement is
// prepared once per connection and kept; the first use prepares and runs it in one round
// trip. What needs no answer of its own (BEGIN, savepoints, settings) waits and goes out with
// the next statement. A lock held elsewhere is waited for as long as the busy timeout
// (lock_timeout), then reported as Busy. A connection the server dropped while idle is made
// again once, outside a transaction or before a transaction's first statement; what was
// prepared on it is prepared anew. A statement keeps its connection open.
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
    std::shared_ptr<SqlCount> executeAhead(const QString &sql, const QVariantList &values,
                                           SqlFailure onFailure = {}) override;
    std::shared_ptr<SqlAnswer> runAhead(const QString &sql, const QVariantList &values) override;
    std::shared_ptr<SqlAnswer> runGuardedAhead(const QString &sql, const QVariantList &values,
                                               SqlFailure onFailure = {}) override;
    void readAhead(const QString &sql, const QVariantList &values) override;
    // Counts the schema changes made on this connection and its reconnects. table() answers
    // from a description of the whole schema made once per connection and made again for a
    // table it does not hold; a table another workstation changes meanwhile is not seen.
    qint64 schemaVersion() override { return schemaVersion_; }
    void forgetDescriptions() override;
    std::optional<quint64> exchanges() const override { return exchanges_; }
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
    // Whether column `column` (its number in the table) of the table `tableOid` holds money.
    bool isMoneyColumn(quint32 tableOid, int column);

private:
    // A statement waiting for the next exchange: plain text without values (BEGIN, a
    // savepoint, a setting), or one prepared on the connection and run with values.
    struct Queued {
        QByteArray text;
        QString sql;
        QVariantList values;
        std::function<void(std::shared_ptr<Result>)> take; // hears the answer, when it went through
        SqlFailure onFailure;                              // hears its failure, before it is raised
    };
    // An answer read ahead, or on its way.
    struct Ahead {
        QString sql;
        QByteArrayList values; // as sent
        std::shared_ptr<Result> result;
        bool arrived = false;
        QElapsedTimer since; // since it arrived
    };
    struct Catalog;
    static constexpr const char *TransactionIdQuery = "SELECT txid_current()";

    PgDriver(pg_conn *conn, QString conninfo);
    bool reconnect();
    void queue(QByteArray text, std::function<void(const pg_result *)> take = {});
    void queue(const QString &sql, const QVariantList &values, std::function<void(std::shared_ptr<Result>)> take);
    void exchange();
    void requeue(const std::vector<Queued> &items);
    class AheadAnswer;
    std::shared_ptr<AheadAnswer> sendAhead(const QString &sql, const QVariantList &values, SqlFailure onFailure);
    std::shared_ptr<Result> takeAhead(const QString &sql, const QVariantList &values);
    void dropArrivedAhead();
    void dropStaleAhead();
    void flush();
    const Catalog &catalog(const QString &wanted);
    void settleLostCommit(const EDBEngineError &lost);

    pg_conn *conn_;
    QString conninfo_;
    PgDialect dialect_;
    int busyTimeoutMs_;
    int depth_ = 0;
    bool begunOnServer_ = false;          // the outermost transaction's BEGIN went out
    std::optional<qint64> transactionId_; // its number, once known
    qint64 schemaVersion_ = 0;
    std::unordered_map<QString, QByteArray> prepared_; // statement text → its server-side name
    std::vector<Queued> queued_;
    quint64 exchanges_ = 0;
    bool unsent_ = false; // the last exchange failed before anything of it went out
    std::vector<std::shared_ptr<Ahead>> ahead_;
    std::unique_ptr<Catalog> catalog_;
};
