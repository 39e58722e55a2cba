// SPDX-License-Identifier: MIT
// What a visit costs on the data side, against the same work done straight on SQLite.
#include "BenchData.h"
#include "ModuleVisit.h"

#include "data/DataModule.h"
#include "data/Totals.h"
#include "platform/db/Dbi.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <utility>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

void BM_OpenVisit(benchmark::State &state, const char *dataSet, int taxpayer)
{
    useBenchDataSet(benchDataSet(QString::fromLatin1(dataSet)));
    prepareModule();
    for (auto _ : state) {
        openVisit(taxpayer);
        benchmark::DoNotOptimize(DataModule1->Tbl_Pga_Durfkapitaal->recordCount());
        closeVisit();
    }
}
// The same row of either set: what the size of the database costs.
BENCHMARK_CAPTURE(BM_OpenVisit, small/same_place, "small", SamePlaceTaxpayer)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenVisit, large/same_place, "large", SamePlaceTaxpayer)->Unit(benchmark::kMicrosecond);
// A taxpayer halfway against the first one, whose details the tables read as they open.
BENCHMARK_CAPTURE(BM_OpenVisit, large/first, "large", FirstTaxpayer)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenVisit, large/middle, "large", MiddleTaxpayer)->Unit(benchmark::kMicrosecond);

// The raw peers work on their own connection with the engine's settings.
class RawDatabase {
public:
    explicit RawDatabase(const BenchDataSet &set)
    {
        sqlite3_open(QFile::encodeName(set.databaseFile).constData(), &db_);
        sqlite3_busy_timeout(db_, 2000);
        exec(EnginePragmas);
    }
    ~RawDatabase()
    {
        for (sqlite3_stmt *s : statements_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    // Prepared once, finalized with the connection.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        statements_.push_back(stmt);
        return stmt;
    }
    void exec(const char *sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    // Runs a statement to its end with the values bound; the first column of its first row.
    template <class... Values>
    sqlite3_int64 run(sqlite3_stmt *stmt, Values... values)
    {
        [[maybe_unused]] int i = 0;
        (sqlite3_bind_int64(stmt, ++i, values), ...);
        sqlite3_int64 first = 0;
        bool any = false;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!any)
                first = sqlite3_column_int64(stmt, 0);
            any = true;
        }
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return first;
    }
    sqlite3_int64 lastInsert() const { return sqlite3_last_insert_rowid(db_); }

private:
    sqlite3 *db_ = nullptr;
    std::vector<sqlite3_stmt *> statements_;
};

// The engine's totals statement in SQLite's words, and the re-read of the totals row after it.
constexpr const char *TotalsUpdate =
    "UPDATE Tot_Pga SET DURFKAPITAAL = (SELECT SUM(BEDRAG) FROM Pga_Durfkapitaal WHERE ID = ?1) WHERE ID = ?1";
constexpr const char *TotalsReread = "SELECT DURFKAPITAAL, ROW_KEY, ID FROM Tot_Pga WHERE ID = ?1 ORDER BY ROW_KEY";

// Whether the stored total is the sum of the taxpayer's lines: a benchmark that leaves it
// otherwise measured something else.
bool totalIsSum(const BenchDataSet &set, int taxpayer)
{
    RawDatabase raw(set);
    return raw.run(raw.prepare(TotalsReread), taxpayer) ==
           raw.run(raw.prepare("SELECT SUM(BEDRAG) FROM Pga_Durfkapitaal WHERE ID = ?1"), taxpayer);
}

// An amount of the first line that differs from the one before, so every recomputation
// has a new total to write and flush.
constexpr sqlite3_int64 EditedAmount(sqlite3_int64 original, std::int64_t iteration)
{
    return original + (iteration % 2 ? 10000 : 0);
}

// The user changed a line; the form then recomputes the total.
void BM_RecalcTotals(benchmark::State &state)
{
    const BenchDataSet set = benchDataSet(QStringLiteral("large"));
    useBenchDataSet(set);
    prepareModule();
    openVisit(ThousandLinesTaxpayer);
    TTable *lines = DataModule1->Tbl_Pga_Durfkapitaal;
    TCurrencyField *amount = DataModule1->Tbl_Pga_DurfkapitaalBEDRAG;
    lines->first();
    const sqlite3_int64 original = amount->asCurrency().raw();
    std::int64_t edits = 0;
    // The save of a line recomputes the total in its own transaction; here that step is left
    // out, so the timed recomputation meets a total that is really out of date, as the raw
    // peer's does.
    auto edit = [&](sqlite3_int64 value) {
        const auto inTransaction = std::exchange(lines->beforeCommit, nullptr);
        lines->edit();
        amount->setAsCurrency(Currency::fromRaw(value));
        lines->post();
        DbiSaveChanges(lines->handle());
        lines->beforeCommit = inTransaction;
    };
    for (auto _ : state) {
        state.PauseTiming();
        edit(EditedAmount(original, ++edits));
        state.ResumeTiming();
        RecalcTotals();
    }
    if (!TotalsCurrent || !totalIsSum(set, ThousandLinesTaxpayer))
        state.SkipWithError("the total is not the sum of the lines");
    edit(original);
    RecalcTotals();
    closeVisit();
}
BENCHMARK(BM_RecalcTotals)->Unit(benchmark::kMicrosecond);

