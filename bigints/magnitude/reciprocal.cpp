// Division by a power through its reciprocal, for the conversion of long
// values to text (text_recursive.cpp).
//
// A power p of b bits (2^(b-1) <= p < 2^b) is divided into many values
// below p^2 at its level of the tree, so its reciprocal r = floor(2^(2b) / p)
// (2^b < r <= 2^(b+1)) is made once and every division becomes two products
// (Barrett): with the exact r, q' = floor(floor(x / 2^(b-1)) · r / 2^(b+1))
// is at most 2 below the true quotient and never above it. The reciprocal
// used is within a few units of r, which moves q' by a few units more, so
// x - q'·p is brought into [0, p) by adding or subtracting p a few times.
// The transforms of r and of p's odd part are made once too, and x - q'·p,
// being small, is formed modulo B^N - 1 for an N just above p's words
// (multiply_large.h), where the whole product q'·p would take a transform
// of about twice that.
//
// The reciprocal comes from Newton's iteration, by multiplication alone:
// from the reciprocal rh of the top h = ceil(b/2) + 2 bits of p, scaled up
// to r0 = rh·2^(b-h), one step r1 = 2·r0 - floor(r0^2·p / 2^(2b)) squares
// the relative error, a few units in 2^h (rh itself may be a few units
// off), to a few units in 2^(2h) >= 2^(b+3): r1 is within a few units of r,
// and at most one above it, since the exact step never overshoots and the
// floor adds at most 1. Short powers take the long division, which gives r
// exactly.

#include "bigints/magnitude/reciprocal.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/assert.h"
#include "bigints/magnitude/multiply_large.h"

namespace bigints::magnitude {

namespace {

BigInt powerOfTwo(uint64_t bits) { return shl(one, static_cast<int64_t>(bits)); }

// floor(2^(2b) / p) within a few units, b the bit length of p; powers of
// at most newtonLimbs (>= 2) limbs exactly, by the long division.
BigInt reciprocal(const BigInt& p, std::size_t newtonLimbs) {
  uint64_t b = bitLength(p);
  if (significantLimbs(p) <= newtonLimbs) {
    BigInt r, unused;
    unsignedDivRem(r, unused, powerOfTwo(2 * b), p);
    return r;
  }
  uint64_t h = (b + 1) / 2 + 2;
  auto shift = static_cast<int64_t>(b - h);
  BigInt rh = reciprocal(shr(p, shift), newtonLimbs);
  // r0^2·p / 2^(2b) with r0 = rh·2^(b-h): the square of rh is a product of
  // half the size, and the shift takes its trailing zeros back out.
  BigInt correction = shr(rh * rh * p, static_cast<int64_t>(2 * h));
  return shl(rh, shift + 1) - correction;
}

// The limbs of the magnitude of x as `words` words, zero-padded.
std::vector<Limb> wordsOf(const BigInt& x, std::size_t words) {
  std::vector<Limb> limbs(2 * words, 0);
  std::copy_n(x.limbs.data(), std::min(significantLimbs(x), 2 * words), limbs.begin());
  return limbs;
}

std::size_t wordsOfBits(uint64_t bits) { return static_cast<std::size_t>((bits + 63) / 64); }

// The limbs of the magnitude of x as its words, at least one.
std::vector<Limb> wordsOf(const BigInt& x) {
  return wordsOf(x, std::max(wordsOfBits(bitLength(x)), std::size_t{1}));
}

// w := its complement, word by word.
void complement(Limb* w, std::size_t words) {
  for (std::size_t i = 0; i < words; ++i) {
    kernels::storePair(w + 2 * i, ~kernels::loadPair(w + 2 * i));
  }
}
// The value of the words w[0..words) with the flag negative.
BigInt fromWords(const Limb* w, std::size_t words, bool negative) {
  BigInt v(LimbVector(), false);
  v.limbs.resizeForOverwrite(2 * words);
  std::copy_n(w, 2 * words, v.limbs.data());
  normalize(v);
  v.negative = negative && !isZero(v);
  return v;
}

}  // namespace

ReciprocalPower::ReciprocalPower(BigInt power, const BigInt& odd, uint64_t shift,
                                 std::size_t newtonLimbs, bool keepTransforms)
    : p_(std::move(power)),
      shift_(shift),
      b_(bitLength(p_)),
      topWords_(wordsOfBits(b_ + 1)),
      rLimbs_(wordsOf(reciprocal(p_, newtonLimbs))),
      oddLimbs_(wordsOf(odd)),
      estimate_(topWords_ + rLimbs_.size() / 2),
      remainder_(std::max(topWords_, oddLimbs_.size() / 2 + 2)),
      kept_(keepTransforms) {
  if (kept_) {
    estimate_.prepare(rLimbs_.data(), rLimbs_.size() / 2);
    remainder_.prepare(oddLimbs_.data(), oddLimbs_.size() / 2);
    rLimbs_ = {};
    oddLimbs_ = {};
  }
}

// q = x div p and rem = x mod p for x < p^2: with the exact r, q' =
// floor(floor(x / 2^(b-1))·r / 2^(b+1)) is at most 2 below the true
// quotient and never above it, and r within a few units moves q' by a
// few units more, so x - q'·p is brought into [0, p) by adding or
// subtracting p a few times. x - q'·p = (x' - q'·odd)·2^shift + (x's
// low shift bits) with x' = x / 2^shift, and x' - q'·odd is within a
// few odd of zero: the residue modulo B^N - 1 of a value that small,
// N above odd's words and q's, tells it (see division_large.cpp).
void ReciprocalPower::divide(BigInt& q, BigInt& rem, const BigInt& x) const {
  auto b = static_cast<int64_t>(b_);
  BigInt top = shr(x, b - 1);  // below 2^(b+1)
  std::size_t n = estimate_.words();
  std::vector<Limb> product(2 * n);
  multiply(estimate_, product.data(), wordsOf(top, topWords_), rLimbs_);
  q = shr(fromWords(product.data(), n, false), b + 1);
  BIGINTS_ASSERT(significantLimbs(q) <= 2 * topWords_);

  BigInt high = shift_ == 0 ? x : shr(x, static_cast<int64_t>(shift_));
  std::size_t m = remainder_.words();
  std::vector<Limb> residue(2 * m);
  multiply(remainder_, residue.data(), wordsOf(q, topWords_), oddLimbs_);
  complement(residue.data(), m);  // -q·odd
  std::size_t highWords = wordsOfBits(bitLength(high));
  magnitude::addWrapped(residue.data(), m, wordsOf(high, highWords).data(), highWords);
  bool negative = kernels::loadPair(residue.data() + 2 * (m - 1)) >> 63 != 0;
  if (negative) complement(residue.data(), m);  // the residue of v < 0 is v + B^N - 1
  BigInt oddRemainder = fromWords(residue.data(), m, negative);
  rem = shift_ == 0 ? std::move(oddRemainder)
                    : shl(oddRemainder, static_cast<int64_t>(shift_)) + lowBits(x, shift_);
  while (rem < 0) {
    rem = rem + p_;
    q = q - one;
  }
  while (!(rem < p_)) {
    rem = rem - p_;
    q = q + one;
  }
}

// r = x·y through `product`, by its kept transform of y when there is one.
void ReciprocalPower::multiply(const magnitude::WrapProduct& product, Limb* r,
                               const std::vector<Limb>& x, const std::vector<Limb>& y) const {
  if (kept_) {
    product.multiplyByPrepared(r, x.data(), x.size() / 2);
  } else {
    product.multiply(r, x.data(), x.size() / 2, y.data(), y.size() / 2);
  }
}

}  // namespace bigints::magnitude
