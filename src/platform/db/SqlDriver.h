// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/db/SqlDialect.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The engine's view of one database connection; one implementation per database product
// (SQLite embedded, PostgreSQL for an office), each with the dialect that writes its
// statements. Data sets speak only to this interface. Every failure is an EDatabaseError
// carrying the database's own message; what the engine itself reports is an EDBEngineError
// with its kind.

// What a bound value is to the engines: every driver hands each kind over its own way.
enum class SqlValueKind { Null, Integer, Unsigned, Real, Bytes, Text };
// A Currency and a bool are integers (ten-thousandths; 1 and 0); what is none of the others is
// text.
SqlValueKind sqlValueKind(const QVariant &value);
// The value of kind Integer.
qint64 sqlInteger(const QVariant &value);

// A prepared statement; values are bound by 1-based position.
class SqlStatement {
public:
    virtual ~SqlStatement() = default;
    // Null (invalid QVariant), integers, doubles, text, byte arrays; a Currency is bound as
    // its count of ten-thousandths.
    virtual void bind(int position, const QVariant &value) = 0;
    // Runs to the next row; false when done.
    virtual bool step() = 0;
    virtual int columnCount() const = 0;
    // qlonglong, double, QString, QByteArray, or an invalid QVariant for null.
    virtual QVariant value(int column) const = 0;
    virtual QString columnName(int column) const = 0;
    // The declared type of the table column behind a result column; empty for expressions.
    virtual QString columnDeclaredType(int column) const = 0;
    // Ready to run again with new values.
    virtual void reset() = 0;
};

// The rows a statement changed, known once its answer has arrived.
class SqlCount {
public:
    virtual ~SqlCount() = default;
    virtual int get() = 0;
    // Whether the answer is here: asking before that sends what waits.
    virtual bool ready() const { return true; }
};

// A count already known.
class KnownCount : public SqlCount {
public:
    explicit KnownCount(int count) : count_(count) {}
    int get() override { return count_; }

private:
    int count_;
};

// What a statement sent ahead does with its own failure when it is raised (at whichever
// exchange that is): word it, or raise another error in its place.
using SqlFailure = std::function<void(EDBEngineError &)>;

// The rows a statement gave (its RETURNING), known once its answer has arrived; get() is the
// rows it changed.
class SqlAnswer : public SqlCount {
public:
    virtual int rowCount() = 0;
    virtual QVariant value(int row, int column) = 0;
};

struct SqlColumnInfo {
    QString name;
    QString declaredType; // as created: "INTEGER", "VARCHAR(70)", "MONEY"
    bool primaryKey = false;
    bool notNull = false;
};

struct SqlIndexInfo {
    QString name;         // physical name
    QStringList columns;  // in index order
    bool unique = false;
};

struct SqlTableInfo {
    QString name;                   // as stored
    std::vector<SqlColumnInfo> columns;
    std::vector<SqlIndexInfo> indexes;
    QStringList primaryKey;         // columns of the primary key, in order
    bool primaryKeyIsEngineKey = false; // a single INTEGER PRIMARY KEY: the row's engine key

    const SqlColumnInfo *column(const QString &name) const;
    // The index a module names: its own name, or the per-table name it is stored under.
    const SqlIndexInfo *index(const QString &logicalName) const;
};

// What a cache of one table's rows compares to know nobody else changed them since it was
// read: equal marks mean no other connection committed and this one changed no row of the
// table (nor any row it cannot name) and undid no transaction in between.
struct SqlChangeMark {
    qint64 others = 0;  // commits of other connections
    quint64 writes = 0; // rows of the table changed on this connection
    qint64 untold = 0;  // changes on this connection that named no table
    quint64 undone = 0; // transactions and savepoints rolled back on this connection
    bool operator==(const SqlChangeMark &) const = default;
};

