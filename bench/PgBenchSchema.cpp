// SPDX-License-Identifier: MIT
#include "PgBenchSchema.h"

#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/PgDriver.h"

#include <QCoreApplication>
#include <QFile>

// Gives a benchmark a PostgreSQL schema that holds the declaration tables, and hands out
// connection strings that reach it. The constructor first drops a schema left under the same name,
// then builds the tables through connection(), whose search_path sends them into the new schema.
// The destructor drops the schema again.
PgBenchSchema::PgBenchSchema(const QString &prefix)
    : server_(qEnvironmentVariable("DURF_PG_CONNINFO")),
      name_(QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid()))
{
    if (server_.isEmpty())
        throw Exception(QStringLiteral("DURF_PG_CONNINFO names no server"));
    PgDriver::open(server_)->execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(name_));
    CreateDeclarationSchema(*PgDriver::open(connection()));
}

// Runs when the module's connections are idle: they hold no lock the drop would wait for.
PgBenchSchema::~PgBenchSchema()
{
    try {
        PgDriver::open(server_)->execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(name_));
    } catch (const Exception &) {
    }
}

QString PgBenchSchema::connection(const QString &extra) const
{
    // Filling all three places in one call leaves a "%2" inside the server string alone; trimmed()
    // takes off the space an empty extra leaves.
    return QStringLiteral("%1 options='-c search_path=%2' %3").arg(server_, name_, extra).trimmed();
}

void PgBenchSchema::useAsAlias(const QString &path, const QString &extra) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("cannot write %1").arg(path));
    file.write(QStringLiteral("[OVIX11]\nDRIVER=POSTGRES\nCONNECTION=%1\n").arg(connection(extra)).toUtf8());
    qputenv("OVIX_ALIASES", path.toUtf8());
}
