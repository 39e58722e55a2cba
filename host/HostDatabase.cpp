// SPDX-License-Identifier: MIT
#include "HostDatabase.h"

#include "HostError.h"
#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/core/UserFolders.h"
#include "platform/db/Session.h"
#include "platform/db/PgDriver.h"
#include "platform/db/SqliteDriver.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Checks only that the file exists; whether it holds the alias is left to locateAlias.
QString requireAliasFile()
{
    const QString file = aliasFilePath();
    if (!QFileInfo::exists(file))
        throw HostError(QStringLiteral("aliasbestand %1 niet gevonden (zet OVIX_ALIASES, of maak een "
                                       "demodatabase met --demo)").arg(file));
    return file;
}

// Asks the session at each call instead of keeping the answer, so it can be used before and after
// createDatabase writes an alias file.
bool onServer()
{
    return Session().aliasDriver(HostAlias) == QLatin1String("POSTGRES");
}

// Turns the alias into a location without opening a database. The alias itself is checked first,
// so that a missing one gets its own message and not one about its driver or connection.
DatabaseLocation locateAlias(const QString &aliasFile)
{
    if (!Session().isAlias(HostAlias))
        throw HostError(QStringLiteral("alias %1 staat niet in het aliasbestand %2").arg(HostAlias, aliasFile));
    const QString driver = Session().aliasDriver(HostAlias);
    if (onServer()) {
        const QString connection = Session().aliasConnection(HostAlias);
        if (connection.isEmpty())
            throw HostError(QStringLiteral("alias %1 in %2 heeft geen CONNECTION").arg(HostAlias, aliasFile));
        return {aliasFile, QString(), connection};
    }
    // An alias that names no driver counts as SQLite; only a driver that is named and is neither
    // of the two known ones is refused.
    if (!driver.isEmpty() && driver != QLatin1String("SQLITE"))
        throw HostError(QStringLiteral("alias %1 in %2 gebruikt het stuurprogramma %3, dat dit programma niet kent")
                            .arg(HostAlias, aliasFile, driver));
    return {aliasFile, Session().aliasPath(HostAlias), databaseFilePath(HostAlias)};
}

void writeDemoAliasFile(const QString &file)
{
    // QSaveFile does not make missing folders, so the path has to be there before it opens.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The text goes to a temporary file that takes the real name only at commit(), so a failure
    // leaves no half-written alias file. An error in write() also makes commit() fail, which is
    // why only commit() is tested.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        throw HostError(QStringLiteral("kan het aliasbestand %1 niet schrijven: %2").arg(file, out.errorString()));
    const QString text = QStringLiteral("[%1]\nDRIVER=SQLITE\nPATH=%2\n").arg(HostAlias, demoDatabaseDirectory());
    out.write(text.toUtf8());
    if (!out.commit())
        throw HostError(QStringLiteral("kan het aliasbestand %1 niet schrijven: %2").arg(file, out.errorString()));
}

} // namespace

QString demoDatabaseDirectory()
{
    return QDir(userDataFolder()).filePath(QStringLiteral("Ovix/") + HostAlias);
}

// A set OVIX_ALIASES counts as configuration even when its file is missing: createDatabase then
// reports the missing file instead of writing a demo alias there.
bool noConfiguration()
{
    return qEnvironmentVariableIsEmpty("OVIX_ALIASES") && !QFileInfo::exists(aliasFilePath());
}

DatabaseLocation requireDatabase(bool checkServer)
{
    const DatabaseLocation location = locateAlias(requireAliasFile());
    // Without the check a server's location is returned untried, and a server that is down shows
    // up only at the first connectDatabase.
    if (onServer() && !checkServer)
        return location;
    if (onServer()) {
        try {
            // The connection opened here is not wasted: connectDatabase keeps it for later calls
            // with the same string.
            connectDatabase(location.databaseFile);
        } catch (const Exception &e) {
            throw HostError(QStringLiteral("database van alias %1: %2").arg(HostAlias, e.message()));
        }
        return location;
    }
    if (!QFileInfo::exists(location.databaseFile))
        throw HostError(QStringLiteral("database %1 van alias %2 niet gevonden (maak die met --create-database)")
                            .arg(location.databaseFile, HostAlias));
    return location;
}

DatabaseLocation createDatabase()
{
    // Has to come before locateAlias, which needs the alias file to exist.
    if (noConfiguration())
        writeDemoAliasFile(aliasFilePath());
    const DatabaseLocation location = locateAlias(requireAliasFile());
    // On a server the schema is made where it is missing, table by table: the database
    // itself is the server administrator's to create.
    const bool exists = !onServer() && QFileInfo::exists(location.databaseFile);
    // For a server exists is false every time, so the schema step runs on each call; an SQLite
    // file that is there skips it.
    if (!exists) {
        if (!onServer() && !QDir().mkpath(location.directory))
            throw HostError(QStringLiteral("kan de databasemap %1 niet maken").arg(location.directory));
        try {
            // The SQLite branch passes the path, not a connection, because connectDatabase does
            // not create a file.
            if (onServer())
                CreateDeclarationSchema(*connectDatabase(location.databaseFile));
            else
                CreateDeclarationSchema(location.databaseFile);
        } catch (const Exception &e) {
            throw HostError(QStringLiteral("kan de database %1 niet maken: %2").arg(location.databaseFile, e.message()));
        }
    }
    return location;
}

std::shared_ptr<SqlDriver> connectDatabase(const QString &databaseFile)
{
    if (onServer() && databaseFile == Session().aliasConnection(HostAlias)) {
        // One connection for the host's whole run: the check that the server answers, the
        // list and every reload of it after a visit share it, each a round trip the
        // workstation's network would otherwise add.
        static std::shared_ptr<SqlDriver> kept;
        // A different connection string, as after a change of the alias, replaces the kept
        // connection; callers still holding the old one keep it alive through their shared_ptr.
        if (!kept || kept->location() != databaseFile)
            kept = PgDriver::open(databaseFile);
        return kept;
    }
    // Never creates a file: a database that is not there is an error of the caller's.
    auto db = SqliteDriver::open(databaseFile);
    // Waits up to five seconds for another program's lock before a statement fails as busy.
    db->setBusyTimeout(5000);
    return db;
}
