// SPDX-License-Identifier: MIT
#include "platform/db/PgDriver.h"

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"

#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <type_traits>

namespace {
// Every entry point of the client library the driver calls.
#define DURF_PQ_ENTRY_POINTS(X)                                                                                        \
    X(PQbackendPID) X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdbParams) X(PQconninfoFree) X(PQconsumeInput)  \
    X(PQconninfoParse) X(PQenterPipelineMode) X(PQerrorMessage) X(PQexec) X(PQexitPipelineMode) X(PQfinish) X(PQfname) \
    X(PQfreemem) X(PQftable) X(PQftablecol) X(PQftype) X(PQgetisnull) X(PQgetlength) X(PQgetResult) X(PQgetvalue)      \
    X(PQnfields) X(PQntuples) X(PQpipelineSync) X(PQreset) X(PQresultErrorField) X(PQresultStatus) X(PQsendPrepare)    \
    X(PQsendQueryParams) X(PQsendQueryPrepared) X(PQsetNoticeProcessor) X(PQstatus) X(PQtransactionStatus)             \
    X(PQunescapeBytea)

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

// The server's condition codes (SQLSTATE) the driver tells apart, by their names in the
// server's documentation; a class is the codes' first two characters.
namespace SqlState {
constexpr const char *LockNotAvailable = "55P03";
constexpr const char *DeadlockDetected = "40P01";
constexpr const char *SerializationFailure = "40001";
constexpr const char *ObjectInUse = "55006";
constexpr const char *IntegrityConstraintViolationClass = "23";
constexpr const char *DataExceptionClass = "22";
constexpr const char *UndefinedTable = "42P01";
constexpr const char *UndefinedColumn = "42703";
constexpr const char *UndefinedObject = "42704";
constexpr const char *InvalidSchemaName = "3F000";
constexpr const char *ConnectionExceptionClass = "08";
constexpr const char *AdminShutdown = "57P01";
constexpr const char *CrashShutdown = "57P02";
constexpr const char *CannotConnectNow = "57P03";
constexpr const char *InvalidAuthorizationSpecification = "28000";
constexpr const char *InvalidPassword = "28P01";
constexpr const char *InvalidCatalogName = "3D000";
constexpr const char *DivisionByZero = "22012";
} // namespace SqlState

