// SPDX-License-Identifier: MIT
#include "platform/win/RegistryFile.h"

#include "platform/core/CodePage.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace {

// Parses a registry export into values grouped by canonical key path. The bytes are decoded to
// text, the header settles the format version, and parseText walks the lines: section lines
// create, select or delete keys, and value lines fill the selected key through readQuoted and
// readData. Later lines override earlier ones, and a line that cannot be read is skipped without
// ending the parse. Lookups must use a path from canonicalPath, as the parser does.
const QString HeaderV4 = QStringLiteral("REGEDIT4");
const QString HeaderV5 = QStringLiteral("Windows Registry Editor Version 5.00");

// Files of the older format are written in the Windows code page, whose range 0x80-0x9F
// differs from Latin-1 (the euro sign, the typographic quotes). Where the system cannot read
// it, or the file holds a byte it has no character for, Latin-1 is the nearest reading.
QString decodeWindows1252(const QByteArray &bytes)
{
    return decodeCodePage(1252, bytes).value_or(QString::fromLatin1(bytes));
}

// A byte order mark decides the encoding and is cut off. Without one, UTF-8 is tried first,
// because text in the code page rarely passes as valid UTF-8: a lone byte 0x80 is an error there
// and sends the file to decodeWindows1252.
QString decodeFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringConverter::Utf8)(bytes.mid(3));
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    return utf8.hasError() ? decodeWindows1252(bytes) : text;
}

// Takes long and short names in any case and gives the long one, so HKCU and HKEY_CURRENT_USER
// sections meet in the same key. An unknown root gives a null string.
QString rootName(const QString &root)
{
    const QString r = root.toUpper();
    if (r == u"HKEY_CURRENT_USER" || r == u"HKCU")
        return QStringLiteral("HKEY_CURRENT_USER");
    if (r == u"HKEY_LOCAL_MACHINE" || r == u"HKLM")
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    if (r == u"HKEY_CLASSES_ROOT" || r == u"HKCR")
        return QStringLiteral("HKEY_CLASSES_ROOT");
    if (r == u"HKEY_USERS" || r == u"HKU")
        return QStringLiteral("HKEY_USERS");
    if (r == u"HKEY_CURRENT_CONFIG" || r == u"HKCC")
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    return QString();
}

// A new value or section starts with a quote, @ or bracket, none of which is allowed here, so it
// ends the wrapped data.
bool isHexContinuation(const QString &line)
{
    for (QChar c : line) {
        if (!(c.isSpace() || c == u',' || c == u'\\' || QStringLiteral("0123456789abcdefABCDEF").contains(c)))
            return false;
    }
    return true;
}

// A quoted string from `pos` (at the opening quote); `pos` ends after the closing one.
std::optional<QString> readQuoted(const QString &line, qsizetype &pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        // Only a backslash or a quote can be escaped; before other characters the backslash is
        // plain text. Both C:\\new and C:\new are read as C:\new.
        if (c == u'\\' && pos + 1 < line.size() && (line[pos + 1] == u'\\' || line[pos + 1] == u'"'))
            ++pos;
        out.append(line[pos]);
    }
    // The line ended without a closing quote.
    return std::nullopt;
}

// Takes comma-separated items of at most two hex digits: "0a,ff" gives the bytes 10 and 255. No
// text at all is a valid empty value, but one empty item, as after a trailing comma, rejects the
// whole value.
std::optional<QByteArray> readHexBytes(const QString &text)
{
    QByteArray out;
    const QString compact = QString(text).remove(u' ').remove(u'\t');
    if (compact.isEmpty())
        return out;
    for (const QString &part : compact.split(u',')) {
        bool ok = false;
        const uint b = part.toUInt(&ok, 16);
        if (!ok || part.size() > 2 || b > 0xFF)
            return std::nullopt;
        out.append(static_cast<char>(b));
    }
    return out;
}

QString bytesToText(const QByteArray &bytes, bool utf16)
{
    QString s = utf16 ? QStringDecoder(QStringConverter::Utf16LE)(bytes) : decodeWindows1252(bytes);
    // The text stops at the first null, which drops the terminator and whatever follows it.
    const qsizetype nul = s.indexOf(QChar(0));
    return nul < 0 ? s : s.left(nul);
}

// Decodes what follows the equals sign. In a version 5 file, hex(2):41,00,00,00 is a REG_EXPAND_SZ
// holding "A"; plain hex: is REG_BINARY. Nothing is returned for malformed data.
std::optional<RegistryValue> readData(const QString &data, bool version5)
{
    RegistryValue v;
    if (data.startsWith(u'"')) {
        qsizetype pos = 0;
        auto text = readQuoted(data, pos);
        if (!text || !data.mid(pos).trimmed().isEmpty())
            return std::nullopt;
        v.type = REG_SZ;
        v.text = *text;
        return v;
    }
    if (data.startsWith(u"dword:", Qt::CaseInsensitive)) {
        const QString digits = data.mid(6).trimmed();
        bool ok = false;
        const uint n = digits.toUInt(&ok, 16);
        // toUInt accepts a leading plus, so signs are ruled out separately. dword:0000001f gives
        // 31.
        if (!ok || digits.isEmpty() || digits.size() > 8 || digits.startsWith(u'+') || digits.startsWith(u'-'))
            return std::nullopt;
        v.type = REG_DWORD;
        v.dword = n;
        return v;
    }
    if (!data.startsWith(u"hex", Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype colon = data.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString kind = data.mid(3, colon - 3);
    v.type = REG_BINARY;
    if (!kind.isEmpty()) {
        if (!kind.startsWith(u'(') || !kind.endsWith(u')'))
            return std::nullopt;
        bool ok = false;
        // The type number is hexadecimal as well: hex(b) is type 11, whose bytes are kept raw by
        // the default case below.
        v.type = kind.mid(1, kind.size() - 2).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
    }
    auto bytes = readHexBytes(data.mid(colon + 1));
    if (!bytes)
        return std::nullopt;
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        // Version 5 files hold string bytes as UTF-16, the older format as code page characters.
        v.text = bytesToText(*bytes, version5);
        break;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
        if (bytes->size() != 4)
            return std::nullopt;
        for (int i = 0; i < 4; ++i) {
            // The first byte is the lowest of a little-endian number and the highest of a
            // big-endian one: 01,00,00,00 means 1 or 0x01000000.
            const int shift = v.type == REG_DWORD ? 8 * i : 8 * (3 - i);
            v.dword |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes->at(i))) << shift;
        }
        // The byte order is resolved by now, so a big-endian number can pass as the REG_DWORD that
        // readInteger asks for.
        v.type = REG_DWORD;
        break;
    default:
        v.bytes = *bytes;
        break;
    }
    return v;
}

} // namespace

