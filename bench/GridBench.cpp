// SPDX-License-Identifier: MIT
// The loss grid with 10,000 lines, paged through screen by screen with every screen painted,
// against Qt's own table view over a QSqlTableModel showing the same rows.
#include "BenchData.h"

#include "data/DataModule.h"
#include "entry/CallContext.h"
#include "form/Hoofd.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

void BM_LossGridPaging(benchmark::State &state)
{
    useBenchDataSet(benchDataSet(QStringLiteral("large")));
    if (!DataModule1)
        DataModule1 = new TDataModule1(TApplication::instance());
    Frm_Hoofd = new TFrm_Hoofd(TApplication::instance());
    Frm_Hoofd->afterConstruction();
    ClientId = ManyLinesTaxpayer;
    DeclarantCode = 1;
    Frm_Hoofd->show();
    QCoreApplication::processEvents();

    TTable *lines = DataModule1->Tbl_Pga_Durfkapitaal;
    TDBGrid *grid = Frm_Hoofd->DBGrid_Durfkapitaal;
    int screens = 0;
    for (auto _ : state) {
        lines->first();
        const int screen = qMax(1, grid->visibleRowCount());
        while (!lines->eof()) {
            lines->moveBy(screen);
            grid->repaint();
            ++screens;
        }
    }
    state.counters["screens"] = benchmark::Counter(screens, benchmark::Counter::kAvgIterations);
    state.counters["lines"] = lines->recordCount();
    Frm_Hoofd->close();
    delete Frm_Hoofd;
    Frm_Hoofd = nullptr;
}
BENCHMARK(BM_LossGridPaging)->Unit(benchmark::kMillisecond);

void BM_TableViewPaging(benchmark::State &state)
{
    const BenchDataSet set = benchDataSet(QStringLiteral("large"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        db.setDatabaseName(set.databaseFile);
        db.open();
        QSqlTableModel model(nullptr, db);
        model.setTable(QStringLiteral("Pga_Durfkapitaal"));
        model.setFilter(QStringLiteral("ID = %1").arg(ManyLinesTaxpayer));
        model.setSort(0, Qt::AscendingOrder);
        model.select();
        QTableView view;
        view.setModel(&model);
        for (int c = 0; c < model.columnCount(); ++c) {
            const QString name = model.headerData(c, Qt::Horizontal).toString();
            view.setColumnHidden(c, name != QLatin1String("OMSCHRIJVING") && name != QLatin1String("BEDRAG"));
        }
        view.verticalHeader()->setDefaultSectionSize(20);
        view.resize(621, 233);
        view.show();
        QCoreApplication::processEvents();
        QScrollBar *bar = view.verticalScrollBar();
        int screens = 0;
        for (auto _ : state) {
            bar->setValue(0);
            for (;;) {
                view.viewport()->repaint();
                ++screens;
                if (bar->value() >= bar->maximum()) {
                    if (!model.canFetchMore())
                        break;
                    model.fetchMore();
                }
                bar->setValue(bar->value() + bar->pageStep());
            }
        }
        state.counters["screens"] = benchmark::Counter(screens, benchmark::Counter::kAvgIterations);
        state.counters["lines"] = model.rowCount();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
}
BENCHMARK(BM_TableViewPaging)->Unit(benchmark::kMillisecond);

} // namespace
