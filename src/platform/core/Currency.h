// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"

#include <QString>
#include <cstdint>
#include <optional>

// The ways amounts are rounded to fewer decimals or to whole numbers.
enum class RoundMode {
    HalfEven,         // ties to the even neighbour, as the toolkit's Round and its conversions
    HalfAwayFromZero, // ties away from zero, as display formats show amounts
    AwayFromZero,     // any fraction away from zero, as whole euros are handed over
};

// x rounded to a whole number as mode says. Beyond what 64 bits hold (NaN and the infinities
// included): ERangeError.
std::int64_t roundToWhole(long double x, RoundMode mode);

// A money value: a signed 64-bit count of ten-thousandths of the unit.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    // Out of range: ERangeError.
    static constexpr Currency fromUnits(std::int64_t units)
    {
        constexpr std::int64_t limit = INT64_MAX / 10000;
        if (units > limit || units < -limit)
            throw ERangeError(QStringLiteral("Value out of range"));
        return Currency(units * 10000);
    }
    // Rounded to four decimals, ties to the even neighbour. Out of range: EConvertError.
    static Currency fromLongDouble(long double value);

    constexpr std::int64_t raw() const { return value_; }
    // Whole units, rounded as mode says.
    std::int64_t roundedUnits(RoundMode mode) const;
    long double toLongDouble() const { return static_cast<long double>(value_) / 10000.0L; }

    // Text as typed: optional blanks, sign, digits with the decimal separator, an optional
    // exponent. Decimal rounding is exact (ties to even). Nothing else is accepted.
    static std::optional<Currency> tryParse(const QString &text, const FormatSettings &fs = formatSettings());

    // General form: up to four decimals, trailing zeros dropped, no thousands separators.
    QString toString(const FormatSettings &fs = formatSettings()) const;
    // A display format of the toolkit: "0", "#,0", "#,##0.00" and the like. Rounds half
    // away from zero to the number of decimals the format shows.
    QString format(const QString &displayFormat, const FormatSettings &fs = formatSettings()) const;

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.value_ <=> b.value_; }

private:
    constexpr explicit Currency(std::int64_t v) : value_(v) {}
    std::int64_t value_ = 0;
};
