// SPDX-License-Identifier: MIT
// The round-trip-counting proxy the office tests measure with, against the test run's server
// through libpq itself: its counts are what the wire carries, its delay holds each direction,
// and its faults reach the client as a lost connection.
#include "LibpqHandles.h"
#include "PgTestServer.h"
#include "TestKit.h"
#include "WireProxy.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

using libpq::Conn;
using libpq::Result;

class WireProxyTest : public ::testing::Test {
protected:
    Conn connect(const QString &extra = QString())
    {
        Conn conn(PQconnectdb(schema_.connection(throughPort(proxy_.port()) + QLatin1Char(' ') + extra).toUtf8().constData()));
        EXPECT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
        return conn;
    }
    // A connection straight to the server, past the proxy.
    Conn connectDirectly()
    {
        Conn conn(PQconnectdb(schema_.connection().toUtf8().constData()));
        EXPECT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
        return conn;
    }
    static bool run(PGconn *conn, const char *sql)
    {
        Result result(PQexec(conn, sql));
        const ExecStatusType status = PQresultStatus(result.get());
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    static QString scalar(PGconn *conn, const char *sql)
    {
        Result result(PQexec(conn, sql));
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1)
            return QStringLiteral("(%1)").arg(QString::fromUtf8(PQerrorMessage(conn)));
        return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
    }
    // Once the proxy has seen the connections close.
    bool allClosed()
    {
        return waitFor([&] {
            for (const WireProxy::Connection &c : proxy_.connections())
                if (c.open)
                    return false;
            return true;
        });
    }

    PgTestSchema schema_;
    WireProxy proxy_{pgServerPort()};
};

struct ConnectCase {
    const char *name;
    const char *settings;
    long long roundTrips;
};

class WireProxyConnectTest : public WireProxyTest, public ::testing::WithParamInterface<ConnectCase> {};

// With trust authentication: the start-up message answered by the server's greeting, after
// the SSL request and its 'N' unless SSL is left out; the Terminate on close is no round trip.
// The client library has SSL on Windows as on Linux, so its default asks for it on both.
TEST_P(WireProxyConnectTest, CountsTheConnectionsStart)
{
    ASSERT_STREQ(PQsslAttribute(nullptr, "library"), "OpenSSL") << "a client library without SSL";
    Conn conn = connect(QString::fromLatin1(GetParam().settings));
    EXPECT_EQ(proxy_.roundTrips(), GetParam().roundTrips);
    conn.reset();
    ASSERT_TRUE(allClosed());
    EXPECT_EQ(proxy_.roundTrips(), GetParam().roundTrips);
    EXPECT_EQ(proxy_.connectionsAccepted(), 1);
}

INSTANTIATE_TEST_SUITE_P(Proxy, WireProxyConnectTest,
                         ::testing::Values(ConnectCase{"SslModeLeftAtItsDefault", "", 2},
                                           ConnectCase{"SslModeDisabled", "sslmode=disable", 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WireProxyTest, CountsAStatementAndAPipelineAsOneRoundTripEach)
{
    Conn first = connect();
    Conn second = connect();
    proxy_.resetCounts();

    ASSERT_TRUE(run(first.get(), "SELECT 1"));
    EXPECT_EQ(proxy_.roundTrips(), 1);

    // Three statements and one sync: one flight out, one answer back.
    ASSERT_EQ(PQenterPipelineMode(second.get()), 1);
    for (const char *sql : {"SELECT 1", "SELECT 2", "SELECT 3"})
        ASSERT_EQ(PQsendQueryParams(second.get(), sql, 0, nullptr, nullptr, nullptr, nullptr, 0), 1);
    ASSERT_EQ(PQpipelineSync(second.get()), 1);
    int results = 0;
    for (bool synced = false; !synced;) {
        Result result(PQgetResult(second.get()));
        if (!result)
            continue; // the end of one statement's results
        const ExecStatusType status = PQresultStatus(result.get());
        synced = status == PGRES_PIPELINE_SYNC;
        results += status == PGRES_TUPLES_OK;
        ASSERT_NE(status, PGRES_FATAL_ERROR) << PQerrorMessage(second.get());
    }
    EXPECT_EQ(results, 3);
    EXPECT_EQ(proxy_.roundTrips(), 2);

    const std::vector<WireProxy::Connection> connections = proxy_.connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].roundTrips, 1);
    EXPECT_EQ(connections[1].roundTrips, 1);
    EXPECT_EQ(proxy_.connectionsAccepted(), 0) << "both were accepted before the counts were reset";
}

