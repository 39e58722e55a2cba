// SPDX-License-Identifier: MIT
// Saves loss lines as the module saves them, for as long as it lives: the data module's
// tables opened and linked to the taxpayer LinePlan::ClientId as a visit links them, one step
// of the line plan after another on its loss table, each Post or Delete followed by
// DbiSaveChanges. "saved <step>" is printed (flushed) the moment both have returned. The
// crash tests end it at random moments and then hold the database to every step it told of.
//
//     reliability_line_saver <seed> <first step> [options]
//
//     --lose-power-after <n>   the power-cut VFS ends the program after its n-th write,
//                              truncate or sync (see support/PowerLossVfs.h)
//     --survivors <seed>       with it, part of the unsynced writes reach the disk anyway
//     --synchronous-off        the connection stops flushing its commits (a broken build)
//     --checkpoint-pages <n>   the log is written back to the database every n pages
//
// The database is the alias OVIX11 of OVIX_ALIASES. "ready" is printed once the tables are
// open and linked; "dialog <text>" for any message box, which no step of the plan brings up.
#include "support/LinePlan.h"
#include "support/PowerLossVfs.h"

#include "data/DataModule.h"
#include "data/Schema.h"
#include "startup/CallContext.h"
#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Dbi.h"
#include "platform/db/Session.h"
#include "platform/db/SqlDriver.h"
#include "platform/testing/RecordingDialogs.h"
#include "startup/Config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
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
    PowerLoss::Plan powerCut;
    bool synchronousOff = false;
    int checkpointPages = 0;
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
        const QString &index;
    } links[] = {{dm.Tbl_Pga_DurfkapitaalAlg, ShareIndex},
                 {dm.Tbl_Pga_Durfkapitaal, LossLinesIndex},
                 {dm.Tbl_Totalen, TotalsIndex},
                 {dm.Tbl_B_EindTotalen, TotalsIndex},
                 {dm.Tbl_P_EindTotalen, TotalsIndex}};
    for (const auto &l : links) {
        l.table->setIndexName(l.index);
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
    // Settings of the engine's own connection, as a plain statement on it: the tables above
    // have opened it.
    const std::shared_ptr<SqlDriver> connection = Session().database(DatabaseAlias);
    if (options.synchronousOff)
        connection->execute(QStringLiteral("PRAGMA synchronous=OFF"));
    if (options.checkpointPages > 0)
        connection->execute(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(options.checkpointPages));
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

bool parse(const QStringList &arguments, Options &options)
{
    if (arguments.size() < 3)
        return false;
    bool ok = true;
    const auto number = [&](qsizetype i) {
        bool good = false;
        const qint64 value = i < arguments.size() ? arguments.at(i).toLongLong(&good) : 0;
        ok = ok && good;
        return value;
    };
    options.seed = arguments.at(1).toULongLong(&ok);
    options.first = number(2);
    for (qsizetype i = 3; ok && i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        if (option == QStringLiteral("--lose-power-after"))
            options.powerCut.cutAfter = number(++i);
        else if (option == QStringLiteral("--survivors"))
            options.powerCut.survivorSeed = static_cast<quint64>(number(++i));
        else if (option == QStringLiteral("--synchronous-off"))
            options.synchronousOff = true;
        else if (option == QStringLiteral("--checkpoint-pages"))
            options.checkpointPages = static_cast<int>(number(++i));
        else
            ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    if (!parse(QCoreApplication::arguments(), options)) {
        std::fprintf(stderr, "usage: reliability_line_saver <seed> <first step> [--lose-power-after <n> "
                             "[--survivors <seed>]] [--synchronous-off] [--checkpoint-pages <n>]\n");
        return 2;
    }
    // Before anything opens the database, so the engine's connection runs on it.
    if (options.powerCut.cutAfter > 0)
        PowerLoss::install(options.powerCut);

    RecordingDialogs dialogs;
    dialogs.onShow = [](const DialogRecord &box) { say(QStringLiteral("dialog ") + box.text); };
    try {
        return run(options);
    } catch (const Exception &e) {
        std::fprintf(stderr, "reliability_line_saver: %s\n", qPrintable(e.message()));
        return 1;
    }
}
