// SPDX-License-Identifier: MIT
#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
// Pins down how money text and real numbers become whole ten-thousandths, and how such amounts are
// rounded and shown. Parsing and formatting get the separators passed in through dutch(), a comma
// for decimals and a point for thousands. Two tables of cases feed parameterised tests, one for
// reading text and one for rounding to whole units; the plain tests cover ties, range errors and
// display formats.
FormatSettings dutch()
{
    FormatSettings fs;
    fs.decimalSeparator = QLatin1Char(',');
    fs.thousandSeparator = QLatin1Char('.');
    return fs;
}

// raw is the expected amount in ten-thousandths, so "12,5" gives 125000; an empty optional means
// the text has to be refused.
struct ParseCase {
    const char *text;
    std::optional<std::int64_t> raw;
};

// GoogleTest finds this through the argument's namespace and uses it to describe a case, instead
// of dumping its bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.text << "\" -> ";
    if (c.raw)
        *os << *c.raw;
    else
        *os << "refused";
}

class CurrencyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CurrencyParse, ReadsDutchTextExactly)
{
    const auto &c = GetParam();
    const auto got = Currency::tryParse(QString::fromUtf8(c.text), dutch());
    // Stops the test when only one side holds a value, so *c.raw below is never read from an empty
    // optional.
    ASSERT_EQ(got.has_value(), c.raw.has_value()) << c.text;
    if (got) {
        EXPECT_EQ(got->raw(), *c.raw) << c.text;
    }
}

// "0,12345" is 1234.5 ten-thousandths, a tie that goes to the even 1234, while "0,123451" lies
// just past the half and gives 1235. A thousands separator is refused on input, even in the right
// place as in "1.250".
INSTANTIATE_TEST_SUITE_P(Cases, CurrencyParse, ::testing::Values(
    ParseCase{"12,5", 125000}, ParseCase{" -20 ", -200000}, ParseCase{"100,5", 1005000},
    ParseCase{"0,87655", 8766}, ParseCase{"0,12345", 1234}, ParseCase{"0,123451", 1235},
    ParseCase{"-0,87655", -8766}, ParseCase{"1e2", 1000000}, ParseCase{"12e-5", 1},
    ParseCase{",5", 5000}, ParseCase{"0", 0}, ParseCase{"-0,000e99", 0}, ParseCase{"0,00005", 0},
    ParseCase{"12%", std::nullopt}, ParseCase{"12.5", std::nullopt}, ParseCase{"", std::nullopt},
    ParseCase{"-", std::nullopt}, ParseCase{"1e", std::nullopt}, ParseCase{"abc", std::nullopt},
    ParseCase{"1.250", std::nullopt}, ParseCase{"99999999999999999999", std::nullopt}),
    [](const auto &info) { return caseName(info.param.text); });

TEST(Currency, FromLongDoubleRoundsTiesToEven)
{
    EXPECT_EQ(Currency::fromLongDouble(0.5L / 10000).raw(), 0);
    EXPECT_EQ(Currency::fromLongDouble(1.5L / 10000).raw(), 2);
    EXPECT_EQ(Currency::fromLongDouble(2.5L / 10000).raw(), 2);
    EXPECT_EQ(Currency::fromLongDouble(-2.5L / 10000).raw(), -2);
    EXPECT_EQ(Currency::fromLongDouble(500.5L).raw(), 5005000);
    EXPECT_THROW(Currency::fromLongDouble(1e300L), EConvertError);
}

// One amount with the whole units each mode must give: 24999 is 2.4999, so both half modes give 2
// and AwayFromZero gives 3.
struct RoundCase {
    const char *name;
    std::int64_t raw; // ten-thousandths
    std::int64_t halfEven, halfAwayFromZero, awayFromZero;
};

class CurrencyRounding : public ::testing::TestWithParam<RoundCase> {};

// Amounts and reals round alike in each mode.
TEST_P(CurrencyRounding, ToWholeUnits)
{
    const RoundCase &c = GetParam();
    const long double real = static_cast<long double>(c.raw) / 10000.0L;
    const std::pair<RoundMode, std::int64_t> modes[] = {{RoundMode::HalfEven, c.halfEven},
                                                        {RoundMode::HalfAwayFromZero, c.halfAwayFromZero},
                                                        {RoundMode::AwayFromZero, c.awayFromZero}};
    for (const auto &[mode, expected] : modes) {
        // Puts the mode in the failure text, as all three modes share one test.
        SCOPED_TRACE(static_cast<int>(mode));
        EXPECT_EQ(Currency::fromRaw(c.raw).roundedUnits(mode), expected);
        EXPECT_EQ(roundToWhole(real, mode), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrencyRounding, ::testing::Values(
    RoundCase{"Whole", 20000, 2, 2, 2}, RoundCase{"Zero", 0, 0, 0, 0},
    RoundCase{"EvenHalf", 25000, 2, 3, 3}, RoundCase{"OddHalf", 35000, 4, 4, 4},
    RoundCase{"NegativeHalf", -25000, -2, -3, -3}, RoundCase{"JustAbove", 20001, 2, 2, 3},
    RoundCase{"JustBelowHalf", 24999, 2, 2, 3}, RoundCase{"TinyNegative", -1, 0, 0, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Currency, RoundingBeyondSixtyFourBitsIsARangeError)
{
    // The signed 64-bit maximum is about 9.22e18, so 1e19 does not fit; NaN and infinity have no
    // whole number at all.
    EXPECT_THROW(roundToWhole(1e19L, RoundMode::HalfEven), ERangeError);
    EXPECT_THROW(roundToWhole(std::numeric_limits<long double>::quiet_NaN(), RoundMode::AwayFromZero), ERangeError);
    EXPECT_THROW(roundToWhole(-std::numeric_limits<long double>::infinity(), RoundMode::HalfAwayFromZero), ERangeError);
}

TEST(Currency, DisplayFormats)
{
    const auto fs = dutch();
    EXPECT_EQ(Currency::fromUnits(1234567).format("#,0", fs), "1.234.567");
    // 500.5 shows as 501, not the even 500: display rounds halves away from zero, unlike the
    // parsing above.
    EXPECT_EQ(Currency::fromRaw(5005000).format("#,0", fs), "501");
    EXPECT_EQ(Currency::fromRaw(-5005000).format("#,0", fs), "-501");
    EXPECT_EQ(Currency::fromRaw(4999).format("#,0", fs), "0");
    EXPECT_EQ(Currency::fromUnits(-250).format("#,0", fs), "-250");
    EXPECT_EQ(Currency::fromRaw(125000).format("#,##0.00", fs), "12,50");
    EXPECT_EQ(Currency::fromRaw(125000).toString(fs), "12,5");
    EXPECT_EQ(Currency::fromRaw(-8766).toString(fs), "-0,8766");
    EXPECT_EQ(Currency::fromUnits(100).toString(fs), "100");
}
} // namespace
