// SPDX-License-Identifier: MIT
// One whole visit of the form for a taxpayer of the large data set, paging the loss grid
// from the first line to the last, every screen painted; prints the process's
// peak resident size in KiB, and on stderr how many lines and screens it paged.
//   MemoryProbe many   (100,000 lines)
//   MemoryProbe few    (10 lines)
#include "BenchData.h"
#include "ModalPaintWatch.h"

#include "data/DataModule.h"
#include "entry/Visit.h"
#include "form/Hoofd.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <cstdio>
#include <string_view>

namespace {

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// From the first line to the last a screen at a time, as a click below the scroll bar's
// handle pages (Page Down turns to the next tab page here); every screen is painted before
// the next. Returns the screens paged.
int pageThroughEveryLine()
{
    TTable *lines = DataModule1->Tbl_Pga_Durfkapitaal;
    TDBGrid *grid = Frm_Hoofd->DBGrid_Durfkapitaal;
    auto *bar = grid->findChild<QScrollBar *>();
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    grid->repaint();
    int screens = 0;
    for (int before = -1; lines->recNo() != before; ++screens) {
        before = lines->recNo();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        grid->repaint();
    }
    return screens;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool many = argc > 1 && std::string_view(argv[1]) == "many";
    const int taxpayer = many ? HundredThousandLinesTaxpayer : MiddleTaxpayer;
    useBenchDataSet(benchDataSet(QStringLiteral("large")));

    int screens = 0;
    int paged = 0;
    // Paging starts once the form is shown and filled, when its own opening work is done.
    ModalPaintWatch watch([&] {
        screens = pageThroughEveryLine();
        paged = DataModule1->Tbl_Pga_Durfkapitaal->recNo();
        Frm_Hoofd->close();
    });
    std::int32_t result = -1;
    RunVisit(taxpayer, 0, TAnchorPosition{}, &result);
    std::fprintf(stderr, "MemoryProbe %d: paged to line %d in %d screens\n", taxpayer, paged, screens);
    std::printf("%ld\n", peakKiB());
    return result == 1 ? 0 : 1;
}
