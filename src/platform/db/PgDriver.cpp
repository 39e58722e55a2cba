// SPDX-License-Identifier: MIT
#include "platform/db/PgDriver.h"

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <type_traits>

namespace {
// Every entry point of the client library the driver calls.
#define DURF_PQ_ENTRY_POINTS(X)                                                                                        \
    X(PQbackendPID) X(PQclear) X(PQcmdTuples) X(PQconnectdb) X(PQconninfoFree) X(PQconninfoParse) X(PQerrorMessage)    \
    X(PQexec) X(PQexecPrepared) X(PQfinish) X(PQfname) X(PQfreemem) X(PQftable) X(PQftablecol) X(PQftype)              \
    X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQnfields) X(PQntuples) X(PQprepare) X(PQreset)                      \
    X(PQresultErrorField) X(PQresultStatus) X(PQsetClientEncoding) X(PQsetNoticeProcessor) X(PQstatus)                 \
    X(PQtransactionStatus) X(PQunescapeBytea)

// Table of function pointers filled from the list above. Taking each type from libpq-fe.h with
// decltype keeps the calls type-checked although the program does not link against the library. A
// new libpq call has to be added to the list before pq() can offer it.
struct ClientLibrary {
    void *handle = nullptr;
#define DURF_PQ_POINTER(name) decltype(&::name) name = nullptr;
    DURF_PQ_ENTRY_POINTS(DURF_PQ_POINTER)
#undef DURF_PQ_POINTER
};

// Gives a library that will not load the Connection kind, so callers handle it like a server that
// cannot be reached.
EDBEngineError clientLibraryError(const char *file, const QString &why)
{
    return EDBEngineError(QStringLiteral("Kan geen verbinding maken met de databaseserver: de PostgreSQL-clientbibliotheek "
                                         "%1 is niet te gebruiken (%2)")
                              .arg(QString::fromLocal8Bit(file), why),
                          DbErrorKind::Connection);
}

// The driver's library stays open for good: results and connections may outlive any one driver.
ClientLibrary openClientLibrary(const char *file)
{
    // RTLD_NOW binds the library's symbols at once, so an unresolved dependency fails here rather
    // than at some later call.
    void *handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw clientLibraryError(file, QString::fromLocal8Bit(dlerror()).trimmed());
    ClientLibrary library;
    library.handle = handle;
    // Remembers only the first absent name, for the message; resolving goes on through the list
    // and the failure is raised once at the end.
    const char *missing = nullptr;
    const auto resolve = [&](auto &pointer, const char *name) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(handle, name));
        if (!pointer && !missing)
            missing = name;
    };
#define DURF_PQ_RESOLVE(name) resolve(library.name, #name);
    DURF_PQ_ENTRY_POINTS(DURF_PQ_RESOLVE)
#undef DURF_PQ_RESOLVE
    if (missing) {
        // No ClientLibrary leaves this function on failure, so the handle has to be closed here.
        // On success it passes to the caller.
        dlclose(handle);
        throw clientLibraryError(file, QStringLiteral("%1 ontbreekt").arg(QString::fromLatin1(missing)));
    }
    return library;
}

// Loaded by the first connection, so a process that only ever opens SQLite files never
// maps the client library nor the two dozen libraries it needs. A failed load is tried
// again by the next connection.
const ClientLibrary &pq()
{
    static const ClientLibrary library = openClientLibrary(PgDriver::ClientLibraryFile);
    return library;
}

// Type numbers of the server's built-in types (pg_type.oid), fixed since long.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    NumericOid = 1700,
};

// The five-character SQLSTATE as one number, six bits a character, as the server packs it.
int packSqlState(const char *state)
{
    // Example: "23505" gives 2 + (3 << 6) + (5 << 12) + (0 << 18) + (5 << 24) = 83906754. A null
    // state gives 0 and a shorter one packs the characters it has.
    int code = 0;
    for (int i = 0; state && i < 5 && state[i]; ++i)
        code |= ((state[i] - '0') & 0x3f) << (6 * i);
    return code;
}

