// SPDX-License-Identifier: MIT
#include "platform/db/SqlDialect.h"

#include "platform/db/SqlDriver.h"

namespace {
// A digit does not start a name, so outside quotes the ':' in 12:30 stays text. A null QChar is no
// letter either, which makes a ':' at the very end of the text plain text too.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Digits count from the second character on: ":P1" gives P1, while ":A-1" gives A and leaves "-1"
// as text.
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// One pass over local SQL. Literal text, comments and identifiers are handed on whole, so a
// ':' or a quote inside them is never mistaken for a parameter or a table name.
struct Scanner {
    // A reference, not a copy: the text must outlive the scanner.
    const QString &text;
    // The next character not yet read. quoted() and the branches of scan() all move it on; a
    // branch that left it in place would loop forever.
    qsizetype i = 0;

    // Reads up to and including the closing quote; doubled quotes stand for one.
    QString quoted(QChar quote, QString *raw)
    {
        // Kept at the opening quote, so that raw covers both quotes and any doubling as written.
        const qsizetype start = i;
        QString value;
        ++i;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (c == quote) {
                // For 'it''s' the value is it's, while raw stays 'it''s'. Without this test the
                // literal would end after "it" and the rest would be scanned as SQL.
                if (i + 1 < text.size() && text.at(i + 1) == quote) {
                    value += quote;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += c;
            ++i;
        }
        // A literal is passed on from raw, since its value has lost the quotes. Identifiers need
        // only the value, because they are quoted anew. If the closing quote is missing, both run
        // to the end of the text.
        if (raw)
            *raw = text.mid(start, i - start);
        return value;
    }
};

// Splits the text into pieces and hands each to one callback, in order, so a caller that appends
// as it is called rebuilds the statement. Parameter names arrive without the ':' and identifiers
// without their quotes; everything else arrives as written. The order of the tests matters where
// two of them begin with the same character.
template <class OnParameter, class OnIdentifier, class OnText>
void scan(const QString &text, OnParameter onParameter, OnIdentifier onIdentifier, OnText onText)
{
    Scanner s{text};
    while (s.i < text.size()) {
        const QChar c = text.at(s.i);
        // Null on the last character, so the two-character tests below simply fail there and need
        // no bounds check of their own.
        const QChar next = s.i + 1 < text.size() ? text.at(s.i + 1) : QChar();
        if (c == QLatin1Char('\'')) {
            QString raw;
            s.quoted(c, &raw);
            onText(raw);
        } else if (c == QLatin1Char('"')) {
            onIdentifier(s.quoted(c, nullptr));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The newline is left for the next round, which passes it on as text; the comment
            // therefore still ends where it did. An apostrophe in the comment opens no literal.
            qsizetype end = text.indexOf(QLatin1Char('\n'), s.i);
            if (end < 0)
                end = text.size();
            onText(text.mid(s.i, end - s.i));
            s.i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype end = text.indexOf(QLatin1String("*/"), s.i + 2);
            end = end < 0 ? text.size() : end + 2;
            onText(text.mid(s.i, end - s.i));
            s.i = end;
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            // Tested before a parameter because of casts: in ":X::text" the second colon of the
            // pair would otherwise start a parameter called "text". As it is, X is the only
            // parameter.
            onText(QStringLiteral("::"));
            s.i += 2;
        } else if (c == QLatin1Char(':') && isNameStart(next)) {
            qsizetype end = s.i + 1;
            while (end < text.size() && isNamePart(text.at(end)))
                ++end;
            onParameter(text.mid(s.i + 1, end - s.i - 1));
            s.i = end;
        } else {
            onText(QString(c));
            ++s.i;
        }
    }
}

// Gives the 0-based place, or -1. Case is ignored, so :Id and :ID are one parameter, kept under
// the spelling met first.
int indexOfName(const QStringList &names, const QString &name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

// The reverse of Scanner::quoted: a"b becomes "a""b". Being virtual, it also decides the case of
// every name the builders write.
QString SqlDialect::quoteIdentifier(const QString &name) const
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString SqlDialect::isNotDistinctFrom(const QString &left, const QString &right) const
{
    return left + QLatin1String(" IS NOT DISTINCT FROM ") + right;
}

SqlDialect::Translation SqlDialect::translate(const QString &localSql,
                                              const std::function<QString(const QString &)> &resolveTable) const
{
    Translation out;
    out.sql.reserve(localSql.size());
    scan(
        localSql,
        [&](const QString &name) {
            // A name met before reuses its number: "A = :X OR B = :Y OR C = :x" gives placeholders
            // 1, 2 and 1, with two entries in parameters.
            int n = indexOfName(out.parameters, name);
            if (n < 0) {
                out.parameters.append(name);
                n = static_cast<int>(out.parameters.size()) - 1;
            }
            out.sql += placeholder(n + 1);
        },
        [&](const QString &identifier) {
            // Column names in double quotes come through here as well; an empty answer keeps the
            // name. Either way it passes through quoteIdentifier, so PgDialect writes it in lower
            // case. An empty resolveTable is allowed and resolves nothing.
            const QString table = resolveTable ? resolveTable(identifier) : QString();
            out.sql += quoteIdentifier(table.isEmpty() ? identifier : table);
        },
        [&](const QString &text) { out.sql += text; });
    const QString lock = lockFirst(localSql);
    if (!lock.isEmpty()) {
        // Translated from the local text rather than cut from out.sql, because its numbering
        // starts again at 1: for UPDATE "T" SET A = :X WHERE K = :K the statement has X as 1 and K
        // as 2, the lock has K as 1. The recursion ends after one step, since a lock statement
        // starts with SELECT and splitUpdate turns it down.
        const Translation first = translate(lock, resolveTable);
        out.lockSql = first.sql;
        out.lockParameters = first.parameters;
    }
    return out;
}

// Both results stay local SQL, with quotes and :NAME parameters, so they can be put into another
// local statement. They are meant for use only when true is returned: target may be set already
// when the search for a condition fails.
bool SqlDialect::splitUpdate(const QString &localSql, QString &target, QString &condition)
{
    // The words at the top level, with quoted text and parenthesised parts kept whole.
    QString text = localSql.trimmed();
    // The size test comes before at(6), which must exist. The whitespace asked for there keeps a
    // longer word such as "UPDATED" from matching.
    if (!text.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive) || text.size() < 7 || !text.at(6).isSpace())
        return false;
    qsizetype i = 6;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype targetStart = i;
    if (i < text.size() && text.at(i) == QLatin1Char('"')) {
        i = text.indexOf(QLatin1Char('"'), i + 1);
        if (i < 0)
            return false;
        ++i;
    } else {
        while (i < text.size() && !text.at(i).isSpace())
            ++i;
    }
    target = text.mid(targetStart, i - targetStart);
    int depth = 0;
    QChar quote;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A doubled quote closes and reopens at once, so 'it''s' needs no case of its own: no
        // character between the two is seen as top level.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('-') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('-')) {
            return false; // a comment could hide or fake the condition; nothing is locked first
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && c.isSpace() && text.mid(i + 1, 5).compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0 &&
                   i + 6 < text.size() && text.at(i + 6).isSpace()) {
            // Here i is the whitespace before WHERE, i + 1 to i + 5 the word and i + 6 the
            // whitespace after it, so the condition starts at i + 7. A WHERE inside a subquery is
            // passed over because depth is above zero there.
            condition = text.mid(i + 7).trimmed();
            // The caller appends more SQL after the condition, which a final ';' would cut off.
            if (condition.endsWith(QLatin1Char(';')))
                condition.chop(1);
            return !condition.isEmpty();
        }
    }
    // An UPDATE with no WHERE at the top level ends here, and so gets no lock statement.
    return false;
}

