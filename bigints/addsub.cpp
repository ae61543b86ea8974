// Addition and subtraction.
//
// Two layers. The magnitude forms (unsigned...) run one pass of a word
// kernel over the limbs, two limbs per step: a carry for addition, a borrow
// for subtraction, where the comparison first puts the larger magnitude on
// top so the kernel never borrows out of the top limb. Sums of one-word
// operands and differences of up to four limbs are taken in one machine
// operation on 64- and 128-bit words instead, which yields the same limbs
// and the same final borrow. A sum's storage is sized once with room for
// the carry limb. The signed forms pick the magnitude form and the operand
// order from the two flags.
//
// Invariants: the addition kernels clear the flag and leave a normalised sum
// for normalised operands, so they skip normalisation; the subtraction kernels
// normalise and produce a zero only as a copy of `zero`, flag clear. A zero
// magnitude with the flag set arises only through negation (unary minus,
// subtractionInt's closing negate, the sum of two flagged zeros) and reads as
// zero everywhere.
//
// The final borrow of every subtraction must be zero. It can only be non-zero
// when the comparison was misled by a zero limb at the top of an operand, so
// the assertions below are what catch a non-normalised operand.
#include "bigints/assert.h"
#include "bigints/bigints.h"
#include "bigints/internal/kernels.h"

