// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/SqlDriver.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

// What an open table shows of its database table: the columns its fields stand for, the
// order of the chosen index, and the range a master link binds. The table's other parts (its
// key list, its reads and writes) take their statements' shape and values from here.
struct TableRows {
    std::shared_ptr<SqlDriver> db;
    SqlTableInfo info;
    QString keyColumn;           // the engine key of a row
    std::vector<QString> column; // per field; empty for calculated fields
    QStringList orderColumns;    // the chosen index's columns (or the primary key)
    QStringList rangeColumns;    // the leading order columns the master values bind
    QVariantList rangeValues;    // the master's values while a link is in force
    bool ranged = false;
    bool emptyRange = false;     // linked, but the master stands on no row
    bool requiresMaster = false;
    // The columns a row is read from and the fields they go to, in the same order.
    QStringList readColumns;
    std::vector<size_t> readFields;

    static bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

    // No master row to belong to: nothing is shown and nothing may be written.
    bool masterMissing() const { return ranged ? emptyRange : requiresMaster; }

    const SqlDialect &dialect() const { return db->dialect(); }

    // The order columns with the engine key last: together they order rows uniquely.
    QStringList fullOrder() const
    {
        QStringList order = orderColumns;
        if (!orderColumns.contains(keyColumn, Qt::CaseInsensitive))
            order.append(keyColumn);
        return order;
    }

    bool isRangeColumn(const QString &c) const { return ranged && rangeColumns.contains(c, Qt::CaseInsensitive); }

    // The rows shown, as the driver's statements take them; with `carrying`, walks and key
    // searches read each row's columns along with its key.
    SqlRowSet rowSet(bool carrying = false) const
    {
        return SqlRowSet{info.name, keyColumn, fullOrder(), ranged ? rangeColumns : QStringList(),
                         carrying ? readColumns : QStringList()};
    }
    // The range's values, first in every statement over the range.
    QVariantList rangeValuesBound() const { return ranged ? rangeValues : QVariantList(); }

    // Whether a row with these values (one per field) belongs to the range with its engine
    // key alone ordering it among the range's rows (every other order column is bound by the
    // range): only then is a new row's place known without asking.
    bool orderedByKeyInRange(const std::vector<QVariant> &row) const
    {
        for (const QString &c : orderColumns)
            if (c.compare(keyColumn, Qt::CaseInsensitive) != 0 && !isRangeColumn(c))
                return false;
        for (int r = 0; r < rangeColumns.size(); ++r)
            for (size_t i = 0; i < column.size() && i < row.size(); ++i)
                if (column[i].compare(rangeColumns.at(r), Qt::CaseInsensitive) == 0 && row[i] != rangeValues.value(r))
                    return false;
        return true;
    }

    std::unique_ptr<SqlStatement> run(const QString &sql, const QVariantList &values) const
    {
        auto statement = db->prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement->bind(i + 1, values.at(i));
        return statement;
    }
};
