// The operators of bigints/operators.h that are not inline.
//
// Compound forms write into the left operand's limbs. The sums and
// differences run the word kernels with the result on the left operand's
// own array: every kernel reads a word before it writes the word at the same
// index, so the result may be an operand, and the storage is grown (keeping
// its words) before any pointer into it is taken. A product by one limb is
// formed the same way; a longer product, and a quotient or remainder, is
// formed aside and copied into it. Either way the storage is reused when it
// is large enough.
//
// Bitwise operators stream the infinite two's-complement form of each
// operand limb by limb: a negative value's limbs are those of ~(|x| - 1),
// taken with a running borrow, and one limb above the longer operand holds
// the sign extension. A negative result is turned back into sign and
// magnitude with a running carry (|r| = ~r + 1).
//
// Truncating division is the magnitude division with signs put on: the
// quotient is negative when the signs differ, the remainder has the
// dividend's sign, and a zero of either has a clear flag.
#include "bigints/operators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints {

namespace {

// Significant limbs: a zero limb left on top changes no value.
std::size_t significantSize(const BigInt& a) {
  return kernels::significantLimbs(a.limbs.data(), a.limbs.size());
}

bool isBelowZero(const BigInt& a) { return a.negative && !isZero(a); }

// x := 0 in its own storage, flag clear.
void assignZero(BigInt& x) {
  x.limbs.resizeForOverwrite(1);
  x.limbs.data()[0] = 0;
  x.negative = false;
}

// The magnitude of a as a 64-bit word; a has at most two significant limbs.
uint64_t lowWord(const BigInt& a, std::size_t n) {
  const uint32_t* w = a.limbs.data();
  return n == 0 ? 0 : n == 1 ? w[0] : (uint64_t{w[1]} << 32) | w[0];
}

}  // namespace

// ----- Conversions -----------------------------------------------------------

BigInt initBigInt(double value) {
  if (!std::isfinite(value)) throw std::domain_error("initBigInt: NaN or infinity is no integer");
  double magnitude = std::trunc(std::fabs(value));
  bool negative = value < 0 && magnitude != 0;
  if (magnitude < 0x1p64) return detail::fromMagnitude(static_cast<uint64_t>(magnitude), negative);
  // 2^64 and above: the 53-bit significand, shifted into place.
  int exponent = 0;
  double fraction = std::frexp(magnitude, &exponent);
  auto significand = static_cast<uint64_t>(std::ldexp(fraction, 53));
  BigInt result = shl(detail::fromMagnitude(significand, false), exponent - 53);
  result.negative = negative;
  return result;
}

bool fitsInt64(const BigInt& a) noexcept {
  std::size_t n = significantSize(a);
  if (n > 2) return false;
  uint64_t m = lowWord(a, n);
  return a.negative ? m <= uint64_t{1} << 63 : m < uint64_t{1} << 63;
}

bool fitsUint64(const BigInt& a) noexcept {
  std::size_t n = significantSize(a);
  return n == 0 || (n <= 2 && !a.negative);
}

int64_t toInt64(const BigInt& a) {
  if (!fitsInt64(a)) raiseOverflowDefect();
  uint64_t m = lowWord(a, significantSize(a));
  return static_cast<int64_t>(a.negative ? ~m + 1 : m);
}

uint64_t toUint64(const BigInt& a) {
  if (!fitsUint64(a)) raiseOverflowDefect();
  return lowWord(a, significantSize(a));
}