// The delay holds what goes each way: a statement's answer comes no sooner than one added
// round trip after it was sent.
TEST_F(WireProxyTest, AddsTheDelayToEachRoundTrip)
{
    Conn conn = connect();
    proxy_.setRoundTripDelay(60ms);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(run(conn.get(), "SELECT 1"));
    ASSERT_TRUE(run(conn.get(), "SELECT 2"));
    EXPECT_GE(clock.elapsed(), 120);
    proxy_.setRoundTripDelay(0ms);
}

// The server commits; the client hears nothing but a closed connection. Only the next COMMIT.
TEST_F(WireProxyTest, DropsTheAnswerOfTheNextCommitAfterTheServerCommitted)
{
    Conn direct = connectDirectly();
    ASSERT_TRUE(run(direct.get(), "CREATE TABLE t (n INT)"));
    Conn conn = connect();
    ASSERT_TRUE(run(conn.get(), "BEGIN"));
    ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (1)"));
    proxy_.dropNextCommitAnswer();
    EXPECT_FALSE(run(conn.get(), "COMMIT"));
    EXPECT_EQ(PQstatus(conn.get()), CONNECTION_BAD);
    EXPECT_EQ(proxy_.commitAnswersDropped(), 1);
    EXPECT_EQ(scalar(direct.get(), "SELECT COUNT(*) FROM t"), QStringLiteral("1"));

    Conn again = connect();
    ASSERT_TRUE(run(again.get(), "BEGIN; INSERT INTO t VALUES (2); COMMIT"));
    EXPECT_EQ(proxy_.commitAnswersDropped(), 1);
    EXPECT_EQ(scalar(again.get(), "SELECT COUNT(*) FROM t"), QStringLiteral("2"));
}

TEST_F(WireProxyTest, DropsEveryConnectionAndTakesNewOnes)
{
    Conn first = connect();
    Conn second = connect();
    proxy_.dropAllConnections();
    ASSERT_TRUE(allClosed());
    EXPECT_FALSE(run(first.get(), "SELECT 1"));
    EXPECT_FALSE(run(second.get(), "SELECT 1"));
    Conn third = connect();
    EXPECT_TRUE(run(third.get(), "SELECT 1"));
}

TEST(WireProxyLimits, RefusesAConnectionBeyondItsLimit)
{
    WireProxy proxy(pgServerPort(), 0ms, WireProxy::Limits{2, 1 << 16});
    const QByteArray settings = pgConnection(throughPort(proxy.port()) + QStringLiteral(" sslmode=disable")).toUtf8();
    Conn first(PQconnectdb(settings.constData()));
    Conn second(PQconnectdb(settings.constData()));
    ASSERT_EQ(PQstatus(second.get()), CONNECTION_OK) << PQerrorMessage(second.get());
    Conn third(PQconnectdb(settings.constData()));
    EXPECT_EQ(PQstatus(third.get()), CONNECTION_BAD);
    EXPECT_EQ(proxy.connectionsRefused(), 1);
    EXPECT_EQ(proxy.connectionsAccepted(), 2);
}

// What is held stays within the limit: a result larger than it still arrives whole.
TEST(WireProxyLimits, PassesOnMoreThanItHolds)
{
    WireProxy proxy(pgServerPort(), 0ms, WireProxy::Limits{4, 4096});
    Conn conn(PQconnectdb(pgConnection(throughPort(proxy.port())).toUtf8().constData()));
    ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
    Result result(PQexec(conn.get(), "SELECT repeat('x', 1000000)"));
    ASSERT_EQ(PQresultStatus(result.get()), PGRES_TUPLES_OK) << PQerrorMessage(conn.get());
    EXPECT_EQ(PQgetlength(result.get(), 0, 0), 1000000);
}

} // namespace
