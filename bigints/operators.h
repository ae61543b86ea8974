// bigints/operators.h: the operators, conversions and stream support a C++
// programmer expects of an integer type, on top of bigints/bigints.h.
//
// The core header keeps the library's own small set of operations; this one
// adds, for a program that includes it:
// - ordering with <=> (and so !=, >, <=, >=) between two values and between
//   a value and any built-in integer, in both orders, by exact value;
// - + - * / % with built-in integer operands on either side, where / and %
//   truncate toward zero as the built-in operators do (the floored division
//   and mod of the core stay as they are);
// - the compound forms, which write into the left operand's storage, and
//   ++ and --;
// - << and >> as shl and shr (>> floors), and & | ^ ~ on the infinite
//   two's-complement form (~x == -x - 1);
// - conversions to and from uint64_t, double and the machine integers;
// - stream input and output in the stream's base, std::hash and the literal
//   suffix _big.
#ifndef BIGINTS_OPERATORS_H
#define BIGINTS_OPERATORS_H

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <type_traits>

#include "bigints/bigints.h"

namespace bigints {

// The built-in integer types an operator takes beside a BigInt: every
// integral type but bool, up to 64 bits.
template <class T>
concept BuiltinInteger =
    std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool> && (sizeof(T) <= 8);

// ----- Conversions -----------------------------------------------------------

// Truncates toward zero; a NaN or an infinity throws std::domain_error.
BigInt initBigInt(double value);

// True when a fits the type.
bool fitsInt64(const BigInt& a) noexcept;
bool fitsUint64(const BigInt& a) noexcept;
// The value; OverflowDefect "over- or underflow" when it does not fit.
int64_t toInt64(const BigInt& a);
uint64_t toUint64(const BigInt& a);
// Rounded to nearest, ties to even; +-infinity beyond the range of double.
double toDouble(const BigInt& a) noexcept;

// ----- Comparison ------------------------------------------------------------
// == and < come from the core; <=> gives the other relations. The reversed
// forms (5 < a, 5 <=> a) are the language's rewrites of these.

inline std::strong_ordering operator<=>(const BigInt& a, const BigInt& b) noexcept {
  return cmp(a, b) <=> 0;
}
template <BuiltinInteger T>
std::strong_ordering operator<=>(const BigInt& a, T b) noexcept {
  return cmp(a, b) <=> 0;
}

// ----- Arithmetic ------------------------------------------------------------

// Truncating division: a / b rounds toward zero and a % b has a's sign, so
// a == (a / b) * b + a % b. A zero divisor raises DivByZeroDefect.
BigInt operator/(const BigInt& a, const BigInt& b);
BigInt operator%(const BigInt& a, const BigInt& b);

// The compound forms write the result into x's storage, which grows only
// when it is too small; y may be x itself.
BigInt& operator+=(BigInt& x, const BigInt& y);
BigInt& operator-=(BigInt& x, const BigInt& y);
BigInt& operator/=(BigInt& x, const BigInt& y);
BigInt& operator%=(BigInt& x, const BigInt& y);

namespace detail {
void addAssign(BigInt& x, const BigInt& y, bool yNegative);
void multiplyAssign(BigInt& x, const BigInt& y);
}  // namespace detail

// Small operands add in registers, as the value forms do; the sum is formed
// before x is written, so y may be x.
inline BigInt& operator+=(BigInt& x, const BigInt& y) {
  if (!detail::smallSum(x, x, y, y.negative)) detail::addAssign(x, y, y.negative);
  return x;
}
inline BigInt& operator-=(BigInt& x, const BigInt& y) {
  if (!detail::smallSum(x, x, y, !y.negative)) detail::addAssign(x, y, !y.negative);
  return x;
}

// Products of up to four limbs in place, as in the value form.
inline BigInt& operator*=(BigInt& x, const BigInt& y) {
  if (!detail::smallProductOf(x, x, y)) detail::multiplyAssign(x, y);
  return x;
}

BigInt& operator++(BigInt& x);
BigInt& operator--(BigInt& x);
inline BigInt operator++(BigInt& x, int) {
  BigInt old = x;
  ++x;
  return old;
}
inline BigInt operator--(BigInt& x, int) {
  BigInt old = x;
  --x;
  return old;
}

// Mixed operands: the built-in integer becomes a BigInt of one or two
// limbs, held inline, and the BigInt form runs.
template <BuiltinInteger T>
BigInt operator+(const BigInt& a, T b) {
  return a + initBigInt(b);
}
template <BuiltinInteger T>
BigInt operator+(T a, const BigInt& b) {
  return initBigInt(a) + b;
}
template <BuiltinInteger T>
BigInt operator-(const BigInt& a, T b) {
  return a - initBigInt(b);
}
template <BuiltinInteger T>
BigInt operator-(T a, const BigInt& b) {
  return initBigInt(a) - b;
}
template <BuiltinInteger T>
BigInt operator*(const BigInt& a, T b) {
  return a * initBigInt(b);
}
template <BuiltinInteger T>
BigInt operator*(T a, const BigInt& b) {
  return initBigInt(a) * b;
}
template <BuiltinInteger T>
BigInt operator/(const BigInt& a, T b) {
  return a / initBigInt(b);
}
template <BuiltinInteger T>
BigInt operator/(T a, const BigInt& b) {
  return initBigInt(a) / b;
}
template <BuiltinInteger T>
BigInt operator%(const BigInt& a, T b) {
  return a % initBigInt(b);
}
template <BuiltinInteger T>
BigInt operator%(T a, const BigInt& b) {
  return initBigInt(a) % b;
}
template <BuiltinInteger T>
BigInt& operator+=(BigInt& x, T y) {
  return x += initBigInt(y);
}
template <BuiltinInteger T>
BigInt& operator-=(BigInt& x, T y) {
  return x -= initBigInt(y);
}
template <BuiltinInteger T>
BigInt& operator*=(BigInt& x, T y) {
  return x *= initBigInt(y);
}
template <BuiltinInteger T>
BigInt& operator/=(BigInt& x, T y) {
  return x /= initBigInt(y);
}
template <BuiltinInteger T>
BigInt& operator%=(BigInt& x, T y) {
  return x %= initBigInt(y);
}

// ----- Shifts ----------------------------------------------------------------
// As shl and shr: >> floors, and a negative count raises RangeDefect.

inline BigInt operator<<(const BigInt& x, int64_t count) { return shl(x, count); }
inline BigInt operator>>(const BigInt& x, int64_t count) { return shr(x, count); }
BigInt& operator<<=(BigInt& x, int64_t count);
BigInt& operator>>=(BigInt& x, int64_t count);
// A floating-point count does not compile, as for the built-in shifts.
template <std::floating_point T>
BigInt operator<<(const BigInt&, T) = delete;
template <std::floating_point T>
BigInt operator>>(const BigInt&, T) = delete;
template <std::floating_point T>
BigInt& operator<<=(BigInt&, T) = delete;
template <std::floating_point T>
BigInt& operator>>=(BigInt&, T) = delete;

// ----- Bitwise operators -----------------------------------------------------
// On the infinite two's-complement form: a negative value has infinitely
// many one bits above its magnitude's. A zero with the flag set is zero.

BigInt operator&(const BigInt& x, const BigInt& y);
BigInt operator|(const BigInt& x, const BigInt& y);
BigInt operator^(const BigInt& x, const BigInt& y);
BigInt operator~(const BigInt& x);
BigInt& operator&=(BigInt& x, const BigInt& y);
BigInt& operator|=(BigInt& x, const BigInt& y);
BigInt& operator^=(BigInt& x, const BigInt& y);
template <BuiltinInteger T>
BigInt operator&(const BigInt& a, T b) {
  return a & initBigInt(b);
}
template <BuiltinInteger T>
BigInt operator&(T a, const BigInt& b) {
  return initBigInt(a) & b;
}
template <BuiltinInteger T>
BigInt operator|(const BigInt& a, T b) {
  return a | initBigInt(b);
}
template <BuiltinInteger T>
BigInt operator|(T a, const BigInt& b) {
  return initBigInt(a) | b;
}
template <BuiltinInteger T>
BigInt operator^(const BigInt& a, T b) {
  return a ^ initBigInt(b);
}
template <BuiltinInteger T>
BigInt operator^(T a, const BigInt& b) {
  return initBigInt(a) ^ b;
}
template <BuiltinInteger T>
BigInt& operator&=(BigInt& x, T y) {
  return x &= initBigInt(y);
}
template <BuiltinInteger T>
BigInt& operator|=(BigInt& x, T y) {
  return x |= initBigInt(y);
}
template <BuiltinInteger T>
BigInt& operator^=(BigInt& x, T y) {
  return x ^= initBigInt(y);
}

// ----- Streams ---------------------------------------------------------------
// out << a (declared in the core) honours std::hex, std::oct, std::showbase,
// std::showpos, std::uppercase, the field width, the fill and the
// adjustment; a negative value is written as "-" and its magnitude, so
// std::hex << -255 is "-ff".
//
// in >> a skips white space (unless std::noskipws), then reads an optional
// sign and digits in the stream's base: with std::hex an optional 0x or 0X
// first, with the base field cleared a C++ prefix (0x, 0 for octal) picks
// the base. Input without a digit sets failbit and leaves a unchanged.
std::istream& operator>>(std::istream& in, BigInt& a);

// ----- Literals --------------------------------------------------------------

namespace literals {
// 123456789012345678901234567890_big, 0xFFFF'FFFF'FFFF'FFFF'FFFF_big: the
// prefixes 0x, 0b and 0 and the digit separator ' as in C++.
BigInt operator""_big(const char* text);
}  // namespace literals

namespace detail {
std::size_t hashValue(const BigInt& a) noexcept;
}  // namespace detail

}  // namespace bigints