// The top 64 bits, with the top bit set, decide the rounding together with
// a sticky bit for everything below them; the 53-bit significand is rounded
// by hand, so the value is rounded once.
double toDouble(const BigInt& a) noexcept {
  std::size_t n = significantSize(a);
  if (n <= 2) {
    // One hardware conversion, rounded to nearest even.
    double d = static_cast<double>(lowWord(a, n));
    return a.negative ? -d : d;
  }
  const uint32_t* w = a.limbs.data();
  int top = std::countl_zero(w[n - 1]);
  // Bits [bitLength - 64, bitLength) of the magnitude.
  uint64_t high = (uint64_t{w[n - 1]} << 32) | w[n - 2];
  uint64_t next = w[n - 3];
  uint64_t head = top == 0 ? high : (high << top) | (next >> (32 - top));
  bool sticky = (next & ((uint64_t{1} << (32 - top)) - 1)) != 0;
  for (std::size_t i = 0; !sticky && i + 3 < n; ++i) sticky = w[i] != 0;
  uint64_t significand = head >> 11;
  uint64_t rest = head & 0x7FF;
  if (rest > 0x400 || (rest == 0x400 && (sticky || (significand & 1) != 0))) ++significand;
  int64_t bitLength = static_cast<int64_t>(32 * n) - top;
  int64_t exponent = bitLength - 53;
  double d = exponent > 1100
                 ? std::numeric_limits<double>::infinity()
                 : std::ldexp(static_cast<double>(significand), static_cast<int>(exponent));
  return a.negative ? -d : d;
}

// ----- Division --------------------------------------------------------------

namespace {

// r := n - trunc(n / d)·d, which has n's sign; r is a variable of its own.
void truncatedRemainder(BigInt& r, const BigInt& n, const BigInt& d) {
  if (isZero(d)) raiseDivByZeroDefect();
  if (&n == &d) {
    assignZero(r);
    return;
  }
  // The remainder alone: no quotient is formed.
  magnitude::divRem(nullptr, r.limbs, magnitude::of(n), magnitude::of(d));
  r.negative = isBelowZero(n) && !isZero(r);
}

}  // namespace

// The truncated quotient needs no remainder: the magnitudes' quotient with
// the sign put on.
BigInt operator/(const BigInt& a, const BigInt& b) {
  if (isZero(b)) raiseDivByZeroDefect();
  BigInt q;
  magnitude::divide(q.limbs, magnitude::of(a), magnitude::of(b));
  q.negative = isBelowZero(a) != isBelowZero(b) && !isZero(q);
  return q;
}

BigInt operator%(const BigInt& a, const BigInt& b) {
  BigInt r;
  truncatedRemainder(r, a, b);
  return r;
}

BigInt& operator/=(BigInt& x, const BigInt& y) {
  if (&x == &y) {
    if (isZero(y)) raiseDivByZeroDefect();
    x.limbs.resizeForOverwrite(1);
    x.limbs.data()[0] = 1;
    x.negative = false;
    return x;
  }
  BigInt q = x / y;
  x.limbs = q.limbs;
  x.negative = q.negative;
  return x;
}

BigInt& operator%=(BigInt& x, const BigInt& y) {
  if (&x == &y) {
    if (isZero(y)) raiseDivByZeroDefect();
    assignZero(x);
    return x;
  }
  BigInt r;
  truncatedRemainder(r, x, y);
  x.limbs = r.limbs;
  x.negative = r.negative;
  return x;
}

// ----- Sums and products in place ----------------------------------------------

// x := x + y', y' being |y| with the flag yNegative, in x's storage.
void detail::addAssign(BigInt& x, const BigInt& y, bool yNegative) {
  if (x.limbs.empty()) assignZero(x);
  std::size_t lx = x.limbs.size(), ly = y.limbs.size();
  if (ly == 0) return;
  if (x.negative == yNegative) {
    std::size_t n = std::max(lx, ly);
    x.limbs.reserve(n + 1);  // may move x's limbs, and y's when y is x
    uint32_t* r = x.limbs.data();
    const uint32_t* b = y.limbs.data();
    x.limbs.resizeForOverwrite(n);
    uint32_t carry = lx >= ly ? kernels::addLL(r, r, lx, b, ly) : kernels::addLL(r, b, ly, r, lx);
    if (carry != 0) x.limbs.push_back(carry);
    return;
  }
  if (&x == &y) {  // x - x
    assignZero(x);
    return;
  }
  int64_t order = unsignedCmp(x, y);
  if (order == 0) {
    assignZero(x);
    return;
  }
  uint32_t* r = x.limbs.data();
  if (order > 0) {
    kernels::subLL(r, r, lx, y.limbs.data(), ly);
  } else {
    x.limbs.resizeForOverwrite(ly);
    r = x.limbs.data();
    kernels::subLL(r, y.limbs.data(), ly, r, lx);
    x.negative = yNegative;
  }
  normalize(x);
}

