// SPDX-License-Identifier: MIT
#include "platform/db/SqlDriver.h"

const SqlColumnInfo *SqlTableInfo::column(const QString &name) const
{
    for (const SqlColumnInfo &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const SqlIndexInfo *SqlTableInfo::index(const QString &logicalName) const
{
    const QString stored = engineIndexName(name, logicalName);
    for (const SqlIndexInfo &i : indexes)
        if (i.name.compare(stored, Qt::CaseInsensitive) == 0)
            return &i;
    for (const SqlIndexInfo &i : indexes)
        if (i.name.compare(logicalName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

void SqlDriver::transaction(const std::function<void()> &work)
{
    begin();
    try {
        work();
    } catch (...) {
        rollback();
        throw;
    }
    commit();
}

QString engineIndexName(const QString &table, const QString &indexName)
{
    return table + QLatin1String("__") + indexName;
}

QString stripTableExtension(const QString &name)
{
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        return name.left(name.size() - 3);
    return name;
}
