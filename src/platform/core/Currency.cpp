// SPDX-License-Identifier: MIT
#include "platform/core/Currency.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Int128.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Turns amounts into and out of signed 64-bit counts of ten-thousandths. Parsing first reads the
// text into exact decimal digits and an exponent, then scales these to an Int128 count, which is
// narrowed only after the range check. Integers, long doubles and decimal digits are rounded
// separately, but each path classifies the dropped part against one half and leaves the decision
// to one shared rule.
constexpr Int128 kMax = std::numeric_limits<std::int64_t>::max();
constexpr Int128 kMin = std::numeric_limits<std::int64_t>::min();

// How the part a rounding drops stands to one half of the last place kept.
enum class Dropped { Nothing, BelowHalf, Half, AboveHalf };

// The one rule of every rounding here: whether the kept magnitude goes one up.
bool roundsUp(RoundMode mode, Dropped dropped, bool keptOdd)
{
    switch (mode) {
    case RoundMode::AwayFromZero: return dropped != Dropped::Nothing;
    case RoundMode::HalfAwayFromZero: return dropped == Dropped::Half || dropped == Dropped::AboveHalf;
    // A tie goes up only from an odd digit: 2.5 stays 2 and 3.5 becomes 4.
    case RoundMode::HalfEven: return dropped == Dropped::AboveHalf || (dropped == Dropped::Half && keptOdd);
    }
    return false;
}

// n / 10^drop rounded to a whole number as mode says.
Int128 roundScaled(Int128 n, int drop, RoundMode mode)
{
    if (drop <= 0)
        return n;
    Int128 div = 1;
    for (int i = 0; i < drop; ++i)
        div *= 10;
    const bool neg = n < 0;
    // Working on the magnitude makes both signs round alike: -12001 with drop 4 and AwayFromZero
    // keeps 1, drops 2001 and gives -2. Even the lowest 64-bit count can be negated, as n is 128
    // bits wide.
    const Int128 mag = neg ? -n : n;
    Int128 q = mag / div;
    // Doubling the remainder compares it with one half in whole numbers: 25000 with drop 4 leaves
    // 5000, and twice that equals div, a tie.
    const Int128 rest = (mag % div) * 2;
    const Dropped dropped = rest == 0     ? Dropped::Nothing
                            : rest < div  ? Dropped::BelowHalf
                            : rest == div ? Dropped::Half
                                          : Dropped::AboveHalf;
    if (roundsUp(mode, dropped, q % 2 != 0))
        ++q;
    return neg ? -q : q;
}

QString groupDigits(const QString &digits, QChar sep)
{
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes in wherever a multiple of three digits remains, except at the front:
        // 1234567 gets one before the 2 and one before the 5. An empty string stays empty.
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits.at(i);
    }
    return out;
}
} // namespace

std::int64_t roundToWhole(long double x, RoundMode mode)
{
    const long double whole = std::trunc(x);
    // Exact: the fraction of a long double is a long double.
    const long double fraction = std::fabs(x - whole);
    const Dropped dropped = fraction == 0.0L   ? Dropped::Nothing
                            : fraction < 0.5L  ? Dropped::BelowHalf
                            : fraction == 0.5L ? Dropped::Half
                                               : Dropped::AboveHalf;
    long double rounded = whole;
    // whole is cut toward zero, so going up means a step in the direction of x: under HalfEven
    // -3.5 moves from -3 to -4, while -2.5 stays -2.
    if (roundsUp(mode, dropped, std::fmod(whole, 2.0L) != 0.0L))
        rounded += x < 0 ? -1.0L : 1.0L;
    // Fails for NaN and the infinities as well.
    if (!(rounded >= -9223372036854775808.0L && rounded < 9223372036854775808.0L))
        throw ERangeError(QStringLiteral("Value out of range"));
    return static_cast<std::int64_t>(rounded);
}

Currency Currency::fromLongDouble(long double value)
{
    const long double scaled = value * 10000.0L;
    // Tested before rounding, so that an amount out of range raises EConvertError rather than the
    // ERangeError of roundToWhole.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775807.0L || scaled < -9223372036854775808.0L)
        throw EConvertError(QStringLiteral("Floating point overflow"));
    return Currency(roundToWhole(scaled, RoundMode::HalfEven));
}

std::int64_t Currency::roundedUnits(RoundMode mode) const
{
    return static_cast<std::int64_t>(roundScaled(value_, 4, mode));
}

