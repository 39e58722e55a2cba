// SPDX-License-Identifier: MIT
// The host's list of taxpayers read again after a visit, for 100,000 taxpayers against 10.
#include "BenchData.h"

#include "ModuleLibrary.h"
#include "TaxpayerWindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_HostReload(benchmark::State &state, const char *dataSet)
{
    const BenchDataSet set = benchDataSet(QString::fromLatin1(dataSet));
    ModuleLibrary module; // never loaded: no visit is opened
    TaxpayerWindow window(module, set.databaseFile);
    window.reload();
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.reload();
        // Until the list is on the screen again, as the user waits for it.
        window.repaint();
        QCoreApplication::processEvents();
    }
    state.counters["taxpayers"] = window.rowCount();
}
BENCHMARK_CAPTURE(BM_HostReload, large, "large")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostReload, small, "small")->Unit(benchmark::kMillisecond);

} // namespace
