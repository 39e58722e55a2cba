// SPDX-License-Identifier: MIT
#include "platform/core/UserFolders.h"

#include <QDir>

#include <windows.h>
#include <shlobj.h>

QString userConfigFolder()
{
    wchar_t *path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return folder.isEmpty() ? QDir::homePath() : folder;
}