DbErrorKind errorKind(const QByteArray &state)
{
    using namespace SqlState;
    const auto is = [&](std::initializer_list<const char *> codes) {
        return std::any_of(codes.begin(), codes.end(), [&](const char *code) { return state == code; });
    };
    if (is({LockNotAvailable, DeadlockDetected, SerializationFailure, ObjectInUse}))
        return DbErrorKind::Busy;
    if (state.startsWith(IntegrityConstraintViolationClass) || state.startsWith(DataExceptionClass))
        return DbErrorKind::Constraint;
    if (is({UndefinedTable, UndefinedColumn, UndefinedObject, InvalidSchemaName}))
        return DbErrorKind::MissingObject;
    if (state.startsWith(ConnectionExceptionClass) ||
        is({AdminShutdown, CrashShutdown, CannotConnectNow, InvalidAuthorizationSpecification, InvalidPassword,
            InvalidCatalogName}))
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
// The failure a result reports, with its kind; a lost connection is one too.
EDBEngineError engineError(pg_conn *conn, const ResultPtr &result)
{
    const char *state = result ? pq().PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = result ? pq().PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = primary ? QString::fromUtf8(primary) : connectionMessage(conn);
    if (!state || pq().PQstatus(conn) == CONNECTION_BAD)
        return EDBEngineError(message.isEmpty() ? QStringLiteral("The connection to the database server was lost")
                                                : message,
                              DbErrorKind::Connection, state ? packSqlState(state) : 0);
    return EDBEngineError(message, errorKind(QByteArray(state)), packSqlState(state));
}

void check(pg_conn *conn, const ResultPtr &result)
{
    const ExecStatusType status = result ? pq().PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    throw engineError(conn, result);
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

    void bind(int position, const QVariant &value) override
    {
        if (position < 1)
            throw EDatabaseError(QStringLiteral("Parameter position %1 out of range").arg(position));
        if (values_.size() < position)
            values_.resize(position);
        values_[position - 1] = value;
    }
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
        if (!result_ || row_ < 0 || row_ >= pq().PQntuples(result_->result.get()))
            return QVariant();
        return fromText(result_->result.get(), row_, column);
    }
    QString columnName(int column) const override
    {
        return result_ ? fieldName(pq().PQfname(result_->result.get(), column)) : QString();
    }
    QString columnDeclaredType(int column) const override
    {
        if (!result_)
            return QString();
        const PGresult *r = result_->result.get();
        // A column read straight from a table says what its table declares (money).
        if (pq().PQftable(r, column) != InvalidOid &&
            driver_->isMoneyColumn(pq().PQftable(r, column), pq().PQftablecol(r, column)))
            return QStringLiteral("MONEY");
        return declaredTypeOf(pq().PQftype(r, column));
    }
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

namespace {
// The lock wait a connection starts with: sent in its start-up packet, so a new connection
// costs no statement for it.
constexpr int StartupBusyTimeoutMs = 2000;

QByteArray lockTimeoutSetting(int milliseconds)
{
    // 0 would wait for ever here; a busy timeout of 0 means not to wait.
    return QByteArray::number(std::max(1, milliseconds));
}

EDBEngineError connectionLost(const QString &detail)
{
    return EDBEngineError(QStringLiteral("De verbinding met de databaseserver is verbroken") +
                              (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)),
                          DbErrorKind::Connection);
}
} // namespace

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
    QByteArray givenOptions;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
            namesPassword = true;
        if (std::strcmp(o->keyword, "options") == 0 && o->val)
            givenOptions = o->val;
    }
    pq().PQconninfoFree(options);
    // Given here, the options would hide the environment's; they are kept.
    if (givenOptions.isEmpty())
        givenOptions = qgetenv("PGOPTIONS");
    if (namesPassword)
        throw EDBEngineError(QStringLiteral("De verbindingsgegevens van de database noemen een wachtwoord; dat hoort "
                                            "in het wachtwoordbestand (~/.pgpass) of de omgeving (PGPASSWORD)"),
                             DbErrorKind::Connection);

    // The session's settings travel in the start-up packet instead of as statements after
    // it: the encoding and the lock wait cost no round trip. Options the alias gives itself
    // come after ours, so they win.
    const QByteArray serverOptions = "-c lock_timeout=" + lockTimeoutSetting(StartupBusyTimeoutMs) +
                                     (givenOptions.isEmpty() ? QByteArray() : " " + givenOptions);
    const QByteArray connection = conninfo.toUtf8();
    const char *keywords[] = {"dbname", "client_encoding", "options", nullptr};
    const char *values[] = {connection.constData(), "UTF8", serverOptions.constData(), nullptr};
    pg_conn *conn = pq().PQconnectdbParams(keywords, values, 1);
    if (!conn)
        throw EDBEngineError(QStringLiteral("out of memory"), DbErrorKind::Connection);
    if (pq().PQstatus(conn) != CONNECTION_OK) {
        const QString message = connectionMessage(conn);
        pq().PQfinish(conn);
        throw EDBEngineError(QStringLiteral("Kan geen verbinding maken met de databaseserver (%1): %2").arg(conninfo, message),
                             DbErrorKind::Connection);
    }
    // Messages in the server's words but without its notices on stderr; the hook stays
    // with the connection through a reset.
    pq().PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    return std::shared_ptr<PgDriver>(new PgDriver(conn, conninfo));
}

PgDriver::PgDriver(pg_conn *conn, QString conninfo)
    : conn_(conn), conninfo_(std::move(conninfo)), busyTimeoutMs_(StartupBusyTimeoutMs)
{
}

PgDriver::~PgDriver()
{
    pq().PQfinish(conn_);
}

// The number changes when reconnect() opens a new session.
int PgDriver::backendPid() const
{
    return pq().PQbackendPID(conn_);
}

bool PgDriver::reconnect()
{
    if (pq().PQstatus(conn_) != CONNECTION_BAD)
        return false;
    pq().PQreset(conn_);
    if (pq().PQstatus(conn_) != CONNECTION_OK)
        return false;
    prepared_.clear();
    queued_.clear();
    catalog_.reset();
    ++schemaVersion_;
    // The start-up packet gave the new session the default wait; another one is set again.
    if (busyTimeoutMs_ != StartupBusyTimeoutMs)
        queue("SET lock_timeout = " + lockTimeoutSetting(busyTimeoutMs_));
    return true;
}

