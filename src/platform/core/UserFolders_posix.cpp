// SPDX-License-Identifier: MIT
#include "platform/core/UserFolders.h"

#include <QDir>

namespace {

// A relative XDG_* is invalid and must be ignored.
QString xdgFolder(const char *variable, const char *fallback)
{
    const QString folder = qEnvironmentVariable(variable);
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return QDir::homePath() + QLatin1String(fallback);
    return folder;
}

} // namespace

QString userConfigFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", "/.config");
}

QString userDataFolder()
{
    return xdgFolder("XDG_DATA_HOME", "/.local/share");
}
