// Division with remainder: the one-limb division, the long division of
// magnitudes, and the floored signed division built on them.
//
// Long division (dividend n of nn limbs, divisor d of dn >= 2 limbs), in the
// manner of Knuth's Algorithm D:
//
// 1. Normalise: shift both operands left by s = 32 - bits(top limb of d), so
//    the divisor's top limb wm1 has its high bit set. The quotient is
//    unchanged and the remainder comes out shifted by s.
// 2. For each quotient digit, from the top, the window w = work[j .. j+dn] is
//    below dnorm·2^32, so its top limb vtop <= wm1 and the digit fits in one
//    limb. The estimate q1 = (vtop·2^32 + next) / wm1 is never too small and,
//    thanks to the normalisation, at most two too large. The correction
//    against the second divisor limb wm2 (the test q1·wm2 > r1·2^32 + third
//    limb) removes both excesses except, rarely, one.
// 3. Subtract q1·dnorm from the window in one pass (one product and one
//    borrow per limb). If the final borrow exceeds vtop the window went
//    negative: the digit was one too large, so dnorm is added back once and
//    the digit lowered. The window is now the running remainder, below
//    dnorm, which is what step 2 needs for the next digit.
// 4. The low dn limbs of work hold the remainder times 2^s; shifting back
//    is exact since those s bits are zero.
//
// Every digit step costs O(dn) word operations. The estimate comes from the
// 64-by-32-bit hardware divide whenever vtop < wm1 (its quotient then fits
// a limb; it is the same quotient and remainder as the 64-bit division),
// and the multiply-and-subtract takes the window and dnorm two limbs at a
// time, one 64-by-32-bit product and one borrow per pair: the window and
// the final borrow come out exactly as limb by limb. work and dnorm share
// one block, on the stack up to a 1,024-limb dividend by a 512-limb
// divisor, else one heap allocation; the digits are written straight into
// the quotient (not at all when only the remainder is wanted, as for mod)
// and the remainder straight into its output, so mod allocates at most
// its result.
//
// The four assertions state the invariants above; none can fail for
// normalised operands.
//
// Floored division: the magnitude division truncates. When the remainder is
// non-zero and the operands' signs differ, the floor is one below the
// truncated quotient and the remainder is |d| - |r| with d's sign, so the
// remainder is zero or has the divisor's sign.
//
// Outputs may be the same variables as the inputs: every input is read, and
// every flag it carries noted, before an output is written.
#include <algorithm>
#include <bit>
#include <memory>

#include "bigints/arith.h"
#include "bigints/assert.h"
#include "bigints/bigints.h"

namespace bigints {

const int64_t bitLengths[32] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};

int64_t bits(uint32_t d) noexcept {
  int64_t result = 0;
  while (d >= 32) {
    result += 6;
    d >>= 6;
  }
  return result + bitLengths[d];
}

void reset(BigInt& a) {
  a.limbs.resize(1);
  a.limbs.data()[0] = 0;
  a.negative = false;
}

void unsignedDivRem(BigInt& q, uint32_t& r, const BigInt& n, uint32_t d) {
  std::size_t nn = n.limbs.size();
  q.limbs.resizeForOverwrite(nn);  // q may be n: the kernel reads limb i before writing it
  r = arith::divWord(q.limbs.data(), n.limbs.data(), nn, d);
  normalize(q);
}

namespace {

constexpr uint64_t kLimbMax = 0xFFFFFFFFu;

// The working limbs of one long division, work and dnorm, in one block:
// on the stack when it fits (a dividend of up to 1,024 limbs by a divisor
// of 512), else in a single heap allocation.
class DivisionScratch {
 public:
  explicit DivisionScratch(std::size_t limbs) {
    if (limbs > kStackLimbs) {
      heap_.reset(new uint32_t[limbs]);
      base_ = heap_.get();
    }
  }
  uint32_t* data() { return base_; }

