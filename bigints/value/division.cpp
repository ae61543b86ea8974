// Division with remainder of signed values.
//
// Floored division. The magnitude division truncates. When the remainder is
// non-zero and the operands' signs differ, the floor is one below the
// truncated quotient and the remainder is |d| - |r| with d's sign, so the
// remainder is zero or has the divisor's sign.
//
// Aliasing. Outputs may be the same variables as the inputs: every input is read, and
// every flag it carries noted, before an output is written.
#include <utility>

#include "bigints/bigints.h"
#include "bigints/magnitude/division.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints {

using magnitude::divideByLimb;
using magnitude::divideSmall;
using magnitude::divRemBySize;
using magnitude::fitsWordPath;

const int64_t bitLengths[32] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};

int64_t bits(uint32_t d) noexcept {
  int64_t result = 0;
  while (d >= 32) {
    result += 6;
    d >>= 6;
  }
  return result + bitLengths[d];
}

void reset(BigInt& a) {
  a.limbs.resize(1);
  a.limbs.data()[0] = 0;
  a.negative = false;
}

void unsignedDivRem(BigInt& q, uint32_t& r, const BigInt& n, uint32_t d) {
  if (d == 0) raiseDivByZeroDefect();
  r = divideByLimb(q.limbs, magnitude::of(n), d);
}

namespace {

// a < 0, without the general comparison: a set flag on a non-zero value.
inline bool isBelowZero(const BigInt& a) { return a.negative && !isZero(a); }

// Turns the truncated remainder |n| mod |d| in r into the floored one: zero
// or of d's sign. Returns whether the quotient must drop by one. d is only
// read, and must not be r.
bool floorRemainder(BigInt& r, bool nNegative, const BigInt& d) {
  bool dNegative = isBelowZero(d);
  bool rNonZero = !isZero(r);
  r.negative = nNegative && rNonZero;
  if (!rNonZero || r.negative == dNegative) return false;
  BigInt adjusted;
  unsignedSubtraction(adjusted, d, r);  // |d| - |r|, positive since |r| < |d|
  adjusted.negative = dNegative;
  r = std::move(adjusted);
  return true;
}

bool isZeroDivisor(const BigInt& d) { return magnitude::significant(d).size == 0; }

}  // namespace

void unsignedDivRem(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d) {
  if (isZeroDivisor(d)) raiseDivByZeroDefect();
  divRemBySize(&q.limbs, r.limbs, magnitude::of(n), magnitude::of(d));
}

void division(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d) {
  if (isZeroDivisor(d)) raiseDivByZeroDefect();
  if (&q == &d || &r == &d) {
    // The divisor is needed after the outputs are written, and writing them
    // changes d: the copy is the point.
    BigInt divisor = d;  // NOLINT(performance-unnecessary-copy-initialization)
    division(q, r, n, divisor);
    return;
  }
  bool nNegative = isBelowZero(n);
  bool qNegative = nNegative != isBelowZero(d);
  divRemBySize(&q.limbs, r.limbs, magnitude::of(n), magnitude::of(d));
  q.negative = qNegative;
  if (floorRemainder(r, nNegative, d)) q = q - one;
}

// mod's general form; the header's inline part has taken the non-negative
// operands of the word path by three or four limbs already.
BigInt detail::remainder(const BigInt& a, const BigInt& b) {
  std::size_t an = a.limbs.size(), bn = b.limbs.size();
  BigInt r;
  // Normalised operands that the word path divides, tested first: with
  // non-negative operands there is nothing else to settle.
  if (fitsWordPath(an, bn) && a.limbs.data()[an - 1] != 0 && b.limbs.data()[bn - 1] != 0) {
    divideSmall(nullptr, r.limbs, a.limbs.data(), an, b.limbs.data(), bn);
    if (!a.negative && !b.negative) return r;  // the remainder of magnitudes is the answer
  } else {
    if (isZeroDivisor(b)) raiseDivByZeroDefect();
    divRemBySize(nullptr, r.limbs, magnitude::of(a), magnitude::of(b));
  }
  floorRemainder(r, isBelowZero(a), b);
  return r;
}

}  // namespace bigints