// Uses the same scan and the same comparison as translate(), so the list matches
// Translation::parameters name for name and can be had without a dialect or a table resolver.
QStringList SqlDialect::parameterNames(const QString &localSql)
{
    QStringList names;
    scan(
        localSql,
        [&](const QString &name) {
            if (indexOfName(names, name) < 0)
                names.append(name);
        },
        [](const QString &) {}, [](const QString &) {});
    return names;
}

// ---- statements ----------------------------------------------------------------------

namespace {
QString joined(const QStringList &parts, const char *separator)
{
    return parts.join(QLatin1String(separator));
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}
} // namespace

// The bare column is enough where nulls sort first by default, as in SQLite. PostgreSQL puts them
// last, hence the override in PgDialect.
QString SqlDialect::ascending(const QString &column) const
{
    return column;
}

QString SqlDialect::descending(const QString &column) const
{
    return column + QLatin1String(" DESC");
}

// " WHERE r1 = ?1 AND ..." for the range, numbering on from `marks`.
QString SqlDialect::rangeWhere(const SqlRowSet &rows, int &marks, bool more) const
{
    // With `more` the text is left open for a condition the caller must add: range [A] gives '
    // WHERE "A" = ?1 AND ', an empty range just ' WHERE '. marks is left at the last number used,
    // so the caller goes on from there.
    QStringList parts;
    for (const QString &c : rows.range)
        parts.append(quoteIdentifier(c) + QLatin1String(" = ") + placeholder(++marks));
    if (parts.isEmpty())
        return more ? QStringLiteral(" WHERE ") : QString();
    return QLatin1String(" WHERE ") + joined(parts, " AND ") + (more ? QLatin1String(" AND ") : QLatin1String(""));
}

