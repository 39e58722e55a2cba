// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The system's registry, read only. Linux has none; there the registry is a file in the
// registry editor's export syntax (RegistryFile).
namespace native {

struct RawRegistryValue {
    QString name;
    unsigned type = 0;
    QByteArray data; // as the system stores it: UTF-16 strings, little-endian numbers
};

// Whether this system has a registry of its own.
bool hasSystemRegistry();

// The values of the key `path` (backslashes, no leading one) under the predefined root
// `root` (HKEY_CURRENT_USER's number and so on); false when there is no such key.
bool readRegistryKey(std::uintptr_t root, const QString &path, QList<RawRegistryValue> *values);

} // namespace native
