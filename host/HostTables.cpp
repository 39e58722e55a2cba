// SPDX-License-Identifier: MIT
#include "HostTables.h"

#include "HostDatabase.h"
#include "HostError.h"
#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/SqlDriver.h"

#include <QFile>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <initializer_list>

namespace {

// The host's connection, through the engine's driver; failures name the database and the
// statement.
class Connection {
public:
    // name_ is set before the connection is tried, because fail() puts it in the message.
    explicit Connection(const QString &database) : name_(database)
    {
        try {
            db_ = connectDatabase(database);
        } catch (const Exception &e) {
            fail(QStringLiteral("kan niet openen"), e);
        }
    }

    SqlDriver &driver() { return *db_; }
    [[noreturn]] void fail(const QString &what, const Exception &e) const
    {
        throw HostError(QStringLiteral("database %1: %2: %3").arg(name_, what, e.message()));
    }

private:
    QString name_;
    std::shared_ptr<SqlDriver> db_;
};

// One prepared statement; every value is bound, never pasted into the text.
class Statement {
public:
    Statement(Connection &db, const char *sql, std::initializer_list<QVariant> values = {})
        : Statement(db, QString::fromLatin1(sql), QVariantList(values))
    {
    }
    // Prepares and binds at once, so a Statement that exists is ready to step. The text is kept as
    // written, with its ? marks, for the error messages.
    Statement(Connection &db, const QString &sql, const QVariantList &values) : db_(db), sql_(sql)
    {
        try {
            // The SQL in this program marks its values with ?, which PostgreSQL's own protocol
            // does not accept, so the dialect converts the text before it is prepared.
            stmt_ = db.driver().prepare(db.driver().dialect().positional(sql_));
            // Parameters count from 1, hence the increment before the bind.
            int n = 0;
            for (const QVariant &v : values)
                stmt_->bind(++n, v);
        } catch (const Exception &e) {
            db.fail(sql_, e);
        }
    }

    // True while there is a row.
    bool step()
    {
        try {
            return stmt_->step();
        } catch (const Exception &e) {
            db_.fail(sql_, e);
        }
    }
    void run()
    {
        // A statement does its work while being stepped, so even an insert, which yields no rows,
        // needs this one call.
        while (step()) {
        }
    }
    std::int64_t integer(int column) const { return stmt_->value(column).toLongLong(); }
    QString text(int column) const { return stmt_->value(column).toString(); }
    // Keeps a missing amount apart from a stored zero: NULL gives an empty optional, 0 gives 0.
    std::optional<std::int64_t> money(int column) const
    {
        const QVariant v = stmt_->value(column);
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v.toLongLong();
    }

private:
    // A reference, so the Connection must outlive its statements.
    Connection &db_;
    QString sql_;
    std::unique_ptr<SqlStatement> stmt_;
};

// A row with every column the module keeps of the table, in the order the tables'
// description gives them.
void insertRow(Connection &db, const char *table, const QVariantList &values)
{
    // The values are matched to columns by position alone. The assertion checks their number in
    // debug builds, not their order.
    const DeclarationTable *described = DeclarationTableNamed(QString::fromLatin1(table));
    Q_ASSERT(described && described->columns.size() == size_t(values.size()));
    Statement(db, described->insertStatement(), values).run();
}

constexpr std::int64_t Euro = 10000;

QVariant euros(std::int64_t whole)
{
    // std::int64_t is long on some platforms, for which QVariant has no constructor of its own;
    // the cast picks the 64-bit one.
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
    // Empty means no Pga_DurfkapitaalAlg row is written and the partner's share is zero.
    std::optional<std::int64_t> partnerPercent;
};

// The samples cover two lines shared with a partner, one line without a partner, and a taxpayer
// with no lines at all.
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

// A LIKE pattern that finds text anywhere, with the pattern's own characters escaped.
QString containsPattern(const QString &text)
{
    // The backslash is escaped too, since the query names it as the ESCAPE character: 5%_a becomes
    // %5\%\_a%.
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The statement for one query, its values added to values; with lastOfRange it reads the
// range backwards.
QString taxpayerSelect(const TaxpayerQuery &query, QVariantList &values)
{
    // Placeholders are matched by position, so each condition and its value must be added
    // together, and the limit last, as it stands last in the text.
    QString sql = QStringLiteral(
        "SELECT b.ID, b.CORRESP_NAAM, b.FISCAAL_PARTNER,"
        // The module keeps one end-total row per taxpayer; should there be more, the first counts.
        " (SELECT t.PGA_DURFKAPITAAL FROM B_Totalen t WHERE t.ID = b.ID ORDER BY t.ROW_KEY LIMIT 1),"
        " (SELECT p.PGA_DURFKAPITAAL FROM P_Totalen p WHERE p.ID = b.ID ORDER BY p.ROW_KEY LIMIT 1)"
        " FROM Belplichtige b");
    QStringList conditions;
    const QString search = query.search.trimmed();
    bool isNumber = false;
    // Digits too many for 64 bits do not convert and are searched for as a name.
    const qlonglong id = search.toLongLong(&isNumber);
    if (isNumber) {
        conditions << QStringLiteral("b.ID = ?");
        values << id;
    } else if (!search.isEmpty()) {
        // Both sides lowered: LIKE ignores case on SQLite but not on PostgreSQL.
        conditions << QStringLiteral("LOWER(b.CORRESP_NAAM) LIKE ? ESCAPE '\\'");
        values << containsPattern(search.toLower());
    }
    const auto bound = [&](const std::optional<std::int64_t> &value, const char *condition) {
        if (value) {
            conditions << QString::fromLatin1(condition);
            values << static_cast<qlonglong>(*value);
        }
    };
    bound(query.afterId, "b.ID > ?");
    bound(query.fromId, "b.ID >= ?");
    bound(query.beforeId, "b.ID < ?");
    bound(query.throughId, "b.ID <= ?");
    if (!conditions.isEmpty())
        sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    // Descending order makes LIMIT keep the highest IDs: from 1 to 10 with limit 3 come 10, 9, 8,
    // which readTaxpayers turns round to 8, 9, 10.
    sql += query.lastOfRange ? QLatin1String(" ORDER BY b.ID DESC") : QLatin1String(" ORDER BY b.ID");
    if (query.limit > 0) {
        sql += QLatin1String(" LIMIT ?");
        values << query.limit;
    }
    return sql;
}

} // namespace

QString wholeEuros(std::int64_t tenThousandths)
{
    // Half a euro and more rounds away from zero, as the hand-over does.
    const bool negative = tenThousandths < 0;
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose positive
    // counterpart does not fit the signed type.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    // 12345000 is 1234.50 euros; adding 5000 and dividing by 10000 gives 1235, shown as 1.235.
    const QString digits = QString::number((magnitude + Euro / 2) / Euro);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A point goes in wherever the digits still to come are a multiple of three, but not in
        // front of the first.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += digits.at(i);
    }
    // Small negative amounts round to nothing and lose their sign: -4999 gives "0", not "-0".
    return negative && grouped != QLatin1String("0") ? QLatin1Char('-') + grouped : grouped;
}

