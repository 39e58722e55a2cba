// SPDX-License-Identifier: MIT
// Saves loss lines through the data engine for as long as it lives, one step of the line plan
// after another, and prints "saved <step>" (flushed) the moment a step's Post or Delete and
// DbiSaveChanges have returned. The crash test kills it at random moments and then holds the
// database to every step it was told about.
//
//     reliability_line_saver <seed> <first step>
//
// The database is the alias OVIX11 of OVIX_ALIASES. "ready" is printed once the table is open.
#include "support/LinePlan.h"

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Dbi.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

void say(const char *text, qint64 step = -1)
{
    if (step < 0)
        std::printf("%s\n", text);
    else
        std::printf("%s %lld\n", text, static_cast<long long>(step));
    std::fflush(stdout);
}

void run(quint64 seed, qint64 first)
{
    TTable table;
    table.setDatabaseName(QStringLiteral("OVIX11"));
    table.setTableName(QStringLiteral("Pga_Durfkapitaal"));
    table.open();
    say("ready");

    // Never outlives a test that lost track of it.
    QElapsedTimer lifetime;
    lifetime.start();
    for (qint64 index = first; lifetime.elapsed() < 20000; ++index) {
        switch (LinePlan::step(seed, index, table.isEmpty())) {
        case LinePlan::Step::Insert:
            table.append();
            table.fieldByName(QStringLiteral("ID"))->setAsInteger(LinePlan::ClientId);
            table.fieldByName(QStringLiteral("OMSCHRIJVING"))->setAsString(LinePlan::description(index));
            table.fieldByName(QStringLiteral("BEDRAG"))->setAsCurrency(Currency::fromRaw(LinePlan::amount(seed, index)));
            table.fieldByName(QStringLiteral("AANGEVER"))->setAsString(QStringLiteral("1"));
            table.post();
            break;
        case LinePlan::Step::Update:
            table.last();
            table.edit();
            table.fieldByName(QStringLiteral("BEDRAG"))->setAsCurrency(Currency::fromRaw(LinePlan::amount(seed, index)));
            table.post();
            break;
        case LinePlan::Step::Delete:
            table.last();
            table.deleteRecord();
            break;
        }
        DbiSaveChanges(table.handle());
        say("saved", index);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: reliability_line_saver <seed> <first step>\n");
        return 2;
    }
    try {
        run(QByteArray(argv[1]).toULongLong(), QByteArray(argv[2]).toLongLong());
    } catch (const Exception &e) {
        std::fprintf(stderr, "reliability_line_saver: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
