// SPDX-License-Identifier: MIT
#include "PgTestServer.h"

#include "platform/core/Exceptions.h"
#include "platform/db/PgDriver.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

QString pgServerConnection()
{
    static const QString connection = [] {
        QFile file(QStringLiteral(DURF_PG_DIR "/conninfo"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll()).trimmed();
    }();
    if (connection.isEmpty())
        ADD_FAILURE() << "no PostgreSQL server for the tests: " DURF_PG_DIR "/conninfo is missing "
                         "(ctest starts one; by hand: scripts/pg-cluster start " DURF_PG_DIR ")";
    return connection;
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
void runAsAdmin(const QString &sql)
{
    try {
        PgDriver::open(pgServerConnection())->execute(sql);
    } catch (const Exception &e) {
        ADD_FAILURE() << sql.toStdString() << ": " << e.message().toStdString();
    }
}
} // namespace

PgTestSchema::PgTestSchema()
    : name_(QStringLiteral("test_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')))
{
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
    return pgConnection(QStringLiteral("options='-c search_path=%1' %2").arg(name_, extra)).trimmed();
}
