// SPDX-License-Identifier: MIT
#include "HostDatabase.h"

#include "HostError.h"
#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDriver.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString requireAliasFile()
{
    const QString file = aliasFilePath();
    if (!QFileInfo::exists(file))
        throw HostError(QStringLiteral("alias file %1 not found (set OVIX_ALIASES, or create a demo "
                                       "database with --demo)").arg(file));
    return file;
}

DatabaseLocation locateAlias(const QString &aliasFile)
{
    if (!Session().isAlias(HostAlias))
        throw HostError(QStringLiteral("alias %1 not found in the alias file %2").arg(HostAlias, aliasFile));
    const QString driver = Session().aliasDriver(HostAlias);
    if (driver.compare(QStringLiteral("SQLITE"), Qt::CaseInsensitive) != 0)
        throw HostError(QStringLiteral("alias %1 in %2 uses the driver %3, which this host does not support")
                            .arg(HostAlias, aliasFile, driver));
    return {aliasFile, Session().aliasPath(HostAlias), databaseFilePath(HostAlias)};
}

void writeDemoAliasFile(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        throw HostError(QStringLiteral("cannot write the alias file %1: %2").arg(file, out.errorString()));
    const QString text = QStringLiteral("[%1]\nDRIVER=SQLITE\nPATH=%2\n").arg(HostAlias, demoDatabaseDirectory());
    out.write(text.toUtf8());
    if (!out.commit())
        throw HostError(QStringLiteral("cannot write the alias file %1: %2").arg(file, out.errorString()));
}

} // namespace

QString demoDatabaseDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Ovix/") + HostAlias);
}

bool noConfiguration()
{
    return qEnvironmentVariableIsEmpty("OVIX_ALIASES") && !QFileInfo::exists(aliasFilePath());
}

DatabaseLocation requireDatabase()
{
    const DatabaseLocation location = locateAlias(requireAliasFile());
    if (!QFileInfo::exists(location.databaseFile))
        throw HostError(QStringLiteral("database %1 of alias %2 not found (create it with --create-database)")
                            .arg(location.databaseFile, HostAlias));
    return location;
}

DatabaseLocation createDatabase()
{
    if (noConfiguration())
        writeDemoAliasFile(aliasFilePath());
    const DatabaseLocation location = locateAlias(requireAliasFile());
    if (!QFileInfo::exists(location.databaseFile)) {
        if (!QDir().mkpath(location.directory))
            throw HostError(QStringLiteral("cannot create the database directory %1").arg(location.directory));
        try {
            CreateDeclarationSchema(location.databaseFile);
        } catch (const Exception &e) {
            throw HostError(QStringLiteral("cannot create the database %1: %2").arg(location.databaseFile, e.message()));
        }
    }
    return location;
}

std::shared_ptr<SqlDriver> connectDatabase(const QString &databaseFile)
{
    // Never creates a file: a database that is not there is an error of the caller's.
    auto db = SqliteDriver::open(databaseFile);
    db->setBusyTimeout(5000);
    return db;
}