// Nothing is sent here, so a mistake in the SQL shows up at the first step().
std::unique_ptr<SqlStatement> PgDriver::prepare(const QString &sql)
{
    return std::make_unique<PgStatement>(shared_from_this(), sql);
}

void PgDriver::queue(QByteArray text, std::function<void(const PGresult *)> take)
{
    Queued q;
    q.text = std::move(text);
    if (take)
        q.take = [take = std::move(take)](const std::shared_ptr<Result> &r) { take(r->result.get()); };
    queued_.push_back(std::move(q));
}

void PgDriver::queue(const QString &sql, const QVariantList &values, std::function<void(std::shared_ptr<Result>)> take)
{
    Queued q;
    q.sql = sql;
    q.values = values;
    q.take = std::move(take);
    queued_.push_back(std::move(q));
}

std::shared_ptr<PgDriver::Result> PgDriver::run(const QString &sql, const QVariantList &values)
{
    if (onStatement)
        onStatement(sql, values);
    if (auto ahead = takeAhead(sql, values))
        return ahead;
    // A transaction whose BEGIN has not gone out yet has done nothing on the server: it can
    // start over on a new connection as well as a statement outside any transaction.
    const bool startsOver = depth_ == 0 || !begunOnServer_;
    const std::vector<Queued> queued = queued_;
    std::shared_ptr<Result> answer;
    const auto send = [&] {
        queue(sql, values, [&answer](std::shared_ptr<Result> r) { answer = std::move(r); });
        exchange();
        return answer;
    };
    try {
        return send();
    } catch (const EDBEngineError &e) {
        if (e.kind() != DbErrorKind::Connection || !startsOver || !reconnect())
            throw;
    }
    requeue(queued);
    return send();
}

// What waited went nowhere: it goes again on the new connection, but for what the new
// session was given anew.
void PgDriver::requeue(const std::vector<Queued> &items)
{
    for (const Queued &q : items)
        if (!q.text.startsWith("SET ") && q.text != "DEALLOCATE ALL")
            queued_.push_back(q);
}