// Backward turns every term round, and with it the place of the nulls, so the walk is the exact
// mirror of the forward one. order must not be empty; the engine key at its end sees to that.
QString SqlDialect::orderBy(const SqlRowSet &rows, bool backward) const
{
    QStringList parts;
    for (const QString &c : rows.order)
        parts.append(backward ? descending(quoteIdentifier(c)) : ascending(quoteIdentifier(c)));
    return QLatin1String(" ORDER BY ") + joined(parts, ", ");
}

// The key comes first and again as the last order column: order [A, Id] with carried [B] reads
// "Id", "A", "Id", "B". Readers go by position, so a change here moves the columns of selectKeys,
// selectKeysBackward and findKey alike.
QString SqlDialect::selectKeysHead(const SqlRowSet &rows) const
{
    QStringList names{quoteIdentifier(rows.keyColumn)};
    for (const QString &c : rows.order)
        names.append(quoteIdentifier(c));
    for (const QString &c : rows.carried)
        names.append(quoteIdentifier(c));
    return QLatin1String("SELECT ") + joined(names, ", ") + QLatin1String(" FROM ") + quoteIdentifier(rows.table);
}

// A null afterNull starts at the beginning of the range. Otherwise the vector needs an entry for
// every order column, bound ones included, as it is looked up by place in the full order.
QString SqlDialect::selectKeys(const SqlRowSet &rows, const std::vector<bool> *afterNull) const
{
    return selectKeysPage(rows, false, afterNull);
}

QString SqlDialect::selectKeysBackward(const SqlRowSet &rows, const std::vector<bool> *beforeNull) const
{
    return selectKeysPage(rows, true, beforeNull);
}

QString SqlDialect::selectKeysPage(const SqlRowSet &rows, bool backward, const std::vector<bool> *pastNull) const
{
    // One counter runs through the whole statement, so the numbers follow the order of the values.
    // With order [A, B, Id], range [A] and no nulls, going forward: "A" = ?1 AND (("B" > ?2) OR
    // ("B" = ?2 AND "Id" > ?3)), then LIMIT ?4.
    int marks = 0;
    QString sql = selectKeysHead(rows);
    if (!pastNull) {
        sql += rangeWhere(rows, marks, false);
    } else {
        // The range's marks come first: two calls in one expression number them in any order.
        sql += rangeWhere(rows, marks, true);
        sql += backward ? orderedBefore(rows, marks, pastNull) : orderedAfter(rows, marks, *pastNull);
    }
    return sql + orderBy(rows, backward) + QLatin1String(" LIMIT ") + placeholder(++marks);
}

// The order columns the range does not bind, quoted, each with its place in the order.
std::vector<std::pair<size_t, QString>> SqlDialect::unboundOrder(const SqlRowSet &rows) const
{
    // The place in the full order is kept with each name because the null flags are indexed by it,
    // not by the place among the unbound columns.
    std::vector<std::pair<size_t, QString>> columns;
    for (int i = 0; i < rows.order.size(); ++i)
        if (!containsName(rows.range, rows.order.at(i)))
            columns.emplace_back(static_cast<size_t>(i), quoteIdentifier(rows.order.at(i)));
    return columns;
}

