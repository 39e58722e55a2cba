// SPDX-License-Identifier: MIT
#include "PgTestServer.h"

#include "platform/core/Exceptions.h"
#include "platform/db/PgDriver.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
// Tells tests how to reach the run's PostgreSQL servers and gives a test a schema of its own
// there. Connection strings come from a conninfo file in each server's directory; a missing or
// empty file fails the calling test but still returns an empty string. The schema's constructor
// and destructor run their SQL on the server's plain connection string, and connections made in
// between are led to the schema through the search path.
QString readConnection(const char *dir)
{
    QFile file(QString::fromUtf8(dir) + QStringLiteral("/conninfo"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// start: how scripts/pg-cluster is told to start this server by hand.
QString checked(const QString &connection, const char *dir, const char *start)
{
    if (connection.isEmpty())
        ADD_FAILURE() << "no PostgreSQL server for the tests: " << dir << "/conninfo is missing "
                      << "(ctest starts one; by hand: scripts/pg-cluster " << start << ")";
    return connection;
}
} // namespace

QString pgServerConnection()
{
    // Read once per process but checked on every call, so each test that asks without a server
    // fails itself.
    static const QString connection = readConnection(DURF_PG_DIR);
    return checked(connection, DURF_PG_DIR, "start " DURF_PG_DIR);
}

QString pgSslServerConnection()
{
    static const QString connection = readConnection(DURF_PG_SSL_DIR);
    return checked(connection, DURF_PG_SSL_DIR, "start " DURF_PG_SSL_DIR " ssl");
}

QString pgConnection(const QString &extra)
{
    return pgServerConnection() + QLatin1Char(' ') + extra;
}

quint16 pgServerPort()
{
    const QString connection = pgServerConnection();
    for (const QString &setting : connection.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (setting.startsWith(QLatin1String("port=")))
            return setting.mid(5).toUShort();
    if (!connection.isEmpty())
        ADD_FAILURE() << "no port in the test server's connection string: " << connection.toStdString();
    return 0;
}

QString throughPort(quint16 port)
{
    return QStringLiteral("host=127.0.0.1 port=%1").arg(port);
}

namespace {
// Turns an Exception into a test failure, because the schema's destructor calls this and must not
// throw.
void runAsAdmin(const QString &sql)
{
    try {
        PgDriver::open(pgServerConnection())->execute(sql);
    } catch (const Exception &e) {
        ADD_FAILURE() << sql.toStdString() << ": " << e.message().toStdString();
    }
}
} // namespace

// Sixteen hex digits, padded with zeros (255 gives test_00000000000000ff), keep tests that share
// the server apart.
PgTestSchema::PgTestSchema()
    : name_(QStringLiteral("test_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')))
{
    // The default privileges cover tables and sequences made later in the schema.
    runAsAdmin(QStringLiteral("CREATE SCHEMA %1; GRANT ALL ON SCHEMA %1 TO clerk; "
                               "ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT ALL ON TABLES TO clerk; "
                               "ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT ALL ON SEQUENCES TO clerk")
                   .arg(name_));
}

PgTestSchema::~PgTestSchema()
{
    runAsAdmin(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(name_));
}

QString PgTestSchema::connection(const QString &extra) const
{
    // The quotes keep the option's inner space from ending the value.
    return pgConnection(QStringLiteral("options='-c search_path=%1' %2").arg(name_, extra)).trimmed();
}