// The outer vector has one entry per query, in the order asked, with an empty list for a query
// that finds nobody.
std::vector<std::vector<TaxpayerRow>> readTaxpayers(const QString &databaseFile, const std::vector<TaxpayerQuery> &queries)
{
    Connection db(databaseFile);
    std::vector<std::vector<TaxpayerRow>> found;
    for (const TaxpayerQuery &query : queries) {
        QVariantList values;
        const QString sql = taxpayerSelect(query, values);
        Statement statement(db, sql, values);
        std::vector<TaxpayerRow> rows;
        while (statement.step())
            rows.push_back({statement.integer(0), statement.text(1), statement.text(2), statement.money(3), statement.money(4)});
        if (query.lastOfRange)
            std::reverse(rows.begin(), rows.end());
        found.push_back(std::move(rows));
    }
    return found;
}

std::vector<TaxpayerRow> readTaxpayers(const QString &databaseFile, const TaxpayerQuery &query)
{
    // One query always yields one list, so front() exists even when no taxpayer is found.
    return std::move(readTaxpayers(databaseFile, std::vector<TaxpayerQuery>{query}).front());
}

int seedDemoTaxpayers(const QString &databaseFile)
{
    Connection db(databaseFile);
    int added = 0;
    try {
        // The count and the inserts share one transaction, so that a failure halfway leaves no
        // taxpayer without totals.
        db.driver().transaction([&] {
            Statement count(db, "SELECT COUNT(*) FROM Belplichtige");
            count.step();
            // Leaves only the lambda; added is still 0 and is what the caller gets.
            if (count.integer(0) > 0)
                return;
            for (const DemoTaxpayer &t : demoTaxpayers()) {
                insertRow(db, "Belplichtige",
                          {t.id, QString::fromUtf8(t.name), QString::fromUtf8(t.partnerName), QString::fromUtf8(t.fiscalPartner)});
                // The declarant code of the demo's rows: the taxpayer.
                const QString declarant = QStringLiteral("1");
                std::int64_t total = 0;
                for (const DemoLine &line : t.lines) {
                    insertRow(db, "Pga_Durfkapitaal", {t.id, QString::fromUtf8(line.description), euros(line.amount), declarant});
                    total += line.amount;
                }
                if (t.partnerPercent)
                    insertRow(db, "Pga_DurfkapitaalAlg", {t.id, euros(*t.partnerPercent), declarant});
                // The suite keeps one totals row and one end-total row per table for every
                // taxpayer; the module only updates them.
                insertRow(db, "Tot_Pga", {t.id, t.lines.empty() ? QVariant() : euros(total)});
                // Worked out in whole euros, with any fraction dropped: 40 percent of 15750 is
                // 6300. The taxpayer gets the remainder, 9450, so the two shares add up to the
                // total whatever the rounding.
                const std::int64_t partnerShare = total * t.partnerPercent.value_or(0) / 100;
                insertRow(db, "B_Totalen", {t.id, euros(total - partnerShare)});
                insertRow(db, "P_Totalen", {t.id, euros(partnerShare)});
                ++added;
            }
        });
    } catch (const Exception &e) {
        // A statement that fails throws HostError, which is not an Exception and passes by here
        // with its own message; this catches what the driver throws around the statements, such as
        // at the commit.
        db.fail(QStringLiteral("bij het toevoegen van de voorbeeldbelastingplichtigen"), e);
    }
    return added;
}
