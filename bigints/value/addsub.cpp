// Addition and subtraction of signed values.
//
// The signed forms pick the magnitude form (magnitude/addsub.h) and the
// operand order from the two flags; the comparison puts the larger
// magnitude first, so the kernel never borrows out of the top limb. A
// difference of equal magnitudes is a copy of `zero`, flag clear, and every
// sum clears the flag before setting it, so a zero with the flag set arises
// only through negation (unary minus, subtractionInt's closing negate, the
// sum of two flagged zeros) and reads as zero everywhere.
//
// The final borrow of every subtraction must be zero. It can only be non-zero
// when the comparison was misled by a zero limb at the top of an operand, so
// the assertions below are what catch a non-normalised operand.
#include "bigints/magnitude/addsub.h"
#include "bigints/bigints.h"
#include "bigints/magnitude/assert.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints {

using magnitude::addBySize;
using magnitude::Magnitude;
using magnitude::subtractBySize;

[[gnu::flatten]] void unsignedAddition(BigInt& result, const BigInt& x, const BigInt& y) {
  result.negative = false;
  addBySize(result.limbs, magnitude::of(x), magnitude::of(y));
}

void unsignedAdditionInt(BigInt& result, const BigInt& x, uint32_t k) {
  magnitude::addLimb(result.limbs, magnitude::of(x), k);
  result.negative = false;
}

// magnitude::compare, inline: a difference of random operands of one length
// is ordered by their top limbs, one look each, and the call would cost
// more than that.
namespace {
[[gnu::always_inline]] inline int64_t order(Magnitude a, Magnitude b) {
  if (a.size != b.size) return static_cast<int64_t>(a.size) - static_cast<int64_t>(b.size);
  return kernels::cmpLL(a.limbs, b.limbs, a.size);
}
}  // namespace

[[gnu::flatten]] void unsignedSubtraction(BigInt& result, const BigInt& x, const BigInt& y) {
  Magnitude a = magnitude::of(x), b = magnitude::of(y);
  int64_t r = order(a, b);
  uint32_t borrow = 0;
  if (r > 0) borrow = subtractBySize(result.limbs, a, b);
  if (r < 0) borrow = subtractBySize(result.limbs, b, a);
  result.negative = false;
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
    uint32_t borrow = magnitude::subtractLimb(result.limbs, magnitude::of(x), k);
    result.negative = false;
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
//
// Differences of operands of up to four limbs are taken in registers as
// the value forms take them.
void signedSum(BigInt& result, const BigInt& x, const BigInt& y, bool yNegative) {
  if (x.negative != yNegative && detail::smallSum(result, x, y, yNegative)) return;
  if (x.negative == yNegative) {
    bool negative = x.negative;  // read before result, which may be x, is written
    unsignedAddition(result, x, y);
    result.negative = negative;
  } else {
    const BigInt& positive = x.negative ? y : x;
    const BigInt& negative = x.negative ? x : y;
    unsignedSubtraction(result, positive, negative);
  }
}

// An in-place sum of equal flags takes its usual cases without a call, on
// paths that then need no registers saved: magnitudes of five limbs or more
// into a result with room for the sum and its carry, one pass of the
// kernel; and magnitudes of up to four limbs, one or two words in
// registers. A result that must grow, as
// every long value form's does, grows on the same path unless its storage
// is an operand's. False for everything else, which is signedSum's.
[[gnu::always_inline]] inline bool sumInPlace(BigInt& result, const BigInt& x, const BigInt& y,
                                              bool yNegative) {
  bool negative = x.negative;  // read before result, which may be x, is written
  if (negative != yNegative) return false;
  bool xLonger = x.limbs.size() >= y.limbs.size();
  Magnitude longer = magnitude::of(xLonger ? x : y), shorter = magnitude::of(xLonger ? y : x);
  const uint32_t* storage = result.limbs.data();
  std::size_t room = magnitude::roomForCarry(result.limbs, longer.size);
  bool fits = room <= result.limbs.capacity();
  if (shorter.size > detail::kSmallLimbs &&
      (fits || (storage != longer.limbs && storage != shorter.limbs))) {
    magnitude::addIntoRoom(result.limbs, longer, shorter, room);
  } else if (longer.size <= 2) {
    magnitude::addOneWords(result.limbs, longer, shorter);
  } else if (longer.size <= detail::kSmallLimbs) {
    magnitude::addFewWords(result.limbs, longer, shorter);
  } else {
    return false;
  }
  result.negative = negative;
  return true;
}

[[gnu::flatten]] void addition(BigInt& result, const BigInt& x, const BigInt& y) {
  if (!sumInPlace(result, x, y, y.negative)) signedSum(result, x, y, y.negative);
}

[[gnu::flatten]] void subtraction(BigInt& result, const BigInt& x, const BigInt& y) {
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