// After (v1, .., vn): for some i, the same on the first i-1 columns and greater on the i-th
// (nulls sort first: anything not null is greater than null); columns the range binds are the
// same anyway.
QString SqlDialect::orderedAfter(const SqlRowSet &rows, int &marks, const std::vector<bool> &nulls) const
{
    QStringList alternatives;
    QStringList sameSoFar;
    for (const auto &[i, c] : unboundOrder(rows)) {
        QStringList parts = sameSoFar;
        // A null takes no mark, as "= NULL" and "> NULL" are never true, so the caller leaves its
        // value out. With order [B, Id] and B null: (("B" IS NOT NULL) OR ("B" IS NULL AND "Id" >
        // ?1)).
        if (nulls.at(i)) {
            parts.append(c + QLatin1String(" IS NOT NULL"));
            sameSoFar.append(c + QLatin1String(" IS NULL"));
        } else {
            // One number serves both the ">" here and the "=" in the later alternatives, so the
            // value is bound once although it appears several times.
            const QString mark = placeholder(++marks);
            parts.append(c + QLatin1String(" > ") + mark);
            sameSoFar.append(c + QLatin1String(" = ") + mark);
        }
        alternatives.append(QLatin1String("(") + joined(parts, " AND ") + QLatin1String(")"));
    }
    // Needs at least one order column outside the range, or the brackets would be empty; normally
    // that is the engine key.
    return QLatin1String("(") + joined(alternatives, " OR ") + QLatin1String(")");
}

// Before (v1, .., vn): for some i, the same on the first i-1 columns and less (or null, which
// sorts first) on the i-th; columns the range binds are the same anyway. Nothing sorts before
// a null, so a column the row holds null in (nulls) only narrows what follows.
QString SqlDialect::orderedBefore(const SqlRowSet &rows, int &marks, const std::vector<bool> *nulls) const
{
    QStringList alternatives;
    QStringList sameSoFar;
    for (const auto &[i, c] : unboundOrder(rows)) {
        // No vector means that none of the values is null, which is what countBefore relies on.
        // With order [B, Id] and B null, only ("B" IS NULL AND ("Id" < ?1 OR "Id" IS NULL)) is
        // left.
        if (nulls && nulls->at(i)) {
            sameSoFar.append(c + QLatin1String(" IS NULL"));
            continue;
        }
        const QString mark = placeholder(++marks);
        QStringList parts = sameSoFar;
        parts.append(QLatin1String("(") + c + QLatin1String(" < ") + mark + QLatin1String(" OR ") + c +
                     QLatin1String(" IS NULL)"));
        alternatives.append(QLatin1String("(") + joined(parts, " AND ") + QLatin1String(")"));
        sameSoFar.append(c + QLatin1String(" = ") + mark);
    }
    // With no alternative left, no row can come before; a false condition keeps the statement
    // valid and its result empty.
    return alternatives.isEmpty() ? QStringLiteral("1 = 0")
                                  : QLatin1String("(") + joined(alternatives, " OR ") + QLatin1String(")");
}

QString SqlDialect::selectOrderValues(const SqlRowSet &rows) const
{
    // All order columns are read, including those the range binds, so the result lines up with
    // rows.order place by place.
    QStringList names;
    for (const QString &c : rows.order)
        names.append(quoteIdentifier(c));
    int marks = 0;
    QString sql = QLatin1String("SELECT ") + joined(names, ", ") + QLatin1String(" FROM ") +
                  quoteIdentifier(rows.table) + rangeWhere(rows, marks, true);
    return sql + quoteIdentifier(rows.keyColumn) + QLatin1String(" = ") + placeholder(++marks);
}

// The count is also the row's 0-based position in the range: 0 for the first row. It needs no
// ORDER BY, since the order is in the condition.
QString SqlDialect::countBefore(const SqlRowSet &rows) const
{
    int marks = 0;
    const QString sql = QLatin1String("SELECT COUNT(*) FROM ") + quoteIdentifier(rows.table) + rangeWhere(rows, marks, true);
    return sql + orderedBefore(rows, marks, nullptr);
}

QString SqlDialect::countRows(const SqlRowSet &rows) const
{
    int marks = 0;
    return QLatin1String("SELECT COUNT(*) FROM ") + quoteIdentifier(rows.table) + rangeWhere(rows, marks, false);
}

QString SqlDialect::countRowsUpTo(const SqlRowSet &rows) const
{
    int marks = 0;
    // The limit has to act inside the subquery; outside it would only limit the single row that
    // COUNT gives. With 5000 rows and a limit of 100 the result is 100, and the engine can stop
    // reading there.
    const QString within = QLatin1String("SELECT 1 FROM ") + quoteIdentifier(rows.table) + rangeWhere(rows, marks, false);
    return QLatin1String("SELECT COUNT(*) FROM (") + within + QLatin1String(" LIMIT ") + placeholder(++marks) +
           QLatin1String(") AS bounded");
}

