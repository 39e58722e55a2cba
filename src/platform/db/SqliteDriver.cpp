// SPDX-License-Identifier: MIT
#include "platform/db/SqliteDriver.h"

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <unordered_map>
#include <sqlite3.h>

namespace {
DbErrorKind errorKind(int code, const QString &message)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbErrorKind::Busy;
    case SQLITE_CONSTRAINT:
        return DbErrorKind::Constraint;
    case SQLITE_ERROR:
        // SQLite reports a missing table, column or index as a plain error; only its text
        // tells which, so it is read here once and callers go by the kind.
        if (message.startsWith(QLatin1String("no such table")) || message.startsWith(QLatin1String("no such column")) ||
            message.startsWith(QLatin1String("no such index")) || message.contains(QLatin1String(" has no column named ")))
            return DbErrorKind::MissingObject;
        return DbErrorKind::Other;
    default:
        return DbErrorKind::Other;
    }
}

[[noreturn]] void fail(int code, const QString &message)
{
    throw EDBEngineError(message, errorKind(code, message), code);
}

[[noreturn]] void fail(sqlite3 *db)
{
    fail(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

// Owns one prepared statement; finalized with the object, so no statement outlives an
// error path.
class SqliteStatement : public SqlStatement {
public:
    SqliteStatement(sqlite3 *db, const QString &sql) : db_(db)
    {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt_, nullptr);
        if (rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_finalize(stmt_);
            fail(rc, message);
        }
        if (!stmt_)
            throw EDatabaseError(QStringLiteral("Empty statement"));
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void bind(int position, const QVariant &value) override
    {
        int rc = SQLITE_OK;
        switch (sqlValueKind(value)) {
        case SqlValueKind::Null:
            rc = sqlite3_bind_null(stmt_, position);
            break;
        case SqlValueKind::Integer:
            rc = sqlite3_bind_int64(stmt_, position, sqlInteger(value));
            break;
        case SqlValueKind::Unsigned:
            rc = sqlite3_bind_int64(stmt_, position, static_cast<sqlite3_int64>(value.toULongLong()));
            break;
        case SqlValueKind::Real:
            rc = sqlite3_bind_double(stmt_, position, value.toDouble());
            break;
        case SqlValueKind::Bytes: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(stmt_, position, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case SqlValueKind::Text: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt_, position, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(db_);
    }

    bool step() override
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(stmt_);
        fail(rc, message);
    }

    int columnCount() const override { return sqlite3_column_count(stmt_); }

    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, column));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column)),
                                              sqlite3_column_bytes(stmt_, column)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt_, column)),
                                       sqlite3_column_bytes(stmt_, column)));
        default:
            return QVariant();
        }
    }

    QString columnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }

    QString columnDeclaredType(int column) const override
    {
        const char *type = sqlite3_column_decltype(stmt_, column);
        return type ? QString::fromUtf8(type) : QString();
    }

    void reset() override
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};
} // namespace

// Prepared statements kept for reuse, by SQL text. Reading a row, counting a range or posting
// prepares the same few statements over and over; compiling them again each time costs more
// than running them. A statement is lent out for one use and comes back reset, so it holds
// no read transaction open between uses; a second use of the same text while the first is
// still out gets a statement of its own.
struct SqliteDriver::StatementCache {
    static constexpr size_t Capacity = 64;
    std::unordered_map<QString, std::vector<std::unique_ptr<SqlStatement>>> idle;
    size_t idleCount = 0;

    void giveBack(const QString &sql, std::unique_ptr<SqlStatement> statement)
    {
        statement->reset();
        // A burst of distinct statements (one-off queries) must not grow the cache for good.
        if (idleCount >= Capacity) {
            idle.clear();
            idleCount = 0;
        }
        idle[sql].push_back(std::move(statement));
        ++idleCount;
    }
};

namespace {
// What prepare hands out: the cached statement, returned to the cache when dropped.
class LentStatement : public SqlStatement {
public:
    LentStatement(std::weak_ptr<SqliteDriver::StatementCache> cache, QString sql, std::unique_ptr<SqlStatement> statement)
        : cache_(std::move(cache)), sql_(std::move(sql)), statement_(std::move(statement))
    {
    }
    ~LentStatement() override
    {
        if (const auto cache = cache_.lock())
            cache->giveBack(sql_, std::move(statement_));
    }

