// SPDX-License-Identifier: MIT
#include "BenchData.h"

#include "data/Schema.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Changes whenever what fill() makes changes.
constexpr char DataSetLayout[] = "2: 10 or 100,000 taxpayers of 10 lines, three with 10,000, 1,000 and 100,000";

// One test serves prepare, exec and step, because SQLITE_ROW and SQLITE_DONE are how a step
// reports success.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Holds one prepared statement and runs it once per row. It must be destroyed before the
// connection is closed, since sqlite3_close refuses while a statement is unfinalized.
class Insert {
public:
    Insert(sqlite3 *db, const char *sql) : db_(db) { check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr), db, sql); }
    ~Insert() { sqlite3_finalize(stmt_); }
    template <class... Values>
    void run(Values... values)
    {
        // The comma fold runs left to right, so the first value gets parameter 1, where SQLite
        // starts counting.
        int i = 0;
        (bindOne(++i, values), ...);
        check(sqlite3_step(stmt_), db_, "insert");
        sqlite3_reset(stmt_);
    }

private:
    void bindOne(int i, long long v) { sqlite3_bind_int64(stmt_, i, v); }
    void bindOne(int i, int v) { sqlite3_bind_int64(stmt_, i, v); }
    // SQLite keeps only the pointer, so the text must outlive the step; fill() passes literals
    // here.
    void bindOne(int i, const char *v) { sqlite3_bind_text(stmt_, i, v, -1, SQLITE_STATIC); }
    // Copied, because a binding survives sqlite3_reset while the string ends with run().
    void bindOne(int i, const std::string &v) { sqlite3_bind_text(stmt_, i, v.c_str(), -1, SQLITE_TRANSIENT); }
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

int linesOf(int taxpayer)
{
    switch (taxpayer) {
    case TenThousandLinesTaxpayer: return 10000;
    case ThousandLinesTaxpayer: return 1000;
    case HundredThousandLinesTaxpayer: return 100000;
    default: return 10;
    }
}

void fill(const BenchDataSet &set)
{
    const int taxpayers = set.name == QLatin1String("large") ? 100000 : 10;

    // A -wal file left beside a new database could be replayed into it, so the side files go with
    // the main one.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(set.databaseFile + QLatin1String(suffix));
    CreateDeclarationSchema(set.databaseFile);
    sqlite3 *db = nullptr;
    check(sqlite3_open(QFile::encodeName(set.databaseFile).constData(), &db), db, "open");
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db,
          "begin");
    {
        Insert person(db, "INSERT INTO Belplichtige (ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER) VALUES (?, ?, ?, ?)");
        Insert line(db, "INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES (?, ?, ?, '1')");
        Insert general(db, "INSERT INTO Pga_DurfkapitaalAlg (ID, AANDEELPARTNER, AANGEVER) VALUES (?, 500000, '1')");
        Insert totals(db, "INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (?, ?)");
        Insert own(db, "INSERT INTO B_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, 0)");
        Insert partner(db, "INSERT INTO P_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, 0)");
        for (int id = 1; id <= taxpayers; ++id) {
            person.run(id, "Belastingplichtige " + std::to_string(id), "Partner " + std::to_string(id),
                       id % 2 ? "J" : "N");
            long long sum = 0;
            const int lines = linesOf(id);
            for (int n = 0; n < lines; ++n) {
                // Amounts are in ten-thousandths and run from -1000 to 3999 units: the first line
                // of taxpayer 1 gives (0 + 1) % 5000 - 1000 = -999, stored as -9990000. As 37
                // shares no factor with 5000, a taxpayer's amounts repeat only after 5,000 lines.
                const long long amount = 10000LL * ((n * 37 + id) % 5000 - 1000);
                sum += amount;
                line.run(id, "Belegging " + std::to_string(n + 1), amount);
            }
            general.run(id);
            totals.run(id, sum);
            own.run(id);
            partner.run(id);
        }
    }
    // The block above has finalized the inserts. The checkpoint must follow the commit: it moves
    // the rows from the log into the database file and empties the log.
    check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

} // namespace

BenchDataSet benchDataSet(const QString &name)
{
    const QString root = qEnvironmentVariable("DURF_BENCH_DATA", QDir::current().filePath(QStringLiteral("bench-data")));
    BenchDataSet set{name, QDir(root).filePath(name), {}};
    QDir().mkpath(set.directory);
    set.databaseFile = QDir(set.directory).filePath(databaseFileName());
    // The marker names the layout it was made for: a set kept from an older layout is made again.
    QFile marker(QDir(set.directory).filePath(QStringLiteral(".complete")));
    // The marker is written only after fill() has returned, so a set whose making broke off has no
    // matching marker and is made again.
    if (!marker.open(QIODevice::ReadOnly) || marker.readAll() != DataSetLayout) {
        // QFile cannot be opened twice, and it is still open here when only the layout differed.
        marker.close();
        fill(set);
        if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate) || marker.write(DataSetLayout) < 0)
            throw std::runtime_error("cannot write " + marker.fileName().toStdString());
    }
    return set;
}

void useBenchDataSet(const BenchDataSet &set)
{
    const QString aliasFile = QDir(set.directory).filePath(QStringLiteral("aliases.ini"));
    QFile file(aliasFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + aliasFile.toStdString());
    file.write(QStringLiteral("[OVIX11]\nDRIVER=SQLITE\nPATH=%1\n").arg(set.directory).toUtf8());
    // Closing writes out the buffered text before the variable below names the file.
    file.close();
    qputenv("OVIX_ALIASES", QFile::encodeName(aliasFile));
    qputenv("OVIX_REGISTRY", QFile::encodeName(QDir(set.directory).filePath(QStringLiteral("no-registry.reg"))));
    Session().closeDatabases();
}
