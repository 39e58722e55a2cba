// SPDX-License-Identifier: MIT
#include "platform/db/SqlDialect.h"

namespace {
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// One pass over local SQL. Literal text, comments and identifiers are handed on whole, so a
// ':' or a quote inside them is never mistaken for a parameter or a table name.
struct Scanner {
    const QString &text;
    qsizetype i = 0;

    // Reads up to and including the closing quote; doubled quotes stand for one.
    QString quoted(QChar quote, QString *raw)
    {
        const qsizetype start = i;
        QString value;
        ++i;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (c == quote) {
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
        if (raw)
            *raw = text.mid(start, i - start);
        return value;
    }
};

template <class OnParameter, class OnIdentifier, class OnText>
void scan(const QString &text, OnParameter onParameter, OnIdentifier onIdentifier, OnText onText)
{
    Scanner s{text};
    while (s.i < text.size()) {
        const QChar c = text.at(s.i);
        const QChar next = s.i + 1 < text.size() ? text.at(s.i + 1) : QChar();
        if (c == QLatin1Char('\'')) {
            QString raw;
            s.quoted(c, &raw);
            onText(raw);
        } else if (c == QLatin1Char('"')) {
            onIdentifier(s.quoted(c, nullptr));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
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

int indexOfName(const QStringList &names, const QString &name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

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
            int n = indexOfName(out.parameters, name);
            if (n < 0) {
                out.parameters.append(name);
                n = static_cast<int>(out.parameters.size()) - 1;
            }
            out.sql += placeholder(n + 1);
        },
        [&](const QString &identifier) {
            const QString table = resolveTable ? resolveTable(identifier) : QString();
            out.sql += quoteIdentifier(table.isEmpty() ? identifier : table);
        },
        [&](const QString &text) { out.sql += text; });
    return out;
}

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
