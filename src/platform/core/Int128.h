// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <type_traits>

// A signed 128-bit integer in two's complement over two 64-bit halves, with the arithmetic
// of the built-in one: wrapping +, -, *, division and remainder truncated towards zero. It
// serves the exact money arithmetic where the compiler has no 128-bit type (32-bit x86).
class WideInteger {
public:
    constexpr WideInteger() = default;
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    constexpr WideInteger(T v) // NOLINT: converts like the built-in integers do
        : lo_(static_cast<std::uint64_t>(v)), hi_(signExtension(v))
    {
    }
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    explicit constexpr operator T() const
    {
        return static_cast<T>(lo_);
    }

    friend constexpr bool operator==(const WideInteger &a, const WideInteger &b)
    {
        return a.lo_ == b.lo_ && a.hi_ == b.hi_;
    }
    friend constexpr bool operator<(const WideInteger &a, const WideInteger &b)
    {
        const auto ah = static_cast<std::int64_t>(a.hi_), bh = static_cast<std::int64_t>(b.hi_);
        return ah != bh ? ah < bh : a.lo_ < b.lo_;
    }
    friend constexpr bool operator!=(const WideInteger &a, const WideInteger &b) { return !(a == b); }
    friend constexpr bool operator>(const WideInteger &a, const WideInteger &b) { return b < a; }
    friend constexpr bool operator<=(const WideInteger &a, const WideInteger &b) { return !(b < a); }
    friend constexpr bool operator>=(const WideInteger &a, const WideInteger &b) { return !(a < b); }

    friend constexpr WideInteger operator+(const WideInteger &a, const WideInteger &b)
    {
        WideInteger r;
        r.lo_ = a.lo_ + b.lo_;
        r.hi_ = a.hi_ + b.hi_ + (r.lo_ < a.lo_ ? 1 : 0);
        return r;
    }
    constexpr WideInteger operator-() const
    {
        WideInteger r;
        r.lo_ = ~lo_ + 1;
        r.hi_ = ~hi_ + (r.lo_ == 0 ? 1 : 0);
        return r;
    }
    friend constexpr WideInteger operator-(const WideInteger &a, const WideInteger &b) { return a + -b; }
    friend constexpr WideInteger operator*(const WideInteger &a, const WideInteger &b)
    {
        // The low halves' full product from 32-bit pieces; the cross terms only reach the
        // high half.
        const std::uint64_t a0 = a.lo_ & 0xffffffffu, a1 = a.lo_ >> 32;
        const std::uint64_t b0 = b.lo_ & 0xffffffffu, b1 = b.lo_ >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
        WideInteger r;
        r.lo_ = (middle << 32) | (p00 & 0xffffffffu);
        r.hi_ = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32) + a.hi_ * b.lo_ + a.lo_ * b.hi_;
        return r;
    }
    friend constexpr WideInteger operator/(const WideInteger &a, const WideInteger &b) { return divide(a, b, false); }
    friend constexpr WideInteger operator%(const WideInteger &a, const WideInteger &b) { return divide(a, b, true); }
    friend constexpr WideInteger operator&(const WideInteger &a, const WideInteger &b)
    {
        WideInteger r;
        r.lo_ = a.lo_ & b.lo_;
        r.hi_ = a.hi_ & b.hi_;
        return r;
    }

    constexpr WideInteger &operator+=(const WideInteger &b) { return *this = *this + b; }
    constexpr WideInteger &operator-=(const WideInteger &b) { return *this = *this - b; }
    constexpr WideInteger &operator*=(const WideInteger &b) { return *this = *this * b; }
    constexpr WideInteger &operator/=(const WideInteger &b) { return *this = *this / b; }
    constexpr WideInteger &operator++() { return *this += 1; }
    constexpr WideInteger &operator--() { return *this -= 1; }

private:
    template <typename T>
    static constexpr std::uint64_t signExtension(T v)
    {
        if constexpr (std::is_signed_v<T>)
            return v < 0 ? ~std::uint64_t{0} : 0;
        else
            return 0;
    }
    constexpr bool negative() const { return static_cast<std::int64_t>(hi_) < 0; }
    constexpr bool bit(int i) const { return ((i < 64 ? lo_ >> i : hi_ >> (i - 64)) & 1) != 0; }
    constexpr void shiftLeftOne()
    {
        hi_ = (hi_ << 1) | (lo_ >> 63);
        lo_ <<= 1;
    }
    constexpr bool unsignedLess(const WideInteger &b) const { return hi_ != b.hi_ ? hi_ < b.hi_ : lo_ < b.lo_; }
    // Long division of the magnitudes; the quotient takes the sign of a * b and the remainder
    // the sign of a. Division by zero is undefined, as for the built-in type.
    static constexpr WideInteger divide(const WideInteger &a, const WideInteger &b, bool remainder)
    {
        const WideInteger n = a.negative() ? -a : a;
        const WideInteger d = b.negative() ? -b : b;
        WideInteger q, r;
        for (int i = 127; i >= 0; --i) {
            r.shiftLeftOne();
            r.lo_ |= n.bit(i) ? 1 : 0;
            q.shiftLeftOne();
            if (!r.unsignedLess(d)) {
                r = r - d;
                q.lo_ |= 1;
            }
        }
        if (remainder)
            return a.negative() ? -r : r;
        return a.negative() != b.negative() ? -q : q;
    }

    std::uint64_t lo_ = 0;
    std::uint64_t hi_ = 0;
};

// The exact 128-bit integer of the money arithmetic: the compiler's own where it has one.
#if defined(__SIZEOF_INT128__)
using Int128 = __int128;
#else
using Int128 = WideInteger;
#endif
