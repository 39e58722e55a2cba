// SPDX-License-Identifier: MIT
// The engine on PostgreSQL against the same statements sent bare through libpq: each
// benchmark runs the engine's work and then its statements, recorded as the engine sent them,
// prepared once on a connection of its own, turn about, so both meet the server in the same
// state. Its time is the engine's; raw_us is the bare statements' and ratio the quotient.
//
// The server: DURF_PG_CONNINFO (scripts/bench starts a throw-away one); the data live in a
// schema of their own, made anew for each run and dropped after it.
#include "PgBenchSchema.h"

#include "data/DataModule.h"
#include "data/Schema.h"
#include "startup/CallContext.h"
#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Dbi.h"
#include "platform/db/PgDriver.h"
#include "platform/db/Session.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int Taxpayer = 1;

struct Statement {
    QString sql;
    QVariantList values;
};

// The bench's own database: a schema with one taxpayer and ten lines, named by the alias.
class BenchServer {
public:
    static BenchServer &instance()
    {
        static BenchServer server;
        return server;
    }
    bool ready() const { return error_.isEmpty(); }
    const QString &error() const { return error_; }
    QString connection() const { return schema_->connection(); }

private:
    BenchServer()
    {
        try {
            schema_ = std::make_unique<PgBenchSchema>(QStringLiteral("bench"));
            const auto db = PgDriver::open(schema_->connection());
            const auto run = [&](const QString &sql, const QVariantList &values) { db->execute(sql, values); };
            run(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, FISCAAL_PARTNER) VALUES ($1, 'Jansen', 'J')"),
                {Taxpayer});
            for (int i = 1; i <= 10; ++i)
                run(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES ($1, $2, $3, '1')"),
                    {Taxpayer, QStringLiteral("Fonds %1").arg(i), i * 1000000});
            run(QStringLiteral("INSERT INTO Pga_DurfkapitaalAlg (ID, AANDEELPARTNER, AANGEVER) VALUES ($1, 400000, '1')"), {Taxpayer});
            run(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES ($1, 550000000)"), {Taxpayer});
            for (const char *table : {"B_Totalen", "P_Totalen"})
                run(QStringLiteral("INSERT INTO %1 (ID, PGA_DURFKAPITAAL) VALUES ($1, 0)").arg(QString::fromLatin1(table)), {Taxpayer});
            schema_->useAsAlias(dir_.filePath(QStringLiteral("aliases.ini")));
        } catch (const Exception &e) {
            error_ = e.message();
            return;
        }
        ClientId = Taxpayer;
        DeclarantCode = 1;
    }

    QTemporaryDir dir_;
    std::unique_ptr<PgBenchSchema> schema_;
    QString error_;
};

TDataModule1 &dataModule()
{
    if (!DataModule1)
        DataModule1 = new TDataModule1(nullptr);
    return *DataModule1;
}

std::shared_ptr<PgDriver> engineConnection()
{
    return std::dynamic_pointer_cast<PgDriver>(Session().database(QStringLiteral("OVIX11")));
}

void openVisit(TDataModule1 &dm)
{
    for (TTable *t : {dm.Tbl_Belastingplichtige, dm.Tbl_Pga_Durfkapitaal, dm.Tbl_Pga_DurfkapitaalAlg, dm.Tbl_Totalen,
                      dm.Tbl_B_EindTotalen, dm.Tbl_P_EindTotalen})
        if (!t->active())
            t->open();
    dm.Tbl_Belastingplichtige->setKey();
    dm.Tbl_BelastingplichtigeID->setAsInteger(Taxpayer);
    dm.Tbl_Belastingplichtige->gotoKey();
    const std::pair<TTable *, const QString &> links[] = {
        {dm.Tbl_Pga_DurfkapitaalAlg, ShareIndex}, {dm.Tbl_Pga_Durfkapitaal, LossLinesIndex}, {dm.Tbl_Totalen, TotalsIndex},
        {dm.Tbl_B_EindTotalen, TotalsIndex}, {dm.Tbl_P_EindTotalen, TotalsIndex}};
    for (const auto &[table, index] : links) {
        table->setIndexName(index);
        table->setMasterSource(dm.DtSrc_Belastingplichtige);
        table->setMasterFields(QStringLiteral("ID"));
    }
    benchmark::DoNotOptimize(dm.Tbl_Pga_Durfkapitaal->recordCount());
}

void closeVisit(TDataModule1 &dm)
{
    for (TTable *t : {dm.Tbl_Pga_DurfkapitaalAlg, dm.Tbl_Pga_Durfkapitaal, dm.Tbl_Totalen, dm.Tbl_B_EindTotalen,
                      dm.Tbl_P_EindTotalen, dm.Tbl_Belastingplichtige})
        if (t->active())
            t->close();
}

// The recorded statements on a bare libpq connection, each prepared once.
class RawReplay {
public:
    explicit RawReplay(const QString &connection) : connection_(connection.toUtf8()), conn_(PQconnectdb(connection_.constData())) {}
    ~RawReplay() { PQfinish(conn_); }
    bool ok() const { return PQstatus(conn_) == CONNECTION_OK; }
    // A connection of its own for each visit, as the engine has.
    void reconnect()
    {
        PQfinish(conn_);
        conn_ = PQconnectdb(connection_.constData());
        names_.clear();
    }