QString SqlDialect::findKey(const SqlRowSet &rows, const QStringList &keyColumns) const
{
    int marks = 0;
    QString sql = selectKeysHead(rows) + rangeWhere(rows, marks, true);
    QStringList parts;
    // A null key value still takes its mark here, unlike in orderedAfter, because the comparison
    // itself copes with null. keyColumns must not be empty: the WHERE before it has been left
    // open. Among rows with equal keys, the ORDER BY makes the first of the range the one found.
    for (const QString &c : keyColumns)
        parts.append(isNotDistinctFrom(quoteIdentifier(c), placeholder(++marks)));
    return sql + joined(parts, " AND ") + orderBy(rows) + QLatin1String(" LIMIT 1");
}

QString SqlDialect::selectRow(const QString &table, const QStringList &columns, const QString &keyColumn) const
{
    QStringList names;
    for (const QString &c : columns)
        names.append(quoteIdentifier(c));
    // A select list cannot be empty here; with the key in it, the result still tells whether the
    // row exists.
    if (names.isEmpty())
        names.append(quoteIdentifier(keyColumn));
    return QLatin1String("SELECT ") + joined(names, ", ") + QLatin1String(" FROM ") + quoteIdentifier(table) +
           QLatin1String(" WHERE ") + quoteIdentifier(keyColumn) + QLatin1String(" = ") + placeholder(1);
}

namespace {
QString returningClause(const SqlDialect &dialect, const QStringList &columns)
{
    QStringList names;
    for (const QString &c : columns)
        names.append(dialect.quoteIdentifier(c));
    return names.isEmpty() ? QString() : QLatin1String(" RETURNING ") + names.join(QLatin1String(", "));
}
} // namespace

QString SqlDialect::insertRow(const QString &table, const QStringList &columns, const QString &keyColumn,
                              const QStringList &stored) const
{
    QStringList names;
    QStringList marks;
    for (const QString &c : columns) {
        names.append(quoteIdentifier(c));
        marks.append(placeholder(static_cast<int>(marks.size()) + 1));
    }
    const QString into = QLatin1String("INSERT INTO ") + quoteIdentifier(table);
    // The key is put first whatever is in stored, so the stored columns start at result column 1.
    const QString returning = returningClause(*this, QStringList{keyColumn} + stored);
    // An empty column list with empty VALUES is not accepted by SQLite or PostgreSQL; DEFAULT
    // VALUES inserts the row without one.
    if (names.isEmpty())
        return into + QLatin1String(" DEFAULT VALUES") + returning;
    return into + QLatin1String(" (") + joined(names, ", ") + QLatin1String(") VALUES (") + joined(marks, ", ") +
           QLatin1String(")") + returning;
}

namespace {
// Per column "c = now" and its guard "(c is what was read OR c is already now)".
void guardedColumns(const SqlDialect &dialect, const QStringList &columns, QStringList &sets, QStringList &guards)
{
    // Two numbers per column: for [A, B], A has 1 (new) and 2 (read), B has 3 and 4, which leaves
    // 5 for the key. The second half of the guard lets an update whose values are already in place
    // match the row again instead of looking like a conflict.
    int marks = 0;
    for (const QString &name : columns) {
        const QString c = dialect.quoteIdentifier(name);
        const QString now = dialect.placeholder(++marks);
        const QString before = dialect.placeholder(++marks);
        sets.append(c + QLatin1String(" = ") + now);
        guards.append(QLatin1String("(") + dialect.isNotDistinctFrom(c, before) + QLatin1String(" OR ") +
                      dialect.isNotDistinctFrom(c, now) + QLatin1String(")"));
    }
}
} // namespace

QString SqlDialect::updateRow(const QString &table, const QStringList &columns, const QString &keyColumn,
                              const QStringList &returning) const
{
    QStringList sets;
    QStringList guards;
    guardedColumns(*this, columns, sets, guards);
    // First in the text but last in the values: the number decides, not the position. columns must
    // hold at least one name, as SET cannot be empty.
    guards.prepend(quoteIdentifier(keyColumn) + QLatin1String(" = ") + placeholder(2 * static_cast<int>(columns.size()) + 1));
    return QLatin1String("UPDATE ") + quoteIdentifier(table) + QLatin1String(" SET ") + joined(sets, ", ") +
           QLatin1String(" WHERE ") + joined(guards, " AND ") + returningClause(*this, returning);
}