 private:
  static constexpr std::size_t kStackLimbs = 1600;
  uint32_t stack_[kStackLimbs];
  std::unique_ptr<uint32_t[]> heap_;
  uint32_t* base_ = stack_;
};

// The long division proper; see the essay above. The quotient (k limbs)
// goes to *quot unless quot is null, the remainder (dn limbs,
// de-normalised) to rem; neither is normalised. n and d are read in full
// before an output is touched, so the outputs may share storage with them.
// Kept out of line, so that its stack block never weighs on the frames of
// the small divisions.
[[gnu::noinline]] void longDivision(LimbVector* quot, LimbVector& rem, const uint32_t* n,
                                    std::size_t nLimbs, const uint32_t* d, std::size_t dLimbs) {
  int64_t nn = static_cast<int64_t>(nLimbs);
  int64_t dn = static_cast<int64_t>(dLimbs);
  BIGINTS_ASSERT(nn >= dn and dn >= 2);
  unsigned shift = static_cast<unsigned>(32 - bits(d[dn - 1]));

  // work has room for the carry out of the shift in limb nn, and for one
  // more limb above it that no window reads; dnorm follows it.
  DivisionScratch scratch(nLimbs + 2 + dLimbs);
  uint32_t* w = scratch.data();
  uint32_t* v = w + nn + 2;
  arith::shlBits(v, d, static_cast<std::size_t>(dn), shift);
  w[nn] = arith::shlBits(w, n, static_cast<std::size_t>(nn), shift);
  uint64_t wm1 = v[dn - 1];
  uint64_t wm2 = v[dn - 2];
  // The top window must start below the divisor: if the shifted dividend
  // carried, or its top limb reaches wm1, one more digit position is needed,
  // with limb nn (the carry or a zero) on top.
  if (w[nn] != 0 || w[nn - 1] >= wm1) ++nn;

  int64_t k = nn - dn;
  BIGINTS_ASSERT(k >= 0);
  uint32_t* digits = nullptr;
  if (quot != nullptr) {
    quot->resizeForOverwrite(static_cast<std::size_t>(k));
    digits = quot->data();
  }

  for (int64_t j = k - 1; j >= 0; --j) {
    uint64_t vtop = w[j + dn];
    BIGINTS_ASSERT(vtop <= wm1);
    uint64_t q1, r1;
    if (vtop < wm1) [[likely]] {  // the quotient fits in a limb
      uint32_t rest;
      q1 = arith::divTwoLimbs(static_cast<uint32_t>(vtop), w[j + dn - 1],
                              static_cast<uint32_t>(wm1), rest);
      r1 = rest;
    } else {
      uint64_t top = (vtop << 32) | w[j + dn - 1];
      q1 = top / wm1;
      r1 = top % wm1;
    }
    while (q1 > kLimbMax || wm2 * q1 > ((r1 << 32) | w[j + dn - 2])) {
      --q1;
      r1 += wm1;
      if (r1 > kLimbMax) break;
    }
    BIGINTS_ASSERT_TEXT(q1 <= kLimbMax, "q1 <= uint32.high");
    uint32_t borrow =
        arith::subMulLimbPairs(w + j, v, static_cast<std::size_t>(dn), static_cast<uint32_t>(q1));
    if (borrow > vtop) {
      arith::addN(w + j, w + j, v, static_cast<std::size_t>(dn));
      --q1;
    }
    BIGINTS_ASSERT_TEXT(q1 <= kLimbMax, "q1 <= uint32.high");
    if (digits != nullptr) digits[j] = static_cast<uint32_t>(q1);
  }

  rem.resizeForOverwrite(static_cast<std::size_t>(dn));
  arith::shrBits(rem.data(), w, static_cast<std::size_t>(dn), shift);
}

}  // namespace

