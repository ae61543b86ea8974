// Conversion of long values to and from text by divide and conquer, in the
// bases that are not powers of two (those read and write their bits in one
// linear pass in text.cpp and parse.cpp).
//
// Both directions use the same table of powers, made once per call:
// powers[i] = base^(k·2^i), where k = sizes[base] is the number of digits
// one limb always holds, so powers[0] is the chunk divisor of the linear
// code and each further power is the square of the one before.
//
// To text. A value x below powers[i + 1] = powers[i]^2 is divided by
// powers[i]; the quotient and the remainder are both below powers[i], and
// the text of x is the text of the quotient followed by the text of the
// remainder padded with zeros to exactly k·2^i digits, so zeros inside the
// number survive. Each half is split again at powers[i - 1], down to pieces
// of at most leafLimbs limbs, which toString's chunk loop spells out. The
// top piece is written without padding; its quotients, and the quotients of
// their quotients, go down the table until the power is no larger than the
// value, so the top of the text has no leading zero. Everything else is
// padded: a padded piece at level i has exactly k·2^(i+1) digits, its two
// halves k·2^i each. The digits are appended most significant first to one
// string reserved from the bit length.
//
// From text. A digit string longer than leafDigits is cut so that its low
// part has k·2^i digits for the largest i that leaves the high part
// non-empty; the value is high·powers[i] + low, each part read the same way,
// down to pieces of at most leafDigits digits, which initBigInt's chunk loop
// reads. The high part has at most as many digits as the low part, so the
// recursion is balanced and its depth is the logarithm of the length.
//
// The cost is that of the multiplications and divisions of the top level
// times a constant, so it falls with the library's product and division.
// Live values at any time: the table (about the size of the operand) and
// the pieces along one path of the recursion (a geometric series adding up
// to about twice the operand).
#include "bigints/text_large.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bigints/arith.h"

namespace bigints::detail {

namespace {

std::size_t significantLimbs(const BigInt& a) {
  return arith::significantLimbs(a.limbs.data(), a.limbs.size());
}

// x < y, by the significant limbs: the value toString is given may carry
// zero limbs on top.
bool isBelow(const BigInt& x, const BigInt& y) {
  std::size_t nx = significantLimbs(x), ny = significantLimbs(y);
  if (nx != ny) return nx < ny;
  return arith::cmpN(x.limbs.data(), y.limbs.data(), nx) < 0;
}

// The number of significant bits of a; 0 for zero.
uint64_t bitLength(const BigInt& a) {
  std::size_t n = significantLimbs(a);
  if (n == 0) return 0;
  return 32 * uint64_t{n} - static_cast<uint64_t>(countLeadingZeroBits(a.limbs.data()[n - 1]));
}

// powers[0] = base^k with k = sizes[base]; each further entry is the square
// of the one before, so powers[i] = base^(k·2^i).
class PowerTable {
 public:
  explicit PowerTable(int64_t base)
      : chunkDigits_(static_cast<std::size_t>(sizes[base])),
        powers_{initBigInt(power(static_cast<uint32_t>(base), sizes[base]))} {}

  // k·2^level, the number of digits below the leading 1 of powers[level].
  std::size_t digitsOf(std::size_t level) const { return chunkDigits_ << level; }
  std::size_t levels() const { return powers_.size(); }
  const BigInt& operator[](std::size_t level) const { return powers_[level]; }
  const BigInt& top() const { return powers_.back(); }

  void squareTop() {
    BigInt square = top() * top();
    powers_.push_back(std::move(square));
  }
  void dropTop() { powers_.pop_back(); }

