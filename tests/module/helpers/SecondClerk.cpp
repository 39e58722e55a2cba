// SPDX-License-Identifier: MIT
// A second clerk on another workstation: the module's data layer, in a process of its own,
// on the same taxpayer as the test's visit. It opens and links the tables as a visit does and
// then takes one command per line on stdin, answering each on stdout:
//
//     edit <FIELD> <text>   the first loss line into editing with FIELD set → "pending"
//     post                  saves it → "saved", or "refused <kind> <message>"
//     append <n> <tag>      appends n lines "<tag> <i>" with amount i, i = 1..n, one save each
//                           → "saved <i>" or "refused <i> <kind> <message>" per line, then "done"
//     visit <client id>     opens and links the tables anew for another taxpayer → "ready"
//     close <percent>       saves the partner's share (adding the general record when the
//                           visit found none) and hands the shares over, as a close does
//                           → "closed", or "refused <kind> <message>"
//     quit
//
//     module_second_clerk <client id>      (alias OVIX11 of OVIX_ALIASES; "ready" once linked)
#include "data/DataModule.h"
#include "data/Schema.h"
#include "data/Totals.h"
#include "startup/CallContext.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Dbi.h"
#include "platform/testing/RecordingDialogs.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void link(TDataModule1 *dm)
{
    for (TTable *t : {dm->Tbl_Belastingplichtige, dm->Tbl_Pga_Durfkapitaal, dm->Tbl_Pga_DurfkapitaalAlg,
                      dm->Tbl_Totalen, dm->Tbl_B_EindTotalen, dm->Tbl_P_EindTotalen})
        t->open();
    dm->Tbl_Belastingplichtige->setKey();
    dm->Tbl_BelastingplichtigeID->setAsInteger(ClientId);
    if (!dm->Tbl_Belastingplichtige->gotoKey())
        throw Exception(QStringLiteral("no taxpayer %1").arg(ClientId));
    const std::pair<TTable *, const QString &> links[] = {
        {dm->Tbl_Pga_DurfkapitaalAlg, ShareIndex}, {dm->Tbl_Pga_Durfkapitaal, LossLinesIndex}, {dm->Tbl_Totalen, TotalsIndex},
        {dm->Tbl_B_EindTotalen, TotalsIndex}, {dm->Tbl_P_EindTotalen, TotalsIndex}};
    for (const auto &[table, index] : links) {
        table->setIndexName(index);
        table->setMasterSource(dm->DtSrc_Belastingplichtige);
        table->setMasterFields(QStringLiteral("ID"));
    }
}

QString kindName(const Exception &e)
{
    const auto *engine = dynamic_cast<const EDBEngineError *>(&e);
    if (!engine)
        return QStringLiteral("input");
    return engine->kind() == DbErrorKind::Conflict ? QStringLiteral("conflict") : QStringLiteral("engine");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: module_second_clerk <client id>\n");
        return 2;
    }
    // The data layer's own boxes (a failed save) are not this program's to show: its answers
    // say what happened.
    RecordingDialogs silent;
    ClientId = QByteArray(argv[1]).toInt();
    DeclarantCode = 1;
    auto *dm = new TDataModule1(nullptr);
    DataModule1 = dm;
    try {
        link(dm);
    } catch (const Exception &e) {
        say(QStringLiteral("failed ") + e.message());
        return 1;
    }
    say(QStringLiteral("ready"));
    QTextStream in(stdin);
    TTable *lines = dm->Tbl_Pga_Durfkapitaal;
    for (QString command = in.readLine(); !command.isNull() && command != QStringLiteral("quit"); command = in.readLine()) {
        try {
            if (command.startsWith(QStringLiteral("edit "))) {
                const QString field = command.section(QLatin1Char(' '), 1, 1);
                const QString text = command.section(QLatin1Char(' '), 2);
                lines->first();
                lines->edit();
                lines->fieldByName(field)->setAsString(text);
                say(QStringLiteral("pending"));
            } else if (command.startsWith(QStringLiteral("append "))) {
                const int count = command.section(QLatin1Char(' '), 1, 1).toInt();
                const QString tag = command.section(QLatin1Char(' '), 2);
                for (int i = 1; i <= count; ++i) {
                    try {
                        lines->append();
                        dm->Tbl_Pga_DurfkapitaalOMSCHRIJVING->setAsString(QStringLiteral("%1 %2").arg(tag).arg(i));
                        dm->Tbl_Pga_DurfkapitaalBEDRAG->setAsInteger(i);
                        lines->post();
                        DbiSaveChanges(lines->handle());
                        say(QStringLiteral("saved %1").arg(i));
                    } catch (const Exception &e) {
                        lines->cancel();
                        say(QStringLiteral("refused %1 %2 %3").arg(QString::number(i), kindName(e), e.message()));
                    }
                }
                say(QStringLiteral("done"));
            } else if (command.startsWith(QStringLiteral("visit "))) {
                for (TTable *t : {dm->Tbl_Pga_DurfkapitaalAlg, dm->Tbl_Pga_Durfkapitaal, dm->Tbl_Totalen,
                                  dm->Tbl_B_EindTotalen, dm->Tbl_P_EindTotalen, dm->Tbl_Belastingplichtige})
                    t->close();
                ClientId = command.section(QLatin1Char(' '), 1, 1).toInt();
                link(dm);
                say(QStringLiteral("ready"));
            } else if (command.startsWith(QStringLiteral("close "))) {
                TTable *share = dm->Tbl_Pga_DurfkapitaalAlg;
                share->edit();
                dm->Tbl_Pga_DurfkapitaalAlgAANDEELPARTNER->setAsString(command.section(QLatin1Char(' '), 1, 1));
                share->post();
                DbiSaveChanges(share->handle());
                HandOverShares();
                say(QStringLiteral("closed"));
            } else if (command == QStringLiteral("post")) {
                lines->post();
                DbiSaveChanges(lines->handle());
                say(QStringLiteral("saved"));
            } else {
                say(QStringLiteral("unknown ") + command);
            }
        } catch (const Exception &e) {
            say(QStringLiteral("refused %1 %2").arg(kindName(e), e.message()));
        }
    }
    delete dm;
    return 0;
}
