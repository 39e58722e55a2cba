// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// How one database product writes SQL. The toolkit's local SQL names tables by file name in
// double quotes ("Tot_Pga.db") and parameters as :NAME, one name used twice being one value;
// translate() turns that into the product's text with positional placeholders.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    virtual QString quoteIdentifier(const QString &name) const;
    // The n-th (1-based) distinct parameter.
    virtual QString placeholder(int n) const = 0;
    // A comparison that holds when both sides are equal or both are null.
    virtual QString isNotDistinctFrom(const QString &left, const QString &right) const;

    struct Translation {
        QString sql;
        QStringList parameters; // distinct names in order of first use; placeholder n = parameters[n-1]
    };
    // resolveTable gives the stored name of a quoted table name, or an empty string when it
    // names no table (the identifier then stays as written). String literals, comments and
    // text inside them are left alone.
    Translation translate(const QString &localSql,
                          const std::function<QString(const QString &)> &resolveTable) const;
    // The distinct parameter names of a local-SQL text, in order of first use.
    static QStringList parameterNames(const QString &localSql);
};

class SqliteDialect : public SqlDialect {
public:
    QString placeholder(int n) const override { return QStringLiteral("?%1").arg(n); }
    QString isNotDistinctFrom(const QString &left, const QString &right) const override
    {
        return left + QLatin1String(" IS ") + right;
    }
};
