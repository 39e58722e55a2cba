// SPDX-License-Identifier: MIT
// durfkapitaal-host --client-id N --once on an office's network: counted on the wire by the
// proxy the alias sends it through, the host adds no round trip of its own to the module's
// visit (no connection of its own, none to check the server, no list to reload).
#include "OfficeHost.h"
#include "WireProxy.h"
#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/PgDriver.h"

#include <cstdio>

namespace {

using HostRoundTrips = OfficeHost;

TEST_F(HostRoundTrips, AVisitWithOnceCostsTheModulesRoundTripsAlone)
{
    try {
        const auto db = server();
        CreateDeclarationSchema(*db);
        for (const char *sql : {"INSERT INTO Belplichtige (ID, CORRESP_NAAM, FISCAAL_PARTNER) VALUES (1, 'J. de Vries', 'J')",
                                "INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES "
                                "(1, 'Fonds A', 1000000, '1'), (1, 'Fonds B', 2000000, '1'), (1, 'Fonds C', 3000000, '1')",
                                "INSERT INTO Pga_DurfkapitaalAlg (ID, AANDEELPARTNER, AANGEVER) VALUES (1, 400000, '1')",
                                "INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (1, 6000000)",
                                "INSERT INTO B_Totalen (ID, PGA_DURFKAPITAAL) VALUES (1, 0)",
                                "INSERT INTO P_Totalen (ID, PGA_DURFKAPITAAL) VALUES (1, 0)"})
            db->execute(QString::fromLatin1(sql));
    } catch (const Exception &e) {
        FAIL() << e.message().toStdString();
    }
    WireProxy proxy(pgServerPort());
    addToAliasConnection(throughPort(proxy.port()));

    const ProgramRun run = host({QStringLiteral("--client-id"), QStringLiteral("1"), QStringLiteral("--once")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("result=1\n"))) << run.out.toStdString();
    // The hand-over was made: 600 less the partner's 40 %.
    EXPECT_EQ(scalar(QStringLiteral("SELECT PGA_DURFKAPITAAL FROM B_Totalen WHERE ID = 1")).toLongLong(), 360LL * 10000);

    // The module's visit without a change: its open (at most 4, the connection included) and
    // its close with the hand-over (at most 2), on its one connection. The host adds no
    // connection and no round trip; the module's own are held to what they cost now (F12 on
    // the loss grid saves the line it stands on, though unchanged, and so recomputes the
    // total: one round trip over the close's budget).
    constexpr long long ModuleBudget = 4 + 2;
    constexpr long long ModuleReached = 7;
    std::printf("\ndurfkapitaal-host --client-id 1 --once: %lld round trips on %lld connections (",
                proxy.roundTrips(), proxy.connectionsAccepted());
    for (const WireProxy::Connection &c : proxy.connections())
        std::printf(" #%d: %lld", c.id, c.roundTrips);
    std::printf(" ); the module's budget %lld on 1\n", ModuleBudget);
    std::fflush(stdout);
    EXPECT_EQ(proxy.connectionsAccepted(), 1) << "a connection besides the module's";
    EXPECT_LE(proxy.roundTrips(), ModuleReached) << "the module's budget is " << ModuleBudget;
}

} // namespace