namespace {

using arith::DoubleWord;
using arith::Word;

// The word fast path: dividends of up to 8 limbs (four 64-bit words) by
// divisors of 2 to 4 limbs, in machine words. Its quotient and remainder are
// those of the long division, which for operands this small costs more in
// bookkeeping than in arithmetic.
constexpr std::size_t kWordPathLimbs = 8;

// q[0..m) = u[0..m) div d, returning u mod d: one hardware division per
// word. q may be null when only the remainder is wanted.
Word divideByWord(Word* q, const Word* u, std::size_t m, Word d) {
  Word r = 0;
  for (std::size_t i = m; i-- > 0;) {
    Word digit = arith::divWide(r, u[i], d, r);
    if (q != nullptr) q[i] = digit;
  }
  return r;
}

// Word i of u[0..m)·2^s for 0 <= s < 64 and i <= m. The bits that cross
// from word i - 1 come through two shifts, so that s = 0 needs no branch.
inline Word shiftedWord(const Word* u, std::size_t m, std::size_t i, int s) {
  Word high = i < m ? u[i] << s : 0;
  Word low = i > 0 ? (u[i - 1] >> 1) >> (63 - s) : 0;
  return high | low;
}

// q[0..m-1) = u[0..m) div d, returning u mod d, for a divisor of two words
// (high word not zero) and m >= 2; q may be null. Long division in base
// 2^64 with the divisor normalised to a set top bit: with a two-word
// divisor the digit estimate from the top two window words, corrected
// against the low divisor word, is exact, so there is no add-back and the
// running remainder is the window minus digit·divisor taken modulo 2^128.
// The word count is a template argument, so that each of the few sizes
// compiles to straight-line code.
template <std::size_t m>
DoubleWord divideByDoubleWord(Word* q, const Word* u, DoubleWord d) {
  static_assert(m >= 2);
  int s = std::countl_zero(static_cast<Word>(d >> 64));
  DoubleWord dn = d << s;
  Word d1 = static_cast<Word>(dn >> 64), d0 = static_cast<Word>(dn);
  // The top word of u·2^s is below 2^s <= d1, so the first window is below dn.
  DoubleWord r = (DoubleWord{shiftedWord(u, m, m, s)} << 64) | shiftedWord(u, m, m - 1, s);
  for (std::size_t j = m - 1; j-- > 0;) {
    Word next = shiftedWord(u, m, j, s);
    Word rhi = static_cast<Word>(r >> 64), rlo = static_cast<Word>(r);
    Word digit, rhat;
    bool rhatFits = true;
    if (rhi < d1) [[likely]] {
      digit = arith::divWide(rhi, rlo, d1, rhat);
    } else {  // rhi == d1: the digit is at most 2^64 - 1
      digit = ~Word{0};
      rhat = rlo + d1;
      rhatFits = rhat >= d1;
    }
    while (rhatFits && DoubleWord{digit} * d0 > ((DoubleWord{rhat} << 64) | next)) {
      --digit;
      rhat += d1;
      rhatFits = rhat >= d1;
    }
    if (q != nullptr) q[j] = digit;
    r = ((r << 64) | next) - DoubleWord{digit} * dn;
  }
  return r >> s;
}

// out := the value of the words w[0..words), words >= 1, normalised; one
// 64-bit store per word.
void assignWords(LimbVector& out, const Word* w, std::size_t words) {
  out.resizeForOverwrite(2 * words);
  for (std::size_t i = 0; i < words; ++i) arith::storeWord(out.data() + 2 * i, w[i]);
  out.resize(arith::significantLimbsOfWords(w, words));
}

// The word fast path for nn <= 8 significant dividend limbs and 2 <= dn <= 4
// significant divisor limbs, nn >= dn; quot may be null. All words are read
// before any output is written, so outputs may share storage with inputs.
void divideSmall(LimbVector* quot, LimbVector& rem, const uint32_t* n, std::size_t nn,
                 const uint32_t* d, std::size_t dn) {
  Word u[kWordPathLimbs / 2], q[kWordPathLimbs / 2];
  std::size_t m = arith::loadWords(u, n, nn);
  Word v0 = arith::wordAt(d, dn, 0), v1 = arith::wordAt(d, dn, 1);
  Word* digits = quot != nullptr ? q : nullptr;
  DoubleWord r;
  std::size_t qWords;
  if (v1 == 0) {
    r = divideByWord(digits, u, m, v0);
    qWords = m;
  } else {
    DoubleWord divisor = (DoubleWord{v1} << 64) | v0;
    r = m == 2   ? divideByDoubleWord<2>(digits, u, divisor)
        : m == 3 ? divideByDoubleWord<3>(digits, u, divisor)
                 : divideByDoubleWord<4>(digits, u, divisor);
    qWords = m - 1;
  }
  if (quot != nullptr) assignWords(*quot, q, qWords);
  rem.resizeForOverwrite(4);
  rem.resize(arith::storeDoubleWord(rem.data(), r));
}

// |n| div |d| into *quot (skipped when quot is null) and |n| mod |d| into
// rem, both normalised, flags untouched. d is not zero. Operands are taken
// by their significant limbs, so a zero limb left on top of a value
// changes nothing.
void divideMagnitudes(BigInt* quot, BigInt& rem, const BigInt& n, const BigInt& d) {
  std::size_t nn = arith::significantLimbs(n.limbs.data(), n.limbs.size());
  std::size_t dn = arith::significantLimbs(d.limbs.data(), d.limbs.size());
  if (nn == 0) {
    if (quot != nullptr) quot->limbs = LimbVector(0);
    rem.limbs = LimbVector(0);
  } else if (nn < dn) {
    rem.limbs.resizeForOverwrite(nn);  // before the quotient is written, in case it is n
    std::copy_n(n.limbs.data(), nn, rem.limbs.data());
    if (quot != nullptr) quot->limbs = LimbVector(0);
  } else if (dn == 1) {
    uint32_t divisor = d.limbs.data()[0];
    BigInt scratch;
    BigInt& q = quot != nullptr ? *quot : scratch;
    uint32_t x;
    q.limbs.resizeForOverwrite(nn);  // q may be n: the kernel reads limb i before writing it
    x = arith::divWord(q.limbs.data(), n.limbs.data(), nn, divisor);
    normalize(q);
    rem.limbs = LimbVector(x);
  } else if (nn <= kWordPathLimbs && dn <= 4) {
    divideSmall(quot != nullptr ? &quot->limbs : nullptr, rem.limbs, n.limbs.data(), nn,
                d.limbs.data(), dn);
  } else {
    longDivision(quot != nullptr ? &quot->limbs : nullptr, rem.limbs, n.limbs.data(), nn,
                 d.limbs.data(), dn);
    normalize(rem);
    if (quot != nullptr) normalize(*quot);
  }
}

// a < 0, without the general comparison: a set flag on a non-zero value.
inline bool isBelowZero(const BigInt& a) { return a.negative && !isZero(a); }

// Turns the truncated remainder |n| mod |d| in r into the floored one: zero
// or of d's sign. Returns whether the quotient must drop by one. d is only
// read, and must not be r.
bool floorRemainder(BigInt& r, bool nNegative, const BigInt& d) {
  bool dNegative = isBelowZero(d);
  bool rNonZero = !isZero(r);
  r.negative = nNegative && rNonZero;
  if (!rNonZero || r.negative == dNegative) return false;
  BigInt adjusted;
  unsignedSubtraction(adjusted, d, r);  // |d| - |r|, positive since |r| < |d|
  adjusted.negative = dNegative;
  r = std::move(adjusted);
  return true;
}

bool isZeroDivisor(const BigInt& d) {
  return arith::significantLimbs(d.limbs.data(), d.limbs.size()) == 0;
}

}  // namespace

