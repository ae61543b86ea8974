// The magnitude layer: the unsigned algorithms, over limb arrays, with no
// sign anywhere. The signed forms of the public header (bigints/value/)
// pick the operands and set the flags; the
// functions here compute |x| + |y|, |x|·|y|, the quotient and remainder of
// magnitudes, and so on, and write the limbs of the result into a LimbVector
// given to them. Below them are the word kernels (kernels/kernels.h).
//
// Each operation has one dispatcher, which chooses its method by operand
// size; the sizes are in magnitude/thresholds.h. The methods for long
// operands hang off the dispatchers multiplyWords (the recursive entry of
// the long products) and divRem.
//
// Where the signed forms call a dispatcher, it is an inline function in the
// operation's header (addsub.h, multiply.h, division.h, shift.h, text.h)
// that both the function declared here and the signed forms call, so that
// the signed forms reach the short paths without a call.
//
// Conventions: a Magnitude is a read-only view of limbs; an output
// LimbVector is overwritten whole. Unless a function says otherwise, its
// operands are significant (no zero limb on top), its result is too, and
// the output may be the storage of an operand.
#ifndef BIGINTS_MAGNITUDE_H
#define BIGINTS_MAGNITUDE_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bigints/bigints.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/digits.h"

namespace bigints::magnitude {

using detail::DoubleWord;
using detail::Limb;
using detail::Word;

// `size` limbs at `limbs`, least significant first.
struct Magnitude {
  const Limb* limbs;
  std::size_t size;
};

// All of a's limbs.
inline Magnitude of(const BigInt& a) noexcept { return {a.limbs.data(), a.limbs.size()}; }
// a's significant limbs: none for zero, also for a zero of several limbs.
inline Magnitude significant(const BigInt& a) noexcept {
  return {a.limbs.data(), kernels::significantLimbs(a.limbs.data(), a.limbs.size())};
}

// The number of significant bits of x; 0 for a zero x, also one of several
// limbs.
inline uint64_t bitLength(Magnitude x) noexcept {
  std::size_t n = kernels::significantLimbs(x.limbs, x.size);
  if (n == 0) return 0;
  return 32 * uint64_t{n} - static_cast<uint64_t>(std::countl_zero(x.limbs[n - 1]));
}

// Drops zero limbs at the top, keeping at least one: the normalisation of a
// result.
inline void normalize(LimbVector& limbs) {
  std::size_t n = kernels::significantLimbs(limbs.data(), limbs.size());
  limbs.resize(n == 0 ? 1 : n);
}

// Makes limbs the single limb 0 without allocating (every sequence has room
// for one limb): what an operation leaves in an output it had half written
// when an allocation failed.
inline void setZero(LimbVector& limbs) noexcept {
  limbs.clear();
  limbs.data()[0] = 0;
  limbs.resizeForOverwrite(1);
}

// ----- Comparison (compare.cpp) --------------------------------------------------

// The sign of x - y: the difference of the limb counts, else of the first
// differing limbs from the top. A value with more limbs counts as larger,
// significant or not.
int64_t compare(Magnitude x, Magnitude y) noexcept;

// ----- Addition and subtraction (addsub.cpp) ---------------------------------------
// The output must not be the storage of an operand. Operands need not be
// significant; the result then has as many limbs as the longer, and one
// more for a carry.

// out := x + y.
void add(LimbVector& out, Magnitude x, Magnitude y);
// out := x + k.
void addLimb(LimbVector& out, Magnitude x, Limb k);
// out := x - y for x at least y in compare's order, normalised; returns the
// borrow out of the top limb, which is 0 unless a zero limb on top of y
// misled that order.
Limb subtract(LimbVector& out, Magnitude x, Magnitude y);
// out := x - k for x larger than k, normalised; returns the borrow out.
Limb subtractLimb(LimbVector& out, Magnitude x, Limb k);

// ----- Multiplication (multiply.cpp) -------------------------------------------

// out := x·y, normalised; x and y have at least one limb each.
void multiply(LimbVector& out, Magnitude x, Magnitude y);

// The long products on words (pairs of limbs, kernels/kernels.h): r[0 ..
// xn+yn) := x[0..xn)·y[0..yn), counts in words, xn >= yn >= 1, with
// scratch of scratchWords(xn) words. r must not overlap x, y or scratch.
// The dispatcher of the methods by size: the schoolbook rows, Karatsuba,
// slices of an uneven product; the methods for larger operands go here.
void multiplyWords(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                   Limb* scratch);
// r[0..2n) := x[0..n)^2, the same for a square.
void squareWords(Limb* r, const Limb* x, std::size_t n, Limb* scratch);
// The scratch, in words, that multiplyWords and squareWords may use for
// operands of at most n words.
constexpr std::size_t scratchWords(std::size_t n) { return 5 * n + 64; }
// The methods, for the calibration and for methods built on them: the
// schoolbook rows, and one Karatsuba split whose parts go back to the
// dispatcher (xn >= yn > ceil(xn/2)).
void multiplyRows(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn);
void squareRows(Limb* r, const Limb* x, std::size_t n);
void karatsuba(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
               Limb* scratch);
void karatsubaSquare(Limb* r, const Limb* x, std::size_t n, Limb* scratch);

// ----- Division (division.cpp) ---------------------------------------------------

// q := n div d, normalised, returning n mod d; d != 0. n need not be
// significant.
Limb divRemLimb(LimbVector& q, Magnitude n, Limb d);
// *q := n div d (skipped when q is null) and r := n mod d, both normalised;
// d != 0. Operands need not be significant. The dispatcher of the methods
// by size: degenerate shapes, one limb, the word path, the long division;
// the methods for larger operands go here.
void divRem(LimbVector* q, LimbVector& r, Magnitude n, Magnitude d);
// q := n div d, normalised, d != 0, without the remainder where the
// quotient allows (a quotient of one word from the operands' top bits).
// Operands need not be significant.
void divide(LimbVector& q, Magnitude n, Magnitude d);
// The long division ("The long division" in division.cpp), for n of nn and
// d of dn significant limbs, nn >= dn >= 2: *q := the quotient (2k limbs,
// k the digit count; skipped when q is null) and r := the remainder (dn
// limbs), neither normalised. Outputs may share storage with the operands.
void divRemLong(LimbVector* q, LimbVector& r, Magnitude n, Magnitude d);

// ----- Shifts (shift.cpp) ---------------------------------------------------------
// Operands need not be significant: zero limbs on top are ignored.

// out := x·2^count; [0] for a zero x.
void shiftLeft(LimbVector& out, Magnitude x, uint64_t count);
// out := floor(x / 2^count), or the ceiling when roundUp: one more when set
// bits were shifted out. [0] or [1] when the count passes every limb.
void shiftRight(LimbVector& out, Magnitude x, uint64_t count, bool roundUp);

// ----- Greatest common divisor (gcd.cpp, gcd_halfgcd.cpp) ---------------------------

// The number of zero bits below the lowest set bit of x; 32 per limb for a
// zero x.
inline int64_t trailingZeroBits(Magnitude x) {
  int64_t count = 0;
  for (std::size_t i = 0; i < x.size; ++i) {
    if (x.limbs[i] != 0) return count + std::countr_zero(x.limbs[i]);
    count += 32;
  }
  return count;
}

// out := gcd(a, b) for non-zero a and b. The dispatcher of the methods by
// size: the binary loop on words, Lehmer's rounds, and the half-gcd
// reductions (gcdByHalfGcd) while the shorter operand has kGcdLimbs limbs
// or more.
void gcd(LimbVector& out, Magnitude a, Magnitude b);
// out := gcd(a, b) for any magnitudes (need not be significant; gcd(0, 0)
// = 0): while the shorter has at least gcdLimbs limbs, one half-gcd
// reduction (recursing down to baseLimbs limbs) or one division step, then
// gcd on what is left (gcd_halfgcd.cpp). The same result whatever the
// thresholds, which tests lower.
void gcdByHalfGcd(LimbVector& out, Magnitude a, Magnitude b, std::size_t gcdLimbs,
                  std::size_t baseLimbs);
// The same by Lehmer's method for a or b wider than 127 bits, with the
// rounds on word pairs from pairWords words on: for the calibration.
void gcdLehmer(LimbVector& out, Magnitude a, Magnitude b, std::size_t pairWords);

// ----- Text (text.cpp, parse.cpp, text_power_of_two.cpp) --------------------------

// The digits of a non-zero x in base 2..36, most significant first, without
// leading zeros. The cost grows with the square of x's length: toString
// takes long values by divide and conquer (text_recursive.h).
std::string toText(Magnitude x, int64_t base);
// out := the value of digits, one or more digits of base 2..36 (letters in
// either case, nothing else), normalised. The cost grows with the square of
// the length: initBigInt takes long texts by divide and conquer.
void fromText(LimbVector& out, std::string_view digits, int64_t base);
// True when c is a digit of base (either case for letters): a look-up,
// inline, as the checks of a text run it on every character.
inline bool isDigitOf(char c, int64_t base) {
  return digitValueOf(c) < static_cast<uint32_t>(base);
}
// A character as an error message shows it, between single quotes: itself
// when printable, otherwise a hex escape, so that a control byte or a
// fragment of a multi-byte character never lands raw in a message.
std::string quoted(char c);
// Throws the std::invalid_argument for text that holds c, no digit of base,
// at position: "invalid digit 'c' at position p for base b" for a digit too
// large for the base, "invalid character ..." for anything else.
[[noreturn]] void rejectCharacter(char c, std::size_t position, int64_t base);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_H
