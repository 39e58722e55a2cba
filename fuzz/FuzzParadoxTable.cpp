// SPDX-License-Identifier: MIT
#include "FuzzTargets.h"

#include "platform/db/paradox/ParadoxTable.h"

#include <QByteArray>

namespace {

// Every value of a field, read as its type reads; a value refused (money out of range, text
// the code page does not define) is the reader's answer, not a fault.
void readField(const ParadoxTable &table, int record, int field)
{
    try {
        switch (table.fields()[field].type) {
        case ParadoxFieldType::Short:
        case ParadoxFieldType::Long:
        case ParadoxFieldType::AutoInc:
            (void)table.integer(record, field);
            break;
        case ParadoxFieldType::Money:
            (void)table.money(record, field);
            break;
        case ParadoxFieldType::Number:
            (void)table.number(record, field);
            break;
        case ParadoxFieldType::Alpha:
            (void)table.text(record, field);
            break;
        default:
            // The other types have no reading; asking is refused.
            (void)table.integer(record, field);
            break;
        }
    } catch (const EParadoxError &) {
    }
}

} // namespace

// A data file as the import reads it: the header, the block chain, then every field of
// every record.
void fuzzParadoxTable(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const ParadoxTable table = ParadoxTable::parse(bytes);
        for (const ParadoxField &field : table.fields())
            (void)field.designation();
        (void)table.fieldIndex(QStringLiteral("ID"));
        for (int record = 0; record < table.recordCount(); ++record) {
            for (int field = 0; field < static_cast<int>(table.fields().size()); ++field)
                readField(table, record, field);
        }
    } catch (const EParadoxError &) {
    }
}
