// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The module's Dutch number and date formats: dd-mm-yy, "," for decimals, "." for
// thousands, the euro as currency. Only the module's own settings change; the host
// process's locale stays as it is.
void SetDutchFormats();

// The 32-bit integer Name under HKEY_CURRENT_USER\Key, or Default when the key or the
// value is missing. A value of another type raises ERegistryException. Opens and closes
// the key on every call.
int ReadRegistryInteger(const QString &Key, const QString &Name, int Default);

// The physical directory of a database alias; empty when the engine does not know it.
QString GetAliasPath(const QString &AliasName);