// Sends everything queued in one pipeline, each statement with values prepared first when
// this connection has not seen it, and reads every answer: one round trip for all of it.
// The first failure is raised once every answer is in; what followed it was not run.
void PgDriver::exchange()
{
    std::vector<Queued> items = std::move(queued_);
    queued_.clear();
    if (items.empty())
        return;
    ++exchanges_;
    // One-off statements must not pile up on the server for the connection's lifetime.
    if (prepared_.size() >= 256 && depth_ == 0) {
        Queued q;
        q.text = "DEALLOCATE ALL";
        items.insert(items.begin(), std::move(q));
        prepared_.clear();
    }

    struct Sent {
        size_t item;
        bool prepare; // the statement's preparation, not its run
        QByteArray name;
    };
    std::vector<Sent> sent;
    std::unordered_map<QString, QByteArray> preparing; // in this pipeline
    // A connection the server or the network closed while it was idle is seen to be gone
    // before anything goes out on it (the read takes only what has arrived already): then
    // what this exchange carries is known never to have reached the server.
    unsent_ = !pq().PQconsumeInput(conn_) || pq().PQstatus(conn_) == CONNECTION_BAD;
    if (unsent_ || !pq().PQenterPipelineMode(conn_))
        throw connectionLost(connectionMessage(conn_));
    bool ok = true;
    for (size_t i = 0; i < items.size() && ok; ++i) {
        const Queued &q = items[i];
        if (q.sql.isEmpty()) {
            ok = pq().PQsendQueryParams(conn_, q.text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            sent.push_back({i, false, {}});
            continue;
        }
        QByteArray name;
        if (const auto found = prepared_.find(q.sql); found != prepared_.end()) {
            name = found->second;
        } else if (const auto made = preparing.find(q.sql); made != preparing.end()) {
            name = made->second;
        } else {
            name = "durf_" + QByteArray::number(static_cast<qulonglong>(prepared_.size() + preparing.size())) + "_" +
                   QByteArray::number(schemaVersion_);
            preparing.emplace(q.sql, name);
            ok = pq().PQsendPrepare(conn_, name.constData(), q.sql.toUtf8().constData(), 0, nullptr);
            sent.push_back({i, true, name});
        }
        std::vector<Parameter> parameters;
        parameters.reserve(static_cast<size_t>(q.values.size()));
        for (const QVariant &v : q.values)
            parameters.push_back(toParameter(v));
        std::vector<const char *> texts;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const Parameter &p : parameters) {
            texts.push_back(p.null ? nullptr : p.bytes.constData());
            lengths.push_back(static_cast<int>(p.bytes.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
        ok = ok && pq().PQsendQueryPrepared(conn_, name.constData(), static_cast<int>(parameters.size()), texts.data(),
                                            lengths.data(), formats.data(), 0);
        sent.push_back({i, false, {}});
    }
    ok = ok && pq().PQpipelineSync(conn_);

    // Every answer in the order sent, each followed by an end mark, then the sync's.
    std::vector<ResultPtr> answers;
    ResultPtr failure;
    size_t failed = sent.size();
    bool broken = !ok;
    while (!broken && answers.size() < sent.size()) {
        ResultPtr r(pq().PQgetResult(conn_));
        if (!r) {
            broken = pq().PQstatus(conn_) == CONNECTION_BAD;
            continue;
        }
        const ExecStatusType status = pq().PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_PIPELINE_ABORTED && !failure) {
            failure = std::move(r);
            failed = answers.size();
            answers.emplace_back();
        } else {
            answers.push_back(std::move(r));
        }
        if (pq().PQstatus(conn_) == CONNECTION_BAD)
            broken = true;
    }
    while (!broken) {
        ResultPtr r(pq().PQgetResult(conn_));
        if (r && pq().PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC)
            break;
        broken = pq().PQstatus(conn_) == CONNECTION_BAD;
    }
    pq().PQexitPipelineMode(conn_);
    // What went through is taken note of, also when something after it failed or the
    // connection went: a BEGIN that went through left a transaction to undo, its number says
    // later what became of it, a statement prepared stays prepared.
    for (size_t n = 0; n < sent.size() && n < failed && n < answers.size(); ++n) {
        const Queued &q = items[sent[n].item];
        if (!answers[n] || pq().PQresultStatus(answers[n].get()) == PGRES_PIPELINE_ABORTED)
            break;
        if (sent[n].prepare)
            prepared_.emplace(q.sql, sent[n].name);
        else if (q.take)
            q.take(std::make_shared<Result>(Result{std::move(answers[n])}));
    }
    if (broken || pq().PQstatus(conn_) == CONNECTION_BAD)
        throw connectionLost(connectionMessage(conn_));
    if (failure) {
        EDBEngineError error = engineError(conn_, failure);
        const Queued &failed_ = items[sent[failed].item];
        if (failed_.onFailure)
            failed_.onFailure(error);
        throw error;
    }
}

void PgDriver::execute(const QString &sql)
{
    // Plain text runs here (the schema's statements among them): what is known of tables
    // may have changed.
    ++schemaVersion_;
    catalog_.reset();
    flush();
    const QByteArray text = sql.toUtf8();
    ResultPtr result(pq().PQexec(conn_, text.constData()));
    try {
        check(conn_, result);
    } catch (const EDBEngineError &e) {
        if (e.kind() != DbErrorKind::Connection || depth_ > 0 || !reconnect())
            throw;
        flush();
        result.reset(pq().PQexec(conn_, text.constData()));
        check(conn_, result);
    }
}

// Sends what is queued on its own, for the few places that talk to the connection outside
// a pipeline.
void PgDriver::flush()
{
    exchange();
}

int PgDriver::execute(const QString &sql, const QVariantList &values)
{
    // A write: what was read before it may be what it changes.
    dropArrivedAhead();
    const auto result = run(sql, values);
    return QByteArray(pq().PQcmdTuples(result->result.get())).toInt();
}

// The answer of a statement sent ahead, asked of its driver when it is wanted before it has
// come.
class PgDriver::AheadAnswer : public SqlAnswer {
public:
    explicit AheadAnswer(std::function<void()> send) : send_(std::move(send)) {}
    int get() override { return arrived() ? QByteArray(pq().PQcmdTuples(result_->result.get())).toInt() : 0; }
    int rowCount() override { return arrived() ? pq().PQntuples(result_->result.get()) : 0; }
    QVariant value(int row, int column) override
    {
        return arrived() && row < rowCount() ? fromText(result_->result.get(), row, column) : QVariant();
    }
    void arrive(std::shared_ptr<PgDriver::Result> result) { result_ = std::move(result); }
    bool ready() const override { return result_ != nullptr; }

private:
    bool arrived()
    {
        if (!result_ && send_)
            send_();
        return result_ != nullptr;
    }
    std::function<void()> send_;
    std::shared_ptr<PgDriver::Result> result_;
};

// How long an answer read ahead serves: the rest of the action it was read for, the repaint
// that follows it.
constexpr int AheadLifetimeMs = 10000;

std::shared_ptr<SqlCount> PgDriver::executeAhead(const QString &sql, const QVariantList &values, SqlFailure onFailure)
{
    return sendAhead(sql, values, std::move(onFailure));
}

std::shared_ptr<SqlAnswer> PgDriver::runAhead(const QString &sql, const QVariantList &values)
{
    return sendAhead(sql, values, {});
}

// The write itself fails when its guard holds it back: its rows (none) meet a division by
// their count, which the server raises as it runs it, so the pipeline it went in stops there
// and the transaction cannot commit what followed.
std::shared_ptr<SqlAnswer> PgDriver::runGuardedAhead(const QString &sql, const QVariantList &values,
                                                     SqlFailure onFailure)
{
    const QString guarded = QStringLiteral("WITH written AS (%1) SELECT written.*, guard.one FROM written RIGHT JOIN "
                                           "(SELECT 1 / (SELECT count(*)::int FROM written) AS one) AS guard ON true")
                                .arg(sql);
    return sendAhead(guarded, values, [onFailure = std::move(onFailure)](EDBEngineError &e) {
        if (e.nativeCode() == packSqlState(SqlState::DivisionByZero)) {
            EDBEngineError conflict(GuardHeldBack, DbErrorKind::Conflict);
            if (onFailure)
                onFailure(conflict);
            throw conflict;
        }
        if (onFailure)
            onFailure(e);
    });
}

std::shared_ptr<PgDriver::AheadAnswer> PgDriver::sendAhead(const QString &sql, const QVariantList &values, SqlFailure onFailure)
{
    if (onStatement)
        onStatement(sql, values);
    // A write: what was read before it may be what it changes.
    dropArrivedAhead();
    std::weak_ptr<PgDriver> self = weak_from_this();
    auto answer = std::make_shared<AheadAnswer>([self] {
        if (const auto driver = self.lock())
            driver->flush();
    });
    queue(sql, values, [answer](std::shared_ptr<Result> r) { answer->arrive(std::move(r)); });
    queued_.back().onFailure = std::move(onFailure);
    return answer;
}

namespace {
// Values as the server receives them: an answer read ahead for 5 as an int serves 5 as a
// long long.
QByteArrayList sentForm(const QVariantList &values)
{
    QByteArrayList sent;
    for (const QVariant &v : values) {
        const Parameter p = toParameter(v);
        sent.append(p.null ? QByteArray() : (p.binary ? "b" : "t") + p.bytes);
    }
    return sent;
}
} // namespace

void PgDriver::readAhead(const QString &sql, const QVariantList &values)
{
    dropStaleAhead();
    const QByteArrayList sent = sentForm(values);
    for (const auto &a : ahead_)
        if (a->sql == sql && a->values == sent)
            return;
    auto ahead = std::make_shared<Ahead>(Ahead{sql, sent, nullptr});
    ahead_.push_back(ahead);
    queue(sql, values, [ahead](std::shared_ptr<Result> r) {
        ahead->result = std::move(r);
        ahead->arrived = true;
        ahead->since.start();
    });
}

// An answer read ahead serves the action under way; one that waited longer asks again.
void PgDriver::dropStaleAhead()
{
    ahead_.erase(std::remove_if(ahead_.begin(), ahead_.end(),
                                [](const auto &a) { return a->arrived && a->since.elapsed() > AheadLifetimeMs; }),
                 ahead_.end());
}

std::shared_ptr<PgDriver::Result> PgDriver::takeAhead(const QString &sql, const QVariantList &values)
{
    dropStaleAhead();
    if (ahead_.empty())
        return nullptr;
    const QByteArrayList sent = sentForm(values);
    const auto found = std::find_if(ahead_.begin(), ahead_.end(),
                                    [&](const auto &a) { return a->sql == sql && a->values == sent; });
    if (found == ahead_.end())
        return nullptr;
    const std::shared_ptr<Ahead> ahead = *found;
    if (!ahead->arrived)
        exchange();
    ahead_.erase(std::find(ahead_.begin(), ahead_.end(), ahead));
    return ahead->result;
}

void PgDriver::dropArrivedAhead()
{
    ahead_.erase(std::remove_if(ahead_.begin(), ahead_.end(), [](const auto &a) { return a->arrived; }), ahead_.end());
}

void PgDriver::setBusyTimeout(int milliseconds)
{
    if (milliseconds == busyTimeoutMs_)
        return;
    busyTimeoutMs_ = milliseconds;
    // Goes with the next statement.
    queue("SET lock_timeout = " + lockTimeoutSetting(milliseconds));
}

namespace {
// Every table of the connection's schema with its columns, primary key and other indexes, in
// one statement.
const QString CatalogQuery = QStringLiteral(
    "SELECT c.oid, c.relname, "
    "(SELECT json_agg(json_build_array(a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, t.typname, "
    "  a.attnum = ANY (COALESCE(p.indkey::int2[], '{}')), a.attnum) ORDER BY a.attnum) "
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
    "WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema()");
} // namespace

struct PgDriver::Catalog {
    struct Table {
        SqlTableInfo info;
        std::unordered_map<int, bool> money; // per column number: a money column
    };
    std::unordered_map<QString, Table> byName; // lower case
    std::unordered_map<quint32, const Table *> byOid;
};

// The schema is described once per connection, all tables in one statement: the module knows
// which tables it opens, and opening them all costs that one round trip. Made again after a
// schema change on this connection, a reconnect, or when a table is asked for that the last
// description did not hold (another workstation may have made it since).
const PgDriver::Catalog &PgDriver::catalog(const QString &wanted)
{
    const auto holds = [&] {
        return catalog_ && (wanted.isEmpty() || catalog_->byName.count(wanted.toLower()) ||
                            catalog_->byName.count(stripTableExtension(wanted).toLower()));
    };
    if (holds())
        return *catalog_;
    auto made = std::make_unique<Catalog>();
    auto rows = prepare(CatalogQuery);
    while (rows->step()) {
        const auto json = [&](int column) { return QJsonDocument::fromJson(rows->value(column).toString().toUtf8()).array(); };
        const auto named = [](const QJsonValue &v) { return fieldName(v.toString().toUtf8().constData()); };
        Catalog::Table table;
        SqlTableInfo &info = table.info;
        info.name = rows->value(1).toString();
        for (const QJsonValue &value : json(2)) {
            const QJsonArray column = value.toArray();
            SqlColumnInfo c;
            c.name = named(column.at(0));
            QString type = column.at(1).toString().toUpper();
            type.replace(QLatin1String("CHARACTER VARYING"), QLatin1String("VARCHAR"));
            const bool money = column.at(3).toString() == PgMoneyDomain;
            c.declaredType = money ? QStringLiteral("MONEY") : type;
            c.notNull = column.at(2).toBool();
            c.primaryKey = column.at(4).toBool();
            table.money[column.at(5).toInt()] = money;
            info.columns.push_back(c);
        }
        for (const QJsonValue &value : json(3))
            info.primaryKey.append(named(value));
        if (info.primaryKey.size() == 1) {
            const SqlColumnInfo *pk = info.column(info.primaryKey.first());
            info.primaryKeyIsEngineKey = pk && (pk->declaredType == QLatin1String("INTEGER") ||
                                                pk->declaredType == QLatin1String("BIGINT"));
        }
        for (const QJsonValue &value : json(4)) {
            const QJsonArray index = value.toArray();
            SqlIndexInfo i;
            i.name = index.at(0).toString();
            i.unique = index.at(1).toBool();
            for (const QJsonValue &c : index.at(2).toArray())
                i.columns.append(named(c));
            info.indexes.push_back(i);
        }
        std::sort(info.indexes.begin(), info.indexes.end(),
                  [](const SqlIndexInfo &a, const SqlIndexInfo &b) { return a.name < b.name; });
        const quint32 oid = static_cast<quint32>(rows->value(0).toLongLong());
        const QString key = info.name.toLower();
        // Two tables whose names differ only in case: the one stored in lower case is the
        // one an unquoted name finds.
        if (made->byName.count(key) && info.name != key)
            continue;
        made->byName[key] = std::move(table);
        made->byOid[oid] = &made->byName[key];
    }
    // The pointers stay valid: the map's nodes do not move, and nothing is added after.
    for (auto &[oid, table] : made->byOid)
        for (const auto &[name, t] : made->byName)
            if (t.info.name == table->info.name)
                table = &t;
    catalog_ = std::move(made);
    return *catalog_;
}

std::optional<SqlTableInfo> PgDriver::table(const QString &name)
{
    const Catalog &c = catalog(name);
    for (const QString &n : {stripTableExtension(name).toLower(), name.toLower()}) {
        const auto found = c.byName.find(n);
        if (found != c.byName.end())
            return found->second.info;
    }
    return std::nullopt;
}

void PgDriver::forgetDescriptions()
{
    catalog_.reset();
}

bool PgDriver::isMoneyColumn(quint32 tableOid, int column)
{
    const Catalog &c = catalog(QString());
    const auto table = c.byOid.find(tableOid);
    if (table == c.byOid.end())
        return false;
    const auto found = table->second->money.find(column);
    return found != table->second->money.end() && found->second;
}

namespace {
// The level is the depth at which begin() set the savepoint. begin(), commit() and rollback() must
// derive the same number, or they would address the wrong savepoint.
QByteArray savepointName(int level)
{
    return "durf_" + QByteArray::number(level);
}
} // namespace

// BEGIN goes out with the transaction's first statement, and with it the question of its
// transaction number: a commit whose answer is lost can be looked up by it afterwards.
void PgDriver::begin()
{
    // Read committed: each statement sees what was committed before it started, so a
    // statement run after taking a row's lock sees every write that held it before.
    if (depth_ == 0) {
        // What was read before the transaction is no answer to what runs inside it.
        dropArrivedAhead();
        begunOnServer_ = false;
        transactionId_.reset();
        queue("BEGIN", [this](const PGresult *) { begunOnServer_ = true; });
        queue(TransactionIdQuery, [this](const PGresult *r) {
            if (r && pq().PQntuples(r) == 1)
                transactionId_ = QByteArray(pq().PQgetvalue(r, 0, 0)).toLongLong();
        });
    } else {
        queue("SAVEPOINT " + savepointName(depth_));
    }
    ++depth_;
}

void PgDriver::commit()
{
    if (depth_ == 0)
        throw EDatabaseError(QStringLiteral("No transaction to commit"));
    if (depth_ > 1) {
        // Released with whatever runs next; a savepoint nothing ran in was never set.
        const QByteArray set = "SAVEPOINT " + savepointName(depth_ - 1);
        if (!queued_.empty() && queued_.back().text == set)
            queued_.pop_back();
        else
            queue("RELEASE SAVEPOINT " + savepointName(depth_ - 1));
        --depth_;
        return;
    }
    if (!begunOnServer_) {
        // Nothing was sent yet: with nothing but the BEGIN and its question waiting there is
        // nothing to commit; otherwise everything goes now, the COMMIT with it.
        const auto begin = std::find_if(queued_.begin(), queued_.end(), [](const Queued &q) { return q.text == "BEGIN"; });
        const bool idle = std::all_of(begin, queued_.end(), [](const Queued &q) {
            return q.text == "BEGIN" || q.text == TransactionIdQuery;
        });
        if (idle) {
            queued_.erase(begin, queued_.end());
            depth_ = 0;
            return;
        }
    }
    // A failed transaction answers COMMIT with a rollback, not an error.
    if (pq().PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        rollback();
        throw EDBEngineError(QStringLiteral("The transaction failed and was rolled back"));
    }
    queue("COMMIT");
    // The whole transaction may go in this one exchange; lost before any of it was answered,
    // it goes whole again on a new connection, once.
    const bool startsOver = !begunOnServer_;
    const std::vector<Queued> sending = queued_;
    // A failed COMMIT ended the transaction on the server, one way or the other; one that
    // failed before it (a statement sent ahead, its failure perhaps worded in its place as
    // another error) still has to be undone.
    const auto ended = [this] {
        queued_.clear();
        depth_ = 0;
        if (pq().PQtransactionStatus(conn_) != PQTRANS_IDLE)
            pq().PQclear(pq().PQexec(conn_, "ROLLBACK"));
    };
    for (int attempt = 0;; ++attempt) {
        try {
            exchange();
            break;
        } catch (const EDBEngineError &e) {
            queued_.clear();
            if (e.kind() != DbErrorKind::Connection) {
                ended();
                throw;
            }
            if (attempt == 0 && startsOver && !begunOnServer_ && reconnect()) {
                requeue(sending);
                continue;
            }
            depth_ = 0;
            if (unsent_)
                throw;
            settleLostCommit(e);
            return;
        } catch (...) {
            ended();
            throw;
        }
    }
    depth_ = 0;
}

// The connection went while COMMIT was on its way: the server may have committed. A new
// connection asks what became of the transaction, so a save is neither doubled by the
// clerk's next try nor reported lost when it was stored.
void PgDriver::settleLostCommit(const EDBEngineError &lost)
{
    const std::optional<qint64> id = transactionId_;
    transactionId_.reset();
    if (!id || !reconnect())
        throw EDBEngineError(QStringLiteral("De verbinding met de databaseserver is verbroken tijdens het opslaan; of "
                                            "de wijziging is opgeslagen, is niet bekend. Controleer het na herstel "
                                            "van de verbinding (%1)")
                                 .arg(lost.message()),
                             DbErrorKind::Connection, CommitOutcomeUnknown);
    QString outcome;
    try {
        const auto status = run(QStringLiteral("SELECT txid_status($1)"), {QVariant(*id)});
        if (pq().PQntuples(status->result.get()) == 1)
            outcome = QString::fromUtf8(pq().PQgetvalue(status->result.get(), 0, 0));
    } catch (const EDBEngineError &e) {
        throw EDBEngineError(QStringLiteral("De verbinding met de databaseserver is verbroken tijdens het opslaan; of "
                                            "de wijziging is opgeslagen, is niet bekend (%1)")
                                 .arg(e.message()),
                             DbErrorKind::Connection, CommitOutcomeUnknown);
    }
    if (outcome == QLatin1String("committed"))
        return;
    throw EDBEngineError(QStringLiteral("De verbinding met de databaseserver is verbroken tijdens het opslaan; de "
                                        "wijziging is niet opgeslagen (%1)")
                             .arg(lost.message()),
                         DbErrorKind::Connection);
}

void PgDriver::rollback() noexcept
{
    if (depth_ == 0)
        return;
    --depth_;
    // A level whose start has not gone out yet did nothing on the server: what waits from its
    // start on is dropped, what waits before it (the levels around it) stays.
    const QByteArray start = depth_ > 0 ? "SAVEPOINT " + savepointName(depth_) : QByteArrayLiteral("BEGIN");
    const auto unsent = std::find_if(queued_.begin(), queued_.end(), [&](const Queued &q) { return q.text == start; });
    if (unsent != queued_.end()) {
        queued_.erase(unsent, queued_.end());
        if (depth_ == 0)
            begunOnServer_ = false;
        return;
    }
    // What waits was queued after the level's start went out, so it belongs to what is
    // undone now (a deeper level's release, a setting made inside the transaction, which the
    // server would undo too).
    queued_.clear();
    // A connection lost on the way took the transaction with it; one whose BEGIN never went
    // out did nothing.
    if (!begunOnServer_ || pq().PQtransactionStatus(conn_) == PQTRANS_IDLE || pq().PQstatus(conn_) != CONNECTION_OK) {
        depth_ = 0;
        return;
    }
    const QByteArray sql = depth_ == 0 ? QByteArrayLiteral("ROLLBACK")
                                       : "ROLLBACK TO SAVEPOINT " + savepointName(depth_) + "; RELEASE SAVEPOINT " +
                                             savepointName(depth_);
    pq().PQclear(pq().PQexec(conn_, sql.constData()));
}
