// SPDX-License-Identifier: MIT
#pragma once

#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>

inline constexpr UINT REG_NONE = 0;
inline constexpr UINT REG_SZ = 1;
inline constexpr UINT REG_EXPAND_SZ = 2;
inline constexpr UINT REG_BINARY = 3;
inline constexpr UINT REG_DWORD = 4;
inline constexpr UINT REG_DWORD_BIG_ENDIAN = 5;
inline constexpr UINT REG_MULTI_SZ = 7;
inline constexpr UINT REG_QWORD = 11;

struct RegistryValue {
    UINT type = REG_NONE;
    QString text;            // REG_SZ, REG_EXPAND_SZ
    std::uint32_t dword = 0; // REG_DWORD
    QByteArray bytes;        // every other type, as written
};

// The contents of a file in the registry editor's export syntax. Key paths are kept
// as "HKEY_CURRENT_USER\software\ovix" (root in capitals, the rest folded to lower
// case) and value names folded too, because the registry compares both without case.
// Anything the reader cannot make sense of is skipped line by line; a file without
// the editor's first line holds nothing.
class RegistryFile {
public:
    using Values = QHash<QString, RegistryValue>;

    static RegistryFile load(const QString &fileName);
    static RegistryFile parse(const QByteArray &bytes);

    // The canonical form of a root name and path ("HKCU", "Software\\Ovix\\" ...), or
    // an empty string when the root is unknown.
    static QString canonicalPath(const QString &root, const QString &path);

    // Null when the file has no such key.
    const Values *key(const QString &canonicalPath) const;
    static QString foldName(const QString &valueName) { return valueName.toCaseFolded(); }

private:
    void parseText(const QString &text);
    void addKey(const QString &path);
    void removeKey(const QString &path);

    QHash<QString, Values> keys_;
};
