// Division of a known multiple, by Hensel's method: the quotient's words
// come from the bottom, each the one that clears the lowest word left,
// q_i = r_i·d⁻¹ mod 2^64, with d's inverse modulo 2^64 found once. There is
// no quotient to estimate and correct, as the long division has, and as
// q·d = x exactly, the words of x above the quotient's length are never
// read: a pass touches only the low min(dn, qn) words of d, so a short
// quotient costs qn² word products whatever d's length.
//
// d must be odd for its inverse to exist: the trailing zero bits that d has
// (and x, as a multiple, has as many) are shifted out of both first.
// A quotient of up to kShortExactDivisionWords words runs on words held in
// locals, unrolled for its length; when its top word can only be 0 or 1,
// the operands' top bits tell which, and the rows stop a word lower.
// A quotient of kExactDivisionLimbs limbs or more is found in halves, the
// low half first, whose product with d, one long multiplication, takes its
// share out of x before the high half; from kExactBidirectionalLimbs on, its
// top third comes from the long division of the operands' top words and the
// rest from Hensel's method, the two overlapping by a word. Quotients and
// divisors both longer than kExactDivisionByDivRemLimbs go to divRem. Values
// of up to two words by one word are divided on words.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/number_theory.h"

namespace bigints::magnitude {

namespace {

// x / d for x of up to two words and d of one, on words. A quotient of one
// word is the processor's division of two words by one where it has one
// (its latency is below the inverse's); otherwise x·d⁻¹ modulo 2^128 once
// both lose d's trailing zero bits, with d's inverse modulo 2^128 from the
// one modulo 2^64 by one more Newton step.
void divideExactTwoWords(LimbVector& out, Magnitude x, Magnitude d) {
  auto read = [](Magnitude m) {
    DoubleWord v = 0;
    for (std::size_t i = m.size; i-- > 0;) v = (v << 32) | DoubleWord{m.limbs[i]};
    return v;
  };
  DoubleWord dividend = read(x);
  auto divisor = static_cast<Word>(read(d));
  if (BIGINTS_X86_64 && detail::highWord(dividend) < divisor) {
    Word rest;
    Word q = detail::divWW(detail::highWord(dividend), detail::lowWord(dividend), divisor, rest);
    out.resizeForOverwrite(2);
    kernels::storePair(out.data(), q);
    normalize(out);
    return;
  }
  int zeros = std::countr_zero(divisor);
  divisor >>= zeros;
  dividend >>= zeros;
  Word inverse = kernels::inverseModWord(divisor);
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

// w[0..n) := the words of m / 2^(32·skip + bits), bits < 32, zeros past
// m's end. skip < m.size.
void wordsInLocals(Word* w, std::size_t n, Magnitude m, std::size_t skip, unsigned bits) {
  const Limb* limbs = m.limbs + skip;
  std::size_t size = m.size - skip;
  Word low = detail::wordAt(limbs, size, 0);
  for (std::size_t i = 0; i < n; ++i) {
    Word high = detail::wordAt(limbs, size, i + 1);
    w[i] = (low >> bits) | ((high << 1) << (63 - bits));
    low = high;
  }
}

// The Hensel quotient of N <= kShortExactDivisionWords words, in locals
// and unrolled: no buffers to set up, no kernel calls and no loop control,
// as the few rows of a short quotient take only a few word products each.
// r holds the low N words of x once shifted, v the low N of d (zeros above
// d). Word i of r is cleared by q_i·v, whose low word matches it exactly, so
// only the high word of q_i·v_0 carries into word i + 1; the zeros of v
// carry the borrow up to word N.
// Word N of the quotient, 0 or 1, is given as top.
template <std::size_t N>
void henselFixed(LimbVector& out, Magnitude x, Magnitude d, std::size_t skip, unsigned bits,
                 bool top) {
  Word r[N], v[N];
  wordsInLocals(r, N, x, skip, bits);
  wordsInLocals(v, N, d, skip, bits);
  Word inverse = kernels::inverseModWord(v[0]);
#pragma GCC unroll 8
  for (std::size_t i = 0; i < N; ++i) {
    Word qi = r[i] * inverse;
    r[i] = qi;
    Word carry = detail::highWord(DoubleWord{qi} * v[0]);
#pragma GCC unroll 8
    for (std::size_t j = i + 1; j < N; ++j) {
      DoubleWord p = DoubleWord{qi} * v[j - i] + carry;
      Word low = detail::lowWord(p);
      carry = detail::highWord(p) + (r[j] < low ? 1 : 0);
      r[j] -= low;
    }
  }
  out.resizeForOverwrite(2 * N + (top ? 2 : 0));
  for (std::size_t i = 0; i < N; ++i) kernels::storePair(out.data() + 2 * i, r[i]);
  if (top) kernels::storePair(out.data() + 2 * N, 1);
  normalize(out);
}

// henselFixed for qn = 1 .. kShortExactDivisionWords words.
void henselShort(LimbVector& out, Magnitude x, Magnitude d, std::size_t skip, unsigned bits,
                 std::size_t qn, bool top) {
  using Fixed = void (*)(LimbVector&, Magnitude, Magnitude, std::size_t, unsigned, bool);
  static constexpr Fixed kFixed[] = {henselFixed<1>, henselFixed<2>, henselFixed<3>,
                                     henselFixed<4>, henselFixed<5>, henselFixed<6>,
                                     henselFixed<7>, henselFixed<8>};
  static_assert(kShortExactDivisionWords <= std::size(kFixed));
  kFixed[qn - 1](out, x, d, skip, bits, top);
}

// The 64 bits of m below bit `bits`, its bit length, with zeros below bit 0.
Word topWord(Magnitude m, uint64_t bits) {
  if (bits <= 64) return detail::wordAt(m.limbs, m.size, 0) << (64 - bits);
  uint64_t from = bits - 64;
  auto i = static_cast<std::size_t>(from / 32);
  DoubleWord w = kernels::loadPair(m.limbs + i);
  if (i + 2 < m.size) w |= DoubleWord{m.limbs[i + 2]} << 64;
  return static_cast<Word>(w >> (from % 32));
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
  Word inverse = kernels::inverseModWord(kernels::loadPair(d));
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
  // A quotient of D = xBits - dBits bits or one more, D a multiple of 64:
  // its top word, 0 or 1, is whether x >= d·2^D, which the top 64 bits of x
  // and of d·2^D (both of x's length) tell unless they are equal, and
  // Hensel's method saves a row.
  bool top = false;
  if (qn >= 2 && qn - 1 <= kShortExactDivisionWords && xBits - dBits == 64 * (qn - 1)) {
    Word xt = topWord(x, xBits + shift), dt = topWord(d, dBits + shift);
    if (xt != dt) {
      top = xt > dt;
      --qn;
    }
  }
  if (qn <= kShortExactDivisionWords) {
    henselShort(out, x, d, static_cast<std::size_t>(shift / 32), static_cast<unsigned>(shift % 32),
                qn, top);
    return;
  }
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
