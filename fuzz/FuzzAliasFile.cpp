// SPDX-License-Identifier: MIT
#include "FuzzTargets.h"

#include "platform/db/Dbi.h"
#include "platform/db/Session.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The alias file is read anew on every question, so each input is written to the file the
// session reads and every question the module asks of it is put once.
void fuzzAliasFile(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString fileName = dir.filePath(QStringLiteral("aliases.ini"));
    static const bool pointed = qputenv("OVIX_ALIASES", QFile::encodeName(fileName));
    (void)pointed;

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    file.close();

    TSession &session = Session();
    for (const QString &alias : session.aliasNames()) {
        (void)session.aliasPath(alias);
        (void)session.aliasDriver(alias);
    }
    (void)session.aliasPath(QStringLiteral("OVIX11"));
    DBDesc desc{};
    (void)DbiGetDatabaseDesc("OVIX11", &desc);
}