// Sorts SQLSTATEs by what a caller can do about them. Busy covers lock timeouts, deadlocks,
// serialization failures and objects in use; Constraint covers integrity violations (class 23) and
// bad data (class 22). The Connection kind has an effect inside the driver as well: it is what
// makes run() and execute() attempt a reconnect.
DbErrorKind errorKind(const QByteArray &state)
{
    if (state == "55P03" || state == "40P01" || state == "40001" || state == "55006")
        return DbErrorKind::Busy;
    if (state.startsWith("23") || state.startsWith("22"))
        return DbErrorKind::Constraint;
    if (state == "42P01" || state == "42703" || state == "42704" || state == "3F000")
        return DbErrorKind::MissingObject;
    if (state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03" || state == "28000" ||
        state == "28P01" || state == "3D000")
        return DbErrorKind::Connection;
    return DbErrorKind::Other;
}

// The server keeps unquoted names in lower case; the tables' fields are known by the
// upper-case names the suite gives them. A name with capitals of its own stays as it is.
QString fieldName(const char *stored)
{
    // "order_id" becomes "ORDER_ID", while "OrderId" is left alone. Result columns and readTable()
    // both pass through here, so the two sources agree on a column's name.
    const QString name = QString::fromUtf8(stored);
    return name == name.toLower() ? name.toUpper() : name;
}

// Trimmed because libpq ends its messages with a line break. The text belongs to the connection,
// so it must be copied before PQfinish or a further call on that connection.
QString connectionMessage(pg_conn *conn)
{
    return QString::fromUtf8(pq().PQerrorMessage(conn)).trimmed();
}

