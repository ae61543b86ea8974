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
// The reciprocal is the one of the long division by a reciprocal
// (magnitude::reciprocalWords, division_large.cpp): for p shifted left by s
// to the top bit of its l words, X = B^(2l) / (p·2^s) within a few units,
// and r = X / 2^s = 2^(2b) / p, as 2b = 128l - 2s, within a few units too.

#include "bigints/value/reciprocal.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/assert.h"
#include "bigints/magnitude/division_large.h"
#include "bigints/magnitude/multiply_large.h"

namespace bigints::detail {

namespace {

std::size_t wordsOfBits(uint64_t bits) { return static_cast<std::size_t>((bits + 63) / 64); }

// floor(2^(2b) / p) within a few units, b the bit length of p > 0.
BigInt reciprocal(const BigInt& p) {
  uint64_t b = bitLength(p);
  std::size_t l = wordsOfBits(b);
  auto s = static_cast<int64_t>(64 * l - b);
  BigInt normalised = shl(p, s);
  BIGINTS_ASSERT(significantLimbs(normalised) == 2 * l);
  BigInt x;
  magnitude::reciprocalWords(x.limbs, normalised.limbs.data(), l);
  magnitude::normalize(x.limbs);
  return shr(x, s);
}

// The limbs of the magnitude of x as `words` words, zero-padded.
std::vector<Limb> wordsOf(const BigInt& x, std::size_t words) {
  std::vector<Limb> limbs(2 * words, 0);
  std::copy_n(x.limbs.data(), std::min(significantLimbs(x), 2 * words), limbs.begin());
  return limbs;
}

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
                                 bool keepTransforms)
    : p_(std::move(power)),
      shift_(shift),
      b_(bitLength(p_)),
      topWords_(wordsOfBits(b_ + 1)),
      rLimbs_(wordsOf(reciprocal(p_))),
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

}  // namespace bigints::detail