// Products of up to eight limbs a side and products by one limb are formed
// in x's own storage, every operand limb read before it is overwritten; a
// longer product is formed aside and copied into x's storage when that holds
// it, else moved in. Either way x keeps its value until the product is
// complete, also when an allocation fails.
void detail::multiplyAssign(BigInt& x, const BigInt& y) {
  std::size_t lx = x.limbs.size(), ly = y.limbs.size();
  if (std::max(lx, ly) <= 8 || std::min(lx, ly) <= 1) {
    multiplication(x, x, y);
    return;
  }
  BigInt product;
  multiplication(product, x, y);
  if (product.limbs.size() <= x.limbs.capacity()) {
    x.limbs = product.limbs;
    x.negative = product.negative;
  } else {
    x = std::move(product);
  }
}

BigInt& operator++(BigInt& x) { return x += one; }
BigInt& operator--(BigInt& x) { return x -= one; }

// ----- Shifts in place -----------------------------------------------------------

BigInt& operator<<=(BigInt& x, int64_t count) {
  if (count < 0) raiseRangeDefect(count, 0, std::numeric_limits<int64_t>::max());
  std::size_t lx = significantSize(x);
  if (lx == 0 || static_cast<uint64_t>(count) / 32 > (std::size_t{1} << 40)) {
    x = shl(x, count);  // zero, or a result no memory holds: as shl says
    return x;
  }
  auto words = static_cast<std::size_t>(count / 32);
  auto bits = static_cast<unsigned>(count % 32);
  x.limbs.resize(lx + words + 1);
  uint32_t* w = x.limbs.data();
  // From the top down, so every limb is read before it is overwritten.
  w[lx + words] = bits == 0 ? 0 : w[lx - 1] >> (32 - bits);
  for (std::size_t i = lx - 1; i > 0; --i) {
    w[i + words] = bits == 0 ? w[i] : (w[i] << bits) | (w[i - 1] >> (32 - bits));
  }
  w[words] = w[0] << bits;
  std::fill_n(w, words, 0u);
  normalize(x);
  return x;
}

BigInt& operator>>=(BigInt& x, int64_t count) {
  if (count < 0) raiseRangeDefect(count, 0, std::numeric_limits<int64_t>::max());
  std::size_t lx = significantSize(x);
  if (lx == 0 || static_cast<uint64_t>(count) / 32 >= lx) {
    x = shr(x, count);  // zero, or every bit shifted out: as shr says
    return x;
  }
  auto words = static_cast<std::size_t>(count / 32);
  auto bits = static_cast<unsigned>(count % 32);
  uint32_t* w = x.limbs.data();
  bool lost = bits != 0 && (w[words] << (32 - bits)) != 0;
  for (std::size_t i = 0; !lost && i < words; ++i) lost = w[i] != 0;
  // From the bottom up, so every limb is read before it is overwritten.
  std::size_t n = lx - words;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    w[i] = bits == 0 ? w[i + words] : (w[i + words] >> bits) | (w[i + words + 1] << (32 - bits));
  }
  w[n - 1] = w[lx - 1] >> bits;
  x.limbs.resize(n);
  normalize(x);
  // Floor: a negative value that lost bits moves one further from zero.
  if (x.negative && lost) {
    uint32_t carry = kernels::addLW(x.limbs.data(), x.limbs.data(), x.limbs.size(), 1);
    if (carry != 0) x.limbs.push_back(carry);
  }
  return x;
}

// ----- Bitwise operators -----------------------------------------------------------

namespace {

enum class BitOperation { kAnd, kOr, kXor };

uint32_t apply(BitOperation op, uint32_t a, uint32_t b) {
  switch (op) {
    case BitOperation::kAnd: return a & b;
    case BitOperation::kOr: return a | b;
    case BitOperation::kXor: return a ^ b;
  }
  return 0;
}

// One operand's two's-complement limbs, one after another.
class TwosComplementLimbs {
 public:
  explicit TwosComplementLimbs(const BigInt& a)
      : limbs_(a.limbs.data()), size_(significantSize(a)), negative_(isBelowZero(a)) {}
  bool negative() const { return negative_; }
  std::size_t size() const { return size_; }
  // Limb i; the calls come with i = 0, 1, 2, ...
  uint32_t next(std::size_t i) {
    uint32_t m = i < size_ ? limbs_[i] : 0;
    if (!negative_) return m;
    uint32_t t = m - borrow_;
    borrow_ = m < borrow_ ? 1 : 0;
    return ~t;
  }

