// SPDX-License-Identifier: MIT
// Saves loss lines as the module saves them, for as long as it lives: the data module's
// tables opened and linked to the taxpayer LinePlan::ClientId as a visit links them, one step
// of the line plan after another on its loss table, each Post or Delete followed by
// DbiSaveChanges. "saved <step>" is printed (flushed) the moment both have returned. The
// crash tests end it at random moments and then hold the database to every step it told of.
//
//     reliability_line_saver <seed> <first step>
//
// The database is the alias OVIX11 of OVIX_ALIASES. "ready" is printed once the tables are
// open and linked; "dialog <text>" for any message box, which no step of the plan brings up.
#include "support/LinePlan.h"

#include "data/DataModule.h"
#include "entry/CallContext.h"
#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Dbi.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

void say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

struct Options {
    quint64 seed = 0;
    qint64 first = 0;
};

// The data side of showing the form: every table open, the taxpayer found, the rest linked.
bool openVisit(TDataModule1 &dm)
{
    for (TTable *t : {dm.Tbl_Belastingplichtige, dm.Tbl_Pga_Durfkapitaal, dm.Tbl_Pga_DurfkapitaalAlg,
                      dm.Tbl_Totalen, dm.Tbl_B_EindTotalen, dm.Tbl_P_EindTotalen})
        t->open();
    dm.Tbl_Belastingplichtige->setKey();
    dm.Tbl_BelastingplichtigeID->setAsInteger(ClientId);
    if (!dm.Tbl_Belastingplichtige->gotoKey())
        return false;
    const struct {
        TTable *table;
        const char *index;
    } links[] = {{dm.Tbl_Pga_DurfkapitaalAlg, "Index_Pga_DurfKapitaalAlg"},
                 {dm.Tbl_Pga_Durfkapitaal, "Index_PGA_DurfKapitaal"},
                 {dm.Tbl_Totalen, "Index_Totalen"},
                 {dm.Tbl_B_EindTotalen, "Index_Totalen"},
                 {dm.Tbl_P_EindTotalen, "Index_Totalen"}};
    for (const auto &l : links) {
        l.table->setIndexName(QString::fromLatin1(l.index));
        l.table->setMasterSource(dm.DtSrc_Belastingplichtige);
        l.table->setMasterFields(QStringLiteral("ID"));
    }
    return true;
}

int run(const Options &options)
{
    ClientId = LinePlan::ClientId;
    DeclarantCode = 1;
    TDataModule1 dm(nullptr);
    DataModule1 = &dm;
    if (!openVisit(dm)) {
        say(QStringLiteral("no taxpayer"));
        return 3;
    }
    say(QStringLiteral("ready"));

    TTable *table = dm.Tbl_Pga_Durfkapitaal;
    // Never outlives a test that lost track of it.
    QElapsedTimer lifetime;
    lifetime.start();
    for (qint64 index = options.first; lifetime.elapsed() < 20000; ++index) {
        const Currency amount = Currency::fromRaw(LinePlan::amount(options.seed, index));
        switch (LinePlan::step(options.seed, index, table->isEmpty())) {
        case LinePlan::Step::Insert:
            table->append();
            dm.Tbl_Pga_DurfkapitaalOMSCHRIJVING->setAsString(LinePlan::description(index));
            dm.Tbl_Pga_DurfkapitaalBEDRAG->setAsCurrency(amount);
            table->post();
            break;
        case LinePlan::Step::Update:
            table->last();
            table->edit();
            dm.Tbl_Pga_DurfkapitaalBEDRAG->setAsCurrency(amount);
            table->post();
            break;
        case LinePlan::Step::Delete:
            table->last();
            table->deleteRecord();
            break;
        }
        DbiSaveChanges(table->handle());
        say(QStringLiteral("saved %1").arg(index));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: reliability_line_saver <seed> <first step>\n");
        return 2;
    }
    const Options options{QByteArray(argv[1]).toULongLong(), QByteArray(argv[2]).toLongLong()};

    RecordingDialogs dialogs;
    dialogs.onShow = [](const DialogRecord &box) { say(QStringLiteral("dialog ") + box.text); };
    try {
        return run(options);
    } catch (const Exception &e) {
        std::fprintf(stderr, "reliability_line_saver: %s\n", qPrintable(e.message()));
        return 1;
    }
}
