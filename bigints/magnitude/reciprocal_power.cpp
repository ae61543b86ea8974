// Division by a power through its reciprocal, for the conversion of long
// values to text (text_recursive.cpp).
//
// A power p of b bits (2^(b-1) <= p < 2^b) is divided into many values
// below p^2 at its level of the tree, so its reciprocal r = floor(2^(2b) / p)
// (2^b < r <= 2^(b+1)) is made once and every division becomes two products
// (Barrett): with the exact r, q' = floor(floor(x / 2^(b-1)) · r / 2^(b+1))
// is at most 2 below the true quotient and never above it. The reciprocal
// used is within a few units of r, which moves q' by a few units more, so
// the remainder x - q'·p is brought into [0, p) by adding or subtracting p
// a few times. The transforms of r and of p's odd part are made once too,
// and x - q'·p, being small, is formed modulo B^N - 1 for an N just above
// p's words (multiply_large.h), where the whole product q'·p would take a
// transform of about twice that.
//
// With p = odd·2^shift and x' = x / 2^shift, x - q'·p = v·2^shift + (x's
// low shift bits) for v = x' - q'·odd, and that lies in [0, p) exactly when
// v lies in [0, odd); so the corrections run on v against odd, and v is
// within a few odd of zero: its residue modulo B^N - 1, N above odd's words
// and q's, tells it (see division_large.cpp).
//
// The reciprocal is the one of the long division by a reciprocal
// (reciprocalWords, division_large.cpp): for p shifted left by s to the top
// bit of its l words, X = B^(2l) / (p·2^s) within a few units, and r = X /
// 2^s = 2^(2b) / p, as 2b = 128l - 2s, within a few units too.
#include "bigints/magnitude/reciprocal_power.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/assert.h"
#include "bigints/magnitude/division_large.h"
#include "bigints/magnitude/multiply_large.h"
#include "bigints/magnitude/text_powers.h"

