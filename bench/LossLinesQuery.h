// SPDX-License-Identifier: MIT
#pragma once

#include <QSqlQuery>
#include <QVariant>

// What the peers show of a taxpayer: the loss lines' description and amount, in the order
// they were typed.
inline QSqlQuery lossLinesQuery(const QSqlDatabase &db, int taxpayer)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT OMSCHRIJVING, BEDRAG FROM Pga_Durfkapitaal WHERE ID = ? ORDER BY ROW_KEY"));
    query.addBindValue(taxpayer);
    query.exec();
    return query;
}
