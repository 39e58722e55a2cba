// SPDX-License-Identifier: MIT
// A whole call of the module up to its form shown and filled, for a taxpayer with 100,000
// lines against one with 10, both halfway through the large data set.
#include "BenchData.h"
#include "ModalPaintWatch.h"

#include "entry/Visit.h"
#include "form/Hoofd.h"

#include <chrono>
#include <benchmark/benchmark.h>

namespace {

void BM_FormOpen(benchmark::State &state, int taxpayer)
{
    useBenchDataSet(benchDataSet(QStringLiteral("large")));
    using Clock = std::chrono::steady_clock;
    Clock::time_point shown;
    // The form then closes itself, as its menu command does; the close is no part of the figure.
    ModalPaintWatch watch([&] {
        shown = Clock::now();
        Frm_Hoofd->close();
    });
    for (auto _ : state) {
        watch.arm();
        std::int32_t result = -1;
        const Clock::time_point start = Clock::now();
        RunVisit(taxpayer, 0, TAnchorPosition{}, &result);
        if (result != 1) {
            state.SkipWithError("the visit did not end with its result");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}
BENCHMARK_CAPTURE(BM_FormOpen, hundred_thousand_lines, HundredThousandLinesTaxpayer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormOpen, ten_lines, MiddleTaxpayer)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
