// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

// What a table is made of, said once for every database product.
enum class SqlColumnType {
    Integer,   // 32-bit signed
    Text,      // at most `size` characters
    Money,     // a count of ten-thousandths, 64-bit
    EngineKey, // the row's own key, assigned by the engine, in insertion order
    Identity,  // an engine-assigned key that may also be given explicitly
};

struct SqlColumnDef {
    QString name;
    SqlColumnType type = SqlColumnType::Integer;
    int size = 0;
};

struct SqlIndexDef {
    QString name; // as the module names it; stored per table (engineIndexName)
    QStringList columns;
};

struct SqlTableDef {
    QString name;
    std::vector<SqlColumnDef> columns;
    std::vector<SqlIndexDef> indexes;
};

// The rows a table shows: the range the master's values bind, in an order made unique by
// the engine key last.
struct SqlRowSet {
    QString table;     // as stored
    QString keyColumn; // the engine key
    QStringList order; // the index's columns, the engine key last
    QStringList range; // the leading columns the master's values bind; empty when unlinked
    // Read along with each key by walks and key searches, after the order columns: the rows a
    // walk reaches need no statement of their own.
    QStringList carried;
};

// How one database product writes SQL: every statement the engine runs is written here, so
// nothing above the driver knows the product. Placeholders are numbered in the order the
// values are given; each builder says in what order that is.
//
// The toolkit's local SQL names tables by file name in double quotes ("Tot_Pga.db") and
// parameters as :NAME, one name used twice being one value; translate() turns that into the
// product's text with positional placeholders.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    virtual QString quoteIdentifier(const QString &name) const;
    // The n-th (1-based) distinct parameter.
    virtual QString placeholder(int n) const = 0;
    // A comparison that holds when both sides are equal or both are null.
    virtual QString isNotDistinctFrom(const QString &left, const QString &right) const;
    // An ORDER BY term; nulls sort first on every product.
    virtual QString ascending(const QString &column) const;
    // Its reverse: nulls sort last.
    virtual QString descending(const QString &column) const;

    // ---- rows of one table ----
    // The keys of a range in order, `limit` rows. Values: the range's, then (when after is
    // given) the last row's order values that are not null and not bound by the range, then
    // the limit. after[i] tells whether order column i of the last row read was null.
    QString selectKeys(const SqlRowSet &rows, const std::vector<bool> *afterNull) const;
    // The same from the end of the range backwards, last row first. Values as above, with the
    // order values of the earliest row read so far; before[i] tells whether its column i was null.
    QString selectKeysBackward(const SqlRowSet &rows, const std::vector<bool> *beforeNull) const;
    // The order values of one row of the range. Values: the range's, then the key.
    QString selectOrderValues(const SqlRowSet &rows) const;
    // How many rows of the range sort before a row whose order values are known and not
    // null. Values: the range's, then the row's order values not bound by the range.
    QString countBefore(const SqlRowSet &rows) const;
    // Values: the range's.
    QString countRows(const SqlRowSet &rows) const;
    // The count, but of no more rows than the limit. Values: the range's, then the limit.
    QString countRowsUpTo(const SqlRowSet &rows) const;
    // The first row of the range whose leading order columns equal the key (null equals
    // null). Values: the range's, then one per key column.
    QString findKey(const SqlRowSet &rows, const QStringList &keyColumns) const;
    // Values: the key.
    QString selectRow(const QString &table, const QStringList &columns, const QString &keyColumn) const;
    // The row this connection inserted last with a key the engine gave, without knowing the
    // key; empty where the dialect cannot say it.
    virtual QString selectRowInsertedLast(const QString &, const QStringList &, const QString &) const { return {}; }
    // Gives the new row's engine key as its one result. Values: one per column.
    // With `returning`, those columns of the row as stored follow the key.
    virtual QString insertRow(const QString &table, const QStringList &columns, const QString &keyColumn,
                              const QStringList &returning = {}) const;
    // Writes the columns only where each still holds what was read, or already the new
    // value. Values: per column the new value, then the value read; then the key.
    // With `returning`, the row as stored is its result: one row when it was written, none when
    // a guard held it back.
    QString updateRow(const QString &table, const QStringList &columns, const QString &keyColumn,
                      const QStringList &returning = {}) const;
    // After an update changed no row: one row when the row exists, with per column whether
    // its guard holds (1 or 0) and its stored value. The update's values.
    QString probeRow(const QString &table, const QStringList &columns, const QString &keyColumn) const;
    // Values: the key.
    QString deleteRow(const QString &table, const QString &keyColumn) const;

    // ---- schema ----
    // Creates the table and its indexes unless they exist; never changes what is there.
    QStringList createTable(const SqlTableDef &table) const;
    // INTEGER and VARCHAR(size) alike on every product; the rest as the product writes it.
    QString columnType(const SqlColumnDef &column) const;
    // What the tables' column types need, made unless it exists; run before createTable.
    virtual QStringList createTypes() const { return {}; }

    // ---- bulk writes ----
    // Keeps others from changing the table's rows until the transaction ends, while they
    // may still read them; empty where the outermost transaction holds the database's write
    // lock already.
    virtual QString lockTableForWrites(const QString &) const { return QString(); }
    // Makes another connection's same call for the same range wait until this transaction
    // ends (bounded by the lock wait), without locking any row; a plain statement whose result
    // means nothing. Empty where the outermost transaction holds the database's write lock
    // already. Values: the table (as stored), then the range's.
    virtual QString lockRange(const QString &, int) const { return QString(); }
    // After rows were added with keys of their own to a table whose key the engine assigns
    // (an Identity column): makes the next key it assigns follow the largest one there, never
    // one lower than it would have given. Empty where the engine does so by itself. Values:
    // the table, then the column (as stored).
    virtual QString followGivenKeys(const QString &, const QString &) const { return QString(); }

    // Plain SQL with '?' marks (outside literals and quoted names) in this product's
    // placeholders: "?N" is value N, a bare '?' the next in order.
    QString positional(const QString &sql) const;

    struct Translation {
        QString sql;
        QStringList parameters; // distinct names in order of first use; placeholder n = parameters[n-1]
        // When not empty: run first, in one transaction with the statement, with its own
        // parameters (lockParameters).
        QString lockSql;
        QStringList lockParameters;
    };
    // resolveTable gives the stored name of a quoted table name, or an empty string when it
    // names no table (the identifier then stays as written). String literals, comments and
    // text inside them are left alone.
    Translation translate(const QString &localSql,
                          const std::function<QString(const QString &)> &resolveTable) const;
    // The distinct parameter names of a local-SQL text, in order of first use.
    static QStringList parameterNames(const QString &localSql);

