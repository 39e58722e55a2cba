// SPDX-License-Identifier: MIT
// Encrypted connections to an office's server: sslmode=require against the test run's server
// that has a certificate, through the client library and through the module's own driver, with
// the server's own view of the session (pg_stat_ssl) as the proof.
#include "LibpqHandles.h"
#include "PgTestServer.h"
#include "TestKit.h"

#include "platform/core/Exceptions.h"
#include "platform/db/PgDriver.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using libpq::Conn;
using libpq::Result;

Conn connect(const QString &extra)
{
    return Conn(PQconnectdb((pgSslServerConnection() + QLatin1Char(' ') + extra).toUtf8().constData()));
}

// What the server says of its process `pid`'s session: "t" when encrypted, "f" when not, or
// why it could not say.
QString sslOfServerProcess(int pid)
{
    Conn admin = connect(QStringLiteral("sslmode=disable"));
    const QByteArray sql = "SELECT ssl FROM pg_stat_ssl WHERE pid = " + QByteArray::number(pid);
    Result result(PQexec(admin.get(), sql.constData()));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1)
        return QStringLiteral("(%1)").arg(QString::fromUtf8(PQerrorMessage(admin.get())));
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

TEST(PgSslTest, SslModeRequireConnectsEncrypted)
{
    Conn conn = connect(QStringLiteral("sslmode=require"));
    ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
    EXPECT_EQ(PQsslInUse(conn.get()), 1);
    EXPECT_EQ(sslOfServerProcess(PQbackendPID(conn.get())), QStringLiteral("t"));
}

TEST(PgSslTest, TheDriverConnectsEncryptedWhenTheConnectionRequiresIt)
{
    std::shared_ptr<PgDriver> driver;
    try {
        driver = PgDriver::open(pgSslServerConnection() + QStringLiteral(" sslmode=require"));
    } catch (const Exception &e) {
        FAIL() << e.message().toStdString();
    }
    EXPECT_EQ(sslOfServerProcess(driver->backendPid()), QStringLiteral("t"));
}

} // namespace
