// SPDX-License-Identifier: MIT
// What a visit costs on the data side, against the same work done straight on SQLite.
#include "BenchData.h"

#include "data/DataModule.h"
#include "data/Totals.h"
#include "entry/CallContext.h"
#include "platform/db/Dbi.h"

#include <QApplication>
#include <QFile>
#include <array>
#include <optional>
#include <vector>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

TDataModule1 &dataModule()
{
    if (!DataModule1)
        DataModule1 = new TDataModule1(nullptr);
    return *DataModule1;
}

// The data side of showing the form: open the six tables, find the taxpayer, link the rest.
void openVisit(TDataModule1 &dm, int taxpayer)
{
    TTable *const order[] = {dm.Tbl_Belastingplichtige, dm.Tbl_Pga_Durfkapitaal, dm.Tbl_Pga_DurfkapitaalAlg,
                             dm.Tbl_Totalen, dm.Tbl_B_EindTotalen, dm.Tbl_P_EindTotalen};
    for (TTable *t : order)
        if (!t->active())
            t->open();
    dm.Tbl_Belastingplichtige->setKey();
    dm.Tbl_BelastingplichtigeID->setAsInteger(taxpayer);
    dm.Tbl_Belastingplichtige->gotoKey();
    const struct {
        TTable *table;
        const char *index;
    } links[] = {{dm.Tbl_Pga_DurfkapitaalAlg, "Index_Pga_DurfKapitaalAlg"},
                 {dm.Tbl_Pga_Durfkapitaal, "Index_PGA_DurfKapitaal"},
                 {dm.Tbl_Totalen, "Index_Totalen"},
                 {dm.Tbl_B_EindTotalen, "Index_Totalen"},
                 {dm.Tbl_P_EindTotalen, "Index_Totalen"}};
    for (const auto &l : links) {
        l.table->setIndexName(QString::fromLatin1(l.index));
        l.table->setMasterSource(dm.DtSrc_Belastingplichtige);
        l.table->setMasterFields(QStringLiteral("ID"));
    }
}

void closeVisit(TDataModule1 &dm)
{
    TTable *const order[] = {dm.Tbl_Pga_DurfkapitaalAlg, dm.Tbl_Pga_Durfkapitaal, dm.Tbl_Totalen,
                             dm.Tbl_B_EindTotalen, dm.Tbl_P_EindTotalen, dm.Tbl_Belastingplichtige};
    for (TTable *t : order)
        if (t->active())
            t->close();
}

void BM_OpenVisit(benchmark::State &state, const char *dataSet, int taxpayer)
{
    const BenchDataSet set = benchDataSet(QString::fromLatin1(dataSet));
    useBenchDataSet(set);
    TDataModule1 &dm = dataModule();
    for (auto _ : state) {
        openVisit(dm, taxpayer);
        benchmark::DoNotOptimize(dm.Tbl_Pga_Durfkapitaal->recordCount());
        closeVisit(dm);
    }
}
BENCHMARK_CAPTURE(BM_OpenVisit, small, "small", ManyLinesTaxpayer)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenVisit, large, "large", TenLinesTaxpayer)->Unit(benchmark::kMicrosecond);

// The raw peers work on their own connection with the engine's settings.
struct RawDatabase {
    sqlite3 *db = nullptr;
    explicit RawDatabase(const BenchDataSet &set)
    {
        sqlite3_open(QFile::encodeName(set.databaseFile).constData(), &db);
        sqlite3_busy_timeout(db, 2000);
        sqlite3_exec(db, EnginePragmas, nullptr, nullptr, nullptr);
    }
    ~RawDatabase() { sqlite3_close(db); }
};

// Lines the posting benchmarks add are taken out again, so the data set stays as made.
void removeBenchLines(const BenchDataSet &set)
{
    RawDatabase raw(set);
    sqlite3_exec(raw.db, "DELETE FROM Pga_Durfkapitaal WHERE OMSCHRIJVING = 'Bench'", nullptr, nullptr, nullptr);
}

