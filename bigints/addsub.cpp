// Addition and subtraction.
//
// The magnitude forms run one pass of a word kernel over the limbs, two
// limbs per step: a carry for addition, a borrow for subtraction. Sums of
// one-word operands and differences of up to four limbs are taken in one
// machine operation on words and double words instead, which yields the
// same limbs and the same final borrow. A sum's storage is sized once with
// room for the carry limb. A sum of normalised operands is normalised
// already; a difference is normalised after the pass.
//
// The signed forms pick the magnitude form and the operand order from the
// two flags; the comparison puts the larger magnitude first, so the kernel
// never borrows out of the top limb. A difference of equal magnitudes is a
// copy of `zero`, flag clear, and every sum clears the flag before setting
// it, so a zero with the flag set arises only through negation (unary
// minus, subtractionInt's closing negate, the sum of two flagged zeros) and
// reads as zero everywhere.
//
// The final borrow of every subtraction must be zero. It can only be non-zero
// when the comparison was misled by a zero limb at the top of an operand, so
// the assertions below are what catch a non-normalised operand.
#include "bigints/bigints.h"
#include "bigints/internal/assert.h"
#include "bigints/internal/kernels.h"
#include "bigints/internal/magnitude.h"

namespace bigints {

// ---------------------------------------------------------------------------
// Magnitudes
// ---------------------------------------------------------------------------

namespace {

using detail::DoubleWord;
using detail::Limb;
using detail::Word;
using magnitude::Magnitude;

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
                                                      Limb carry) {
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
[[gnu::always_inline]] inline DoubleWord doubleWordOf(Magnitude a) {
  return detail::joinWords(detail::wordAt(a.limbs, a.size, 1), detail::wordAt(a.limbs, a.size, 0));
}

// True when out must grow to n limbs and its storage is that of x or y:
// growing frees the block the operand is read from, so the result is made
// aside instead. Checked only where out grows, so a result with room (or
// one that is no operand) pays one comparison it makes anyway.
[[gnu::always_inline]] inline bool growsAnOperand(const LimbVector& out, std::size_t n,
                                                  Magnitude x, Magnitude y) {
  return n > out.capacity() && (out.data() == x.limbs || out.data() == y.limbs);
}

// The dispatchers, inline here so that the signed forms below take the
// short paths without a call.

[[gnu::always_inline]] inline void addBySize(LimbVector& out, Magnitude x, Magnitude y) {
  Magnitude longer = x.size >= y.size ? x : y;
  Magnitude shorter = x.size >= y.size ? y : x;
  std::size_t ll = longer.size;
  if (ll <= 2) {
    // One word each: the sum and its carry in one double word, stored as
    // three limbs, of which the loop's length keeps ll or ll + 1.
    DoubleWord sum = DoubleWord{detail::wordAt(longer.limbs, ll, 0)} +
                     detail::wordAt(shorter.limbs, shorter.size, 0);
    out.resizeForOverwrite(4);
    Limb* r = out.data();
    detail::storePair(r, detail::lowWord(sum));
    r[2] = static_cast<Limb>(sum >> 64);
    out.resizeForOverwrite(ll + (r[ll] != 0 ? 1 : 0));
    return;
  }
  std::size_t room = roomForCarry(out, ll);
  if (growsAnOperand(out, room, x, y)) [[unlikely]] {
    LimbVector sum;
    magnitude::add(sum, x, y);
    out = std::move(sum);
    return;
  }
  out.resizeForOverwrite(room);
  Limb carry = kernels::addLL(out.data(), longer.limbs, ll, shorter.limbs, shorter.size);
  setLengthWithCarry(out, ll, carry);
}

[[gnu::always_inline]] inline Limb subtractBySize(LimbVector& out, Magnitude x, Magnitude y) {
  if (x.size <= 4) {
    DoubleWord a = doubleWordOf(x), b = doubleWordOf(y);
    out.resizeForOverwrite(4);
    out.resize(detail::storeDoubleWord(out.data(), a - b));
    return a < b ? 1 : 0;
  }
  if (growsAnOperand(out, x.size, x, y)) [[unlikely]] {
    LimbVector difference;
    Limb borrow = magnitude::subtract(difference, x, y);
    out = std::move(difference);
    return borrow;
  }
  out.resizeForOverwrite(x.size);
  Limb borrow = kernels::subLL(out.data(), x.limbs, x.size, y.limbs, y.size);
  magnitude::normalize(out);
  return borrow;
}

}  // namespace

void magnitude::add(LimbVector& out, Magnitude x, Magnitude y) { addBySize(out, x, y); }

void magnitude::addLimb(LimbVector& out, Magnitude x, Limb k) {
  std::size_t room = roomForCarry(out, x.size);
  if (growsAnOperand(out, room, x, x)) [[unlikely]] {
    LimbVector sum;
    magnitude::addLimb(sum, x, k);
    out = std::move(sum);
    return;
  }
  out.resizeForOverwrite(room);
  Limb carry = kernels::addLW(out.data(), x.limbs, x.size, k);
  setLengthWithCarry(out, x.size, carry);
}

Limb magnitude::subtract(LimbVector& out, Magnitude x, Magnitude y) {
  return subtractBySize(out, x, y);
}

Limb magnitude::subtractLimb(LimbVector& out, Magnitude x, Limb k) {
  if (growsAnOperand(out, x.size, x, x)) [[unlikely]] {
    LimbVector difference;
    Limb borrow = magnitude::subtractLimb(difference, x, k);
    out = std::move(difference);
    return borrow;
  }
  out.resizeForOverwrite(x.size);
  Limb borrow = kernels::subLW(out.data(), x.limbs, x.size, k);
  magnitude::normalize(out);
  return borrow;
}

// ---------------------------------------------------------------------------
// Signed values
// ---------------------------------------------------------------------------

void unsignedAddition(BigInt& result, const BigInt& x, const BigInt& y) {
  result.negative = false;
  addBySize(result.limbs, magnitude::of(x), magnitude::of(y));
}

void unsignedAdditionInt(BigInt& result, const BigInt& x, uint32_t k) {
  magnitude::addLimb(result.limbs, magnitude::of(x), k);
  result.negative = false;
}

void unsignedSubtraction(BigInt& result, const BigInt& x, const BigInt& y) {
  Magnitude a = magnitude::of(x), b = magnitude::of(y);
  int64_t r = magnitude::compare(a, b);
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
void signedSum(BigInt& result, const BigInt& x, const BigInt& y, bool yNegative) {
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
