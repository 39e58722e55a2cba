// SPDX-License-Identifier: MIT
#pragma once

#include "platform/win/RegistryFile.h"

#include <QString>
#include <cstdint>

using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;

inline constexpr unsigned KEY_READ = 0x20019;
inline constexpr unsigned KEY_ALL_ACCESS = 0xF003F;

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The toolkit's registry access object over the per-user registry: on Windows the system's
// (unless OVIX_REGISTRY names a file), elsewhere the registry file (see fileName()).
// The registry is only ever read: a key opened with full access is still never written
// and a missing key is never created. The file is read again at every openKey, so a
// change to it is seen by the next open.
class TRegistry {
public:
    TRegistry();
    explicit TRegistry(unsigned access);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    HKEY rootKey() const { return rootKey_; }
    void setRootKey(HKEY key);
    unsigned access() const { return access_; }
    void setAccess(unsigned access) { access_ = access; }

    // A path starting with a backslash is taken from the root, any other from the key
    // that is open. False, and the open key kept, when there is no such key.
    bool openKey(const QString &key, bool canCreate = false);
    bool openKeyReadOnly(const QString &key);
    bool keyExists(const QString &key) const;
    void closeKey();
    // "Software\Ovix\T2011\WindowInfo" as opened; empty while no key is open.
    QString currentPath() const { return currentPath_; }

    // The empty name is the key's default value.
    bool valueExists(const QString &name) const;
    TRegDataType getDataType(const QString &name) const;
    // ERegistryException when the value is missing or not a 32-bit integer.
    int readInteger(const QString &name) const;
    // Empty for a missing value; ERegistryException when it is not a string.
    QString readString(const QString &name) const;

    // The registry file: $OVIX_REGISTRY, else $XDG_CONFIG_HOME/Ovix/user.reg (XDG default
    // ~/.config).
    static QString fileName();
    // Every openKey call since the last reset, whether the key was found or not.
    static int openCount();
    static void resetOpenCount();

private:
    QString resolve(const QString &key) const;
    const RegistryValue *value(const QString &name) const;

    HKEY rootKey_ = HKEY_CURRENT_USER;
    unsigned access_ = KEY_ALL_ACCESS;
    bool open_ = false;
    QString currentPath_;
    RegistryFile::Values values_;
};