// An unbounded, signed, exact integer type. min() and max() are zero, as
// for every type without bounds.
template <>
struct std::numeric_limits<bigints::BigInt> {
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = true;
  static constexpr bool is_exact = true;
  static constexpr bool is_bounded = false;
  static constexpr bool is_modulo = false;
  static constexpr bool has_infinity = false;
  static constexpr bool has_quiet_NaN = false;
  static constexpr bool has_signaling_NaN = false;
  static constexpr bool traps = false;
  static constexpr bool tinyness_before = false;
  static constexpr bool is_iec559 = false;
  static constexpr int radix = 2;
  static constexpr int digits = 0;
  static constexpr int digits10 = 0;
  static constexpr int max_digits10 = 0;
  static constexpr int min_exponent = 0;
  static constexpr int min_exponent10 = 0;
  static constexpr int max_exponent = 0;
  static constexpr int max_exponent10 = 0;
  static constexpr std::float_denorm_style has_denorm = std::denorm_absent;
  static constexpr bool has_denorm_loss = false;
  static constexpr std::float_round_style round_style = std::round_toward_zero;
  static bigints::BigInt min() { return 0; }
  static bigints::BigInt max() { return 0; }
  static bigints::BigInt lowest() { return 0; }
  static bigints::BigInt epsilon() { return 0; }
  static bigints::BigInt round_error() { return 0; }
  static bigints::BigInt infinity() { return 0; }
  static bigints::BigInt quiet_NaN() { return 0; }
  static bigints::BigInt signaling_NaN() { return 0; }
  static bigints::BigInt denorm_min() { return 0; }
};

// Equal values hash alike; every zero hashes as the one zero.
template <>
struct std::hash<bigints::BigInt> {
  std::size_t operator()(const bigints::BigInt& a) const noexcept {
    return bigints::detail::hashValue(a);
  }
};

#endif  // BIGINTS_OPERATORS_H