void BM_RawRecalcTotals(benchmark::State &state)
{
    const BenchDataSet set = benchDataSet(QStringLiteral("large"));
    RawDatabase raw(set);
    sqlite3_stmt *editLine = raw.prepare("UPDATE Pga_Durfkapitaal SET BEDRAG = ?2 WHERE ROW_KEY = ?1");
    sqlite3_stmt *update = raw.prepare(TotalsUpdate);
    sqlite3_stmt *reread = raw.prepare(TotalsReread);
    const sqlite3_int64 line = raw.run(
        raw.prepare("SELECT ROW_KEY FROM Pga_Durfkapitaal WHERE ID = ?1 ORDER BY ROW_KEY LIMIT 1"),
        ThousandLinesTaxpayer);
    const sqlite3_int64 original = raw.run(raw.prepare("SELECT BEDRAG FROM Pga_Durfkapitaal WHERE ROW_KEY = ?1"), line);
    std::int64_t edits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        raw.run(editLine, line, EditedAmount(original, ++edits));
        state.ResumeTiming();
        raw.run(update, ThousandLinesTaxpayer);
        benchmark::DoNotOptimize(raw.run(reread, ThousandLinesTaxpayer));
    }
    if (!totalIsSum(set, ThousandLinesTaxpayer))
        state.SkipWithError("the total is not the sum of the lines");
    raw.run(editLine, line, original);
    raw.run(update, ThousandLinesTaxpayer);
}
BENCHMARK(BM_RawRecalcTotals)->Unit(benchmark::kMicrosecond);

// Lines a posting benchmark stopped halfway left behind go, so every run meets the set as made.
void removeLeftLines(const BenchDataSet &set)
{
    RawDatabase raw(set);
    raw.run(raw.prepare("DELETE FROM Pga_Durfkapitaal WHERE ID = ?1 AND OMSCHRIJVING = 'Bench'"),
            ThousandLinesTaxpayer);
    raw.run(raw.prepare(TotalsUpdate), ThousandLinesTaxpayer);
}

// A line typed and saved; it is deleted again, untimed, so every post meets the same table.
void BM_PostLine(benchmark::State &state)
{
    const BenchDataSet set = benchDataSet(QStringLiteral("large"));
    removeLeftLines(set);
    useBenchDataSet(set);
    prepareModule();
    openVisit(ThousandLinesTaxpayer);
    TDataModule1 &dm = *DataModule1;
    TTable *lines = dm.Tbl_Pga_Durfkapitaal;
    for (auto _ : state) {
        lines->append();
        dm.Tbl_Pga_DurfkapitaalOMSCHRIJVING->setAsString(QStringLiteral("Bench"));
        dm.Tbl_Pga_DurfkapitaalBEDRAG->setAsCurrency(Currency::fromUnits(250));
        lines->post();
        DbiSaveChanges(lines->handle());
        state.PauseTiming();
        const bool posted = dm.Tbl_Pga_DurfkapitaalOMSCHRIJVING->asString() == QLatin1String("Bench");
        if (posted) {
            lines->deleteRecord();
            DbiSaveChanges(lines->handle());
        }
        state.ResumeTiming();
        if (!posted) {
            state.SkipWithError("the posted line is not the current one");
            break;
        }
    }
    closeVisit();
}
BENCHMARK(BM_PostLine)->Unit(benchmark::kMicrosecond);

// The line and the taxpayer's recomputed total in one transaction, flushed at its commit:
// what the module's save of a line does.
void BM_RawPostLine(benchmark::State &state)
{
    const BenchDataSet set = benchDataSet(QStringLiteral("large"));
    removeLeftLines(set);
    RawDatabase raw(set);
    sqlite3_stmt *begin = raw.prepare("BEGIN IMMEDIATE");
    sqlite3_stmt *commit = raw.prepare("COMMIT");
    sqlite3_stmt *insert = raw.prepare(
        "INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES (?1, 'Bench', ?2, '1')");
    sqlite3_stmt *remove = raw.prepare("DELETE FROM Pga_Durfkapitaal WHERE ROW_KEY = ?1");
    sqlite3_stmt *update = raw.prepare(TotalsUpdate);
    for (auto _ : state) {
        raw.run(begin);
        raw.run(insert, ThousandLinesTaxpayer, 2500000);
        raw.run(update, ThousandLinesTaxpayer);
        raw.run(commit);
        state.PauseTiming();
        // Taken out with its total too, so the next total is a new one to write.
        const sqlite3_int64 added = raw.lastInsert();
        raw.run(begin);
        raw.run(remove, added);
        raw.run(update, ThousandLinesTaxpayer);
        raw.run(commit);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawPostLine)->Unit(benchmark::kMicrosecond);

// The floor under every save: one page written in place next to the database and flushed.
void BM_FlushOnePage(benchmark::State &state)
{
    const QString path = QDir(benchDataSet(QStringLiteral("large")).directory).filePath(QStringLiteral("flush-floor"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    char page[4096] = {};
    if (fd < 0 || ::pwrite(fd, page, sizeof page, 0) != sizeof page || ::fsync(fd) != 0) {
        state.SkipWithError("cannot write next to the database");
        return;
    }
    for (auto _ : state) {
        ++page[0];
        if (::pwrite(fd, page, sizeof page, 0) != sizeof page || ::fdatasync(fd) != 0)
            state.SkipWithError("write or flush failed");
    }
    ::close(fd);
    QFile::remove(path);
}
BENCHMARK(BM_FlushOnePage)->Unit(benchmark::kMicrosecond);

} // namespace
