// SPDX-License-Identifier: MIT
#include "startup/Startup.h"

#include "platform/core/FormatSettings.h"
#include "platform/db/Dbi.h"
#include "platform/win/Registry.h"

#include <QByteArray>
#include <QFile>
#include <cstring>

void SetDutchFormats()
{
    FormatSettings &s = formatSettings();
    s.shortDateFormat = QStringLiteral("dd-mm-yy");
    s.longDateFormat = QStringLiteral("dd-mm-yyyy");
    s.decimalSeparator = QLatin1Char(',');
    s.thousandSeparator = QLatin1Char('.');
    s.dateSeparator = QLatin1Char('-');
    s.timeSeparator = QLatin1Char(':');
    // Byte 0x80 of the Windows code page the amounts were written in; our strings are
    // Unicode, so it is the euro sign itself.
    s.currencyString = QString(QChar(0x20AC));
}

int ReadRegistryInteger(const QString &Key, const QString &Name, int Default)
{
    int result = Default;
    // The registry object is released on every way out, a wrong value type included.
    TRegistry registry(KEY_ALL_ACCESS);
    registry.setRootKey(HKEY_CURRENT_USER);
    if (registry.openKey(Key, false)) {
        if (registry.valueExists(Name))
            result = registry.readInteger(Name);
        registry.closeKey();
    }
    return result;
}

QString GetAliasPath(const QString &AliasName)
{
    DBDesc desc;
    std::memset(&desc, 0, sizeof desc);
    const QByteArray alias = AliasName.toUtf8();
    if (DbiGetDatabaseDesc(alias.constData(), &desc) != DBIERR_NONE)
        return QString();
    const std::size_t length = strnlen(desc.szPhyName, sizeof desc.szPhyName);
    return QFile::decodeName(QByteArray(desc.szPhyName, static_cast<qsizetype>(length)));
}
