// SPDX-License-Identifier: MIT
#include "HostTables.h"

#include "HostError.h"

#include <QFile>
#include <QVariant>
#include <sqlite3.h>

#include <initializer_list>

namespace {

class Connection {
public:
    explicit Connection(const QString &file)
        : file_(file)
    {
        // Never creates a file: a database that is not there is an error of the caller's.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail(QStringLiteral("kan niet openen"));
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const { return db_; }
    [[noreturn]] void fail(const QString &what) const
    {
        throw HostError(QStringLiteral("database %1: %2: %3").arg(file_, what, QString::fromUtf8(sqlite3_errmsg(db_))));
    }
    void exec(const char *sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString::fromLatin1(sql));
    }

private:
    QString file_;
    sqlite3 *db_ = nullptr;
};

// One prepared statement; every value is bound, never pasted into the text.
class Statement {
public:
    Statement(Connection &db, const char *sql, std::initializer_list<QVariant> values = {})
        : db_(db), sql_(sql)
    {
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK)
            db.fail(sql_);
        int n = 0;
        for (const QVariant &v : values) {
            ++n;
            if (v.isNull()) {
                sqlite3_bind_null(stmt_, n);
            } else if (v.typeId() == QMetaType::QString) {
                const QByteArray utf8 = v.toString().toUtf8();
                sqlite3_bind_text(stmt_, n, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt_, n, v.toLongLong());
            }
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // True while there is a row.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            db_.fail(sql_);
        return false;
    }
    void run()
    {
        while (step()) {
        }
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString text(int column) const
    {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
        return t ? QString::fromUtf8(t) : QString();
    }
    std::optional<std::int64_t> money(int column) const
    {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_int64(stmt_, column);
    }

private:
    Connection &db_;
    QString sql_;
    sqlite3_stmt *stmt_ = nullptr;
};

constexpr std::int64_t Euro = 10000;

QVariant euros(std::int64_t whole)
{
    return QVariant(static_cast<qlonglong>(whole * Euro));
}

struct DemoLine {
    const char *description;
    std::int64_t amount; // whole euros
};

struct DemoTaxpayer {
    int id;
    const char *name;
    const char *partnerName;
    const char *fiscalPartner;
    std::vector<DemoLine> lines;
    std::optional<std::int64_t> partnerPercent;
};

const std::vector<DemoTaxpayer> &demoTaxpayers()
{
    static const std::vector<DemoTaxpayer> taxpayers = {
        {1, "J. de Vries", "A. de Vries-Bakker", "J",
         {{"Aandelen Zaaigoed Ventures BV", 12500}, {"Achtergestelde lening Startlab BV", 3250}}, 40},
        {2, "M. Jansen", "", "N", {{"Participatie Groeifonds Noord", 8000}}, std::nullopt},
        {3, "S. Visser", "", "", {}, std::nullopt},
    };
    return taxpayers;
}

} // namespace

QString wholeEuros(std::int64_t tenThousandths)
{
    // Half a euro and more rounds away from zero, as the hand-over does.
    const bool negative = tenThousandths < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    const QString digits = QString::number((magnitude + Euro / 2) / Euro);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += digits.at(i);
    }
    return negative && grouped != QLatin1String("0") ? QLatin1Char('-') + grouped : grouped;
}

std::vector<TaxpayerRow> readTaxpayers(const QString &databaseFile)
{
    Connection db(databaseFile);
    // The module keeps one end-total row per taxpayer; should there be more, the first counts.
    Statement query(db,
                    "SELECT b.ID, b.CORRESP_NAAM, b.FISCAAL_PARTNER,"
                    " (SELECT t.PGA_DURFKAPITAAL FROM B_Totalen t WHERE t.ID = b.ID ORDER BY t.rowid LIMIT 1),"
                    " (SELECT p.PGA_DURFKAPITAAL FROM P_Totalen p WHERE p.ID = b.ID ORDER BY p.rowid LIMIT 1)"
                    " FROM Belplichtige b ORDER BY b.ID");
    std::vector<TaxpayerRow> rows;
    while (query.step())
        rows.push_back({query.integer(0), query.text(1), query.text(2), query.money(3), query.money(4)});
    return rows;
}

int seedDemoTaxpayers(const QString &databaseFile)
{
    Connection db(databaseFile);
    db.exec("BEGIN IMMEDIATE");
    try {
        Statement count(db, "SELECT COUNT(*) FROM Belplichtige");
        count.step();
        if (count.integer(0) > 0) {
            db.exec("ROLLBACK");
            return 0;
        }
        int added = 0;
        for (const DemoTaxpayer &t : demoTaxpayers()) {
            Statement(db, "INSERT INTO Belplichtige (ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER) VALUES (?, ?, ?, ?)",
                      {t.id, QString::fromUtf8(t.name), QString::fromUtf8(t.partnerName), QString::fromUtf8(t.fiscalPartner)})
                .run();
            std::int64_t total = 0;
            for (const DemoLine &line : t.lines) {
                Statement(db, "INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES (?, ?, ?, '1')",
                          {t.id, QString::fromUtf8(line.description), euros(line.amount)})
                    .run();
                total += line.amount;
            }
            if (t.partnerPercent)
                Statement(db, "INSERT INTO Pga_DurfkapitaalAlg (ID, AANDEELPARTNER, AANGEVER) VALUES (?, ?, '1')",
                          {t.id, euros(*t.partnerPercent)})
                    .run();
            // The suite keeps one totals row and one end-total row per table for every
            // taxpayer; the module only updates them.
            Statement(db, "INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (?, ?)",
                      {t.id, t.lines.empty() ? QVariant() : euros(total)})
                .run();
            const std::int64_t partnerShare = total * t.partnerPercent.value_or(0) / 100;
            Statement(db, "INSERT INTO B_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, ?)", {t.id, euros(total - partnerShare)}).run();
            Statement(db, "INSERT INTO P_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, ?)", {t.id, euros(partnerShare)}).run();
            ++added;
        }
        db.exec("COMMIT");
        return added;
    } catch (...) {
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
