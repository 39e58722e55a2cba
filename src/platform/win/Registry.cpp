// SPDX-License-Identifier: MIT
#include "platform/win/Registry.h"

#include "platform/core/Exceptions.h"

#include <QDir>

namespace {

// Answers registry queries from a registry file, keeping a copy of one key's values at a time.
// openKey resolves the path, loads the file and copies the values of the key it finds. The value
// queries then read that copy through value(), so they find nothing until a key is open. The open
// counter is shared by all instances.
int opens = 0;

// An unlisted handle gives an empty name, which canonicalPath turns into an empty path, so the
// lookup ends as a missing key.
QString rootName(HKEY key)
{
    switch (key) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_CONFIG:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    default:
        return QString();
    }
}

QString joinPath(const QString &base, const QString &key)
{
    QStringList parts = base.split(u'\\', Qt::SkipEmptyParts);
    parts += key.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(unsigned access) : access_(access) {}

TRegistry::~TRegistry() = default;

void TRegistry::setRootKey(HKEY key)
{
    // The open path and the copied values belong to the old root, so they must go before the root
    // changes.
    closeKey();
    rootKey_ = key;
}

QString TRegistry::resolve(const QString &key) const
{
    // With "Software\Ovix" open, "T2011" resolves to "Software\Ovix\T2011" and "\T2011" to
    // "T2011". With no key open, both start at the root.
    const bool relative = !key.startsWith(u'\\') && open_;
    return joinPath(relative ? currentPath_ : QString(), key);
}

bool TRegistry::openKey(const QString &key, bool canCreate)
{
    Q_UNUSED(canCreate); // nothing is ever created: the registry is only read
    ++opens;
    const QString path = resolve(key);
    const RegistryFile file = RegistryFile::load(fileName());
    const RegistryFile::Values *found = file.key(RegistryFile::canonicalPath(rootName(rootKey_), path));
    if (!found)
        return false;
    open_ = true;
    currentPath_ = path;
    // The values are copied because `found` points into `file`, which ends with this call.
    values_ = *found;
    return true;
}

bool TRegistry::openKeyReadOnly(const QString &key)
{
    // The access stays at KEY_READ afterwards, even when the key is not found.
    access_ = KEY_READ;
    return openKey(key, false);
}

bool TRegistry::keyExists(const QString &key) const
{
    const RegistryFile file = RegistryFile::load(fileName());
    return file.key(RegistryFile::canonicalPath(rootName(rootKey_), resolve(key))) != nullptr;
}

void TRegistry::closeKey()
{
    open_ = false;
    currentPath_.clear();
    values_.clear();
}

// The pointer leads into values_, so it holds only until the next successful openKey or closeKey.
const RegistryValue *TRegistry::value(const QString &name) const
{
    if (!open_)
        return nullptr;
    const auto it = values_.constFind(RegistryFile::foldName(name));
    return it == values_.constEnd() ? nullptr : &it.value();
}

bool TRegistry::valueExists(const QString &name) const
{
    return value(name) != nullptr;
}

TRegDataType TRegistry::getDataType(const QString &name) const
{
    const RegistryValue *v = value(name);
    if (!v)
        return TRegDataType::rdUnknown;
    switch (v->type) {
    case REG_SZ:
        return TRegDataType::rdString;
    case REG_EXPAND_SZ:
        return TRegDataType::rdExpandString;
    case REG_DWORD:
        return TRegDataType::rdInteger;
    case REG_BINARY:
        return TRegDataType::rdBinary;
    default:
        return TRegDataType::rdUnknown;
    }
}

int TRegistry::readInteger(const QString &name) const
{
    const RegistryValue *v = value(name);
    if (!v)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    if (v->type != REG_DWORD)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    // The 32 bits are reread as signed: dword ffffffff comes back as -1.
    return static_cast<int>(v->dword);
}

QString TRegistry::readString(const QString &name) const
{
    const RegistryValue *v = value(name);
    if (!v)
        return QString();
    // An expandable string is returned as stored, with its %NAME% parts not replaced.
    if (v->type != REG_SZ && v->type != REG_EXPAND_SZ)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->text;
}

QString TRegistry::fileName()
{
    const QString explicitFile = qEnvironmentVariable("OVIX_REGISTRY");
    if (!explicitFile.isEmpty())
        return explicitFile;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Ovix/user.reg");
}

int TRegistry::openCount()
{
    return opens;
}

void TRegistry::resetOpenCount()
{
    opens = 0;
}
