// SPDX-License-Identifier: MIT
#include "platform/core/UserFolders.h"

#include <QDir>

#include <windows.h>
#include <shlobj.h>

namespace {

QString folder(const char *variable, const KNOWNFOLDERID &known)
{
    const QString given = qEnvironmentVariable(variable);
    if (!given.isEmpty() && !QDir::isRelativePath(given))
        return QDir::fromNativeSeparators(given);
    wchar_t *path = nullptr;
    QString found;
    if (SUCCEEDED(SHGetKnownFolderPath(known, 0, nullptr, &path)))
        found = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return found.isEmpty() ? QDir::homePath() : found;
}

} // namespace

QString userConfigFolder()
{
    return folder("XDG_CONFIG_HOME", FOLDERID_RoamingAppData);
}

QString userDataFolder()
{
    return folder("XDG_DATA_HOME", FOLDERID_LocalAppData);
}
