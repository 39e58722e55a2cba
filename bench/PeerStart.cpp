// SPDX-License-Identifier: MIT
// The host's bare peer: a Qt program that opens a dialog with a table view of one taxpayer's
// loss lines.   PeerStart <database file> <taxpayer>
#include "LossLinesQuery.h"

#include <QApplication>
#include <QDialog>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    if (!db.open())
        return 1;
    QSqlQueryModel model;
    model.setQuery(lossLinesQuery(db, QString::fromLocal8Bit(argv[2]).toInt()));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Durfkapitaal"));
    dialog.resize(632, 418);
    QTableView view(&dialog);
    view.setModel(&model);
    view.setGeometry(4, 4, 621, 233);
    return dialog.exec();
}
