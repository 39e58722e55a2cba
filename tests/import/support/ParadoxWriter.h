// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

// Lays out the bytes of a Paradox data file (.DB) the way the desktop engine writes them, so
// the tests make the office's tables themselves: the header with its field list, then data
// blocks chained from the first. Independent of the reader under test.

namespace px {

enum Type : std::uint8_t {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    AutoInc = 0x16,
    Bcd = 0x17,
};

struct Field {
    QByteArray name;
    std::uint8_t type;
    int size; // as the header says: the length for alpha and memo, the decimals for BCD
};

inline Field alpha(const char *name, int size) { return {name, Alpha, size}; }
inline Field longInt(const char *name) { return {name, Long, 4}; }
inline Field money(const char *name) { return {name, Money, 8}; }
inline Field autoInc(const char *name) { return {name, AutoInc, 4}; }

// Empty (all zero bytes); an integer for short, long and autoincrement; a double for money
// and number; bytes for alpha (in the table's code page) and, raw, for any other type.
using Null = std::monostate;
using Value = std::variant<Null, std::int64_t, double, QByteArray>;
using Record = std::vector<Value>;

struct Table {
    Table(std::vector<Field> f = {}) : fields(std::move(f)) {}

    std::vector<Field> fields;
    std::vector<Record> records;
    int version = 12;      // 3 (3.0), 4 (3.5), 5-9 (4.x), 10-11 (5), 12 (7)
    int codePage = 1252;   // only stored from version 5 on
    int blockKilobytes = 2;
    int fileType = 2;      // 0: with a primary key, 2: without
    int recordsPerBlock = 0; // 0: as many as fit
    bool chainBackwards = false; // the chain runs from the last block in the file to the first
};

QByteArray bytes(const Table &table);
// Writes bytes(table) to dir/fileName.
void write(const QString &dir, const QString &fileName, const Table &table);
void writeBytes(const QString &path, const QByteArray &bytes);

// Where the header keeps what tests damage.
namespace offset {
constexpr int RecordSize = 0x00;
constexpr int HeaderSize = 0x02;
constexpr int FileType = 0x04;
constexpr int RecordCount = 0x06;
constexpr int FileBlocks = 0x0C;
constexpr int FirstBlock = 0x0E;
constexpr int FieldCount = 0x21;
constexpr int Encryption = 0x25;
constexpr int Version = 0x39;
constexpr int FieldInfo = 0x78; // from version 5 on
} // namespace offset

// The first data block's start in a file made by bytes().
int firstBlockStart(const QByteArray &file);

} // namespace px
