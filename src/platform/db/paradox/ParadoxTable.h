// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

// A reader of the data file (.DB) of a Paradox table, as the desktop engine wrote them in
// its versions 3 to 7: the header with the field list, then a chain of data blocks holding
// fixed-size records. Only what is needed to take the rows over is read; indexes (.PX,
// .Xnn) and BLOB files (.MB) are not. The file is read once into memory and never written.
//
// Numbers are stored big-endian with the sign bit turned so that the bytes sort as the
// values do; a field of all zero bytes is empty (NULL). This is why the smallest long
// integer and an empty one cannot be told apart: the engine itself never stores the former.

enum class ParadoxFieldType : std::uint8_t {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct ParadoxField {
    QString name;
    ParadoxFieldType type = ParadoxFieldType::Alpha;
    int size = 0;   // bytes in the record
    int offset = 0; // from the start of the record

    // As the engine's table designer writes a type: "A70", "I", "$", "+", ...
    QString designation() const;
};

// Why a file cannot be read, in the words shown to the user (Dutch). record() is the
// 1-based number of the record at fault in file order, 0 when the file as a whole is.
class EParadoxError : public Exception {
public:
    explicit EParadoxError(QString reason, int record = 0)
        : Exception(std::move(reason)), record_(record)
    {
    }
    int record() const { return record_; }

    QString className() const override { return QStringLiteral("EParadoxError"); }
    std::unique_ptr<Exception> clone() const override { return std::make_unique<EParadoxError>(*this); }
    [[noreturn]] void raise() const override { throw *this; }

private:
    int record_;
};

class ParadoxTable {
public:
    // The file at path; EParadoxError when it cannot be opened or is no readable table.
    static ParadoxTable readFile(const QString &path);
    // The same from the file's bytes.
    static ParadoxTable parse(const QByteArray &bytes);

    const std::vector<ParadoxField> &fields() const { return fields_; }
    // Case-insensitive, as the engine compares field names; -1 when there is none.
    int fieldIndex(const QString &name) const;
    // The code page its text is stored in.
    int codePage() const { return codePage_; }
    // The engine's version byte (3 = 3.0 ... 12 = 7).
    int version() const { return version_; }
    int recordCount() const { return recordCount_; }

    // Field values of a record (0-based) by field index; empty for NULL. A field of another
    // type is a caller's error (EParadoxError naming the record).
    // Short, long integer and autoincrement.
    std::optional<std::int32_t> integer(int record, int field) const;
    // Money and number.
    std::optional<double> number(int record, int field) const;
    // Money as the data engine keeps it, rounded to four decimals (ties to even); a value
    // beyond Currency's range is an EParadoxError naming the record.
    std::optional<Currency> money(int record, int field) const;
    // Alpha, decoded from the table's code page; the text ends at the first zero byte, and
    // empty text is NULL, as the engine knows no difference. Bytes the code page does not
    // define are an EParadoxError naming the record.
    std::optional<QString> text(int record, int field) const;

private:
    ParadoxTable() = default;
    const char *fieldBytes(int record, int field, std::initializer_list<ParadoxFieldType> types) const;

    std::vector<ParadoxField> fields_;
    QByteArray records_; // recordCount_ records of recordSize_ bytes, in file order
    int recordSize_ = 0;
    int recordCount_ = 0;
    int codePage_ = 0;
    int version_ = 0;
};