protected:
    // The column types the products write differently: money and the two kinds of key.
    virtual QString productColumnType(SqlColumnType type) const = 0;
    // Local SQL that locks the rows an UPDATE will change, for products on which the
    // UPDATE's reads could otherwise miss a write committed while it waited for those rows;
    // empty when there is nothing to lock first.
    virtual QString lockFirst(const QString &) const { return QString(); }
    // For an UPDATE at the top level: its target and its WHERE condition, as written.
    static bool splitUpdate(const QString &localSql, QString &target, QString &condition);

private:
    QString rangeWhere(const SqlRowSet &rows, int &marks, bool more) const;
    QString orderBy(const SqlRowSet &rows, bool backward = false) const;
    // "SELECT key, order columns FROM table": the head of a walk over a range's keys.
    QString selectKeysHead(const SqlRowSet &rows) const;
    // selectKeys (forward, after the row bound next) and selectKeysBackward (before it).
    QString selectKeysPage(const SqlRowSet &rows, bool backward, const std::vector<bool> *pastNull) const;
    std::vector<std::pair<size_t, QString>> unboundOrder(const SqlRowSet &rows) const;
    // The rows ordered after / before the one whose order values are bound next, as one
    // condition.
    QString orderedAfter(const SqlRowSet &rows, int &marks, const std::vector<bool> &nulls) const;
    QString orderedBefore(const SqlRowSet &rows, int &marks, const std::vector<bool> *nulls) const;
};

class SqliteDialect : public SqlDialect {
public:
    QString placeholder(int n) const override { return QStringLiteral("?%1").arg(n); }
    QString isNotDistinctFrom(const QString &left, const QString &right) const override
    {
        return left + QLatin1String(" IS ") + right;
    }
    QString ascending(const QString &column) const override { return column; }

protected:
    QString productColumnType(SqlColumnType type) const override;
};

// Names are kept in lower case, as PostgreSQL folds unquoted names: local SQL and plain
// SQL then reach the same columns quoted or not.
class PgDialect : public SqlDialect {
public:
    QString quoteIdentifier(const QString &name) const override;
    QString placeholder(int n) const override { return QStringLiteral("$%1").arg(n); }
    QString ascending(const QString &column) const override { return column + QLatin1String(" NULLS FIRST"); }
    QString descending(const QString &column) const override { return column + QLatin1String(" DESC NULLS LAST"); }
    QStringList createTypes() const override;
    QString lockTableForWrites(const QString &table) const override;
    QString lockRange(const QString &table, int rangeColumns) const override;
    QString followGivenKeys(const QString &table, const QString &column) const override;
    QString selectRowInsertedLast(const QString &table, const QStringList &columns,
                                  const QString &keyColumn) const override;

protected:
    QString productColumnType(SqlColumnType type) const override;
    // Each statement reads what was committed when it started: an UPDATE that recomputes a
    // sum and waits for the row's lock would write the sum as it was before the other
    // writer's lines. Locking the row in a statement of its own first makes the UPDATE
    // start after the other writer committed.
    QString lockFirst(const QString &localSql) const override;
};

// The name PostgreSQL keeps money columns under: a BIGINT of ten-thousandths that the
// catalogue still tells from a plain integer.
inline const QString PgMoneyDomain = QStringLiteral("durf_money");