QString SqlDialect::probeRow(const QString &table, const QStringList &columns, const QString &keyColumn) const
{
    // Filled only because guardedColumns makes both lists; the guards carry the same numbers as in
    // updateRow, which is why the update's values can be bound unchanged.
    QStringList sets;
    QStringList guards;
    guardedColumns(*this, columns, sets, guards);
    // The leading 1 fixes the layout: column n has its guard at result column 2n + 1 and its
    // stored value at 2n + 2. No row at all means that the key is gone.
    QStringList look{QStringLiteral("1")};
    for (int n = 0; n < columns.size(); ++n)
        look << QLatin1String("CASE WHEN ") + guards.at(n) + QLatin1String(" THEN 1 ELSE 0 END")
             << quoteIdentifier(columns.at(n));
    return QLatin1String("SELECT ") + joined(look, ", ") + QLatin1String(" FROM ") + quoteIdentifier(table) +
           QLatin1String(" WHERE ") + quoteIdentifier(keyColumn) + QLatin1String(" = ") +
           placeholder(2 * static_cast<int>(columns.size()) + 1);
}

// Goes by the key alone: unlike updateRow, it does not check that the row still holds what was
// read.
QString SqlDialect::deleteRow(const QString &table, const QString &keyColumn) const
{
    return QLatin1String("DELETE FROM ") + quoteIdentifier(table) + QLatin1String(" WHERE ") +
           quoteIdentifier(keyColumn) + QLatin1String(" = ") + placeholder(1);
}

// ---- schema --------------------------------------------------------------------------

