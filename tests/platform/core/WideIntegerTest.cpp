// SPDX-License-Identifier: MIT
// The 128-bit integer that stands in for the compiler's where it has none: every operation
// the money arithmetic uses, on values across the 64-bit boundary and of either sign.
#include "platform/core/Int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

// Takes the digits from the right with the type's own % and /, so every comparison through this
// text relies on division as well as on the operation under test.
std::string decimal(WideInteger v)
{
    const bool negative = v < 0;
    std::string digits;
    // The body runs before the test, so zero gives "0" and not an empty text.
    do {
        const WideInteger digit = v % 10;
        // A negative value leaves remainders of zero or below, so the digit is negated and not v,
        // whose smallest value has no positive counterpart: -27 gives -7, then -2, and so "27".
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(negative ? -digit : digit)));
        v = v / 10;
    } while (v != 0);
    return negative ? "-" + digits : digits;
}

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(WideInteger, ProductsBeyondSixtyFourBits)
{
    EXPECT_EQ(decimal(WideInteger(kMax) * kMax), "85070591730234615847396907784232501249");
    EXPECT_EQ(decimal(WideInteger(kMin) * 1000000), "-9223372036854775808000000");
    EXPECT_EQ(decimal(WideInteger(kMin) * kMin), "85070591730234615865843651857942052864");
    EXPECT_EQ(decimal(WideInteger(-3) * kMax), "-27670116110564327421");
}

TEST(WideInteger, SumsCarryAndBorrowAcrossTheHalves)
{
    // The low 64 bits are all ones here, so adding one clears them and must carry into the high
    // half.
    const WideInteger twoTo64 = WideInteger(std::numeric_limits<std::uint64_t>::max()) + 1;
    EXPECT_EQ(decimal(twoTo64), "18446744073709551616");
    EXPECT_EQ(decimal(twoTo64 - 1), "18446744073709551615");
    EXPECT_EQ(decimal(WideInteger(0) - twoTo64), "-18446744073709551616");
    // Widened before the sign changes, since negating kMin in 64 bits would overflow.
    EXPECT_EQ(decimal(-WideInteger(kMin)), "9223372036854775808");
    WideInteger counter = -1;
    ++counter;
    EXPECT_EQ(counter, 0);
}

struct DivisionCase {
    std::int64_t a, b, quotient, remainder;
};

TEST(WideInteger, DivisionTruncatesTowardsZeroAndTheRemainderFollowsTheDividend)
{
    for (const DivisionCase &c : {DivisionCase{7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1},
                                  {kMin, 1000000, kMin / 1000000, kMin % 1000000}, {kMax, kMax, 1, 0}, {0, 5, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(WideInteger(c.a) / c.b, c.quotient);
        EXPECT_EQ(WideInteger(c.a) % c.b, c.remainder);
    }
    const WideInteger big = WideInteger(kMax) * kMax;
    // Quotient and remainder are the digits of kMax * kMax cut before the last six, and this
    // quotient is itself wider than 64 bits.
    EXPECT_EQ(decimal(big / 1000000), "85070591730234615847396907784232");
    EXPECT_EQ(decimal(big % 1000000), "501249");
    EXPECT_EQ(big / kMax, kMax);
}

TEST(WideInteger, OrderAndNarrowing)
{
    const WideInteger twoTo64 = WideInteger(std::numeric_limits<std::uint64_t>::max()) + 1;
    EXPECT_LT(WideInteger(-1), WideInteger(0));
    // Both high halves are -1, so the low halves decide and must compare as unsigned: 0 against
    // 2^63.
    EXPECT_LT(WideInteger(kMin) * 2, WideInteger(kMin));
    EXPECT_GT(twoTo64, WideInteger(kMax));
    EXPECT_LE(WideInteger(kMax), WideInteger(kMax));
    EXPECT_EQ(static_cast<std::int64_t>(WideInteger(kMin)), kMin);
    EXPECT_EQ(static_cast<std::int64_t>(twoTo64 + 5), 5) << "narrowing keeps the low bits, as for the built-in type";
    // The mask sees two's complement bits, where -7 ends in 001; the remainder by 2 would be -1
    // instead.
    EXPECT_EQ(WideInteger(-7) & 1, 1);
}

#if defined(__SIZEOF_INT128__)
// Where the compiler has its own, both agree on seeded random operands of every size.
TEST(WideInteger, AgreesWithTheCompilersOwn)
{
    std::mt19937_64 random(20270103);
    // A factor of 1 to 63 bits times one of 24 keeps magnitudes below 2^87, so sums and
    // differences cannot overflow. Starting at 1 bit keeps the shift below 64, and zero can be
    // drawn.
    const auto draw = [&random]() -> __int128 {
        const int bits = static_cast<int>(random() % 63) + 1;
        const __int128 magnitude = static_cast<__int128>(random() >> (64 - bits)) * static_cast<__int128>(random() >> 40);
        return random() % 2 ? -magnitude : magnitude;
    };
    const auto text = [](__int128 n) {
        const bool negative = n < 0;
        std::string digits;
        do {
            const int digit = static_cast<int>(n % 10);
            digits.insert(digits.begin(), static_cast<char>('0' + (negative ? -digit : digit)));
            n /= 10;
        } while (n != 0);
        return negative ? "-" + digits : digits;
    };
    const WideInteger twoTo64 = WideInteger(std::numeric_limits<std::uint64_t>::max()) + 1;
    for (int i = 0; i < 2000; ++i) {
        const __int128 a = draw(), b = draw();
        // Joins a signed high half and an unsigned low half: -1 becomes -1 * 2^64 + (2^64 - 1).
        const WideInteger wa = WideInteger(static_cast<std::int64_t>(a >> 64)) * twoTo64
            + WideInteger(static_cast<std::uint64_t>(a));
        const WideInteger wb = WideInteger(static_cast<std::int64_t>(b >> 64)) * twoTo64
            + WideInteger(static_cast<std::uint64_t>(b));
        SCOPED_TRACE(text(a) + " and " + text(b));
        ASSERT_EQ(decimal(wa), text(a));
        ASSERT_EQ(decimal(wa + wb), text(a + b));
        ASSERT_EQ(decimal(wa - wb), text(a - b));
        // Products can pass 128 bits, which is undefined for signed operands; the unsigned product
        // wraps, and WideInteger must wrap alike.
        ASSERT_EQ(decimal(wa * wb),
                  text(static_cast<__int128>(static_cast<unsigned __int128>(a) * static_cast<unsigned __int128>(b))));
        ASSERT_EQ(wa < wb, a < b);
        if (b != 0) {
            ASSERT_EQ(decimal(wa / wb), text(a / b));
            ASSERT_EQ(decimal(wa % wb), text(a % b));
        }
    }
}
#endif

} // namespace
