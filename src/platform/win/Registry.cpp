// SPDX-License-Identifier: MIT
#include "platform/win/Registry.h"

#include "platform/core/Exceptions.h"
#include "platform/core/UserFolders.h"
#include "platform/win/NativeRegistry.h"

#include <QDir>
#include <QtEndian>
#include <optional>

namespace {

// Gives read access to registry keys, from the system or from a registry file. openKey resolves
// the path, has readKey fetch the whole key and keeps a copy of its values; the typed readers work
// on that copy, so they see later changes only after another open. The count of opens is shared by
// all TRegistry objects.
int opens = 0;

// An unlisted number gives a null name, for which canonicalPath returns an empty path that matches
// no key.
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

// Drops empty parts, so doubled, leading and trailing backslashes vanish: "Software\Ovix" and
// "Forms\\Main\" give "Software\Ovix\Forms\Main".
QString joinPath(const QString &base, const QString &key)
{
    QStringList parts = base.split(u'\\', Qt::SkipEmptyParts);
    parts += key.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

RegistryValue valueFromSystem(const native::RawRegistryValue &raw)
{
    RegistryValue value;
    value.type = raw.type;
    if (raw.type == REG_SZ || raw.type == REG_EXPAND_SZ) {
        // Two bytes make one UTF-16 unit, hence half the size.
        value.text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.data.constData()),
                                        raw.data.size() / 2);
        // Stored strings usually include their terminating null, which would otherwise count as
        // text and upset comparisons.
        while (value.text.endsWith(QChar(0)))
            value.text.chop(1);
    } else if (raw.type == REG_DWORD && raw.data.size() == 4) {
        value.dword = qFromLittleEndian<std::uint32_t>(raw.data.constData());
    } else {
        value.bytes = raw.data;
    }
    return value;
}

// The values of a key where the registry lives: a file in the registry editor's syntax
// (TRegistry::fileName()), or on Windows the system's registry unless OVIX_REGISTRY names
// such a file instead, as the tests do.
std::optional<RegistryFile::Values> readKey(HKEY root, const QString &path)
{
    // An empty OVIX_REGISTRY counts as unset, as it does in fileName().
    if (native::hasSystemRegistry() && qEnvironmentVariableIsEmpty("OVIX_REGISTRY")) {
        QList<native::RawRegistryValue> raw;
        if (!native::readRegistryKey(root, path, &raw))
            return std::nullopt;
        // Names are folded here and again in value(), which makes the lookup independent of how a
        // caller spells them.
        RegistryFile::Values values;
        for (const native::RawRegistryValue &v : raw)
            values.insert(RegistryFile::foldName(v.name), valueFromSystem(v));
        return values;
    }
    const RegistryFile file = RegistryFile::load(TRegistry::fileName());
    const RegistryFile::Values *found = file.key(RegistryFile::canonicalPath(rootName(root), path));
    if (!found)
        return std::nullopt;
    // Returned as a copy, because found points into file, which is destroyed on return.
    return *found;
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(unsigned access) : access_(access) {}

TRegistry::~TRegistry() = default;

// Closes the open key first, since its path and values belong to the old root.
void TRegistry::setRootKey(HKEY key)
{
    closeKey();
    rootKey_ = key;
}

QString TRegistry::resolve(const QString &key) const
{
    // While no key is open, a path without a leading backslash also starts at the root.
    const bool relative = !key.startsWith(u'\\') && open_;
    return joinPath(relative ? currentPath_ : QString(), key);
}

bool TRegistry::openKey(const QString &key, bool canCreate)
{
    Q_UNUSED(canCreate); // nothing is ever created: the registry is only read
    ++opens;
    const QString path = resolve(key);
    std::optional<RegistryFile::Values> found = readKey(rootKey_, path);
    if (!found)
        return false;
    // The members change only after a successful lookup; that is what keeps the previous key
    // usable when an open fails.
    open_ = true;
    currentPath_ = path;
    values_ = std::move(*found);
    return true;
}

// The lowered access stays in force after this call, until setAccess changes it.
bool TRegistry::openKeyReadOnly(const QString &key)
{
    access_ = KEY_READ;
    return openKey(key, false);
}

// Reads the key afresh and discards the values; neither the open key nor the open count changes.
bool TRegistry::keyExists(const QString &key) const
{
    return readKey(rootKey_, resolve(key)).has_value();
}

void TRegistry::closeKey()
{
    open_ = false;
    currentPath_.clear();
    values_.clear();
}

// The pointer leads into values_, so it must not be kept across openKey, closeKey or setRootKey.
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

// Other types, such as REG_MULTI_SZ, give rdUnknown just as a missing value does; valueExists
// tells the two apart.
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
    // The bits are kept and read as signed: 0xFFFFFFFF becomes -1.
    return static_cast<int>(v->dword);
}

QString TRegistry::readString(const QString &name) const
{
    const RegistryValue *v = value(name);
    if (!v)
        return QString();
    if (v->type != REG_SZ && v->type != REG_EXPAND_SZ)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    // REG_EXPAND_SZ text comes back as stored, with its %NAME% references not expanded.
    return v->text;
}

QString TRegistry::fileName()
{
    const QString explicitFile = qEnvironmentVariable("OVIX_REGISTRY");
    if (!explicitFile.isEmpty())
        return explicitFile;
    return userConfigFolder() + QStringLiteral("/Ovix/user.reg");
}

int TRegistry::openCount()
{
    return opens;
}

void TRegistry::resetOpenCount()
{
    opens = 0;
}
