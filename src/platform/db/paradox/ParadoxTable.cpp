// SPDX-License-Identifier: MIT
#include "platform/db/paradox/ParadoxTable.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The common header; versions 4.0 and later follow it with a data header up to 0x78.
constexpr int CommonHeaderSize = 0x58;
constexpr int DataHeaderEnd = 0x78;
// Three 16-bit words: the next block's number, one that is not used here, and the offset of the
// last record.
constexpr int BlockHeaderSize = 6;
constexpr std::uint32_t NoEncryption = 0xFF00FF00; // encryption word 1: see word 2

// Each byte goes through uint8_t first, since a plain char may be signed and 0x80 and up would
// then smear sign bits over the result. The bytes 34 12 give 0x1234.
std::uint16_t le16(const char *p)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) | static_cast<std::uint8_t>(p[1]) << 8);
}

std::uint32_t le32(const char *p)
{
    return le16(p) | static_cast<std::uint32_t>(le16(p + 2)) << 16;
}

// Big-endian, unlike the header words: record values have their high byte first. Size may be at
// most 8, or the first bytes are shifted out.
std::uint64_t be(const char *p, int size)
{
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i)
        v = v << 8 | static_cast<std::uint8_t>(p[i]);
    return v;
}

// Tells an empty (NULL) field from a value; it has to look at the raw bytes, before the sign bit
// is turned back.
bool allZero(const char *p, int size)
{
    for (int i = 0; i < size; ++i) {
        if (p[i] != 0)
            return false;
    }
    return true;
}

// The Dutch type name for error messages. There is no default case: a byte outside the enum falls
// through to the empty string, and knownType() relies on that to reject it.
QString typeName(ParadoxFieldType type)
{
    switch (type) {
    case ParadoxFieldType::Alpha: return QStringLiteral("alfanumeriek");
    case ParadoxFieldType::Date: return QStringLiteral("datum");
    case ParadoxFieldType::Short: return QStringLiteral("kort getal");
    case ParadoxFieldType::Long: return QStringLiteral("lang geheel getal");
    case ParadoxFieldType::Money: return QStringLiteral("geld");
    case ParadoxFieldType::Number: return QStringLiteral("getal");
    case ParadoxFieldType::Logical: return QStringLiteral("logisch");
    case ParadoxFieldType::Memo: return QStringLiteral("memo");
    case ParadoxFieldType::Blob: return QStringLiteral("binair");
    case ParadoxFieldType::FormattedMemo: return QStringLiteral("opgemaakte memo");
    case ParadoxFieldType::Ole: return QStringLiteral("OLE");
    case ParadoxFieldType::Graphic: return QStringLiteral("afbeelding");
    case ParadoxFieldType::Time: return QStringLiteral("tijd");
    case ParadoxFieldType::Timestamp: return QStringLiteral("tijdstempel");
    case ParadoxFieldType::AutoInc: return QStringLiteral("autonummering");
    case ParadoxFieldType::Bcd: return QStringLiteral("BCD");
    case ParadoxFieldType::Bytes: return QStringLiteral("bytes");
    }
    return QString();
}

// The record size a type always has; 0 where the header gives it (alpha, BLOBs, bytes).
int fixedSize(ParadoxFieldType type)
{
    switch (type) {
    case ParadoxFieldType::Logical: return 1;
    case ParadoxFieldType::Short: return 2;
    case ParadoxFieldType::Date:
    case ParadoxFieldType::Long:
    case ParadoxFieldType::Time:
    case ParadoxFieldType::AutoInc: return 4;
    case ParadoxFieldType::Money:
    case ParadoxFieldType::Number:
    case ParadoxFieldType::Timestamp: return 8;
    case ParadoxFieldType::Bcd: return 17;
    default: return 0;
    }
}

// A type added to the enum must also get a name in typeName(), or parse() refuses each table that
// uses it.
bool knownType(std::uint8_t type)
{
    return !typeName(static_cast<ParadoxFieldType>(type)).isEmpty();
}

// Never returns, so the code after a failed check may count on the condition it tested.
[[noreturn]] void corrupt(const QString &why)
{
    throw EParadoxError(QStringLiteral("het bestand is beschadigd: %1").arg(why));
}

// Kept apart from corrupt() so the user can tell a file that stops too early from one whose
// contents contradict each other.
[[noreturn]] void truncated(qsizetype needed, qsizetype size)
{
    throw EParadoxError(QStringLiteral("het bestand is afgebroken: het houdt op na %1 bytes, er zijn er minstens %2 nodig")
                            .arg(size)
                            .arg(needed));
}

} // namespace

