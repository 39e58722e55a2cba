// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The folders of the user's own, under which the module and the host keep Ovix/.
//
// Settings (the alias file, the registry file): $XDG_CONFIG_HOME when it is an absolute path;
// else ~/.config on Linux and the roaming application data folder (%APPDATA%) on Windows.
QString userConfigFolder();
// Data (the demo database): $XDG_DATA_HOME when it is an absolute path; else ~/.local/share
// on Linux and the local application data folder on Windows.
//
// On Windows the XDG variables are not the system's: they serve to give a program, as the
// tests do, folders of its own.
QString userDataFolder();
