// Division of a known multiple, by Hensel's method: the quotient's words
// come from the bottom, each the one that clears the lowest word left,
// q_i = r_i·d⁻¹ mod 2^64, with d's inverse modulo 2^64 found once by
// Newton's iteration. There is no quotient to estimate and correct, as the
// long division has, and as q·d = x exactly, the words of x above the
// quotient's length are never read: a pass touches only the low min(dn, qn)
// words of d, so a short quotient costs qn² word products whatever d's
// length.
//
// d must be odd for its inverse to exist: the trailing zero bits that d has
// (and x, as a multiple, has as many) are shifted out of both first.
// A quotient of kExactDivisionLimbs limbs or more is found in halves, the
// low half first, whose product with d, one long multiplication, takes its
// share out of x before the high half; from kExactBidirectionalLimbs on, its
// top third comes from the long division of the operands' top words and the
// rest from Hensel's method, the two overlapping by a word. Quotients and
// divisors both longer than kExactDivisionByDivRemLimbs go to divRem. Values
// of up to two words by one word take a product by the inverse on words.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/number_theory.h"

namespace bigints::magnitude {

namespace {

// The inverses of the odd bytes 2i + 1 modulo 2^8.
constexpr std::array<uint8_t, 128> kByteInverses = [] {
  std::array<uint8_t, 128> table{};
  for (unsigned i = 0; i < 128; ++i) {
    unsigned b = 2 * i + 1, inverse = 1;
    while ((b * inverse) % 256 != 1) inverse += 2;
    table[i] = static_cast<uint8_t>(inverse);
  }
  return table;
}();

// d⁻¹ modulo 2^64 for an odd d: each Newton step doubles the correct bits,
// from the eight of the byte's inverse.
Word inverseModWord(Word d) {
  Word inverse = kByteInverses[(d >> 1) & 127];
  for (int i = 0; i < 3; ++i) inverse *= 2 - d * inverse;
  return inverse;
}

// x / d for x of up to two words and d of one, on words: x·d⁻¹ modulo
// 2^128 once both lose d's trailing zero bits, with d's inverse modulo
// 2^128 from the one modulo 2^64 by one more Newton step.
void divideExactTwoWords(LimbVector& out, Magnitude x, Magnitude d) {
  auto read = [](Magnitude m) {
    DoubleWord v = 0;
    for (std::size_t i = m.size; i-- > 0;) v = (v << 32) | DoubleWord{m.limbs[i]};
    return v;
  };
  DoubleWord dividend = read(x);
  auto divisor = static_cast<Word>(read(d));
  int zeros = std::countr_zero(divisor);
  divisor >>= zeros;
  dividend >>= zeros;
  Word inverse = inverseModWord(divisor);
  // divisor·inverse = 1 + t·2^64, so inverse - t·inverse·2^64 is the inverse
  // modulo 2^128.
  Word t = detail::highWord(DoubleWord{divisor} * inverse);
  Word quotientHigh =
      detail::lowWord(dividend) * (0 - t * inverse) + detail::highWord(dividend) * inverse;
  DoubleWord low = DoubleWord{detail::lowWord(dividend)} * inverse;
  Word high = detail::highWord(low) + quotientHigh;
  out.resizeForOverwrite(4);
  kernels::storePair(out.data(), detail::lowWord(low));
  kernels::storePair(out.data() + 2, high);
  normalize(out);
}

// Words [0, words) of x / 2^shift into out, which has room for 2·words + 2
// limbs, zeros past x's end.
void shiftedWords(Limb* out, std::size_t words, Magnitude x, uint64_t shift) {
  auto skip = static_cast<std::size_t>(shift / 32);
  auto bits = static_cast<unsigned>(shift % 32);
  std::size_t available = x.size > skip ? std::min(x.size - skip, 2 * words + 1) : 0;
  std::copy(x.limbs + skip, x.limbs + skip + available, out);
  std::fill(out + available, out + 2 * words + 2, Limb{0});
  if (bits != 0) kernels::shrVU(out, out, words + 1, bits);
}

// Room for the operands' words: on the stack for short quotients.
class Words {
 public:
  explicit Words(std::size_t words) {
    if (2 * words + 2 > kStackLimbs) {
      heap_.resizeForOverwrite(2 * words + 2);
      data_ = heap_.data();
    }
  }
  Limb* data() { return data_; }

