// SPDX-License-Identifier: MIT
#include "HostDatabase.h"

#include "HostError.h"
#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString requireAliasFile()
{
    const QString file = aliasFilePath();
    if (!QFileInfo::exists(file))
        throw HostError(QStringLiteral("aliasbestand %1 niet gevonden (zet OVIX_ALIASES, of maak een "
                                       "demodatabase met --demo)").arg(file));
    return file;
}

DatabaseLocation locateAlias(const QString &aliasFile)
{
    if (!Session().isAlias(HostAlias))
        throw HostError(QStringLiteral("alias %1 staat niet in het aliasbestand %2").arg(HostAlias, aliasFile));
    const QString driver = Session().aliasDriver(HostAlias);
    if (driver.compare(QStringLiteral("SQLITE"), Qt::CaseInsensitive) != 0)
        throw HostError(QStringLiteral("alias %1 in %2 gebruikt het stuurprogramma %3, dat dit programma niet kent")
                            .arg(HostAlias, aliasFile, driver));
    return {aliasFile, Session().aliasPath(HostAlias), databaseFilePath(HostAlias)};
}

void writeDemoAliasFile(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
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
        throw HostError(QStringLiteral("database %1 van alias %2 niet gevonden (maak die met --create-database)")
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
            throw HostError(QStringLiteral("kan de databasemap %1 niet maken").arg(location.directory));
        try {
            CreateDeclarationSchema(location.databaseFile);
        } catch (const Exception &e) {
            throw HostError(QStringLiteral("kan de database %1 niet maken: %2").arg(location.databaseFile, e.message()));
        }
    }
    return location;
}
