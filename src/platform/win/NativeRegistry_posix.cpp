// SPDX-License-Identifier: MIT
#include "platform/win/NativeRegistry.h"

// Reports that there is no system registry, which sends readKey to the registry file.
bool native::hasSystemRegistry()
{
    return false;
}

bool native::readRegistryKey(std::uintptr_t, const QString &, QList<RawRegistryValue> *)
{
    return false;
}