 private:
  std::size_t chunkDigits_;
  std::vector<BigInt> powers_;
};

// ---------------------------------------------------------------------------
// Division by a power through its reciprocal
// ---------------------------------------------------------------------------
//
// A power p of b bits (2^(b-1) <= p < 2^b) is divided into many values
// below p^2 at its level of the tree, so its reciprocal r = floor(2^(2b) / p)
// (2^b < r <= 2^(b+1)) is made once and every division becomes two products
// (Barrett): q' = floor(floor(x / 2^(b-1)) · r / 2^(b+1)) is at most 2
// below the true quotient and never above it, so x - q'·p lies in [0, 3p)
// and at most two subtractions of p finish the job.
//
// The reciprocal comes from Newton's iteration, by multiplication alone:
// from the reciprocal rh of the top h = ceil(b/2) + 2 bits of p, scaled up
// to r0 = rh·2^(b-h), one step r1 = 2·r0 - floor(r0^2·p / 2^(2b)) squares
// the relative error (about 2^-h, so r1 is within a few units of r), and
// the remainder 2^(2b) - r1·p settles the last units exactly. Short powers
// take the long division instead.

BigInt powerOfTwo(uint64_t bits) { return shl(one, static_cast<int64_t>(bits)); }

// floor(2^(2b) / p), b the bit length of p; powers of at most newtonLimbs
// (>= 2) limbs by the long division.
BigInt reciprocal(const BigInt& p, std::size_t newtonLimbs) {
  uint64_t b = bitLength(p);
  if (significantLimbs(p) <= newtonLimbs) {
    BigInt r, unused;
    unsignedDivRem(r, unused, powerOfTwo(2 * b), p);
    return r;
  }
  uint64_t h = (b + 1) / 2 + 2;
  BigInt rh = reciprocal(shr(p, static_cast<int64_t>(b - h)), newtonLimbs);
  auto shift = static_cast<int64_t>(b - h);
  // r0^2·p / 2^(2b) with r0 = rh·2^(b-h): the square of rh is a product of
  // half the size, and the shift takes its trailing zeros back out.
  BigInt correction = shr(rh * rh * p, static_cast<int64_t>(2 * b) - 2 * shift);
  BigInt r = shl(rh, shift + 1) - correction;
  BigInt error = powerOfTwo(2 * b) - r * p;  // 2^(2b) - r·p, to bring into [0, p)
  while (error < 0) {
    r = r - one;
    error = error + p;
  }
  while (!(error < p)) {
    r = r + one;
    error = error - p;
  }
  return r;
}

// q = x div p and rem = x mod p for x < p^2, given r = reciprocal(p).
void divideByReciprocal(BigInt& q, BigInt& rem, const BigInt& x, const BigInt& p, const BigInt& r) {
  auto b = static_cast<int64_t>(bitLength(p));
  q = shr(shr(x, b - 1) * r, b + 1);
  rem = x - q * p;
  while (!(rem < p)) {
    rem = rem - p;
    q = q + one;
  }
}

// ---------------------------------------------------------------------------
// To text
// ---------------------------------------------------------------------------
//
// A piece at level j (j >= 1) lies below powers[j] and is split at
// powers[j - 1]; a piece at level 0 lies below powers[0], one limb, and is a
// leaf. A padded piece at level j has exactly k·2^j digits.

class TextWriter {
 public:
  TextWriter(int64_t base, const TextThresholds& thresholds)
      : base_(base), thresholds_(thresholds), powers_(base) {}

  std::string write(const BigInt& a) {
    std::size_t level = tableFor(a);
    valueLimbs_ = significantLimbs(a);
    // At most floor(bits · log_base 2) + 1 digits, and the sign.
    double digitsBound = static_cast<double>(bitLength(a)) / std::log2(static_cast<double>(base_));
    out_.reserve(static_cast<std::size_t>(digitsBound) + 3);
    if (a.negative) out_.push_back('-');
    // The pieces are magnitudes, normalised, as the products and
    // differences of the reciprocal division need them.
    BigInt magnitude(LimbVector(), false);
    std::size_t n = significantLimbs(a);
    magnitude.limbs.resizeForOverwrite(n);
    std::copy_n(a.limbs.data(), n, magnitude.limbs.data());
    writeUnpadded(magnitude, level);
    return std::move(out_);
  }

 private:
  // Fills the table up to the largest power not above a, a > powers[0], and
  // returns a's level. A square is formed only when it may still be at most
  // a: one of 2b - 1 or more bits (b those of the entry squared) is larger
  // than a when a has fewer bits than that.
  std::size_t tableFor(const BigInt& a) {
    uint64_t aBits = bitLength(a);
    while (2 * bitLength(powers_.top()) - 1 <= aBits) {
      powers_.squareTop();
      if (isBelow(a, powers_.top())) {
        powers_.dropTop();
        break;
      }
    }
    return powers_.levels();
  }

  bool isLeaf(const BigInt& x, std::size_t level) const {
    return level == 0 || significantLimbs(x) <= thresholds_.leafLimbs;
  }