QString ParadoxField::designation() const
{
    switch (type) {
    case ParadoxFieldType::Alpha: return QStringLiteral("A%1").arg(size);
    case ParadoxFieldType::Date: return QStringLiteral("D");
    case ParadoxFieldType::Short: return QStringLiteral("S");
    case ParadoxFieldType::Long: return QStringLiteral("I");
    case ParadoxFieldType::Money: return QStringLiteral("$");
    case ParadoxFieldType::Number: return QStringLiteral("N");
    case ParadoxFieldType::Logical: return QStringLiteral("L");
    case ParadoxFieldType::Memo: return QStringLiteral("M");
    case ParadoxFieldType::Blob: return QStringLiteral("B");
    case ParadoxFieldType::FormattedMemo: return QStringLiteral("F");
    case ParadoxFieldType::Ole: return QStringLiteral("O");
    case ParadoxFieldType::Graphic: return QStringLiteral("G");
    case ParadoxFieldType::Time: return QStringLiteral("T");
    case ParadoxFieldType::Timestamp: return QStringLiteral("@");
    case ParadoxFieldType::AutoInc: return QStringLiteral("+");
    case ParadoxFieldType::Bcd: return QStringLiteral("#");
    case ParadoxFieldType::Bytes: return QStringLiteral("Y%1").arg(size);
    }
    return QString();
}

