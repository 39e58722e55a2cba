// SPDX-License-Identifier: MIT
// The Paradox reader on data files laid out by the tests.
#include "platform/db/paradox/ParadoxTable.h"
#include "TestKit.h"
#include "support/CaseName.h"
#include "support/ParadoxWriter.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace {

using px::Null;

// Checks the Paradox reader by round trip: px::bytes lays out a table in memory,
// ParadoxTable::parse reads it back, and values, NULLs and messages are compared. oneColumn serves
// the single-field tests: value i becomes record i, counted from 0. Other tests build a px::Table
// themselves for several fields, other versions or a chosen block chain, and DamagedFile spoils
// the bytes of a good file before parsing. Damage to the file's structure surfaces in parse, a bad
// value only when its accessor is called.
ParadoxTable oneColumn(px::Field field, std::vector<px::Value> values, int codePage = 1252)
{
    px::Table t{{field}};
    t.codePage = codePage;
    for (px::Value &v : values)
        t.records.push_back({std::move(v)});
    return ParadoxTable::parse(px::bytes(t));
}

TEST(ParadoxReader, LongIntegersKeepTheirSignAndEmptyIsNull)
{
    // The lowest value is -2147483647, not -2147483648: integers are stored with the sign bit
    // flipped, so -2147483648 would be four zero bytes, which is how an empty field is stored.
    const std::vector<px::Value> stored{std::int64_t(0), std::int64_t(1), std::int64_t(-1), std::int64_t(2147483647),
                                        std::int64_t(-2147483647), Null{}};
    const std::vector<std::optional<std::int32_t>> expected{0, 1, -1, 2147483647, -2147483647, std::nullopt};
    // An autoincrement field holds the same four bytes as a long integer, so both types must give
    // the same results.
    for (const px::Field &field : {px::longInt("ID"), px::autoInc("ID")}) {
        const ParadoxTable t = oneColumn(field, stored);
        ASSERT_EQ(t.recordCount(), int(expected.size()));
        for (int r = 0; r < t.recordCount(); ++r)
            EXPECT_EQ(t.integer(r, 0), expected[size_t(r)]) << "type " << int(field.type) << ", record " << r + 1;
    }
    // Two-byte integers come through the same accessor, and their range also stops one short, at
    // -32767, because zero bytes mean empty.
    const ParadoxTable shorts = oneColumn({"N", px::Short, 2}, {std::int64_t(-32767), std::int64_t(32767), Null{}});
    EXPECT_EQ(shorts.integer(0, 0), -32767);
    EXPECT_EQ(shorts.integer(1, 0), 32767);
    EXPECT_EQ(shorts.integer(2, 0), std::nullopt);
}

// One double as stored and the amount expected from it in ten-thousandths, so 1234.5678 becomes
// 12345678; no value stands for NULL.
struct MoneyCase {
    const char *name;
    px::Value stored;
    std::optional<std::int64_t> tenThousandths;
};

void PrintTo(const MoneyCase &c, std::ostream *os) { *os << c.name; }

class MoneyField : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(MoneyField, ReadsAsTenThousandths)
{
    const ParadoxTable t = oneColumn(px::money("BEDRAG"), {GetParam().stored});
    const std::optional<Currency> value = t.money(0, 0);
    // Presence is compared first and ends the test on a mismatch, so the dereferences below have
    // an amount on both sides.
    ASSERT_EQ(value.has_value(), GetParam().tenThousandths.has_value());
    if (value) {
        EXPECT_EQ(value->raw(), *GetParam().tenThousandths);
    }
}