  // x > 0 below powers[level]: its digits without leading zeros. The level
  // first drops to the lowest one whose split leaves a non-zero quotient.
  void writeUnpadded(const BigInt& x, std::size_t level) {
    while (level > 0 && isBelow(x, powers_[level - 1])) --level;
    if (isLeaf(x, level)) {
      writeLeaf(x, 0);
      return;
    }
    BigInt q, r;
    divide(q, r, x, level - 1);
    writeUnpadded(q, level - 1);
    writePadded(r, level - 1);
  }

  // x below powers[level]: exactly k·2^level digits.
  void writePadded(const BigInt& x, std::size_t level) {
    if (isLeaf(x, level)) {
      writeLeaf(x, powers_.digitsOf(level));
      return;
    }
    BigInt q, r;
    divide(q, r, x, level - 1);
    writePadded(q, level - 1);
    writePadded(r, level - 1);
  }

  // q = x div powers[level], r = x mod powers[level], for x below its
  // square. Long powers are divided through their reciprocals, made on
  // first use.
  void divide(BigInt& q, BigInt& r, const BigInt& x, std::size_t level) {
    const BigInt& p = powers_[level];
    std::size_t divisorLimbs = significantLimbs(p);
    bool usedTwice = valueLimbs_ >= 4 * divisorLimbs;
    if (divisorLimbs <
        (usedTwice ? thresholds_.reciprocalDivisorLimbs : thresholds_.reciprocalSingleLimbs)) {
      unsignedDivRem(q, r, x, p);
      return;
    }
    if (reciprocals_.size() <= level) reciprocals_.resize(level + 1);
    if (isZero(reciprocals_[level])) reciprocals_[level] = reciprocal(p, thresholds_.newtonLimbs);
    divideByReciprocal(q, r, x, p, reciprocals_[level]);
  }

  // x through toString's chunk loop (x has at most leafLimbs limbs, fewer
  // than toString hands on), padded with zeros in front to width digits.
  void writeLeaf(const BigInt& x, std::size_t width) {
    std::string text = toString(x, base_);
    std::string_view digits = text;
    if (digits[0] == '-') digits.remove_prefix(1);  // the top value's sign is written already
    if (digits.size() < width) out_.append(width - digits.size(), '0');
    out_ += digits;
  }

  int64_t base_;
  TextThresholds thresholds_;
  std::size_t valueLimbs_ = 0;
  PowerTable powers_;
  std::vector<BigInt> reciprocals_;  // of powers_ by level; empty (zero) until needed
  std::string out_;
};

// ---------------------------------------------------------------------------
// From text
// ---------------------------------------------------------------------------

class TextReader {
 public:
  TextReader(std::size_t length, int64_t base, std::size_t leafDigits)
      : base_(base), leafDigits_(leafDigits), powers_(base) {
    // Up to the largest level whose digit count is below the length.
    while (powers_.digitsOf(powers_.levels()) < length) powers_.squareTop();
  }

  BigInt read(std::string_view digits) {
    if (digits.size() <= leafDigits_) return initBigInt(digits, base_);
    // The largest level that leaves a non-empty high part; there is one,
    // since leafDigits >= k.
    std::size_t level = powers_.levels() - 1;
    while (powers_.digitsOf(level) >= digits.size()) --level;
    std::size_t lowDigits = powers_.digitsOf(level);
    std::size_t highDigits = digits.size() - lowDigits;
    BigInt high = read(digits.substr(0, highDigits));
    BigInt low = read(digits.substr(highDigits));
    BigInt shifted = high * powers_[level];
    return shifted + low;
  }

 private:
  int64_t base_;
  std::size_t leafDigits_;
  PowerTable powers_;
};

}  // namespace

std::string divideAndConquerText(const BigInt& a, int64_t base, const TextThresholds& thresholds) {
  TextThresholds t = thresholds;
  t.leafLimbs = std::clamp<std::size_t>(t.leafLimbs, 1, kTextLeafLimbs);
  t.newtonLimbs = std::max<std::size_t>(t.newtonLimbs, 2);
  return TextWriter(base, t).write(a);
}

BigInt divideAndConquerParse(std::string_view digits, int64_t base, std::size_t leafDigits) {
  leafDigits =
      std::clamp<std::size_t>(leafDigits, static_cast<std::size_t>(sizes[base]), kParseLeafDigits);
  BigInt result = TextReader(digits.size(), base, leafDigits).read(digits);
  normalize(result);
  return result;
}

}  // namespace bigints::detail