namespace {

// A number as typed, exactly: digits × 10^exponent.
struct DecimalText {
    bool negative = false;
    QString digits; // leading zeros dropped; empty for zero
    int exponent = 0;
};

bool isAsciiDigit(QChar c)
{
    // isDigit also accepts the decimal digits of other scripts, hence the second test.
    return c.isDigit() && c.unicode() < 128;
}

// Optional blanks, sign, digits with the decimal separator, an optional exponent; nothing else.
std::optional<DecimalText> readDecimal(const QString &input, const FormatSettings &fs)
{
    const QString text = input.trimmed();
    const int n = static_cast<int>(text.size());
    int i = 0;
    auto readSign = [&] {
        const bool minus = i < n && text[i] == QLatin1Char('-');
        if (i < n && (minus || text[i] == QLatin1Char('+')))
            ++i;
        return minus;
    };
    DecimalText number;
    number.negative = readSign();
    int mantissaDigits = 0;
    auto readMantissaDigits = [&](int exponentStep) {
        for (; i < n && isAsciiDigit(text[i]); ++i, ++mantissaDigits) {
            // A leading zero is not stored but still counts as a digit read and still moves the
            // exponent. With a comma as separator, "0,05" gives digits "5" and exponent -2, and a
            // plain "0" is valid with no digits stored.
            if (!(number.digits.isEmpty() && text[i] == QLatin1Char('0')))
                number.digits += text[i];
            number.exponent += exponentStep;
        }
    };
    readMantissaDigits(0);
    if (i < n && text[i] == fs.decimalSeparator) {
        ++i;
        readMantissaDigits(-1);
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        const bool negativeExponent = readSign();
        int e = 0;
        const int first = i;
        // The cap keeps a long run of exponent digits from overflowing the int; the remaining
        // digits are still consumed.
        for (; i < n && isAsciiDigit(text[i]); ++i)
            e = std::min(e * 10 + text[i].digitValue(), 100000);
        if (i == first)
            return std::nullopt;
        number.exponent += negativeExponent ? -e : e;
    }
    if (i != n)
        return std::nullopt;
    return number;
}

// The number in ten-thousandths, exact but for the last place (ties to even); empty when
// it has more than twenty digits before that place.
std::optional<Int128> toTenThousandths(const DecimalText &number)
{
    const QString &digits = number.digits;
    if (digits.isEmpty())
        return 0; // whatever its exponent
    const int count = static_cast<int>(digits.size());
    // For 1.23455 the digits are 123455 with exponent -5, so keep is 6 - 5 + 4 = 5: 12345 is kept
    // and the last 5 decides the rounding. That is a tie on an odd number, giving 12346.
    const int keep = count + number.exponent + 4; // digits left of the cut
    if (keep > 20)
        return std::nullopt;
    Int128 whole = 0;
    for (int k = 0; k < std::min(keep, count); ++k)
        whole = whole * 10 + digits[k].digitValue();
    for (int k = count; k < keep; ++k)
        whole *= 10;
    if (keep < count) {
        // Below half stands for nothing dropped as well: neither rounds up.
        Dropped dropped = Dropped::BelowHalf;
        // With a negative keep the number is under a tenth of the last place, so it stays below
        // half and gives zero. With keep 0 the first digit itself decides.
        if (keep >= 0) {
            const int d = digits[keep].digitValue();
            if (d > 5)
                dropped = Dropped::AboveHalf;
            else if (d == 5)
                dropped = std::any_of(digits.begin() + keep + 1, digits.end(),
                                      [](QChar c) { return c != QLatin1Char('0'); })
                              ? Dropped::AboveHalf
                              : Dropped::Half;
        }
        if (roundsUp(RoundMode::HalfEven, dropped, whole % 2 != 0))
            ++whole;
    }
    return number.negative ? -whole : whole;
}

} // namespace

std::optional<Currency> Currency::tryParse(const QString &input, const FormatSettings &fs)
{
    const std::optional<DecimalText> number = readDecimal(input, fs);
    if (!number)
        return std::nullopt;
    const std::optional<Int128> value = toTenThousandths(*number);
    // Compared while still 128 bits wide, since narrowing first would hide an overflow.
    if (!value || *value > kMax || *value < kMin)
        return std::nullopt;
    return Currency(static_cast<std::int64_t>(*value));
}

QString Currency::toString(const FormatSettings &fs) const
{
    const bool neg = value_ < 0;
    const Int128 mag = neg ? -Int128(value_) : Int128(value_);
    QString out = QString::number(static_cast<unsigned long long>(mag / 10000));
    unsigned frac = static_cast<unsigned>(mag % 10000);
    if (frac != 0) {
        // Padding restores the zeros the number lost: a raw value of 10500 has frac 500, which
        // becomes "0500" and then "05", for 1.05.
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        out += fs.decimalSeparator + f;
    }
    return neg ? QLatin1Char('-') + out : out;
}

QString Currency::format(const QString &displayFormat, const FormatSettings &fs) const
{
    if (displayFormat.isEmpty())
        return toString(fs);
    // Only the first section counts; the module's formats have one.
    QString fmt = displayFormat.section(QLatin1Char(';'), 0, 0);
    const int dot = static_cast<int>(fmt.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? fmt : fmt.left(dot);
    const QString fracPart = dot < 0 ? QString() : fmt.mid(dot + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const bool intZero = intPart.contains(QLatin1Char('0'));
    const int minDecimals = static_cast<int>(fracPart.count(QLatin1Char('0')));
    const int maxDecimals = minDecimals + static_cast<int>(fracPart.count(QLatin1Char('#')));

    // A value has no more than four decimals, so further places in the format add nothing.
    const int decimals = std::min(maxDecimals, 4);
    const Int128 rounded = roundScaled(value_, 4 - decimals, RoundMode::HalfAwayFromZero);
    // The sign comes from the rounded value, so -0.004 shown with "0.00" has no minus.
    const bool neg = rounded < 0;
    const Int128 mag = neg ? -rounded : rounded;
    Int128 div = 1;
    for (int k = 0; k < decimals; ++k)
        div *= 10;
    const auto whole = static_cast<unsigned long long>(mag / div);
    QString fracDigits = decimals > 0
        ? QString::number(static_cast<unsigned long long>(mag % div)).rightJustified(decimals, QLatin1Char('0'))
        : QString();
    // Zeros in places marked # are dropped, those marked 0 stay: 1.5 under "0.0#" goes from "50"
    // to "5".
    while (fracDigits.size() > minDecimals && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);

    // Without a 0 before the point, an amount below one shows no whole digit, and zero under "#"
    // gives empty text.
    QString intDigits = whole == 0 && !intZero ? QString() : QString::number(whole);
    if (thousands)
        intDigits = groupDigits(intDigits, fs.thousandSeparator);
    QString out = intDigits;
    if (!fracDigits.isEmpty())
        out += fs.decimalSeparator + fracDigits;
    if (neg && mag != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}