namespace bigints::magnitude {

namespace {

std::size_t wordsOfBits(uint64_t bits) { return static_cast<std::size_t>((bits + 63) / 64); }

// floor(2^(2b) / p) within a few units, for p = odd·2^shift of b bits.
LimbVector reciprocal(Magnitude odd, uint64_t shift, uint64_t b) {
  std::size_t l = wordsOfBits(b);
  uint64_t s = 64 * l - b;
  LimbVector normalised;
  shiftLeft(normalised, odd, shift + s);
  BIGINTS_ASSERT(normalised.size() == 2 * l);
  LimbVector x;
  reciprocalWords(x, normalised.data(), l);
  normalize(x);
  LimbVector r;
  shiftRight(r, view(x), s, false);
  return r;
}

// The limbs of x / 2^bits as `words` words, zero-padded, for a quotient
// that fits them: shifted straight into the words the products read.
std::vector<Limb> shiftedWords(Magnitude x, uint64_t bits, std::size_t words) {
  std::vector<Limb> limbs(2 * words, 0);
  auto offset = static_cast<std::size_t>(bits / 32);
  auto s = static_cast<unsigned>(bits % 32);
  if (offset >= x.size) return limbs;
  std::size_t n = x.size - offset;
  if (n > 2 * words) {  // the limbs above the words are zero once shifted
    limbs.resize(n);
  }
  if (s == 0) {
    std::copy_n(x.limbs + offset, n, limbs.begin());
  } else {
    kernels::shrLU(limbs.data(), x.limbs + offset, n, s);
  }
  limbs.resize(2 * words);
  return limbs;
}

// The limbs of x as `words` words, zero-padded.
std::vector<Limb> wordsOf(Magnitude x, std::size_t words) {
  std::vector<Limb> limbs(2 * words, 0);
  std::copy_n(x.limbs, std::min(x.size, 2 * words), limbs.begin());
  return limbs;
}

// The limbs of a normalised x as its words, at least one.
std::vector<Limb> wordsOf(Magnitude x) {
  return wordsOf(x, std::max(wordsOfBits(bitLength(x)), std::size_t{1}));
}

// w := its complement, word by word.
void complement(Limb* w, std::size_t words) {
  for (std::size_t i = 0; i < words; ++i) {
    kernels::storePair(w + 2 * i, ~kernels::loadPair(w + 2 * i));
  }
}

// The normalised value of the words w[0..words).
LimbVector fromWords(const Limb* w, std::size_t words) {
  LimbVector v;
  v.resizeForOverwrite(2 * words);
  std::copy_n(w, 2 * words, v.data());
  normalize(v);
  return v;
}

// x := x + 1 or x - 1 (x > 0), normalised.
void step(LimbVector& x, bool up) {
  LimbVector next;
  if (up) {
    addLimb(next, view(x), 1);
  } else {
    subtractLimb(next, view(x), 1);
  }
  x = std::move(next);
}

// x := |x - y| for normalised x and y; returns whether y was the larger.
bool subtractFrom(LimbVector& x, Magnitude y) {
  LimbVector difference;
  bool below = compare(view(x), y) < 0;
  if (below) {
    subtract(difference, y, view(x));
  } else {
    subtract(difference, view(x), y);
  }
  x = std::move(difference);
  return below;
}

}  // namespace

ReciprocalPower::ReciprocalPower(Magnitude odd, uint64_t shift, bool keepTransforms)
    : odd_(odd),
      shift_(shift),
      b_(bitLength(odd) + shift),
      topWords_(wordsOfBits(b_ + 1)),
      rLimbs_(wordsOf(view(reciprocal(odd, shift, b_)))),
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

void ReciprocalPower::divide(LimbVector& q, LimbVector& rem, Magnitude x) const {
  // Every buffer is released once used, so that the two products never
  // meet: the estimate and its operand, then q·odd and x's top part.
  {
    std::vector<Limb> product(2 * estimate_.words());
    multiply(estimate_, product.data(), shiftedWords(x, b_ - 1, topWords_), rLimbs_);
    std::size_t limbs =
        std::max<std::size_t>(kernels::significantLimbs(product.data(), product.size()), 1);
    shiftRight(q, Magnitude{product.data(), limbs}, b_ + 1, false);
  }
  BIGINTS_ASSERT(q.size() <= 2 * topWords_);

  std::size_t m = remainder_.words();
  std::vector<Limb> residue(2 * m);
  multiply(remainder_, residue.data(), wordsOf(view(q), topWords_), oddLimbs_);
  complement(residue.data(), m);  // -q·odd
  uint64_t bits = bitLength(x);
  std::size_t highWords = bits > shift_ ? wordsOfBits(bits - shift_) : 0;
  addWrapped(residue.data(), m, shiftedWords(x, shift_, highWords).data(), highWords);
  bool negative = kernels::loadPair(residue.data() + 2 * (m - 1)) >> 63 != 0;
  if (negative) complement(residue.data(), m);  // the residue of v < 0 is v + B^N - 1
  LimbVector v = fromWords(residue.data(), m);  // |v|
  residue = {};
  negative = negative && !isZeroMagnitude(v);

  Magnitude odd = odd_;
  while (negative) {  // v := v + odd
    negative = !subtractFrom(v, odd) && !isZeroMagnitude(v);
    step(q, false);
  }
  while (compare(view(v), odd) >= 0) {
    subtractFrom(v, odd);
    step(q, true);
  }
  if (shift_ == 0) {
    rem = std::move(v);
    return;
  }
  LimbVector high2, low;
  shiftLeft(high2, view(v), shift_);
  lowBitsOf(low, x, shift_);
  add(rem, view(high2), view(low));
}

void ReciprocalPower::multiply(const WrapProduct& product, Limb* r, const std::vector<Limb>& x,
                               const std::vector<Limb>& y) const {
  if (kept_) {
    product.multiplyByPrepared(r, x.data(), x.size() / 2);
  } else {
    product.multiply(r, x.data(), x.size() / 2, y.data(), y.size() / 2);
  }
}

}  // namespace bigints::magnitude