// The ties are binary fractions that a double holds exactly: 0.03125 is 312.5 ten-thousandths and
// goes to the even 312, 0.09375 is 937.5 and goes to 938. The amounts of 99999999999.9999 use 15
// significant digits, which a double still carries. 900000000000000 becomes 9000000000000000000,
// just under the 64-bit limit of about 9.22e18.
INSTANTIATE_TEST_SUITE_P(
    Amounts, MoneyField,
    ::testing::Values(MoneyCase{"Null", Null{}, std::nullopt}, MoneyCase{"Zero", 0.0, 0},
                      MoneyCase{"NegativeZero", -0.0, 0}, MoneyCase{"FourDecimals", 1234.5678, 12345678},
                      MoneyCase{"NegativeFourDecimals", -1234.5678, -12345678}, MoneyCase{"SmallestStep", 0.0001, 1},
                      MoneyCase{"SmallestNegativeStep", -0.0001, -1},
                      MoneyCase{"LargestWithFourDecimals", 99999999999.9999, 999999999999999},
                      MoneyCase{"MostNegativeWithFourDecimals", -99999999999.9999, -999999999999999},
                      MoneyCase{"NearTheEndOfTheRange", 900000000000000.0, 9000000000000000000},
                      MoneyCase{"NearTheEndOfTheRangeNegative", -900000000000000.0, -9000000000000000000},
                      // Beyond four decimals the stored value is rounded, exact ties to even.
                      MoneyCase{"FiveDecimals", 1.23456, 12346}, MoneyCase{"TieToEvenDown", 0.03125, 312},
                      MoneyCase{"TieToEvenUp", 0.09375, 938}, MoneyCase{"NegativeTie", -0.03125, -312}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParadoxReader, MoneyBeyondTheRangeOfCurrencyNamesTheRecord)
{
    // 1e15 would be 1e19 ten-thousandths, more than 64 bits hold; infinity and NaN have no amount
    // at all.
    for (double stored : {1e15, -1e15, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        // The good first record shows that the file parses and its neighbour stays readable; the
        // error comes from reading the second.
        const ParadoxTable t = oneColumn(px::money("BEDRAG"), {1.0, stored});
        EXPECT_EQ(t.money(0, 0), Currency::fromRaw(10000));
        try {
            (void)t.money(1, 0);
            ADD_FAILURE() << stored << " was read";
        } catch (const EParadoxError &e) {
            // Accessors count records from 0, errors from 1, so money(1, 0) reports record 2.
            EXPECT_EQ(e.record(), 2);
            EXPECT_TRUE(e.message().contains(QStringLiteral("BEDRAG"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("buiten het bereik"))) << e.message().toStdString();
        }
    }
}

// The bytes as they stand in the field, and the text they must become under the given code page.
struct TextCase {
    const char *name;
    int codePage;
    QByteArray stored;
    QString read; // null: NULL
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class AlphaField : public ::testing::TestWithParam<TextCase> {};

TEST_P(AlphaField, ReadsInTheTablesCodePage)
{
    const ParadoxTable t = oneColumn(px::alpha("OMSCHRIJVING", 70), {GetParam().stored}, GetParam().codePage);
    EXPECT_EQ(t.codePage(), GetParam().codePage);
    // A null QString in the case stands for NULL. The Empty case relies on this: an alpha field of
    // nothing but zero bytes is NULL, not an empty string.
    EXPECT_EQ(t.text(0, 0), GetParam().read.isNull() ? std::nullopt : std::optional<QString>(GetParam().read));
}

// The same letter has other bytes per code page: é is 0xE9 in 1252 and 0x82 in 850. Literals such
// as "a\x1A" "b" are split because a hex escape takes in every hex digit that follows, so the b
// would become part of the number. "kort\0rest" is given its length of 9, or the QByteArray would
// stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, AlphaField,
    ::testing::Values(
        TextCase{"WindowsAccents", 1252, "Caf\xe9 \x80 na\xefve \xeb\xfc", QStringLiteral("Café € naïve ëü")},
        TextCase{"DosAccents", 850, "Caf\x82 na\x8bve \x89\x81", QStringLiteral("Café naïve ëü")},
        TextCase{"DosUsAccents", 437, "\x82\x8a\x94", QStringLiteral("éèö")},
        TextCase{"Empty", 1252, "", QString()},
        TextCase{"FillsTheField", 1252, QByteArray(70, 'x'), QString(70, QLatin1Char('x'))},
        // What follows a zero byte is left-over; the text ends there.
        TextCase{"EndsAtTheFirstZero", 1252, QByteArray("kort\0rest", 9), QStringLiteral("kort")},
        // The engine's own tables, where Qt's converters (ICU's IBM tables) map otherwise.
        TextCase{"DosControlBytesAreThemselves", 437, "a\x1A" "b\x1C" "c\x7F", QStringLiteral(u"a\x1A" "b\x1C" "c\x7F")},
        TextCase{"DosControlBytesOnEveryDosPage", 866, "\x1A\x1C\x7F", QStringLiteral(u"\x1A\x1C\x7F")},
        TextCase{"DosMicroSignIsNoGreekMu", 437, "5 \xE6g", QStringLiteral(u"5 \u00B5g")},
        TextCase{"NordicMicroSign", 865, "\xE6", QStringLiteral(u"\u00B5")},
        TextCase{"CentralEuropeanNotSign", 852, "\xAA \xA5", QStringLiteral(u"\u00AC \u0105")},
        TextCase{"GreekDosMiddleDotAndTonos", 869, "\x88\xEF", QStringLiteral(u"\u00B7\u0384")},
        TextCase{"ChineseGbk", 936, "\xD6\xD0\xCE\xC4 BV", QStringLiteral(u"\u4E2D\u6587 BV")},
        TextCase{"JapaneseKeepsItsControlBytes", 932, "\x93\xFA\x1A\x7F", QStringLiteral(u"\u65E5\x1A\x7F")},
        TextCase{"ThaiLetters", 874, "\xA1\xD2", QStringLiteral(u"\u0E01\u0E32")}),
    [](const auto &info) { return std::string(info.param.name); });

struct UndefinedCase {
    const char *name;
    int codePage;
    QByteArray stored;
};

void PrintTo(const UndefinedCase &c, std::ostream *os) { *os << c.name; }

class UndefinedText : public ::testing::TestWithParam<UndefinedCase> {};

// A byte the code page has no character for is no C1 control or private character: the
// record is refused, by number.
TEST_P(UndefinedText, IsRefusedNamingTheFieldAndTheRecord)
{
    // The first record holds plain text, so the refusal can be pinned to the second one alone.
    const ParadoxTable t = oneColumn(px::alpha("OMSCHRIJVING", 20), {QByteArray("goed"), GetParam().stored}, GetParam().codePage);
    EXPECT_EQ(t.text(0, 0), std::optional<QString>(QStringLiteral("goed")));
    try {
        const std::optional<QString> text = t.text(1, 0);
        // Reached only when text() did not throw; it shows what the byte was turned into.
        ADD_FAILURE() << "read as " << (text ? text->toStdString() : "NULL");
    } catch (const EParadoxError &e) {
        EXPECT_EQ(e.record(), 2);
        EXPECT_EQ(e.message(), QStringLiteral("veld OMSCHRIJVING houdt tekens die codetabel %1 niet kent").arg(GetParam().codePage));
    }
}

// 0x81 and 0x9D are unassigned in 1252. In 936 the byte 0x81 opens a two-byte character, so at the
// end of the text it has no second half; the valid letters before it do not save the record.
INSTANTIATE_TEST_SUITE_P(
    Bytes, UndefinedText,
    ::testing::Values(UndefinedCase{"WesternGap", 1252, "ab\x81"}, UndefinedCase{"WesternGapAt0x9D", 1252, "\x9D"},
                      UndefinedCase{"CentralEuropeanGap", 1250, "\x98"}, UndefinedCase{"CyrillicGap", 1251, "\x98"},
                      UndefinedCase{"GreekGapIcuFills", 1253, "\xAA"}, UndefinedCase{"ThaiGapIcuMakesPrivate", 874, "\xDB"},
                      UndefinedCase{"ChineseLeadByteAlone", 936, "ab\x81"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParadoxReader, EveryVersionsHeaderLayout)
{
    // 3.0 and 3.5 have no data header and no code page; 7 has the longer table name.
    for (int version : {3, 4, 5, 9, 10, 11, 12}) {
        // The table is the same for each version, so only the header layout differs between
        // rounds.
        px::Table t{{px::longInt("ID"), px::alpha("OMSCHRIJVING", 20), px::money("BEDRAG")}};
        t.version = version;
        t.codePage = 850;
        t.records = {{std::int64_t(7), QByteArray("Fonds"), 12.5}, {std::int64_t(8), Null{}, Null{}}};
        const ParadoxTable read = ParadoxTable::parse(px::bytes(t));
        EXPECT_EQ(read.version(), version);
        // Below version 5 the writer stores no code page, so the 850 set above is lost and the
        // reader falls back on 437.
        EXPECT_EQ(read.codePage(), version >= 5 ? 850 : 437) << version;
        ASSERT_EQ(read.fields().size(), 3u);
        EXPECT_EQ(read.fields()[1].name, QStringLiteral("OMSCHRIJVING"));
        // The designation is the type's letter followed by the length.
        EXPECT_EQ(read.fields()[1].designation(), QStringLiteral("A20"));
        // Field names are found regardless of case.
        EXPECT_EQ(read.fieldIndex(QStringLiteral("bedrag")), 2);
        ASSERT_EQ(read.recordCount(), 2) << version;
        EXPECT_EQ(read.integer(0, 0), 7);
        EXPECT_EQ(read.text(0, 1), QStringLiteral("Fonds"));
        EXPECT_EQ(read.money(0, 2), Currency::fromRaw(125000));
        EXPECT_EQ(read.integer(1, 0), 8);
        EXPECT_EQ(read.text(1, 1), std::nullopt);
        EXPECT_EQ(read.money(1, 2), std::nullopt);
    }
}

// Ten records at three to a block make four blocks of 3, 3, 3 and 1. With the chain reversed,
// records 1 to 3 lie in the last block of the file, so a reader going by file position would start
// with record 10.
TEST(ParadoxReader, RecordsComeInTheOrderOfTheBlockChainNotOfTheFile)
{
    // Blocks filled in part, as after deletes, and chained from the last in the file back.
    px::Table t{{px::longInt("ID"), {"OTHER", px::Date, 4}, px::alpha("NAAM", 10)}};
    t.fileType = 0;
    t.blockKilobytes = 1;
    // A record takes 4 + 4 + 10 = 18 bytes, so a block of 1024 has room for far more than three;
    // the reader must go by the block's own count.
    t.recordsPerBlock = 3;
    t.chainBackwards = true;
    for (int i = 1; i <= 10; ++i)
        t.records.push_back({std::int64_t(i), QByteArray("\x80\x0b\x0c\x0d", 4), QByteArray::number(i)});
    const ParadoxTable read = ParadoxTable::parse(px::bytes(t));
    ASSERT_EQ(read.recordCount(), 10);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(read.integer(r, 0), r + 1);
        EXPECT_EQ(read.text(r, 2), QString::number(r + 1));
    }
}

// A table without records is a valid file, not a damaged one.
TEST(ParadoxReader, AnEmptyTableHasNoRecords)
{
    const ParadoxTable read = ParadoxTable::parse(px::bytes(px::Table{{px::longInt("ID")}}));
    EXPECT_EQ(read.recordCount(), 0);
}

// The damage done to a good file with three blocks of records, and what the reader says.
struct Damage {
    const char *name;
    // Changes the bytes in place, and may shorten them.
    std::function<void(QByteArray &)> apply;
    // A part of the expected message, compared as UTF-8.
    const char *reason;
};

void PrintTo(const Damage &d, std::ostream *os) { *os << d.name; }

// Writes two bytes, low byte first, the order of the header and block fields: 4711 is 0x1267 and
// becomes 67 12. Both positions must exist in b.
void putLe16(QByteArray &b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

class DamagedFile : public ::testing::TestWithParam<Damage> {
protected:
    static QByteArray goodFile()
    {
        // A record is 4 + 70 + 8 = 82 bytes, so a 1024-byte block holds 12 and the 30 records fall
        // into blocks of 12, 12 and 6. The damages below count on these sizes.
        px::Table t{{px::longInt("ID"), px::alpha("OMSCHRIJVING", 70), px::money("BEDRAG")}};
        t.blockKilobytes = 1;
        for (int i = 1; i <= 30; ++i)
            t.records.push_back({std::int64_t(i), QByteArray("regel"), i * 1.5});
        return px::bytes(t);
    }
};

TEST_P(DamagedFile, IsRefusedWithTheReason)
{
    QByteArray file = goodFile();
    // Proves the file good before it is spoiled, so that a refusal can only come from the damage.
    ASSERT_EQ(ParadoxTable::parse(file).recordCount(), 30);
    GetParam().apply(file);
    try {
        const ParadoxTable t = ParadoxTable::parse(file);
        ADD_FAILURE() << "read " << t.recordCount() << " records";
    } catch (const EParadoxError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().reason))) << e.message().toStdString();
        // 0 means that no single record is to blame, since records count from 1.
        EXPECT_EQ(e.record(), 0);
    }
}

// The field list has two bytes per field, type then size: FieldInfo + 1 is the size of ID, + 2 and
// + 3 the type and size of OMSCHRIJVING. A size of 71 gives 4 + 71 + 8 = 83 bytes against records
// of 82. A block begins with the number of the next one, so writing 1 at the second block leads
// back to the first, and 40 points past the three there are. 82 * 20 = 1640 bytes cannot fit in a
// block of 1024.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedFile,
    ::testing::Values(
        Damage{"Empty", [](QByteArray &f) { f.clear(); }, "afgebroken"},
        Damage{"InTheHeader", [](QByteArray &f) { f.truncate(0x40); }, "afgebroken"},
        Damage{"BeforeTheFieldNames", [](QByteArray &f) { f.truncate(0x100); }, "afgebroken"},
        Damage{"InTheLastBlock", [](QByteArray &f) { f.truncate(f.size() - 900); }, "afgebroken"},
        Damage{"AfterTheFirstBlock", [](QByteArray &f) { f.truncate(px::firstBlockStart(f) + 1024); }, "afgebroken"},
        Damage{"ChainRunsInACircle", [](QByteArray &f) { putLe16(f, px::firstBlockStart(f) + 1024, 1); }, "keten"},
        Damage{"ChainPointsPastTheBlocks", [](QByteArray &f) { putLe16(f, px::firstBlockStart(f), 40); }, "keten"},
        Damage{"FewerRecordsThanTheHeaderSays", [](QByteArray &f) { f[px::offset::RecordCount] = 31; }, "meldt 31 records"},
        Damage{"MoreRecordsThanTheHeaderSays", [](QByteArray &f) { f[px::offset::RecordCount] = 20; }, "meer records"},
        Damage{"BlockClaimsMoreThanItHolds", [](QByteArray &f) { putLe16(f, px::firstBlockStart(f) + 4, 82 * 20); }, "blok 1"},
        Damage{"UnknownFieldType", [](QByteArray &f) { f[px::offset::FieldInfo + 2] = 0x42; }, "onbekend veldtype 0x42"},
        Damage{"FieldsLongerThanTheRecord", [](QByteArray &f) { f[px::offset::FieldInfo + 3] = 71; }, "de velden beslaan 83 bytes"},
        Damage{"FixedSizeTypeWithAnotherSize", [](QByteArray &f) { f[px::offset::FieldInfo + 1] = 5; }, "onmogelijke lengte"},
        Damage{"NoFields", [](QByteArray &f) { putLe16(f, px::offset::FieldCount, 0); }, "aantal velden"},
        Damage{"HeaderTooShortForTheFieldList", [](QByteArray &f) { putLe16(f, px::offset::HeaderSize, 0x80); }, "buiten de kop"},
        Damage{"HeaderShorterThanItsFixedPart", [](QByteArray &f) { putLe16(f, px::offset::HeaderSize, 0x60); }, "de kop is te kort"},
        Damage{"FieldNamesUnterminated",
               [](QByteArray &f) {
                   // Starts behind the three type and size pairs and what else precedes the names,
                   // then fills up to the first data block, so that no zero byte is left to end a
                   // name.
                   for (int i = px::offset::FieldInfo + 6 + 4 + 12 + 261; i < px::firstBlockStart(f); ++i)
                       f[i] = 'X';
               },
               "veldnamen"},
        Damage{"Encrypted", [](QByteArray &f) { f[0x5C] = 0x17; }, "wachtwoord"},
        Damage{"AnIndexFile", [](QByteArray &f) { f[px::offset::FileType] = 1; }, "geen gegevensbestand"},
        Damage{"UnknownVersion", [](QByteArray &f) { f[px::offset::Version] = 40; }, "onbekende versie"},
        Damage{"UnknownCodePage", [](QByteArray &f) { putLe16(f, 0x6A, 4711); }, "codetabel 4711"},
        // EBCDIC: field names would come out as nonsense.
        Damage{"AnEbcdicCodePage", [](QByteArray &f) { putLe16(f, 0x6A, 37); }, "codetabel 37, waarin"},
        Damage{"AnotherEbcdicCodePage", [](QByteArray &f) { putLe16(f, 0x6A, 500); }, "codetabel 500, waarin"},
        Damage{"UnicodeIsNoEngineCodePage", [](QByteArray &f) { putLe16(f, 0x6A, 1200); }, "codetabel 1200"}),
    [](const auto &info) { return std::string(info.param.name); });

// An unreadable path gives the same exception type as a damaged file, so callers need one handler.
// Only the start of the message is compared.
TEST(ParadoxReader, AFileThatIsNotThereNamesTheReason)
{
    try {
        ParadoxTable::readFile(QStringLiteral("/nonexistent/Tot_Pga.db"));
        ADD_FAILURE() << "read";
    } catch (const EParadoxError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("het bestand kan niet gelezen worden"))) << e.message().toStdString();
    }
}

} // namespace