ParadoxTable ParadoxTable::readFile(const QString &path)
{
    const QFileInfo info(path);
    const auto unreadable = [&](const QString &why) {
        return EParadoxError(QStringLiteral("het bestand kan niet gelezen worden: %1").arg(why));
    };
    // Asked before exists(), which is true for a directory too and would let it through to a less
    // clear open error.
    if (info.isDir())
        throw unreadable(QStringLiteral("het is een map"));
    // exists() follows a symbolic link, so a link whose target is gone arrives here as well and
    // gets its own message.
    if (!info.exists())
        throw unreadable(info.isSymLink() ? QStringLiteral("het verwijst naar %1, dat er niet is").arg(info.symLinkTarget())
                                          : QStringLiteral("het bestaat niet"));
    QFile file(path);
    // Called at the moment of failure, because it reads the file's current error state.
    const auto systemReason = [&] {
        // The system's own words follow, for whoever has to look further.
        const QString what = file.error() == QFileDevice::PermissionsError ? QStringLiteral("geen leesrecht")
                                                                            : QStringLiteral("leesfout");
        return unreadable(QStringLiteral("%1 (%2)").arg(what, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        throw systemReason();
    const QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own: after a read error it returns what it got.
    // Without this check parse() would blame the file's contents for a read failure.
    if (file.error() != QFileDevice::NoError)
        throw systemReason();
    return parse(bytes);
}

ParadoxTable ParadoxTable::parse(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    const char *data = bytes.constData();
    // Must come before the header fields are read: the offsets below, up to 0x39, all lie within
    // these 0x58 bytes.
    if (size < CommonHeaderSize)
        truncated(CommonHeaderSize, size);

    const int recordSize = le16(data + 0x00);
    const int headerSize = le16(data + 0x02);
    const int fileType = static_cast<std::uint8_t>(data[0x04]);
    const int blockKilobytes = static_cast<std::uint8_t>(data[0x05]);
    const std::uint32_t declaredRecords = le32(data + 0x06);
    const int fileBlocks = le16(data + 0x0C);
    const int firstBlock = le16(data + 0x0E);
    // Read as signed, so a count of 0x8000 or more turns negative and fails the lower bound below.
    const int fieldCount = static_cast<std::int16_t>(le16(data + 0x21));
    const std::uint32_t encryption1 = le32(data + 0x25);
    const int version = static_cast<std::uint8_t>(data[0x39]);

    // 0: a table with a primary key, 2: one without; the others are its index files.
    if (fileType != 0 && fileType != 2)
        throw EParadoxError(QStringLiteral("dit is geen gegevensbestand van een Paradox-tabel (bestandstype %1)").arg(fileType));
    // The version steers the layout further down (data header, length of the table name), so an
    // unknown one stops here rather than being read at guessed offsets.
    if (version < 3 || version > 12)
        throw EParadoxError(QStringLiteral("onbekende versie van het Paradox-bestand (%1)").arg(version));
    if (blockKilobytes < 1 || blockKilobytes > 32)
        corrupt(QStringLiteral("onmogelijke blokgrootte (%1 kB)").arg(blockKilobytes));
    if (fieldCount < 1 || fieldCount > 255)
        corrupt(QStringLiteral("onmogelijk aantal velden (%1)").arg(fieldCount));
    // Later steps divide by the record size, so zero must not get past this point.
    if (recordSize < 1)
        corrupt(QStringLiteral("recordlengte 0"));

    // From version byte 5 on the field list starts at 0x78 instead of 0x58, and the second
    // encryption word and the code page can be read.
    const bool hasDataHeader = version >= 5;
    const int fieldInfoStart = hasDataHeader ? DataHeaderEnd : CommonHeaderSize;
    if (headerSize < fieldInfoStart)
        corrupt(QStringLiteral("de kop is te kort (%1 bytes)").arg(headerSize));
    // With this and the check above, the reads at 0x5C and 0x6A are inside the file, as is
    // anything else that stays below headerSize.
    if (size < headerSize)
        truncated(headerSize, size);
    const std::uint32_t encryption2 = hasDataHeader ? le32(data + 0x5C) : 0;
    // Not encrypted means that word 1 is 0, or that it holds the marker and word 2 is 0. Any other
    // value in word 1 is taken as a password.
    if ((encryption1 != 0 && encryption1 != NoEncryption) || (encryption1 == NoEncryption && encryption2 != 0))
        throw EParadoxError(QStringLiteral("de tabel is met een wachtwoord versleuteld"));

    ParadoxTable table;
    table.version_ = version;
    table.recordSize_ = recordSize;
    // Before 4.0 there is no code page in the header: those tables were written in DOS's.
    const int codePage = hasDataHeader ? le16(data + 0x6A) : 0;
    // A zero in the header gets the same default as a table without a data header: 437.
    table.codePage_ = codePage == 0 ? 437 : codePage;
    // Chosen before the field list is read, since the field names are decoded with it too.
    table.text_ = CodePage::of(table.codePage_);
    if (!table.text_)
        throw EParadoxError(QStringLiteral("de kop noemt codetabel %1, waarin de databaseengine geen tabellen schrijft; "
                                           "de kop is beschadigd of de tabel komt niet van de engine")
                                .arg(table.codePage_));

    // Field types and sizes, the table name's pointer and one pointer per field name (both
    // meaningless on disk), the table name, then the field names one after another.
    int at = fieldInfoStart;
    // Checks against headerSize, not the file size, so a damaged field list cannot run on into the
    // data blocks. It captures `at` by reference and so measures from the current position.
    const auto need = [&](int bytesNeeded) {
        if (at + bytesNeeded > headerSize)
            corrupt(QStringLiteral("de veldbeschrijvingen lopen buiten de kop"));
    };
    need(2 * fieldCount);
    int offset = 0;
    for (int i = 0; i < fieldCount; ++i, at += 2) {
        const auto typeByte = static_cast<std::uint8_t>(data[at]);
        const int sizeByte = static_cast<std::uint8_t>(data[at + 1]);
        if (!knownType(typeByte))
            corrupt(QStringLiteral("onbekend veldtype 0x%1 bij veld %2").arg(typeByte, 2, 16, QLatin1Char('0')).arg(i + 1));
        ParadoxField field;
        field.type = static_cast<ParadoxFieldType>(typeByte);
        // A BCD field's size byte holds its decimals; it always takes 17 bytes.
        field.size = field.type == ParadoxFieldType::Bcd ? 17 : sizeByte;
        const int fixed = fixedSize(field.type);
        // The accessors read as many bytes as the type implies, 8 for a number for instance, so a
        // size that disagrees with the type must be refused here. Types without a fixed size need
        // only be non-zero.
        if (field.size == 0 || (fixed != 0 && field.size != fixed))
            corrupt(QStringLiteral("veld %1 (%2) heeft de onmogelijke lengte %3").arg(i + 1).arg(typeName(field.type)).arg(sizeByte));
        field.offset = offset;
        offset += field.size;
        table.fields_.push_back(field);
    }
    // Together with the offsets above this guarantees that each field lies inside its record,
    // which fieldBytes() depends on.
    if (offset != recordSize)
        corrupt(QStringLiteral("de velden beslaan %1 bytes, een record %2").arg(offset).arg(recordSize));
    const int tableNameLength = version >= 12 ? 261 : 79;
    // For 10 fields before version 12 this skips 4 + 40 + 79 = 123 bytes.
    need(4 + 4 * fieldCount + tableNameLength);
    at += 4 + 4 * fieldCount + tableNameLength;
    QSet<QString> seen;
    for (ParadoxField &field : table.fields_) {
        // The search is bounded by the header's end. When a name ends exactly there, the next
        // search covers zero bytes and finds nothing, so a missing name is reported as corrupt.
        const char *end = static_cast<const char *>(std::memchr(data + at, 0, headerSize - at));
        if (!end)
            corrupt(QStringLiteral("de veldnamen lopen buiten de kop"));
        const std::optional<QString> name = table.text_->decode(QByteArrayView(data + at, end - (data + at)));
        if (!name)
            corrupt(QStringLiteral("de naam van veld %1 houdt tekens die codetabel %2 niet kent")
                        .arg(&field - table.fields_.data() + 1)
                        .arg(table.codePage_));
        field.name = *name;
        // Compared in upper case because fieldIndex() ignores case: with both "Naam" and "NAAM"
        // the second could never be found by name.
        if (field.name.isEmpty() || seen.contains(field.name.toUpper()))
            corrupt(QStringLiteral("veldnaam \"%1\" is leeg of dubbel").arg(field.name));
        seen.insert(field.name.toUpper());
        at = static_cast<int>(end - data) + 1;
    }

    // The data blocks, numbered from 1, follow the header; the used ones form a chain from
    // the first. Each holds as many records as its header says, from its start.
    const qsizetype blockSize = qsizetype(blockKilobytes) * 1024;
    // The block's own header takes 6 bytes, so a 2 kB block with records of 100 bytes holds 2042 /
    // 100 = 20 of them.
    const qsizetype perBlock = (blockSize - BlockHeaderSize) / recordSize;
    if (perBlock < 1)
        corrupt(QStringLiteral("een record van %1 bytes past niet in een blok").arg(recordSize));
    // One entry extra because blocks are numbered from 1; index 0 stays unused, as 0 ends the
    // chain.
    std::vector<bool> visited(static_cast<size_t>(fileBlocks) + 1, false);
    // A first block of 0 skips the loop, leaving a table without records. Following the chain
    // rather than the file order leaves out blocks that are no longer linked, and sets the order
    // of the records.
    for (int block = firstBlock; block != 0;) {
        // The range test comes first, as it guards the index into visited. A block met twice means
        // a loop in the chain, which would otherwise never end.
        if (block > fileBlocks || visited[block])
            corrupt(QStringLiteral("de keten van datablokken is gebroken bij blok %1").arg(block));
        visited[block] = true;
        // Block 1 starts right after the header. With a header of 2048 bytes and blocks of 4096,
        // block 3 starts at 2048 + 2 * 4096 = 10240.
        const qsizetype start = headerSize + (block - 1) * blockSize;
        if (start + BlockHeaderSize > size)
            truncated(start + BlockHeaderSize, size);
        const char *header = data + start;
        const int next = le16(header);
        // Signed, because an empty block holds a negative offset here. With records of 100 bytes,
        // 200 means three records (at 0, 100 and 200) and -100 means none.
        const int lastOffset = static_cast<std::int16_t>(le16(header + 4));
        // An empty block says -recordSize: one record before the first.
        const qsizetype count = lastOffset < 0 ? 0 : lastOffset / recordSize + 1;
        // The offset must fall on a record boundary and inside the block: with 100-byte records in
        // a 2 kB block, 150 is refused, 1900 is the last one accepted and 2000 is refused.
        if (lastOffset >= 0 && (lastOffset % recordSize != 0 || count > perBlock))
            corrupt(QStringLiteral("blok %1 zegt %2 bytes aan records te houden").arg(block).arg(lastOffset + recordSize));
        // Only the records in use have to be present, so a file may end before the unused tail of
        // its last block.
        if (start + BlockHeaderSize + count * recordSize > size)
            truncated(start + BlockHeaderSize + count * recordSize, size);
        // Tested before copying, so records_ never grows beyond what the header declares.
        if (table.recordCount_ + count > qsizetype(declaredRecords))
            corrupt(QStringLiteral("de datablokken houden meer records dan de kop meldt (%1)").arg(declaredRecords));
        // Block headers and unused tails are left out, so the records lie back to back and
        // fieldBytes() finds one by multiplication.
        table.records_.append(header + BlockHeaderSize, count * recordSize);
        table.recordCount_ += static_cast<int>(count);
        block = next;
    }
    // More records than declared were already refused in the loop, so this catches a chain that
    // ends too soon.
    if (std::uint32_t(table.recordCount_) != declaredRecords)
        corrupt(QStringLiteral("de kop meldt %1 records, de datablokken houden er %2").arg(declaredRecords).arg(table.recordCount_));
    return table;
}

// Returns the first match; parse() has refused names that differ only in case, so there is no
// second one.
int ParadoxTable::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// The common gate of the typed accessors: it checks both indexes and the field's type before
// giving a pointer into records_. The pointer is valid as long as the table's record bytes are,
// and spans the field's size with no terminating zero. Errors carry the record number counted from
// 1.
const char *ParadoxTable::fieldBytes(int record, int field, std::initializer_list<ParadoxFieldType> types) const
{
    if (record < 0 || record >= recordCount_ || field < 0 || field >= int(fields_.size()))
        throw EParadoxError(QStringLiteral("geen veld %1 in record %2").arg(field + 1).arg(record + 1), record + 1);
    const ParadoxField &f = fields_[field];
    if (std::find(types.begin(), types.end(), f.type) == types.end())
        throw EParadoxError(QStringLiteral("veld %1 is %2").arg(f.name, typeName(f.type)), record + 1);
    return records_.constData() + qsizetype(record) * recordSize_ + f.offset;
}

// Reads 2 or 4 bytes depending on the field's size. A stored zero is not NULL: as a short it is 80
// 00, whereas the empty field is 00 00.
std::optional<std::int32_t> ParadoxTable::integer(int record, int field) const
{
    const char *p = fieldBytes(record, field, {ParadoxFieldType::Short, ParadoxFieldType::Long, ParadoxFieldType::AutoInc});
    const int size = fields_[field].size;
    if (allZero(p, size))
        return std::nullopt;
    const std::uint64_t signBit = std::uint64_t(1) << (size * 8 - 1);
    // Turning the sign bit back gives plain two's complement. The short 80 05 becomes 0x0005,
    // which is 5; 7F FF becomes 0xFFFF, which the next step takes to 65535 - 65536 = -1.
    const std::uint64_t raw = be(p, size) ^ signBit;
    // Back from offset binary to two's complement of the field's width.
    const std::int64_t value = (raw & signBit) ? std::int64_t(raw) - std::int64_t(signBit << 1) : std::int64_t(raw);
    return static_cast<std::int32_t>(value);
}

std::optional<double> ParadoxTable::number(int record, int field) const
{
    const char *p = fieldBytes(record, field, {ParadoxFieldType::Money, ParadoxFieldType::Number});
    if (allZero(p, 8))
        return std::nullopt;
    constexpr std::uint64_t signBit = std::uint64_t(1) << 63;
    std::uint64_t raw = be(p, 8);
    // Positive values have their sign bit set, negative ones all bits turned.
    raw = (raw & signBit) ? raw & ~signBit : ~raw;
    return std::bit_cast<double>(raw);
}

std::optional<Currency> ParadoxTable::money(int record, int field) const
{
    // number() also accepts Number fields, so those can be read as an amount too; NULL passes
    // through as NULL.
    const std::optional<double> value = number(record, field);
    if (!value)
        return std::nullopt;
    try {
        return Currency::fromLongDouble(*value);
    } catch (const EConvertError &) {
        // Turned into the reader's own error so that callers get the field and record with it. 17
        // significant digits are enough to identify a double exactly.
        throw EParadoxError(QStringLiteral("veld %1 houdt het bedrag %2, dat buiten het bereik van een geldbedrag valt")
                                .arg(fields_[field].name, QString::number(*value, 'g', 17)),
                            record + 1);
    }
}

std::optional<QString> ParadoxTable::text(int record, int field) const
{
    const char *p = fieldBytes(record, field, {ParadoxFieldType::Alpha});
    const int size = fields_[field].size;
    // The search stops at the field's size, because a value that fills the field has no zero byte:
    // "Breda" in an A5 field takes all 5 bytes, and the length is then the size.
    const char *end = static_cast<const char *>(std::memchr(p, 0, size));
    const qsizetype length = end ? end - p : size;
    if (length == 0)
        return std::nullopt;
    std::optional<QString> text = text_->decode(QByteArrayView(p, length));
    // Undefined bytes fail the read instead of being replaced, so damaged text is not taken over
    // unnoticed.
    if (!text)
        throw EParadoxError(QStringLiteral("veld %1 houdt tekens die codetabel %2 niet kent").arg(fields_[field].name).arg(codePage_),
                            record + 1);
    return *text;
}
