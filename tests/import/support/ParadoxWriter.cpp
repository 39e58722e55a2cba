// SPDX-License-Identifier: MIT
#include "support/ParadoxWriter.h"

#include <QDir>
#include <QFile>
#include <bit>
#include <stdexcept>

namespace px {
namespace {

// Lays out a Table as a Paradox file in memory and writes it to disk. Numbers in the header and
// block headers are little-endian, while field values are big-endian with the sign bit turned
// over. The buffer starts as zeros, and both empty values and padding rely on that. The field list
// is built first, because its length decides the header's size and with it where the blocks begin.
// Values that don't fit their field or record, and files that can't be written, throw.
void putLe16(QByteArray &b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void putLe32(QByteArray &b, int at, std::uint32_t v)
{
    putLe16(b, at, int(v & 0xFFFF));
    putLe16(b, at + 2, int(v >> 16));
}

// Fills from the last byte backwards, so 0x0102 in four bytes becomes 00 00 01 02; bits beyond
// size are dropped.
void putBe(char *p, std::uint64_t v, int size)
{
    for (int i = size - 1; i >= 0; --i, v >>= 8)
        p[i] = char(v & 0xFF);
}

// The width on disk, which is not always Field::size: a BCD field's size gives its decimals, yet
// it takes 17 bytes.
int recordBytes(const Field &f)
{
    switch (f.type) {
    case Bcd: return 17;
    case Logical: return 1;
    case Short: return 2;
    case Date:
    case Long:
    case AutoInc: return 4;
    case Money:
    case Number: return 8;
    default: return f.size;
    }
}

// The kind of value picks the encoding, not the field's type, so a double belongs only in an
// 8-byte field. Null writes nothing and leaves the zeros already at p.
void encode(char *p, const Field &f, const Value &v)
{
    const int size = recordBytes(f);
    if (std::holds_alternative<Null>(v))
        return;
    if (const auto *i = std::get_if<std::int64_t>(&v)) {
        const std::uint64_t signBit = std::uint64_t(1) << (size * 8 - 1);
        // Shifting a 64-bit one by 64 is undefined, hence the separate case for 8 bytes. In a
        // 4-byte field 5 becomes 80000005 and -1 becomes 7FFFFFFF, so the bytes sort as the
        // numbers do.
        const std::uint64_t mask = size == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << size * 8) - 1;
        putBe(p, (std::uint64_t(*i) & mask) ^ signBit, size);
    } else if (const auto *d = std::get_if<double>(&v)) {
        std::uint64_t raw = std::bit_cast<std::uint64_t>(*d);
        // Negative numbers have all their bits turned over, so that larger magnitudes sort lower;
        // others only gain the top bit. 1.0 goes from 3FF0... to BFF0..., and -1.0 from BFF0... to
        // 400F....
        raw = (raw >> 63) ? ~raw : raw | (std::uint64_t(1) << 63);
        putBe(p, raw, 8);
    } else {
        const QByteArray &text = std::get<QByteArray>(v);
        if (text.size() > size)
            throw std::invalid_argument("value longer than its field");
        std::copy(text.begin(), text.end(), p);
    }
}

} // namespace

QByteArray bytes(const Table &t)
{
    const int n = int(t.fields.size());
    int recordSize = 0;
    for (const Field &f : t.fields)
        recordSize += recordBytes(f);
    const bool dataHeader = t.version >= 5;
    const int tableNameLength = t.version >= 12 ? 261 : 79;

    QByteArray tail; // from the field list to the end of the header's contents
    for (const Field &f : t.fields) {
        tail.append(char(f.type));
        tail.append(char(f.size));
    }
    tail.append(4, '\x11');     // the table name's pointer, meaningless on disk
    tail.append(4 * n, '\x22'); // the field names' pointers
    QByteArray tableName("IMPORT.DB");
    tableName.resize(tableNameLength, '\0');
    tail.append(tableName);
    for (const Field &f : t.fields)
        tail.append(f.name).append('\0');
    for (int i = 1; i <= n; ++i)
        tail.append(char(i)).append('\0');
    // The explicit length keeps the closing zero byte in.
    tail.append("ascii\0", 6);

    const int fieldStart = dataHeader ? offset::FieldInfo : 0x58;
    // Rounds up to whole 2048-byte units: 423 bytes of contents take 2048, and 2049 would take
    // 4096.
    const int headerSize = (fieldStart + int(tail.size()) + 0x7FF) / 0x800 * 0x800;
    const int blockSize = t.blockKilobytes * 1024;
    // Six bytes of each block go to its own header. With 12-byte records a 2 KB block holds 2042 /
    // 12 = 170. The table needs at least one field, as recordSize is the divisor.
    const int fits = (blockSize - 6) / recordSize;
    const int perBlock = t.recordsPerBlock > 0 ? t.recordsPerBlock : fits;
    // Rounded up, so 171 records at 170 a block need two blocks, and an empty table has none: the
    // file is then just its header.
    const int blocks = int((t.records.size() + perBlock - 1) / perBlock);

    QByteArray out(headerSize + blocks * blockSize, '\0');
    putLe16(out, offset::RecordSize, recordSize);
    putLe16(out, offset::HeaderSize, headerSize);
    out[offset::FileType] = char(t.fileType);
    out[0x05] = char(t.blockKilobytes);
    putLe32(out, offset::RecordCount, std::uint32_t(t.records.size()));
    putLe16(out, 0x0A, blocks);
    putLe16(out, offset::FileBlocks, blocks);
    // The first and last block of the chain, by number. Three blocks chained backwards give 3 here
    // and 1 below; a table without blocks gives 0 for both.
    putLe16(out, offset::FirstBlock, blocks == 0 ? 0 : t.chainBackwards ? blocks : 1);
    putLe16(out, 0x10, blocks == 0 ? 0 : t.chainBackwards ? 1 : blocks);
    putLe16(out, offset::FieldCount, n);
    putLe16(out, 0x23, t.fileType == 0 ? 1 : 0);
    putLe32(out, offset::Encryption, dataHeader ? 0xFF00FF00 : 0);
    out[offset::Version] = char(t.version);
    putLe16(out, 0x3A, blocks);
    putLe32(out, 0x49, std::uint32_t(t.records.size() + 1));
    // Before version 5 the field list itself starts at 0x58, so these bytes may only be set for
    // later versions.
    if (dataHeader) {
        putLe16(out, 0x58, 0x0100 | t.version);
        putLe16(out, 0x5A, 0x0100 | t.version);
        putLe16(out, 0x6A, t.codePage);
    }
    std::copy(tail.begin(), tail.end(), out.begin() + fieldStart);

    for (int b = 0; b < blocks; ++b) {
        // Chain position b lives in block number (1-based) number.
        const int number = t.chainBackwards ? blocks - b : b + 1;
        // Zero ends the chain on either side. Of three blocks chained backwards, number 3 comes
        // first with next 2 and previous 0, and number 1 last with next 0 and previous 2.
        const int next = b + 1 == blocks ? 0 : t.chainBackwards ? number - 1 : number + 1;
        const int previous = b == 0 ? 0 : t.chainBackwards ? number + 1 : number - 1;
        char *block = out.data() + headerSize + (number - 1) * blockSize;
        const int first = b * perBlock;
        const int count = std::min<int>(perBlock, int(t.records.size()) - first);
        QByteArray header(6, '\0');
        putLe16(header, 0, next);
        putLe16(header, 2, previous);
        // Where the last record starts, counted from the first, not the bytes in use: 170 records
        // of 12 bytes give 2028, and a single record gives 0.
        putLe16(header, 4, (count - 1) * recordSize);
        std::copy(header.begin(), header.end(), block);
        for (int r = 0; r < count; ++r) {
            const Record &record = t.records[size_t(first + r)];
            if (record.size() != t.fields.size())
                throw std::invalid_argument("record with another number of values than fields");
            char *p = block + 6 + r * recordSize;
            for (int f = 0; f < n; ++f) {
                encode(p, t.fields[size_t(f)], record[size_t(f)]);
                p += recordBytes(t.fields[size_t(f)]);
            }
        }
    }
    return out;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too, so a test doesn't go on with a truncated table.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void write(const QString &dir, const QString &fileName, const Table &table)
{
    writeBytes(QDir(dir).filePath(fileName), bytes(table));
}

int firstBlockStart(const QByteArray &file)
{
    // The casts keep a byte of 0x80 or more from turning negative where char is signed. Bytes 00
    // 08 give 2048.
    return static_cast<std::uint8_t>(file[offset::HeaderSize]) | static_cast<std::uint8_t>(file[offset::HeaderSize + 1]) << 8;
}

} // namespace px