// A file that is missing or cannot be opened gives an empty registry instead of an error.
RegistryFile RegistryFile::load(const QString &fileName)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return RegistryFile();
    return parse(file.readAll());
}

RegistryFile RegistryFile::parse(const QByteArray &bytes)
{
    RegistryFile file;
    file.parseText(decodeFile(bytes));
    return file;
}

// Folds the case of all parts below the root, so that lookups ignore it: HKCU with "Software\Ovix"
// gives "HKEY_CURRENT_USER\software\ovix". An unknown root gives an empty path.
QString RegistryFile::canonicalPath(const QString &root, const QString &path)
{
    const QString r = rootName(root);
    if (r.isEmpty())
        return QString();
    QString out = r;
    for (const QString &part : path.split(u'\\', Qt::SkipEmptyParts))
        out += u'\\' + part.toCaseFolded();
    return out;
}

// The pointer leads into this object and must not outlive it.
const RegistryFile::Values *RegistryFile::key(const QString &canonicalPath) const
{
    const auto it = keys_.constFind(canonicalPath);
    return it == keys_.constEnd() ? nullptr : &it.value();
}

void RegistryFile::addKey(const QString &path)
{
    // A key exists with all its parents, as in the registry itself.
    QString p = path;
    // The walk stops at the first key already present, whose parents were added with it. An
    // existing key keeps its values, so a repeated section adds to them.
    while (!keys_.contains(p)) {
        keys_.insert(p, Values());
        const qsizetype end = p.lastIndexOf(u'\\');
        if (end < 0)
            break;
        p = p.left(end);
    }
}

void RegistryFile::removeKey(const QString &path)
{
    // The added backslash spares siblings: removing "ovix" takes "ovix\forms" along but leaves
    // "ovix2".
    const QString prefix = path + u'\\';
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it.key() == path || it.key().startsWith(prefix))
            it = keys_.erase(it);
        else
            ++it;
    }
}

void RegistryFile::parseText(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (lines.isEmpty())
        return;
    const QString header = lines.first().trimmed();
    const bool version5 = header == HeaderV5;
    // Under any other header nothing is read and the registry stays empty.
    if (!version5 && header != HeaderV4)
        return;

    // Values go to the key of the last good section; none after a bad one.
    QString current;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        // Long hex data is wrapped with a trailing backslash.
        if (line.contains(u"=hex", Qt::CaseInsensitive)) {
            // The next line is joined only if it looks like hex data, so a stray trailing
            // backslash does not swallow the value or section after it.
            while (line.endsWith(u'\\') && i + 1 < lines.size() && isHexContinuation(lines[i + 1])) {
                line.chop(1);
                line += lines[++i].trimmed();
            }
        }
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // Cleared before any check, so value lines after a malformed or deleted section have
            // no key to go to.
            current.clear();
            if (!line.endsWith(u']'))
                continue;
            QString name = line.mid(1, line.size() - 2);
            const bool remove = name.startsWith(u'-');
            if (remove)
                name.remove(0, 1);
            // Splits the root from the path at the first backslash; a section may also name a root
            // alone.
            const qsizetype slash = name.indexOf(u'\\');
            const QString path = canonicalPath(name.left(slash < 0 ? name.size() : slash),
                                               slash < 0 ? QString() : name.mid(slash + 1));
            if (path.isEmpty())
                continue;
            if (remove) {
                removeKey(path);
                continue;
            }
            addKey(path);
            current = path;
            continue;
        }
        if (current.isEmpty())
            continue;
        QString name;
        qsizetype pos = 0;
        if (line.startsWith(u'@')) {
            // The @ stands for the key's default value, kept under the empty name.
            pos = 1;
        } else {
            auto quoted = readQuoted(line, pos);
            if (!quoted)
                continue;
            name = *quoted;
        }
        const QString rest = line.mid(pos).trimmed();
        if (!rest.startsWith(u'='))
            continue;
        const QString data = rest.mid(1).trimmed();
        // A bare minus deletes a value set earlier. A quoted "-" is ordinary text, since data
        // still has its quotes here.
        if (data == u"-") {
            keys_[current].remove(foldName(name));
            continue;
        }
        // Unreadable data stores nothing, and an earlier value of that name stays.
        if (auto value = readData(data, version5))
            keys_[current].insert(foldName(name), *value);
    }
}