    void bind(int position, const QVariant &value) override { statement_->bind(position, value); }
    bool step() override { return statement_->step(); }
    int columnCount() const override { return statement_->columnCount(); }
    QVariant value(int column) const override { return statement_->value(column); }
    QString columnName(int column) const override { return statement_->columnName(column); }
    QString columnDeclaredType(int column) const override { return statement_->columnDeclaredType(column); }
    void reset() override { statement_->reset(); }

private:
    std::weak_ptr<SqliteDriver::StatementCache> cache_;
    QString sql_;
    std::unique_ptr<SqlStatement> statement_;
};
} // namespace

std::shared_ptr<SqliteDriver> SqliteDriver::open(const QString &name, bool create)
{
    // A path is a path. SQLite builds that take "file:" names as URIs (whose query can point
    // the connection at another file, or at memory) do so only for names that begin with
    // "file:", which an absolute path never does.
    const QString file = QFileInfo(name).absoluteFilePath();
    if (!create && !QFileInfo(file).isFile())
        throw EDatabaseError(QStringLiteral("Database file not found: %1").arg(file));
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        fail(rc, QStringLiteral("%1: %2").arg(message, file));
    }
    std::shared_ptr<SqliteDriver> driver(new SqliteDriver(db, file));
    sqlite3_extended_result_codes(db, 1);
    // Until the session sets its own, even opening waits a little for a lock held elsewhere.
    sqlite3_busy_timeout(db, 2000);
    // WAL keeps readers and the one writer out of each other's way; FULL flushes every
    // commit, which makes each post durable the moment it returns. A visit touches a few
    // pages per table, and a walk through a long range reads each page once, so a small page
    // cache keeps a long range from costing memory; the system's file cache holds the rest.
    driver->execute(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-512"));
    return driver;
}

SqliteDriver::SqliteDriver(sqlite3 *db, QString file)
    : db_(db), file_(std::move(file)), cache_(std::make_shared<StatementCache>())
{
    sqlite3_update_hook(db_, &SqliteDriver::rowChanged, this);
}

void SqliteDriver::rowChanged(void *driver, int, const char *, const char *table, long long)
{
    auto *self = static_cast<SqliteDriver *>(driver);
    ++self->rowsChanged_[QByteArray(table).toLower()];
    ++self->rowsTold_;
}

// The engine tells of every row changed on this connection but those it removes wholesale
// (a DELETE of a whole table, a REPLACE's conflict): the total of its change counter beyond
// the rows told of catches the first, and no statement here makes the second.
std::optional<SqlChangeMark> SqliteDriver::changeMark(const QString &table)
{
    SqlChangeMark mark;
    const auto version = prepare(QStringLiteral("PRAGMA data_version"));
    mark.others = version->step() ? version->value(0).toLongLong() : 0;
    const auto it = rowsChanged_.find(table.toUtf8().toLower());
    mark.writes = it == rowsChanged_.end() ? 0 : it->second;
    mark.untold = sqlite3_total_changes64(db_) - rowsTold_;
    mark.undone = rollbacks_;
    return mark;
}

SqliteDriver::~SqliteDriver()
{
    // Statements still lent out finalize themselves; close_v2 waits for them.
    cache_.reset();
    sqlite3_close_v2(db_);
}

std::unique_ptr<SqlStatement> SqliteDriver::prepare(const QString &sql)
{
    std::unique_ptr<SqlStatement> statement;
    const auto it = cache_->idle.find(sql);
    if (it != cache_->idle.end() && !it->second.empty()) {
        statement = std::move(it->second.back());
        it->second.pop_back();
        --cache_->idleCount;
    } else {
        statement = std::make_unique<SqliteStatement>(db_, sql);
    }
    return std::make_unique<LentStatement>(cache_, sql, std::move(statement));
}

void SqliteDriver::execute(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_free(error);
        fail(rc, message);
    }
}

int SqliteDriver::execute(const QString &sql, const QVariantList &values)
{
    const std::unique_ptr<SqlStatement> statement = prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement->bind(i + 1, values.at(i));
    while (statement->step()) {
    }
    return sqlite3_changes(db_);
}

// Every open of a table and every local-SQL statement asks for table descriptions; reading
// them from the catalogue each time costs more than the statement itself. They are kept
// until the schema changes, on this connection or any other (the schema cookie tells).
std::optional<SqlTableInfo> SqliteDriver::table(const QString &name)
{
    const qint64 version = schemaVersion();
    if (version != tablesVersion_) {
        tables_.clear();
        tablesVersion_ = version;
    }
    const auto known = tables_.find(name);
    if (known != tables_.end())
        return known->second;
    if (tables_.size() >= 256)
        tables_.clear();
    std::optional<SqlTableInfo> info = readTable(name);
    tables_.emplace(name, info);
    return info;
}

