// SPDX-License-Identifier: MIT
#include "platform/win/NativeRegistry.h"

#include <windows.h>

#include <vector>

// Reads one key of the Windows registry: it opens the key, asks for the sizes, copies the values
// out as raw bytes and closes the key. Decoding by type is left to the caller.
bool native::hasSystemRegistry()
{
    return true;
}

bool native::readRegistryKey(std::uintptr_t root, const QString &path, QList<RawRegistryValue> *values)
{
    HKEY key = nullptr;
    // KEY_READ only: nothing here ever writes or creates a key.
    if (RegOpenKeyExW(reinterpret_cast<HKEY>(root), reinterpret_cast<const wchar_t *>(path.utf16()), 0,
                      KEY_READ, &key)
        != ERROR_SUCCESS)
        return false;
    DWORD count = 0, longestName = 0, longestData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                     &longestData, nullptr, nullptr);
    // The reported longest name leaves out the terminating null, but RegEnumValueW needs room for
    // it.
    std::vector<wchar_t> name(longestName + 1);
    std::vector<BYTE> data(longestData + 1);
    // Cleared only once the key is open, so a failed open leaves the caller's list as it was.
    values->clear();
    for (DWORD i = 0; i < count; ++i) {
        // Capacity going in, actual length coming out: both lengths must be set afresh for each
        // value.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength)
            != ERROR_SUCCESS)
            continue;
        values->append({QString::fromWCharArray(name.data(), static_cast<int>(nameLength)), type,
                        QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<int>(dataLength))});
    }
    RegCloseKey(key);
    return true;
}