class SqlDriver {
public:
    virtual ~SqlDriver() = default;
    virtual const SqlDialect &dialect() const = 0;
    virtual std::unique_ptr<SqlStatement> prepare(const QString &sql) = 0;
    // Runs statements without result (several may be given, separated by ';'); nothing
    // may be bound.
    virtual void execute(const QString &sql) = 0;
    // A statement with bound values; returns the rows changed.
    virtual int execute(const QString &sql, const QVariantList &values) = 0;
    // A statement without result rows run along with the next one that needs an answer (on a
    // server, in the same round trip); its failure is raised there, and what it changed is
    // told by the count when asked for (which sends it when it has not gone yet). A driver
    // without round trips to save runs it at once.
    virtual std::shared_ptr<SqlCount> executeAhead(const QString &sql, const QVariantList &values,
                                                   SqlFailure onFailure = {});
    // The same for a statement that gives rows, one per row it changes (a write's RETURNING).
    virtual std::shared_ptr<SqlAnswer> runAhead(const QString &sql, const QVariantList &values);
    // A guarded write (an UPDATE ... RETURNING whose guard may hold it back): one that writes
    // no row fails with a Conflict, so nothing sent after it in its transaction is kept, its
    // commit included. Where that failure (or another of the write's) comes later than this
    // call, at whichever exchange that is, onFailure hears it before it is raised; a driver
    // that runs the write at once raises it here.
    virtual std::shared_ptr<SqlAnswer> runGuardedAhead(const QString &sql, const QVariantList &values,
                                                       SqlFailure onFailure = {});
    // The answer to a statement its caller is about to run, fetched along with the next
    // exchange: the same statement prepared and run with the same values soon after (within
    // the current action, before any write on this connection) takes it instead of asking
    // again. A driver without round trips to save does nothing.
    virtual void readAhead(const QString &, const QVariantList &) {}
    // Case-insensitive, ".db" optional; nullopt when there is no such table.
    virtual std::optional<SqlTableInfo> table(const QString &name) = 0;
    // How many times the connection has spoken with its server, for a driver whose every
    // exchange is a round trip: nothing read since the count last stood where it stands now
    // can have changed by a statement of its own. nullopt for the others.
    virtual std::optional<quint64> exchanges() const { return std::nullopt; }
    // Drops what is kept of table descriptions, for a driver that keeps them: the next table()
    // describes afresh.
    virtual void forgetDescriptions() {}
    // Changes whenever the schema changes, on this connection or another: what is derived
    // from table descriptions holds while it stays the same.
    virtual qint64 schemaVersion() = 0;
    virtual void setBusyTimeout(int milliseconds) = 0;
    // nullopt when the driver cannot tell what others did (a server other workstations share):
    // data sets then read their rows again after every write and refresh.
    virtual std::optional<SqlChangeMark> changeMark(const QString &) { return std::nullopt; }

    // Transactions nest. The outermost one is the database's own transaction; on SQLite it
    // takes the write lock at its start, so a lock held elsewhere is waited for there (busy
    // timeout) rather than met half-way, on a server each row lock is waited for where it is
    // met. Inner ones can be undone on their own. Everything run on this connection in between
    // belongs to the innermost one. A commit that fails rolls back.
    virtual void begin() = 0;
    virtual void commit() = 0;
    // Never fails: it runs on the way out of an error.
    virtual void rollback() noexcept = 0;
    virtual int transactionDepth() const = 0;
    // Runs work in a transaction: committed when it returns, rolled back when it throws.
    void transaction(const std::function<void()> &work);

    // The file or server the connection is on, for messages.
    virtual QString location() const = 0;
};

// The message of a guarded write that wrote nothing.
inline const QString GuardHeldBack = QStringLiteral("Record changed by another user");

// The engine's key column in tables that have no INTEGER PRIMARY KEY of their own; hidden
// from default field lists.
inline const QString EngineKeyColumn = QStringLiteral("ROW_KEY");

// Index names are database-wide in SQL; a module's index name is per table. Indexes are
// therefore stored as <table>__<name>.
QString engineIndexName(const QString &table, const QString &indexName);

// "Pga_Durfkapitaal.db" → "Pga_Durfkapitaal"; other names unchanged.
QString stripTableExtension(const QString &name);