qint64 SqliteDriver::schemaVersion()
{
    const auto cookie = prepare(QStringLiteral("PRAGMA schema_version"));
    return cookie->step() ? cookie->value(0).toLongLong() : 0;
}

std::optional<SqlTableInfo> SqliteDriver::readTable(const QString &name)
{
    SqliteStatement find(db_, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                             "(name = ?1 COLLATE NOCASE OR name = ?2 COLLATE NOCASE) "
                                             "ORDER BY name = ?1 COLLATE NOCASE DESC LIMIT 1"));
    find.bind(1, stripTableExtension(name));
    find.bind(2, name);
    if (!find.step())
        return std::nullopt;

    SqlTableInfo info;
    info.name = find.value(0).toString();

    SqliteStatement columns(db_, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid"));
    columns.bind(1, info.name);
    std::vector<std::pair<int, QString>> keyColumns;
    while (columns.step()) {
        SqlColumnInfo c;
        c.name = columns.value(0).toString();
        c.declaredType = columns.value(1).toString();
        c.notNull = columns.value(2).toLongLong() != 0;
        const int pk = static_cast<int>(columns.value(3).toLongLong());
        c.primaryKey = pk > 0;
        if (pk > 0)
            keyColumns.emplace_back(pk, c.name);
        info.columns.push_back(c);
    }
    std::sort(keyColumns.begin(), keyColumns.end());
    for (const auto &k : keyColumns)
        info.primaryKey.append(k.second);
    if (info.primaryKey.size() == 1) {
        const SqlColumnInfo *pk = info.column(info.primaryKey.first());
        info.primaryKeyIsEngineKey = pk && pk->declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    }

    SqliteStatement indexes(db_, QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?1) ORDER BY seq DESC"));
    indexes.bind(1, info.name);
    while (indexes.step()) {
        SqlIndexInfo index;
        index.name = indexes.value(0).toString();
        index.unique = indexes.value(1).toLongLong() != 0;
        SqliteStatement parts(db_, QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
        parts.bind(1, index.name);
        while (parts.step())
            index.columns.append(parts.value(0).toString());
        info.indexes.push_back(index);
    }
    return info;
}

void SqliteDriver::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(db_, milliseconds);
}

namespace {
QString savepointName(size_t level)
{
    return QStringLiteral("durf_%1").arg(level);
}
} // namespace

// IMMEDIATE takes the write lock at once: a deferred transaction that read first and then
// wants to write fails without waiting when another writer got there meanwhile.
void SqliteDriver::begin()
{
    // Inside a transaction, even one begun by plain SQL, a level is a savepoint.
    const bool savepoint = !sqlite3_get_autocommit(db_);
    // Run as cached statements: every save begins and ends a transaction, and compiling these
    // anew each time costs more than running them.
    execute(savepoint ? QStringLiteral("SAVEPOINT ") + savepointName(levels_.size()) : QStringLiteral("BEGIN IMMEDIATE"),
            QVariantList());
    levels_.push_back(savepoint);
}

void SqliteDriver::commit()
{
    if (levels_.empty())
        throw EDatabaseError(QStringLiteral("No transaction to commit"));
    try {
        execute(levels_.back() ? QStringLiteral("RELEASE ") + savepointName(levels_.size() - 1) : QStringLiteral("COMMIT"),
                QVariantList());
    } catch (...) {
        rollback();
        throw;
    }
    levels_.pop_back();
}

void SqliteDriver::rollback() noexcept
{
    if (levels_.empty())
        return;
    const bool savepoint = levels_.back();
    levels_.pop_back();
    ++rollbacks_;
    // Some failures (a full disk, an I/O error) end the whole transaction in the engine
    // already; there is nothing left to undo then.
    if (sqlite3_get_autocommit(db_))
        return;
    const QByteArray sql = savepoint ? (QStringLiteral("ROLLBACK TO ") + savepointName(levels_.size()) +
                                        QStringLiteral("; RELEASE ") + savepointName(levels_.size()))
                                           .toUtf8()
                                     : QByteArrayLiteral("ROLLBACK");
    sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr);
}