 private:
  static constexpr std::size_t kStackLimbs = 66;
  std::array<Limb, kStackLimbs> stack_;  // written before it is read
  LimbVector heap_;
  Limb* data_ = stack_.data();
};

// q[0..qn) := the Hensel quotient of x by the odd d, in words, one word a
// pass; r holds the low qn words of x and is consumed.
void henselWords(Limb* q, Limb* r, std::size_t qn, const Limb* d, std::size_t dn) {
  Word inverse = inverseModWord(kernels::loadPair(d));
  for (std::size_t i = 0; i < qn; ++i) {
    Word qi = kernels::loadPair(r + 2 * i) * inverse;
    kernels::storePair(q + 2 * i, qi);
    std::size_t m = std::min(dn, qn - i);
    Word borrow = kernels::subMulVVW(r + 2 * i, d, m, qi);
    if (i + m < qn) kernels::subVW(r + 2 * (i + m), r + 2 * (i + m), qn - i - m, borrow);
  }
}

// The same in halves for long quotients: the low half's words, then r less
// their product with d (the part below word qn), then the high half's.
void henselHalves(Limb* q, Limb* r, std::size_t qn, const Limb* d, std::size_t dn) {
  if (2 * qn < kExactDivisionLimbs) {
    henselWords(q, r, qn, d, dn);
    return;
  }
  std::size_t h = qn / 2;
  henselHalves(q, r, h, d, std::min(dn, h));
  std::size_t m = std::min(dn, qn);
  Magnitude low{q, kernels::significantLimbs(q, 2 * h)};
  if (low.size != 0) {  // d is odd, so it has a low limb that is not zero
    LimbVector product;
    multiply(product, low, Magnitude{d, kernels::significantLimbs(d, 2 * m)});
    std::size_t above = std::min(product.size(), 2 * qn);
    if (above > 2 * h) {
      kernels::subLL(r + 2 * h, r + 2 * h, 2 * (qn - h), product.data() + 2 * h, above - 2 * h);
    }
  }
  henselHalves(q + 2 * h, r + 2 * h, qn - h, d, std::min(dn, qn - h));
}

// The quotient from both ends, for long quotients: its low h + 1 words by
// Hensel's method, its top qn - h words by the long division of x's top
// words by d's top qn - h + 2 words (or all of d, when it is shorter). The
// truncated operands' quotient exceeds q_h = floor(q / B^h) by 0 or 1: x =
// q·d gives x_t >= q_h·d_t, and the truncated ratio is within q / (d_t·B^h),
// less than a unit, of the exact one. Hensel's word h, the exact low word of
// q_h, says which. The
// long division costs more a word than Hensel's method, so it takes the top
// third.
void bidirectional(Limb* q, Limb* r, std::size_t xn, std::size_t qn, const Limb* d,
                   std::size_t dn) {
  std::size_t h = qn * 2 / 3, top = qn - h;
  std::size_t kept = std::min(dn, top + 2);
  std::size_t dropped = h + (dn - kept);
  LimbVector high;
  divide(high, Magnitude{r + 2 * dropped, 2 * (xn - dropped)},
         Magnitude{d + 2 * (dn - kept), 2 * kept});
  henselHalves(q, r, h + 1, d, std::min(dn, h + 1));
  Word overlap = kernels::loadPair(q + 2 * h);
  Limb* upper = q + 2 * h;  // floor(q / B^h) modulo B^top
  std::size_t n = std::min(high.size(), 2 * top);
  std::copy(high.data(), high.data() + n, upper);
  std::fill(upper + n, upper + 2 * top, Limb{0});
  Word approximate = kernels::loadPair(upper);
  if (approximate != overlap) kernels::subVW(upper, upper, top, 1);
}

}  // namespace

void divideExact(LimbVector& out, Magnitude x, Magnitude d) {
  if (x.size <= 4 && d.size <= 2) {
    divideExactTwoWords(out, x, d);
    return;
  }
  x.size = kernels::significantLimbs(x.limbs, x.size);
  d.size = kernels::significantLimbs(d.limbs, d.size);
  if (x.size < d.size) {
    out.resize(1);
    out.data()[0] = 0;
    return;
  }
  if (d.size == 1) {
    divRemLimb(out, x, d.limbs[0]);
    return;
  }
  std::size_t limbQuotient = x.size - d.size + 1;
  if (std::min(limbQuotient, d.size) >= kExactDivisionByDivRemLimbs) {
    LimbVector remainder;
    divRem(&out, remainder, x, d);
    return;
  }
  std::size_t zeros = 0;
  while (d.limbs[zeros] == 0) ++zeros;
  uint64_t shift = 32 * uint64_t{zeros} + static_cast<uint64_t>(std::countr_zero(d.limbs[zeros]));
  // The words of x and d once shifted; a quotient of qn words reads only the
  // low qn words of each, unless its top part comes from the long division.
  // The bits of x and d once shifted; the quotient has at most their
  // difference plus one.
  auto bitsAfterShift = [shift](Magnitude m) {
    return 32 * uint64_t{m.size} - static_cast<uint64_t>(std::countl_zero(m.limbs[m.size - 1])) -
           shift;
  };
  uint64_t xBits = bitsAfterShift(x), dBits = bitsAfterShift(d);
  auto xn = static_cast<std::size_t>((xBits + 63) / 64);
  auto dn = static_cast<std::size_t>((dBits + 63) / 64);
  auto qn = static_cast<std::size_t>(xBits >= dBits ? (xBits - dBits + 64) / 64 : 1);
  qn = std::min(qn, xn);
  bool bothEnds = 2 * qn >= kExactBidirectionalLimbs;
  std::size_t xWords = bothEnds ? xn : qn, dWords = bothEnds ? dn : std::min(dn, qn);
  Words r(xWords), oddD(dWords);
  shiftedWords(r.data(), xWords, x, shift);
  shiftedWords(oddD.data(), dWords, d, shift);
  out.resizeForOverwrite(2 * qn);
  if (bothEnds) {
    bidirectional(out.data(), r.data(), xn, qn, oddD.data(), dn);
  } else {
    henselHalves(out.data(), r.data(), qn, oddD.data(), dWords);
  }
  normalize(out);
}

}  // namespace bigints::magnitude
