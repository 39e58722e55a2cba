// SPDX-License-Identifier: MIT
// The loss grid with 10,000 lines, paged through screen by screen with every screen painted,
// against Qt's own table view showing the same rows at the grid's size.
#include "BenchData.h"
#include "LossLinesQuery.h"
#include "ModuleVisit.h"

#include "data/DataModule.h"
#include "startup/CallContext.h"
#include "form/Hoofd.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

// The form showing the loss grid with the lines of the taxpayer who has 10,000; shown once and
// kept, so either benchmark may run first.
TDBGrid *shownLossGrid()
{
    if (!Frm_Hoofd || !Frm_Hoofd->isVisible()) {
        useBenchDataSet(benchDataSet(QStringLiteral("large")));
        prepareModule();
        ClientId = TenThousandLinesTaxpayer;
        DeclarantCode = 1;
        Frm_Hoofd->show();
        QCoreApplication::processEvents();
    }
    return Frm_Hoofd->DBGrid_Durfkapitaal;
}

void BM_LossGridPaging(benchmark::State &state)
{
    TDBGrid *grid = shownLossGrid();
    TTable *lines = DataModule1->Tbl_Pga_Durfkapitaal;
    // As a click below the scroll bar's handle pages; Page Down turns to the next tab page here.
    auto *bar = grid->findChild<QScrollBar *>();
    int screens = 0;
    for (auto _ : state) {
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        while (!lines->eof()) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            grid->repaint();
            ++screens;
        }
    }
    state.counters["screens"] = benchmark::Counter(screens, benchmark::Counter::kAvgIterations);
    state.counters["lines"] = lines->recordCount();
    state.counters["rows_shown"] = grid->visibleRowCount();
}
BENCHMARK(BM_LossGridPaging)->Unit(benchmark::kMillisecond);

void BM_TableViewPaging(benchmark::State &state)
{
    const TDBGrid *grid = shownLossGrid();
    const BenchDataSet set = benchDataSet(QStringLiteral("large"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        db.setDatabaseName(set.databaseFile);
        db.open();
        QSqlQueryModel model;
        model.setQuery(lossLinesQuery(db, TenThousandLinesTaxpayer));
        QTableView view;
        view.setModel(&model);
        view.verticalHeader()->hide();
        view.verticalHeader()->setMinimumSectionSize(1);
        // The grid's size, and its rows from one top to the next, grid line included, as the
        // table view counts them.
        view.verticalHeader()->setDefaultSectionSize(grid->cellRect(0, 2).top() - grid->cellRect(0, 1).top());
        view.horizontalHeader()->setFixedHeight(grid->cellRect(0, 1).top() - grid->cellRect(0, 0).top());
        for (int c = 0; c < grid->columns().count(); ++c)
            view.setColumnWidth(c, grid->columns().items(c)->width());
        view.resize(grid->size());
        view.show();
        QCoreApplication::processEvents();
        QScrollBar *bar = view.verticalScrollBar();
        int screens = 0;
        for (auto _ : state) {
            bar->setValue(0);
            view.viewport()->repaint();
            ++screens;
            // A screen further each time, the rows read as they are needed, the last screen
            // ending on the last line: the screens the grid shows.
            for (;;) {
                const int next = bar->value() + bar->pageStep();
                while (next > bar->maximum() && model.canFetchMore())
                    model.fetchMore();
                if (bar->value() == bar->maximum())
                    break;
                bar->setValue(next);
                view.viewport()->repaint();
                ++screens;
            }
        }
        state.counters["screens"] = benchmark::Counter(screens, benchmark::Counter::kAvgIterations);
        state.counters["lines"] = model.rowCount();
        state.counters["rows_shown"] = bar->pageStep();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
}
BENCHMARK(BM_TableViewPaging)->Unit(benchmark::kMillisecond);

} // namespace