// The statements a visit's data side runs, straight on SQLite with statements prepared once:
// what the database itself costs for the same visit on either data set. Not a peer to beat,
// a reading of where the visit's time goes.
void BM_RawOpenVisit(benchmark::State &state, const char *dataSet, int taxpayer)
{
    const BenchDataSet set = benchDataSet(QString::fromLatin1(dataSet));
    RawDatabase raw(set);
    struct Detail {
        const char *first;  // the first keys before the link
        const char *linked; // the first keys of the taxpayer's range
        const char *row;    // one row by its key
    };
    const Detail details[] = {
        {"SELECT ROW_KEY, ID FROM Pga_Durfkapitaal ORDER BY ID, ROW_KEY LIMIT 8",
         "SELECT ROW_KEY, ID FROM Pga_Durfkapitaal WHERE ID = ?1 ORDER BY ID, ROW_KEY LIMIT 8",
         "SELECT ID, OMSCHRIJVING, BEDRAG, AANGEVER FROM Pga_Durfkapitaal WHERE ROW_KEY = ?1"},
        {"SELECT ROW_KEY, ID FROM Pga_DurfkapitaalAlg ORDER BY ID, ROW_KEY LIMIT 8",
         "SELECT ROW_KEY, ID FROM Pga_DurfkapitaalAlg WHERE ID = ?1 ORDER BY ID, ROW_KEY LIMIT 8",
         "SELECT ID, AANDEELPARTNER, AANGEVER FROM Pga_DurfkapitaalAlg WHERE ROW_KEY = ?1"},
        {"SELECT ROW_KEY, ID FROM Tot_Pga ORDER BY ID, ROW_KEY LIMIT 8",
         "SELECT ROW_KEY, ID FROM Tot_Pga WHERE ID = ?1 ORDER BY ID, ROW_KEY LIMIT 8",
         "SELECT ID, DURFKAPITAAL FROM Tot_Pga WHERE ROW_KEY = ?1"},
        {"SELECT ROW_KEY, ID FROM B_Totalen ORDER BY ID, ROW_KEY LIMIT 8",
         "SELECT ROW_KEY, ID FROM B_Totalen WHERE ID = ?1 ORDER BY ID, ROW_KEY LIMIT 8",
         "SELECT ID, PGA_DURFKAPITAAL FROM B_Totalen WHERE ROW_KEY = ?1"},
        {"SELECT ROW_KEY, ID FROM P_Totalen ORDER BY ID, ROW_KEY LIMIT 8",
         "SELECT ROW_KEY, ID FROM P_Totalen WHERE ID = ?1 ORDER BY ID, ROW_KEY LIMIT 8",
         "SELECT ID, PGA_DURFKAPITAAL FROM P_Totalen WHERE ROW_KEY = ?1"},
    };
    std::vector<sqlite3_stmt *> statements;
    auto prepare = [&](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(raw.db, sql, -1, &stmt, nullptr);
        statements.push_back(stmt);
        return stmt;
    };
    // Runs a statement to its end with ?1 bound (when given); the first column of its first row.
    auto run = [](sqlite3_stmt *stmt, std::optional<sqlite3_int64> value) {
        if (value)
            sqlite3_bind_int64(stmt, 1, *value);
        sqlite3_int64 first = 0;
        bool any = false;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (!any)
                first = sqlite3_column_int64(stmt, 0);
            any = true;
        }
        sqlite3_reset(stmt);
        return first;
    };
    sqlite3_stmt *peopleFirst = prepare("SELECT ID FROM Belplichtige ORDER BY ID LIMIT 8");
    sqlite3_stmt *personRow = prepare("SELECT ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER FROM Belplichtige WHERE ID = ?1");
    sqlite3_stmt *personFind = prepare("SELECT ID FROM Belplichtige WHERE ID IS ?1 ORDER BY ID LIMIT 1");
    sqlite3_stmt *personPlace = prepare("SELECT COUNT(*) FROM Belplichtige WHERE ID < ?1");
    sqlite3_stmt *lineCount = prepare("SELECT COUNT(*) FROM Pga_Durfkapitaal WHERE ID = ?1");
    std::vector<std::array<sqlite3_stmt *, 3>> detail;
    for (const Detail &d : details)
        detail.push_back({prepare(d.first), prepare(d.linked), prepare(d.row)});
    for (auto _ : state) {
        run(personRow, run(peopleFirst, std::nullopt));
        for (const auto &d : detail)
            run(d[2], run(d[0], std::nullopt));
        const sqlite3_int64 id = run(personFind, taxpayer);
        benchmark::DoNotOptimize(run(personPlace, id));
        run(personRow, id);
        for (const auto &d : detail)
            run(d[2], run(d[1], id));
        benchmark::DoNotOptimize(run(lineCount, id));
    }
    for (sqlite3_stmt *stmt : statements)
        sqlite3_finalize(stmt);
}
BENCHMARK_CAPTURE(BM_RawOpenVisit, small, "small", ManyLinesTaxpayer)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RawOpenVisit, large, "large", TenLinesTaxpayer)->Unit(benchmark::kMicrosecond);