// Frees a result through the loaded library, which allocated it. A result is separate from its
// connection and can still be read after other statements have run.
struct ResultDeleter {
    void operator()(PGresult *r) const { pq().PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// The failure a result reports, raised with its kind; a lost connection is one too.
void check(pg_conn *conn, const ResultPtr &result)
{
    // libpq hands back a null pointer when it could not even build a result, for instance when out
    // of memory, so null counts as a fatal error.
    const ExecStatusType status = result ? pq().PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    const char *state = result ? pq().PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = result ? pq().PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = primary ? QString::fromUtf8(primary) : connectionMessage(conn);
    // An error without SQLSTATE was not sent by the server but made by the client library, so it
    // is treated as a connection failure. The connection's status is tested too, because a server
    // that shuts down can send a proper SQLSTATE first.
    if (!state || pq().PQstatus(conn) == CONNECTION_BAD)
        throw EDBEngineError(message.isEmpty() ? QStringLiteral("The connection to the database server was lost")
                                               : message,
                             DbErrorKind::Connection, state ? packSqlState(state) : 0);
    throw EDBEngineError(message, errorKind(QByteArray(state)), packSqlState(state));
}

// Turns one cell into a QVariant by the column's type number. It relies on runOnce() asking for
// results in text format; binary cells would be misread here.
QVariant fromText(const PGresult *r, int row, int column)
{
    if (pq().PQgetisnull(r, row, column))
        return QVariant();
    const char *text = pq().PQgetvalue(r, row, column);
    const int length = pq().PQgetlength(r, row, column);
    switch (pq().PQftype(r, column)) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return QVariant(QByteArray(text, length).toLongLong());
    case BoolOid:
        // Booleans arrive as "t" or "f" and become 1 or 0, the same qlonglong type as the integer
        // columns.
        return QVariant(static_cast<qlonglong>(text[0] == 't' ? 1 : 0));
    case Float4Oid:
    case Float8Oid:
        return QVariant(QByteArray(text, length).toDouble());
    case NumericOid: {
        // A sum of money columns: exact while it is whole.
        const QByteArray digits(text, length);
        // "1234" gives the integer 1234 and "12.5" the double 12.5. A whole number too large for
        // 64 bits fails toLongLong as well and also ends up as a double.
        bool whole = false;
        const qlonglong n = digits.toLongLong(&whole);
        return whole ? QVariant(n) : QVariant(digits.toDouble());
    }
    case ByteaOid: {
        size_t size = 0;
        // PQunescapeBytea allocates a new buffer. The bytes are copied into the QByteArray first,
        // then the buffer goes back through PQfreemem.
        unsigned char *bytes = pq().PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray value(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));
        pq().PQfreemem(bytes);
        return QVariant(value);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// A value as the server reads it in text form; binary only for byte arrays.
struct Parameter {
    // Owns the bytes that runOnce() passes to libpq by pointer, so it has to outlive that call.
    QByteArray bytes;
    bool null = false;
    bool binary = false;
};

// The flags in the returned braces are null and binary, in that order.
Parameter toParameter(const QVariant &value)
{
    switch (sqlValueKind(value)) {
    case SqlValueKind::Null:
        return {QByteArray(), true, false};
    case SqlValueKind::Integer:
        return {QByteArray::number(sqlInteger(value)), false, false};
    case SqlValueKind::Unsigned:
        return {QByteArray::number(value.toULongLong()), false, false};
    case SqlValueKind::Real:
        // Seventeen significant digits are enough for a double to come back from text unchanged:
        // 0.1 is sent as "0.10000000000000001".
        return {QByteArray::number(value.toDouble(), 'g', 17), false, false};
    case SqlValueKind::Bytes:
        // Sent raw with its length, so zero bytes survive and no escaping is needed.
        return {value.toByteArray(), false, true};
    case SqlValueKind::Text:
        break;
    }
    return {value.toString().toUtf8(), false, false};
}

// The declared type for columns where only the type number is known. Types not listed, text among
// them, give an empty string.
QString declaredTypeOf(Oid type)
{
    switch (type) {
    case Int2Oid:
    case Int4Oid:
        return QStringLiteral("INTEGER");
    case Int8Oid:
        return QStringLiteral("BIGINT");
    case Float4Oid:
    case Float8Oid:
        return QStringLiteral("DOUBLE");
    case NumericOid:
        return QStringLiteral("NUMERIC");
    default:
        return QString();
    }
}
} // namespace

// Lets a statement hold its rows through a shared_ptr; the libpq result is freed when the last
// holder lets go.
struct PgDriver::Result {
    ResultPtr result;
};

namespace {
// Runs when first stepped, with the values bound until then.
class PgStatement : public SqlStatement {
public:
    PgStatement(std::shared_ptr<PgDriver> driver, QString sql) : driver_(std::move(driver)), sql_(std::move(sql)) {}

    // Positions count from 1. Binding position 3 first grows the list to three and leaves 1 and 2
    // as invalid QVariants. Values bound after the first step() have no effect on the rows already
    // fetched.
    void bind(int position, const QVariant &value) override
    {
        if (position < 1)
            throw EDatabaseError(QStringLiteral("Parameter position %1 out of range").arg(position));
        if (values_.size() < position)
            values_.resize(position);
        values_[position - 1] = value;
    }
    // The first call runs the statement and fetches the whole result; later calls only move the
    // row index. A statement that returns no rows, such as an UPDATE, therefore does its work on
    // the first call and returns false.
    bool step() override
    {
        if (!result_) {
            result_ = driver_->run(sql_, values_);
            row_ = -1;
        }
        ++row_;
        return row_ < pq().PQntuples(result_->result.get());
    }
    int columnCount() const override { return result_ ? pq().PQnfields(result_->result.get()) : 0; }
    QVariant value(int column) const override
    {
        // Before the first step(), after the last row and after reset() there is no current row,
        // and the value reads as null.
        if (!result_ || row_ < 0 || row_ >= pq().PQntuples(result_->result.get()))
            return QVariant();
        return fromText(result_->result.get(), row_, column);
    }
    QString columnName(int column) const override
    {
        return result_ ? fieldName(pq().PQfname(result_->result.get(), column)) : QString();
    }
    // Gives the declared type only once the statement has run. For a column that comes straight
    // from a table, each call runs a further query, so callers looping over rows should keep the
    // answer.
    QString columnDeclaredType(int column) const override
    {
        if (!result_)
            return QString();
        const PGresult *r = result_->result.get();
        // A column read straight from a table says what its table declares (money).
        if (pq().PQftable(r, column) != InvalidOid) {
            // PQftype reports a domain as its base type, which would hide the money domain. The
            // catalog row of the source column still carries the domain's name. This lookup goes
            // through run() like other prepared statements, so onStatement sees it too.
            auto declared = driver_->prepare(QStringLiteral(
                "SELECT t.typname FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                "WHERE a.attrelid = $1::oid AND a.attnum = $2"));
            declared->bind(1, static_cast<qlonglong>(pq().PQftable(r, column)));
            declared->bind(2, pq().PQftablecol(r, column));
            if (declared->step() && declared->value(0).toString() == PgMoneyDomain)
                return QStringLiteral("MONEY");
        }
        return declaredTypeOf(pq().PQftype(r, column));
    }
    // Drops the bound values along with the rows, so they must be bound again before the next
    // step(). The row index needs no reset here because step() sets it when it runs the statement.
    void reset() override
    {
        result_.reset();
        values_.clear();
    }

private:
    // Keeps the driver, and with it the connection, alive for as long as the statement exists.
    std::shared_ptr<PgDriver> driver_;
    QString sql_;
    QVariantList values_;
    std::shared_ptr<PgDriver::Result> result_;
    int row_ = -1;
};
} // namespace

// Tests that a library loads and has the needed entry points, without connecting; throws the same
// error a connection would. dlopen counts its users, so closing this handle does not unload a
// library pq() already holds.
void PgDriver::checkClientLibrary(const char *file)
{
    dlclose(openClientLibrary(file).handle);
}

// Checks the connection data before connecting, then returns a configured driver. Failures are
// raised with the Connection kind.
std::shared_ptr<PgDriver> PgDriver::open(const QString &conninfo)
{
    pq();
    char *error = nullptr;
    PQconninfoOption *options = pq().PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        pq().PQfreemem(error);
        throw EDBEngineError(QStringLiteral("Onjuiste verbindingsgegevens van de database: %1").arg(message),
                             DbErrorKind::Connection);
    }
    bool namesPassword = false;
    // PQconninfoParse fills in only what the string itself sets, in key=value or URI form, so a
    // PGPASSWORD in the environment does not trigger the refusal. An empty password passes.
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
            namesPassword = true;
    // Freed before the throw below, which would otherwise leak the array.
    pq().PQconninfoFree(options);
    if (namesPassword)
        throw EDBEngineError(QStringLiteral("De verbindingsgegevens van de database noemen een wachtwoord; dat hoort "
                                            "in het wachtwoordbestand (~/.pgpass) of de omgeving (PGPASSWORD)"),
                             DbErrorKind::Connection);

    pg_conn *conn = pq().PQconnectdb(conninfo.toUtf8().constData());
    if (!conn)
        throw EDBEngineError(QStringLiteral("out of memory"), DbErrorKind::Connection);
    // A failed attempt still returns a connection object. It holds the reason, so the message is
    // read first and PQfinish follows.
    if (pq().PQstatus(conn) != CONNECTION_OK) {
        const QString message = connectionMessage(conn);
        pq().PQfinish(conn);
        // The message can quote conninfo because data with a non-empty password was refused above.
        throw EDBEngineError(QStringLiteral("Kan geen verbinding maken met de databaseserver (%1): %2").arg(conninfo, message),
                             DbErrorKind::Connection);
    }
    // The driver owns the connection from here: if configure() throws, the destructor closes it.
    std::shared_ptr<PgDriver> driver(new PgDriver(conn, conninfo));
    driver->configure();
    return driver;
}

PgDriver::PgDriver(pg_conn *conn, QString conninfo) : conn_(conn), conninfo_(std::move(conninfo)) {}

PgDriver::~PgDriver()
{
    pq().PQfinish(conn_);
}

// The number changes when reconnect() opens a new session.
int PgDriver::backendPid() const
{
    return pq().PQbackendPID(conn_);
}

// What every session of the engine runs under; set again after a reconnect.
void PgDriver::configure()
{
    // The driver converts with toUtf8 and fromUtf8 throughout, so the session has to use the same
    // encoding.
    pq().PQsetClientEncoding(conn_, "UTF8");
    // Messages in the server's words but without its notices on stderr.
    pq().PQsetNoticeProcessor(conn_, [](void *, const char *) {}, nullptr);
    setBusyTimeout(busyTimeoutMs_);
}

// Returns true only when a lost connection was reopened. A Connection error on a link that is
// still up gives false, and the caller then passes the error on.
bool PgDriver::reconnect()
{
    if (pq().PQstatus(conn_) != CONNECTION_BAD)
        return false;
    // PQreset reconnects with the original parameters and keeps the same pg_conn, so conn_ stays
    // valid.
    pq().PQreset(conn_);
    if (pq().PQstatus(conn_) != CONNECTION_OK)
        return false;
    // Prepared statements live in the server session and went with it; keeping the names would
    // make the next PQexecPrepared fail.
    prepared_.clear();
    ++schemaVersion_;
    configure();
    return true;
}

// Nothing is sent here, so a mistake in the SQL shows up at the first step().
std::unique_ptr<SqlStatement> PgDriver::prepare(const QString &sql)
{
    return std::make_unique<PgStatement>(shared_from_this(), sql);
}

// Runs a statement and repeats it once if the connection was lost and could be reopened.
// onStatement hears of it once, even when it is sent twice.
std::shared_ptr<PgDriver::Result> PgDriver::run(const QString &sql, const QVariantList &values)
{
    if (onStatement)
        onStatement(sql, values);
    try {
        return runOnce(sql, values);
    } catch (const EDBEngineError &e) {
        // Only outside a transaction: inside one, what it did so far went with the connection.
        if (e.kind() != DbErrorKind::Connection || depth_ > 0 || !reconnect())
            throw;
    }
    return runOnce(sql, values);
}

// Prepares the text on first use, keyed by the exact SQL string, then executes it with the given
// values. Reusing one text with different values saves a parse and a round trip.
std::shared_ptr<PgDriver::Result> PgDriver::runOnce(const QString &sql, const QVariantList &values)
{
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        // One-off statements must not pile up on the server for the connection's lifetime.
        if (prepared_.size() >= 256 && pq().PQtransactionStatus(conn_) == PQTRANS_IDLE) {
            // Only when idle, since a failed transaction refuses the command. During a transaction
            // the list may grow past 256.
            ResultPtr done(pq().PQexec(conn_, "DEALLOCATE ALL"));
            check(conn_, done);
            prepared_.clear();
        }
        // The list's size makes the name unique: with 4 statements known and schemaVersion_ 7 the
        // next is "durf_4_7". The count restarts at 0 only after the server's own statements are
        // gone.
        const QByteArray name = "durf_" + QByteArray::number(static_cast<qulonglong>(prepared_.size())) + "_" +
                                QByteArray::number(schemaVersion_);
        // No parameter types are given, so the server infers them from the SQL; a query may need a
        // cast such as $1::oid.
        ResultPtr made(pq().PQprepare(conn_, name.constData(), sql.toUtf8().constData(), 0, nullptr));
        check(conn_, made);
        // Recorded only after the check, so a statement that failed to prepare is tried afresh
        // next time.
        found = prepared_.emplace(sql, name).first;
    }
    std::vector<Parameter> parameters;
    parameters.reserve(static_cast<size_t>(values.size()));
    for (const QVariant &v : values)
        parameters.push_back(toParameter(v));
    // These pointers refer to the bytes inside parameters, which must stay unchanged until
    // PQexecPrepared returns. A null pointer means SQL NULL; libpq uses the lengths only for
    // binary values.
    std::vector<const char *> texts;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Parameter &p : parameters) {
        texts.push_back(p.null ? nullptr : p.bytes.constData());
        lengths.push_back(static_cast<int>(p.bytes.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    auto result = std::make_shared<Result>();
    // The final 0 asks for text results, the form fromText() reads.
    result->result.reset(pq().PQexecPrepared(conn_, found->second.constData(), static_cast<int>(parameters.size()),
                                        texts.data(), lengths.data(), formats.data(), 0));
    check(conn_, result->result);
    return result;
}

void PgDriver::execute(const QString &sql)
{
    // Plain text runs here (the schema's statements among them): what is known of tables
    // may have changed.
    ++schemaVersion_;
    // PQexec accepts several statements in one string, which a prepared statement does not. This
    // path neither fills prepared_ nor calls onStatement.
    const QByteArray text = sql.toUtf8();
    ResultPtr result(pq().PQexec(conn_, text.constData()));
    try {
        check(conn_, result);
    } catch (const EDBEngineError &e) {
        // Same rule as in run(): one repeat, and only outside a transaction.
        if (e.kind() != DbErrorKind::Connection || depth_ > 0 || !reconnect())
            throw;
        result.reset(pq().PQexec(conn_, text.constData()));
        check(conn_, result);
    }
}

int PgDriver::execute(const QString &sql, const QVariantList &values)
{
    const auto result = run(sql, values);
    // The count is an empty string for commands that affect no rows, such as BEGIN, and toInt
    // makes that 0.
    return QByteArray(pq().PQcmdTuples(result->result.get())).toInt();
}

void PgDriver::setBusyTimeout(int milliseconds)
{
    // Remembered before it is sent, because configure() applies it again after a reconnect.
    busyTimeoutMs_ = milliseconds;
    // 0 would wait for ever here; a busy timeout of 0 means not to wait.
    const QByteArray sql = "SET lock_timeout = " + QByteArray::number(std::max(1, milliseconds));
    // Sent directly rather than through execute(): reconnect() calls this by way of configure(),
    // so it must not start a reconnect itself, and it does not change schemaVersion_.
    ResultPtr result(pq().PQexec(conn_, sql.constData()));
    check(conn_, result);
}

// Read afresh at every call, in one round trip: another workstation may have made or
// changed a table meanwhile, and the server has no cheap sign that it did.
std::optional<SqlTableInfo> PgDriver::table(const QString &name)
{
    return readTable(name);
}

std::optional<SqlTableInfo> PgDriver::readTable(const QString &name)
{
    // Returns one row: the stored name, then JSON arrays of columns, primary key columns and other
    // indexes. Only ordinary and partitioned tables of the current schema count, compared without
    // regard to case. If both $1 and $2 match a table, the ORDER BY puts the $1 match first. WITH
    // ORDINALITY keeps key columns in key order, which can differ from table order.
    auto find = prepare(QStringLiteral(
        "SELECT c.relname, "
        "(SELECT json_agg(json_build_array(a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, t.typname, "
        "  a.attnum = ANY (COALESCE(p.indkey::int2[], '{}'))) ORDER BY a.attnum) "
        "  FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
        "  WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped), "
        "(SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(p.indkey::int2[]) WITH ORDINALITY k(attnum, ord) "
        "  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum), "
        "(SELECT json_agg(json_build_array(ic.relname, i.indisunique, ARRAY(SELECT a.attname FROM "
        "  unnest(i.indkey::int2[]) WITH ORDINALITY k(attnum, ord) JOIN pg_attribute a ON a.attrelid = c.oid "
        "  AND a.attnum = k.attnum ORDER BY k.ord))) "
        "  FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid WHERE i.indrelid = c.oid AND NOT i.indisprimary) "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_index p ON p.indrelid = c.oid AND p.indisprimary "
        "WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema() "
        "AND (lower(c.relname) = lower($1) OR lower(c.relname) = lower($2)) "
        "ORDER BY lower(c.relname) = lower($1) DESC LIMIT 1"));
    find->bind(1, stripTableExtension(name));
    find->bind(2, name);
    if (!find->step())
        return std::nullopt;
    // json_agg over no rows is NULL, which parses to an empty array, so a table without a primary
    // key or further indexes simply skips the matching loop.
    const auto json = [&](int column) { return QJsonDocument::fromJson(find->value(column).toString().toUtf8()).array(); };
    const auto named = [](const QJsonValue &v) { return fieldName(v.toString().toUtf8().constData()); };
    SqlTableInfo info;
    info.name = find->value(0).toString();
    for (const QJsonValue &value : json(1)) {
        // The positions follow json_build_array in the query: name, formatted type, not-null, type
        // name, part of the primary key.
        const QJsonArray column = value.toArray();
        SqlColumnInfo c;
        c.name = named(column.at(0));
        QString type = column.at(1).toString().toUpper();
        // "character varying(20)" becomes "VARCHAR(20)". A money column is recognised by its type
        // name instead, because its formatted type is that of the domain.
        type.replace(QLatin1String("CHARACTER VARYING"), QLatin1String("VARCHAR"));
        c.declaredType = column.at(3).toString() == PgMoneyDomain ? QStringLiteral("MONEY") : type;
        c.notNull = column.at(2).toBool();
        c.primaryKey = column.at(4).toBool();
        info.columns.push_back(c);
    }
    for (const QJsonValue &value : json(2))
        info.primaryKey.append(named(value));
    // The engine key is a single INTEGER or BIGINT column; a composite key or a SMALLINT one does
    // not qualify.
    if (info.primaryKey.size() == 1) {
        const SqlColumnInfo *pk = info.column(info.primaryKey.first());
        info.primaryKeyIsEngineKey = pk && (pk->declaredType == QLatin1String("INTEGER") ||
                                            pk->declaredType == QLatin1String("BIGINT"));
    }
    for (const QJsonValue &value : json(3)) {
        const QJsonArray index = value.toArray();
        SqlIndexInfo i;
        i.name = index.at(0).toString();
        i.unique = index.at(1).toBool();
        // Parts of an index that are expressions match no column in the query, so they are absent
        // from this list.
        for (const QJsonValue &c : index.at(2).toArray())
            i.columns.append(named(c));
        info.indexes.push_back(i);
    }
    // The query gives the indexes in no fixed order; sorting by name makes the result repeatable.
    std::sort(info.indexes.begin(), info.indexes.end(),
              [](const SqlIndexInfo &a, const SqlIndexInfo &b) { return a.name < b.name; });
    return info;
}

namespace {
// The level is the depth at which begin() set the savepoint. begin(), commit() and rollback() must
// derive the same number, or they would address the wrong savepoint.
QByteArray savepointName(int level)
{
    return "durf_" + QByteArray::number(level);
}
} // namespace

// Nests by savepoint: the first call sends BEGIN, the second SAVEPOINT durf_1, the third SAVEPOINT
// durf_2. The depth rises only after the server accepted the command, so a failed begin() needs no
// rollback().
void PgDriver::begin()
{
    // Read committed: each statement sees what was committed before it started, so a
    // statement run after taking a row's lock sees every write that held it before.
    if (depth_ == 0)
        execute(QStringLiteral("BEGIN"), {});
    else
        execute(QString::fromLatin1("SAVEPOINT " + savepointName(depth_)), {});
    ++depth_;
}

// Ends the innermost level; only the outermost makes the work permanent. When it throws from
// inside the try block, that level has already been rolled back, so the caller must not roll it
// back again.
void PgDriver::commit()
{
    if (depth_ == 0)
        throw EDatabaseError(QStringLiteral("No transaction to commit"));
    try {
        if (depth_ == 1) {
            // A failed transaction answers COMMIT with a rollback, not an error.
            if (pq().PQtransactionStatus(conn_) == PQTRANS_INERROR)
                throw EDBEngineError(QStringLiteral("The transaction failed and was rolled back"));
            execute(QStringLiteral("COMMIT"), {});
        } else {
            // At depth 2 this releases durf_1, the savepoint set when the depth was still 1.
            execute(QString::fromLatin1("RELEASE SAVEPOINT " + savepointName(depth_ - 1)), {});
        }
    } catch (...) {
        rollback();
        throw;
    }
    --depth_;
}

void PgDriver::rollback() noexcept
{
    if (depth_ == 0)
        return;
    // Lowered first, so depth_ is again the level begin() used for the savepoint name.
    --depth_;
    // A connection lost on the way took the transaction with it.
    if (pq().PQtransactionStatus(conn_) == PQTRANS_IDLE || pq().PQstatus(conn_) != CONNECTION_OK) {
        // With no transaction left on the server, the outer levels are gone as well, and their
        // later rollback() calls return at once.
        depth_ = 0;
        return;
    }
    // Going from depth 2 to 1 sends "ROLLBACK TO SAVEPOINT durf_1; RELEASE SAVEPOINT durf_1".
    // Rolling back to a savepoint keeps it in place, hence the release.
    const QByteArray sql = depth_ == 0 ? QByteArrayLiteral("ROLLBACK")
                                       : "ROLLBACK TO SAVEPOINT " + savepointName(depth_) + "; RELEASE SAVEPOINT " +
                                             savepointName(depth_);
    // The outcome is dropped because this function is noexcept and also runs while another error
    // is being handled.
    pq().PQclear(pq().PQexec(conn_, sql.constData()));
}
