// SPDX-License-Identifier: MIT
// One whole visit of the form for the taxpayer with the most lines of a data set, paging the
// loss grid through every line; prints the process's peak resident size in KiB.
//   MemoryProbe small   (10 lines)
//   MemoryProbe large   (10,000 lines)
#include "BenchData.h"

#include "data/DataModule.h"
#include "entry/CallContext.h"
#include "form/Hoofd.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("small");
    useBenchDataSet(benchDataSet(which));

    DataModule1 = new TDataModule1(TApplication::instance());
    Frm_Hoofd = new TFrm_Hoofd(TApplication::instance());
    Frm_Hoofd->afterConstruction();
    ClientId = ManyLinesTaxpayer;
    DeclarantCode = 1;

    QTimer::singleShot(0, [] {
        TTable *lines = DataModule1->Tbl_Pga_Durfkapitaal;
        TDBGrid *grid = Frm_Hoofd->DBGrid_Durfkapitaal;
        lines->first();
        const int screen = qMax(1, grid->visibleRowCount());
        while (!lines->eof()) {
            lines->moveBy(screen);
            grid->repaint();
            QCoreApplication::processEvents();
        }
        Frm_Hoofd->close();
    });
    Frm_Hoofd->showModal();
    std::printf("%ld\n", peakKiB());
    return 0;
}
