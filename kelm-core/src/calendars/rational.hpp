// Exact fractions over 128-bit integers, kept in lowest terms with a positive
// denominator after every operation. The Tibetan arithmetic uses them so that
// every platform computes the same days.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

namespace kelm::detail {

__extension__ typedef __int128 Int128;

class Rational {
 public:
  constexpr Rational(Int128 num = 0, Int128 den = 1) : num_(num), den_(den) { reduce(); }

  constexpr Int128 num() const { return num_; }
  constexpr Int128 den() const { return den_; }

  // Cross-reducing before multiplying keeps every product as small as the
  // reduced result allows.
  friend constexpr Rational operator*(Rational a, Rational b) {
    const Int128 g1 = gcd(a.num_, b.den_);
    const Int128 g2 = gcd(b.num_, a.den_);
    return Rational((a.num_ / g1) * (b.num_ / g2), (a.den_ / g2) * (b.den_ / g1));
  }

  friend constexpr Rational operator+(Rational a, Rational b) {
    const Int128 g = gcd(a.den_, b.den_);
    const Int128 bd = b.den_ / g;
    return Rational(a.num_ * bd + b.num_ * (a.den_ / g), a.den_ * bd);
  }

  friend constexpr Rational operator-(Rational a, Rational b) {
    return a + Rational(-b.num_, b.den_);
  }

  friend constexpr bool operator==(Rational, Rational) = default;

  // Largest integer not above the fraction.
  constexpr Int128 floor() const {
    const Int128 q = num_ / den_;
    return (num_ % den_ != 0 && num_ < 0) ? q - 1 : q;
  }

  // The fraction minus its floor, in [0, 1).
  constexpr Rational fraction() const { return *this - Rational(floor()); }

 private:
  static constexpr Int128 abs(Int128 v) { return v < 0 ? -v : v; }

  // Euclid's steps while a value needs more than 64 bits, then one more
  // step in 64 bits (the numerators are far larger than the denominators),
  // then the binary algorithm on the small remainder.
  static constexpr Int128 gcd(Int128 a, Int128 b) {
    a = abs(a);
    b = abs(b);
    constexpr Int128 k64 = Int128{1} << 64;
    while (b != 0 && (a >= k64 || b >= k64)) {
      const Int128 r = a % b;
      a = b;
      b = r;
    }
    auto x = static_cast<std::uint64_t>(a);
    auto y = static_cast<std::uint64_t>(b);
    if (x < y) std::swap(x, y);
    if (y != 0) x %= y;
    return gcd64(x, y);
  }

  // Binary (Stein's) algorithm: shifts and subtractions instead of divisions.
  static constexpr Int128 gcd64(std::uint64_t x, std::uint64_t y) {
    if (x == 0 || y == 0) return (x | y) == 0 ? 1 : Int128{x | y};
    const int shift = std::countr_zero(x | y);
    x >>= std::countr_zero(x);
    do {
      y >>= std::countr_zero(y);
      if (x > y) std::swap(x, y);
      y -= x;
    } while (y != 0);
    return Int128{x << shift};
  }

  constexpr void reduce() {
    if (den_ < 0) {
      num_ = -num_;
      den_ = -den_;
    }
    const Int128 g = gcd(num_, den_);
    num_ /= g;
    den_ /= g;
  }

  Int128 num_;
  Int128 den_;
};

}  // namespace kelm::detail