void unsignedDivRem(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d) {
  divideMagnitudes(&q, r, n, d);
}

void division(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d) {
  if (isZeroDivisor(d)) raiseDivByZeroDefect();
  if (&q == &d || &r == &d) {
    // The divisor is needed after the outputs are written, and writing them
    // changes d: the copy is the point.
    BigInt divisor = d;  // NOLINT(performance-unnecessary-copy-initialization)
    division(q, r, n, divisor);
    return;
  }
  bool nNegative = isBelowZero(n);
  bool qNegative = nNegative != isBelowZero(d);
  divideMagnitudes(&q, r, n, d);
  q.negative = qNegative;
  if (floorRemainder(r, nNegative, d)) q = q - one;
}

BigInt mod(const BigInt& a, const BigInt& b) {
  std::size_t an = a.limbs.size(), bn = b.limbs.size();
  BigInt r;
  // The shape of the benchmark's reductions, tested first: normalised
  // operands that the word path divides, with nothing else to settle.
  if (an <= kWordPathLimbs && bn >= 2 && bn <= 4 && an >= bn && a.limbs.data()[an - 1] != 0 &&
      b.limbs.data()[bn - 1] != 0) {
    divideSmall(nullptr, r.limbs, a.limbs.data(), an, b.limbs.data(), bn);
    if (!a.negative && !b.negative) return r;  // the remainder of magnitudes is the answer
  } else {
    if (isZeroDivisor(b)) raiseDivByZeroDefect();
    divideMagnitudes(nullptr, r, a, b);
  }
  floorRemainder(r, isBelowZero(a), b);
  return r;
}

}  // namespace bigints