    // False with the server's message when a statement failed.
    bool run(const std::vector<Statement> &statements, std::string &error)
    {
        for (const Statement &s : statements) {
            auto found = names_.find(s.sql);
            if (found == names_.end()) {
                const std::string name = "raw_" + std::to_string(names_.size());
                PGresult *made = PQprepare(conn_, name.c_str(), s.sql.toUtf8().constData(), 0, nullptr);
                const bool prepared = PQresultStatus(made) == PGRES_COMMAND_OK;
                PQclear(made);
                if (!prepared) {
                    error = PQerrorMessage(conn_);
                    return false;
                }
                found = names_.emplace(s.sql, name).first;
            }
            std::vector<QByteArray> texts;
            std::vector<const char *> values;
            for (const QVariant &v : s.values)
                texts.push_back(v.metaType() == QMetaType::fromType<Currency>() ? QByteArray::number(v.value<Currency>().raw())
                                                                                : v.toString().toUtf8());
            for (size_t i = 0; i < texts.size(); ++i)
                values.push_back(s.values.at(static_cast<qsizetype>(i)).isNull() ? nullptr : texts[i].constData());
            PGresult *r = PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(values.size()), values.data(),
                                         nullptr, nullptr, 0);
            const ExecStatusType status = PQresultStatus(r);
            PQclear(r);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                error = PQerrorMessage(conn_);
                return false;
            }
        }
        return true;
    }

private:
    QByteArray connection_;
    PGconn *conn_;
    std::map<QString, std::string> names_;
};

using Clock = std::chrono::steady_clock;

// The rows of scripts/bench's table, written when the program ends (to DURF_PG_BENCH_ROWS,
// else stdout): every repetition's iterations together.
struct Rows {
    struct Row {
        const char *title;
        double engine = 0;
        double raw = 0;
        long iterations = 0;
    };
    std::map<std::string, Row> rows;
    ~Rows()
    {
        const QByteArray file = qgetenv("DURF_PG_BENCH_ROWS");
        FILE *out = file.isEmpty() ? stdout : std::fopen(file.constData(), "w");
        if (!out)
            return;
        for (const auto &[name, r] : rows) {
            if (r.iterations == 0 || r.raw <= 0)
                continue;
            const double engine = r.engine / r.iterations * 1e6;
            const double raw = r.raw / r.iterations * 1e6;
            const double ratio = engine / raw;
            std::fprintf(out, "| %-48s | %9.1f us | %9.1f us | %6.2f | %6.1f | %-3s |\n", r.title, engine, raw, ratio, 1.2,
                         ratio <= 1.2 ? "yes" : "NO");
        }
        if (out != stdout)
            std::fclose(out);
    }
};
Rows rows;

// Runs `work` through the engine, timed, then the statements it sent, bare and timed; with
// perVisit, on a connection made for them, as the engine makes one for each visit.
template <class Work>
void engineAgainstRaw(benchmark::State &state, const char *title, bool perVisit, Work work)
{
    BenchServer &server = BenchServer::instance();
    if (!server.ready()) {
        state.SkipWithError(server.error().toStdString().c_str());
        return;
    }
    RawReplay raw(server.connection());
    if (!raw.ok()) {
        state.SkipWithError("no bare connection to the server");
        return;
    }
    double rawSeconds = 0;
    double engineSeconds = 0;
    std::vector<Statement> sent;
    for (auto _ : state) {
        sent.clear();
        const Clock::time_point start = Clock::now();
        work([&](PgDriver &db) { db.onStatement = [&](const QString &sql, const QVariantList &values) { sent.push_back({sql, values}); }; });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        engineSeconds += seconds;
        state.SetIterationTime(seconds);
        const Clock::time_point rawStart = Clock::now();
        if (perVisit)
            raw.reconnect();
        std::string error;
        if (!raw.run(sent, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        rawSeconds += std::chrono::duration<double>(Clock::now() - rawStart).count();
    }
    state.counters["raw_us"] = benchmark::Counter(rawSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
    state.counters["statements"] = static_cast<double>(sent.size());
    Rows::Row &row = rows.rows[title];
    row.title = title;
    row.engine += engineSeconds;
    row.raw += rawSeconds;
    row.iterations += static_cast<long>(state.iterations());
}

void BM_PgOpenVisit(benchmark::State &state)
{
    TDataModule1 &dm = dataModule();
    engineAgainstRaw(state, "Open a visit on PostgreSQL (vs raw libpq)", true, [&](const auto &listen) {
        // Made here as a module's first visit makes it: the session keeps a connection from
        // one visit to the next, so the one before goes first.
        Session().closeDatabases();
        const auto db = engineConnection();
        listen(*db);
        openVisit(dm);
        closeVisit(dm);
    });
    // The kept connection must not report to this benchmark's statements once it is gone.
    if (BenchServer::instance().ready())
        engineConnection()->onStatement = nullptr;
}
BENCHMARK(BM_PgOpenVisit)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PgPostLine(benchmark::State &state)
{
    TDataModule1 &dm = dataModule();
    if (BenchServer::instance().ready())
        openVisit(dm);
    TTable *lines = dm.Tbl_Pga_Durfkapitaal;
    engineAgainstRaw(state, "Post one line on PostgreSQL (vs raw libpq)", false, [&](const auto &listen) {
        listen(*engineConnection());
        lines->append();
        dm.Tbl_Pga_DurfkapitaalOMSCHRIJVING->setAsString(QStringLiteral("Bench"));
        dm.Tbl_Pga_DurfkapitaalBEDRAG->setAsCurrency(Currency::fromUnits(250));
        lines->post();
        DbiSaveChanges(lines->handle());
    });
    if (BenchServer::instance().ready())
        engineConnection()->onStatement = nullptr;
    closeVisit(dm);
}
BENCHMARK(BM_PgPostLine)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
