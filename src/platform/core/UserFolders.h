// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The folder that holds a user's settings, under which the module keeps Ovix/: on Linux
// $XDG_CONFIG_HOME (an absolute one; default ~/.config), on Windows the roaming application
// data folder (%APPDATA%).
QString userConfigFolder();