 private:
  const uint32_t* limbs_;
  std::size_t size_;
  bool negative_;
  uint32_t borrow_ = 1;
};

// result := x op y; result may be x or y.
void bitwise(BigInt& result, const BigInt& x, const BigInt& y, BitOperation op) {
  TwosComplementLimbs a(x), b(y);
  bool negative = apply(op, a.negative() ? 1 : 0, b.negative() ? 1 : 0) != 0;
  std::size_t n = std::max(a.size(), b.size()) + 1;
  // Grown before the limbs are read: growing keeps them, and a and b read
  // through the pointers taken after it.
  result.limbs.resize(std::max(result.limbs.size(), n));
  TwosComplementLimbs u(x), v(y);
  uint32_t* r = result.limbs.data();
  uint32_t carry = 1;
  for (std::size_t i = 0; i < n; ++i) {
    uint32_t word = apply(op, u.next(i), v.next(i));
    if (negative) {
      word = ~word + carry;
      carry = carry != 0 && word == 0 ? 1 : 0;
    }
    r[i] = word;
  }
  result.limbs.resize(n);
  result.negative = negative;
  normalize(result);
}

}  // namespace

BigInt operator&(const BigInt& x, const BigInt& y) {
  BigInt result;
  bitwise(result, x, y, BitOperation::kAnd);
  return result;
}
BigInt operator|(const BigInt& x, const BigInt& y) {
  BigInt result;
  bitwise(result, x, y, BitOperation::kOr);
  return result;
}
BigInt operator^(const BigInt& x, const BigInt& y) {
  BigInt result;
  bitwise(result, x, y, BitOperation::kXor);
  return result;
}
BigInt& operator&=(BigInt& x, const BigInt& y) {
  bitwise(x, x, y, BitOperation::kAnd);
  return x;
}
BigInt& operator|=(BigInt& x, const BigInt& y) {
  bitwise(x, x, y, BitOperation::kOr);
  return x;
}
BigInt& operator^=(BigInt& x, const BigInt& y) {
  bitwise(x, x, y, BitOperation::kXor);
  return x;
}

// ~x = -x - 1: -(x + 1) for x >= 0, |x| - 1 for x < 0.
BigInt operator~(const BigInt& x) {
  if (isBelowZero(x)) return abs(x) - one;
  BigInt result = abs(x) + one;
  result.negative = true;
  return result;
}

// ----- Literals and hashing ----------------------------------------------------------

BigInt literals::operator""_big(const char* text) {
  std::string_view literal(text);
  int64_t base = 10;
  std::size_t first = 0;  // the first digit after the prefix
  if (literal.size() > 1 && literal[0] == '0') {
    char marker = literal[1];
    if (marker == 'x' || marker == 'X') {
      base = 16;
      first = 2;
    } else if (marker == 'b' || marker == 'B') {
      base = 2;
      first = 2;
    } else {
      base = 8;
      first = 1;
    }
  }
  // A character that is no digit is reported at its place in the literal as
  // written, prefix and separators included.
  std::string digitText;
  for (std::size_t i = first; i < literal.size(); ++i) {
    if (literal[i] == '\'') continue;
    if (!magnitude::isDigitOf(literal[i], base)) magnitude::rejectCharacter(literal[i], i, base);
    digitText.push_back(literal[i]);
  }
  return initBigInt(digitText, base);
}

// FNV-1a over the significant limbs; a negative value's hash is inverted.
std::size_t detail::hashValue(const BigInt& a) noexcept {
  std::size_t n = significantSize(a);
  uint64_t h = 0xCBF29CE484222325ULL;
  for (std::size_t i = 0; i < n; ++i) {
    h = (h ^ a.limbs.data()[i]) * 0x100000001B3ULL;
  }
  if (a.negative && n != 0) h = ~h;
  return static_cast<std::size_t>(h);
}

}  // namespace bigints