void BM_RecalcTotals(benchmark::State &state)
{
    const BenchDataSet set = benchDataSet(QStringLiteral("large"));
    useBenchDataSet(set);
    TDataModule1 &dm = dataModule();
    openVisit(dm, ThousandLinesTaxpayer);
    ClientId = ThousandLinesTaxpayer;
    for (auto _ : state) {
        TotalsCurrent = false;
        RecalcTotals();
    }
    closeVisit(dm);
}
BENCHMARK(BM_RecalcTotals)->Unit(benchmark::kMicrosecond);

// The statement as the engine's dialect has it, re-read like the totals table is afterwards.
void BM_RawRecalcTotals(benchmark::State &state)
{
    const BenchDataSet set = benchDataSet(QStringLiteral("large"));
    RawDatabase raw(set);
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(raw.db,
                       "UPDATE Tot_Pga SET DURFKAPITAAL = (SELECT SUM(BEDRAG) FROM Pga_Durfkapitaal WHERE ID = ?1) "
                       "WHERE ID = ?1",
                       -1, &update, nullptr);
    sqlite3_stmt *reread = nullptr;
    sqlite3_prepare_v2(raw.db, "SELECT ROW_KEY, ID, DURFKAPITAAL FROM Tot_Pga WHERE ID = ?1 ORDER BY ROW_KEY", -1,
                       &reread, nullptr);
    for (auto _ : state) {
        sqlite3_bind_int(update, 1, ThousandLinesTaxpayer);
        if (sqlite3_step(update) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(raw.db));
        sqlite3_reset(update);
        sqlite3_bind_int(reread, 1, ThousandLinesTaxpayer);
        while (sqlite3_step(reread) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(reread, 2));
        sqlite3_reset(reread);
    }
    sqlite3_finalize(update);
    sqlite3_finalize(reread);
}
BENCHMARK(BM_RawRecalcTotals)->Unit(benchmark::kMicrosecond);

void BM_PostLine(benchmark::State &state)
{
    const BenchDataSet set = benchDataSet(QStringLiteral("large"));
    useBenchDataSet(set);
    TDataModule1 &dm = dataModule();
    openVisit(dm, ThousandLinesTaxpayer);
    TTable *lines = dm.Tbl_Pga_Durfkapitaal;
    for (auto _ : state) {
        lines->append();
        dm.Tbl_Pga_DurfkapitaalOMSCHRIJVING->setAsString(QStringLiteral("Bench"));
        dm.Tbl_Pga_DurfkapitaalBEDRAG->setAsCurrency(Currency::fromUnits(250));
        lines->post();
        DbiSaveChanges(lines->handle());
    }
    closeVisit(dm);
    removeBenchLines(set);
}
BENCHMARK(BM_PostLine)->Unit(benchmark::kMicrosecond);

void BM_RawInsertLine(benchmark::State &state)
{
    const BenchDataSet set = benchDataSet(QStringLiteral("large"));
    RawDatabase raw(set);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(raw.db, "INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES (?, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (auto _ : state) {
        sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int(insert, 1, ThousandLinesTaxpayer);
        sqlite3_bind_text(insert, 2, "Bench", -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 3, 2500000);
        sqlite3_bind_text(insert, 4, "1", -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(raw.db));
        sqlite3_reset(insert);
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    removeBenchLines(set);
}
BENCHMARK(BM_RawInsertLine)->Unit(benchmark::kMicrosecond);

} // namespace