QStringList SqlDialect::createTable(const SqlTableDef &table) const
{
    QStringList columns;
    for (const SqlColumnDef &c : table.columns)
        columns.append(quoteIdentifier(c.name) + QLatin1Char(' ') + columnType(c));
    // The table comes first because the index statements name it; the list must be run in order.
    QStringList statements{QLatin1String("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(table.name) +
                           QLatin1String(" (") + joined(columns, ", ") + QLatin1String(")")};
    for (const SqlIndexDef &index : table.indexes) {
        QStringList parts;
        // The same term as in orderBy, nulls included, so that the index can serve the walks in
        // both directions.
        for (const QString &c : index.columns)
            parts.append(ascending(quoteIdentifier(c)));
        // SQLite and PostgreSQL keep index names in a space wider than one table, so the module's
        // name alone could clash with another table's index.
        statements.append(QLatin1String("CREATE INDEX IF NOT EXISTS ") +
                          quoteIdentifier(engineIndexName(table.name, index.name)) + QLatin1String(" ON ") +
                          quoteIdentifier(table.name) + QLatin1String(" (") + joined(parts, ", ") + QLatin1String(")"));
    }
    return statements;
}

QString SqlDialect::positional(const QString &sql) const
{
    QString out;
    // Counts the bare marks only; numbered ones leave it alone, so "?, ?3, ?" becomes 1, 3, 2.
    int n = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            // "?NNN" names its value; a bare '?' takes the next one.
            qsizetype end = i + 1;
            while (end < sql.size() && sql.at(end).isDigit())
                ++end;
            out += placeholder(end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : ++n);
            // Stops on the last digit, as the loop's own ++i then moves on to the character after
            // it.
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

QString SqlDialect::columnType(const SqlColumnDef &column) const
{
    switch (column.type) {
    case SqlColumnType::Integer:
        return QStringLiteral("INTEGER");
    case SqlColumnType::Text:
        // size must be set for a Text column: its default of 0 is a length PostgreSQL refuses.
        // SQLite accepts the length but does not enforce it.
        return QStringLiteral("VARCHAR(%1)").arg(column.size);
    default:
        return productColumnType(column.type);
    }
}

QString SqliteDialect::productColumnType(SqlColumnType type) const
{
    switch (type) {
    case SqlColumnType::Money:
        return QStringLiteral("MONEY");
    case SqlColumnType::EngineKey:
        // Exactly this wording makes the column SQLite's own rowid, which the engine fills in when
        // no value is given.
        return QStringLiteral("INTEGER PRIMARY KEY");
    case SqlColumnType::Identity:
        // AUTOINCREMENT keeps SQLite from giving the key of a deleted row to a new one.
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    default:
        return QString();
    }
}

// Names that differ only in case become the same name here, so every statement must be built
// through this method to reach what createTable made.
QString PgDialect::quoteIdentifier(const QString &name) const
{
    return SqlDialect::quoteIdentifier(name.toLower());
}

QString PgDialect::lockFirst(const QString &localSql) const
{
    QString target;
    QString condition;
    if (!splitUpdate(localSql, target, condition))
        return QString();
    // For UPDATE "T" SET A = :X WHERE K = :K this is SELECT 1 FROM "T" WHERE K = :K FOR UPDATE. It
    // is still local SQL; translate() then resolves the table and numbers the parameters.
    return QLatin1String("SELECT 1 FROM ") + target + QLatin1String(" WHERE ") + condition + QLatin1String(" FOR UPDATE");
}

QString PgDialect::productColumnType(SqlColumnType type) const
{
    switch (type) {
    case SqlColumnType::Money:
        // The domain must exist before a table uses it, hence createTypes first.
        return PgMoneyDomain;
    case SqlColumnType::EngineKey:
        // BY DEFAULT, unlike ALWAYS, accepts a key given in the INSERT; such keys do not move the
        // sequence.
        return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case SqlColumnType::Identity:
        return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    default:
        return QString();
    }
}

QStringList PgDialect::createTypes() const
{
    // A domain has no IF NOT EXISTS; one made already (by another workstation) is fine.
    return {QStringLiteral("DO $$ BEGIN CREATE DOMAIN %1 AS BIGINT; EXCEPTION WHEN duplicate_object THEN NULL; END $$")
                .arg(PgMoneyDomain)};
}

QString PgDialect::lockTableForWrites(const QString &table) const
{
    // Conflicts with every write but not with reads; the wait for it is bounded by the
    // connection's lock timeout like any other.
    return QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(quoteIdentifier(table));
}

QString PgDialect::lockRange(const QString &, int rangeColumns) const
{
    // A lock of the transaction, taken like a row's within lock_timeout, on one number: the
    // table's own identifier (another schema's table of the same name is another table) and a
    // hash of the range's values (two ranges whose hashes meet only wait for each other).
    QStringList parts{QStringLiteral("','")};
    // Value 1 is the table, so the range starts at 2. The cast gives each parameter a type, which
    // concat_ws alone would leave open.
    for (int n = 0; n < rangeColumns; ++n)
        parts.append(placeholder(n + 2) + QLatin1String("::text"));
    // The table's oid fills the upper 32 bits, the hash the lower. hashtext can be negative, and
    // widening would then set the upper bits too; the mask prevents that, turning -1 into
    // 4294967295. The name is lowered in SQL because a bound value does not pass through
    // quoteIdentifier.
    return QLatin1String("SELECT pg_advisory_xact_lock((quote_ident(lower(") + placeholder(1) +
           QLatin1String("))::regclass::oid::bigint << 32) | (hashtext(concat_ws(") + joined(parts, ", ") +
           QLatin1String(")) & 4294967295::bigint))");
}

// With 50 as the largest key and 30 as the last value given, the sequence is set to 50 and the
// next key is 51; with 80 given already it stays at 80. An empty table has no MAX, so no row comes
// out and the sequence is left alone.
QString PgDialect::followGivenKeys(const QString &table, const QString &column) const
{
    // An identity's sequence knows nothing of keys given explicitly: left alone, the next
    // row without one would be given a key already in use. GREATEST skips a sequence never
    // drawn from (NULL), keeps one that is ahead already (a key once given to a row since
    // deleted is not to be given again) and stays within the sequence's range.
    return QStringLiteral("SELECT setval(s, GREATEST(m, pg_sequence_last_value(s), 1)) FROM "
                          "(SELECT pg_get_serial_sequence(quote_ident(lower($1)), lower($2))::regclass AS s, "
                          "MAX(%2) AS m FROM %1) k WHERE m IS NOT NULL")
        .arg(quoteIdentifier(table), quoteIdentifier(column));
}

// The engine key is an identity column: the last value its sequence gave on this connection
// is the row inserted last.
QString PgDialect::selectRowInsertedLast(const QString &table, const QStringList &columns, const QString &keyColumn) const
{
    // The only mark is replaced, so the statement takes no values. lastval() covers all sequences
    // of the session, so this must run before another one is drawn from, and it fails when none
    // has been.
    return selectRow(table, columns, keyColumn).replace(placeholder(1), QStringLiteral("lastval()"));
}
