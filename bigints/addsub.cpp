// Addition and subtraction.
//
// Two layers. The magnitude forms (unsigned...) run one pass of a word
// kernel over the limbs: a 64-bit carry for addition, a borrow for
// subtraction, where the comparison first puts the larger magnitude on top so
// the kernel never borrows out of the top limb. The signed forms pick the
// magnitude form and the operand order from the two flags.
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
#include "bigints/arith.h"
#include "bigints/assert.h"
#include "bigints/bigints.h"

namespace bigints {

namespace {

// result := u - v for magnitudes with |u| >= |v| and at least as many limbs;
// returns the final borrow, after normalising.
uint32_t subtractMagnitudes(BigInt& result, const BigInt& u, const BigInt& v) {
  std::size_t lu = u.limbs.size(), lv = v.limbs.size();
  if (lu <= 4) {
    // Up to 128 bits: one subtraction of two double words, whose borrow out
    // is that of the limb loop.
    using arith::DoubleWord;
    const uint32_t* x = u.limbs.data();
    const uint32_t* y = v.limbs.data();
    DoubleWord a = (DoubleWord{arith::wordAt(x, lu, 1)} << 64) | arith::wordAt(x, lu, 0);
    DoubleWord b = (DoubleWord{arith::wordAt(y, lv, 1)} << 64) | arith::wordAt(y, lv, 0);
    result.limbs.resizeForOverwrite(4);
    result.limbs.resize(arith::storeDoubleWord(result.limbs.data(), a - b));
    result.negative = false;
    return a < b ? 1 : 0;
  }
  result.limbs.resizeForOverwrite(lu);
  uint32_t* r = result.limbs.data();
  uint32_t borrow = arith::subN(r, u.limbs.data(), v.limbs.data(), lv);
  borrow = arith::subWord(r + lv, u.limbs.data() + lv, lu - lv, borrow);
  result.negative = false;
  normalize(result);
  return borrow;
}

}  // namespace

void unsignedAddition(BigInt& result, const BigInt& x, const BigInt& y) {
  const BigInt& longer = x.limbs.size() >= y.limbs.size() ? x : y;
  const BigInt& shorter = x.limbs.size() >= y.limbs.size() ? y : x;
  std::size_t ll = longer.limbs.size(), ls = shorter.limbs.size();
  result.limbs.resizeForOverwrite(ll);
  uint32_t* r = result.limbs.data();
  uint32_t carry = arith::addN(r, longer.limbs.data(), shorter.limbs.data(), ls);
  carry = arith::addWord(r + ls, longer.limbs.data() + ls, ll - ls, carry);
  if (carry != 0) result.limbs.push_back(carry);
  result.negative = false;
}

void unsignedAdditionInt(BigInt& result, const BigInt& x, uint32_t k) {
  std::size_t lx = x.limbs.size();
  result.limbs.resizeForOverwrite(lx);
  uint32_t carry = arith::addWord(result.limbs.data(), x.limbs.data(), lx, k);
  if (carry != 0) result.limbs.push_back(carry);
  result.negative = false;
}

void unsignedSubtraction(BigInt& result, const BigInt& x, const BigInt& y) {
  int64_t r = unsignedCmp(x, y);
  if (r > 0) {
    uint32_t borrow = subtractMagnitudes(result, x, y);
    BIGINTS_ASSERT(borrow == 0);
  } else if (r < 0) {
    uint32_t borrow = subtractMagnitudes(result, y, x);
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
    uint32_t borrow = arith::subWord(result.limbs.data(), x.limbs.data(), lx, k);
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

void addition(BigInt& result, const BigInt& x, const BigInt& y) {
  if (!x.negative) {
    if (!y.negative) {
      unsignedAddition(result, x, y);
    } else {
      unsignedSubtraction(result, x, y);
    }
  } else if (!y.negative) {
    unsignedSubtraction(result, y, x);
  } else {
    unsignedAddition(result, x, y);
    result.negative = true;
  }
}

void subtraction(BigInt& result, const BigInt& x, const BigInt& y) {
  if (!x.negative) {
    if (!y.negative) {
      unsignedSubtraction(result, x, y);
    } else {
      unsignedAddition(result, x, y);
    }
  } else if (!y.negative) {
    unsignedAddition(result, x, y);
    result.negative = true;
  } else {
    unsignedSubtraction(result, y, x);
  }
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

BigInt operator+(const BigInt& x, const BigInt& y) {
  BigInt result;
  addition(result, x, y);
  return result;
}

BigInt operator-(const BigInt& x, const BigInt& y) {
  BigInt result;
  subtraction(result, x, y);
  return result;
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