namespace bigints {

namespace {

using kernels::DoubleWord;

// The storage to ask for before a sum of n limbs: n + 1, so that a carry
// out of the top limb is written in place, unless the storage holds exactly
// n limbs already (a full inline block), where a carry is rare and a larger
// block would cost every sum an allocation.
[[gnu::always_inline]] inline std::size_t roomForCarry(const LimbVector& storage, std::size_t n) {
  return storage.capacity() == n ? n : n + 1;
}

// The sum's length: n limbs, and one more holding the carry when there is
// one. Both lengths are within the room asked for, so nothing is zeroed.
// Where the room is there, the carry limb is written whatever its value and
// the length follows from it without a branch: the carry out of random
// operands is as likely as not.
[[gnu::always_inline]] inline void setLengthWithCarry(LimbVector& limbs, std::size_t n,
                                                      uint32_t carry) {
  if (limbs.size() > n) {
    limbs.data()[n] = carry;
    limbs.resizeForOverwrite(n + (carry != 0 ? 1 : 0));
  } else if (carry == 0) {
    limbs.resizeForOverwrite(n);
  } else {
    limbs.push_back(carry);
  }
}

// Up to four limbs, a magnitude is one double word.
[[gnu::always_inline]] inline DoubleWord doubleWordOf(const BigInt& a) {
  const uint32_t* x = a.limbs.data();
  std::size_t n = a.limbs.size();
  return (DoubleWord{detail::wordAt(x, n, 1)} << 64) | detail::wordAt(x, n, 0);
}

// result := a - b for magnitudes of up to four limbs, normalised; returns
// the borrow out of the top, which is that of the limb loop.
uint32_t subtractDoubleWords(BigInt& result, DoubleWord a, DoubleWord b) {
  result.limbs.resizeForOverwrite(4);
  result.limbs.resize(detail::storeDoubleWord(result.limbs.data(), a - b));
  result.negative = false;
  return a < b ? 1 : 0;
}

// result := u - v for magnitudes with |u| >= |v| and at least as many limbs,
// of which u has more than four; returns the final borrow, after
// normalising.
uint32_t subtractMagnitudes(BigInt& result, const BigInt& u, const BigInt& v) {
  std::size_t lu = u.limbs.size(), lv = v.limbs.size();
  result.limbs.resizeForOverwrite(lu);
  uint32_t* r = result.limbs.data();
  uint32_t borrow = kernels::subLL(r, u.limbs.data(), lu, v.limbs.data(), lv);
  result.negative = false;
  normalize(result);
  return borrow;
}

}  // namespace

void unsignedAddition(BigInt& result, const BigInt& x, const BigInt& y) {
  const BigInt& longer = x.limbs.size() >= y.limbs.size() ? x : y;
  const BigInt& shorter = x.limbs.size() >= y.limbs.size() ? y : x;
  std::size_t ll = longer.limbs.size(), ls = shorter.limbs.size();
  result.negative = false;
  if (ll <= 2) {
    // One word each: the sum and its carry in one double word, stored as
    // three limbs, of which the loop's length keeps ll or ll + 1.
    kernels::Word a = detail::wordAt(longer.limbs.data(), ll, 0);
    kernels::Word b = detail::wordAt(shorter.limbs.data(), ls, 0);
    DoubleWord sum = DoubleWord{a} + b;
    result.limbs.resizeForOverwrite(4);
    uint32_t* r = result.limbs.data();
    kernels::storePair(r, static_cast<kernels::Word>(sum));
    r[2] = static_cast<uint32_t>(sum >> 64);
    result.limbs.resizeForOverwrite(ll + (r[ll] != 0 ? 1 : 0));
    return;
  }
  result.limbs.resizeForOverwrite(roomForCarry(result.limbs, ll));
  uint32_t* r = result.limbs.data();
  uint32_t carry = kernels::addLL(r, longer.limbs.data(), ll, shorter.limbs.data(), ls);
  setLengthWithCarry(result.limbs, ll, carry);
}

void unsignedAdditionInt(BigInt& result, const BigInt& x, uint32_t k) {
  std::size_t lx = x.limbs.size();
  result.limbs.resizeForOverwrite(roomForCarry(result.limbs, lx));
  uint32_t carry = kernels::addLW(result.limbs.data(), x.limbs.data(), lx, k);
  setLengthWithCarry(result.limbs, lx, carry);
  result.negative = false;
}

void unsignedSubtraction(BigInt& result, const BigInt& x, const BigInt& y) {
  std::size_t lx = x.limbs.size(), ly = y.limbs.size();
  int64_t r;
  uint32_t borrow = 0;
  if (lx <= 4 && ly <= 4) {
    // The order of unsignedCmp: limb counts first, then the magnitudes,
    // which for equal counts order as their double words do.
    DoubleWord a = doubleWordOf(x), b = doubleWordOf(y);
    r = lx != ly ? static_cast<int64_t>(lx) - static_cast<int64_t>(ly) : (a > b) - (a < b);
    if (r > 0) borrow = subtractDoubleWords(result, a, b);
    if (r < 0) borrow = subtractDoubleWords(result, b, a);
  } else {
    r = unsignedCmp(x, y);
    if (r > 0) borrow = subtractMagnitudes(result, x, y);
    if (r < 0) borrow = subtractMagnitudes(result, y, x);
  }
  if (r > 0) {
    BIGINTS_ASSERT(borrow == 0);
  } else if (r < 0) {
    BIGINTS_ASSERT(borrow == 0);
    negate(result);
  } else {
    result = zero;
  }
}

void unsignedSubtractionInt(BigInt& result, const BigInt& x, uint32_t k) {
  int64_t r = unsignedCmp(x, k);
  if (r > 0) {
    std::size_t lx = x.limbs.size();
    result.limbs.resizeForOverwrite(lx);
    uint32_t borrow = kernels::subLW(result.limbs.data(), x.limbs.data(), lx, k);
    result.negative = false;
    normalize(result);
    BIGINTS_ASSERT(borrow == 0);
  } else if (r < 0) {
    uint32_t x0 = x.limbs.empty() ? 0 : x.limbs.data()[0];  // no limbs reads as zero
    result.limbs = LimbVector(k - x0);
    result.negative = true;
  } else {
    result = zero;
  }
}

// x + y', where y' is y's magnitude with the flag yNegative: equal flags add
// the magnitudes and keep the flag; different ones take the negative
// operand's magnitude from the positive one's. Each magnitude form is called
// from one place only, so that the debug information gives every call its
// line (a compiler may merge two calls of one function into a single call
// without one).
void signedSum(BigInt& result, const BigInt& x, const BigInt& y, bool yNegative) {
  if (x.negative == yNegative) {
    unsignedAddition(result, x, y);
    result.negative = x.negative;
  } else {
    const BigInt& positive = x.negative ? y : x;
    const BigInt& negative = x.negative ? x : y;
    unsignedSubtraction(result, positive, negative);
  }
}

void addition(BigInt& result, const BigInt& x, const BigInt& y) {
  signedSum(result, x, y, y.negative);
}

void subtraction(BigInt& result, const BigInt& x, const BigInt& y) {
  signedSum(result, x, y, !y.negative);
}

// m is |k| as a word, so k = -2^31 is in range.
void subtractionInt(BigInt& result, const BigInt& x, int32_t k) {
  uint32_t m = ~static_cast<uint32_t>(k) + 1;
  if (isZero(x)) {
    result = -initBigInt(k);
  } else if (x.negative) {
    if (k < 0) {
      unsignedSubtractionInt(result, x, m);
    } else {
      unsignedAdditionInt(result, x, static_cast<uint32_t>(k));
    }
    negate(result);
  } else if (k < 0) {
    unsignedAdditionInt(result, x, m);
  } else {
    unsignedSubtractionInt(result, x, static_cast<uint32_t>(k));
  }
}

BigInt operator-(const BigInt& x) {
  BigInt result = x;
  negate(result);
  return result;
}

void dec(BigInt& value, int64_t amount) {
  if (amount >= INT32_MIN && amount <= INT32_MAX) {
    BigInt copy = value;
    subtractionInt(value, copy, static_cast<int32_t>(amount));
  } else {
    value = value - initBigInt(amount);
  }
}

}  // namespace bigints
