// Division with remainder: the one-limb division, the long division of
// magnitudes, and the floored signed division built on them.
//
// Long division (dividend n of nn limbs, divisor d of dn >= 2 limbs), in the
// manner of Knuth's Algorithm D in base B = 2^64: the limbs are read in
// pairs as words, m = ceil(nn/2) of them for n and t = ceil(dn/2) for d, the
// top word of an odd count being its top limb alone.
//
// 1. Normalise: shift both operands left by s, the leading zero bits of d's
//    top word (0 to 63), into dnorm (t words) and work (m words and one
//    more for the bits shifted out). The top word wm1 of dnorm then has its
//    high bit set, wm1 >= B/2. The quotient is unchanged and the remainder
//    comes out shifted by s.
// 2. For each quotient digit, from the top, the window w = work[j .. j+t]
//    is below dnorm·B: its top t words are the running remainder, below
//    dnorm. So its top word vtop <= wm1, and the digit q = w div dnorm is
//    below B. The first window is the top t + 1 words of work, or starts
//    one word lower when the shifted-out word is zero and the word below it
//    is under wm1, a digit that would be 0.
// 3. Estimate from the top window words vtop, next and third and the top
//    divisor words wm1, wm2. q1 = (vtop·B + next) div wm1, with r1 the
//    remainder, by the hardware divide; when vtop = wm1 that quotient is B
//    or more, and q1 starts at B - 1 with r1 = next + wm1 instead. Then,
//    while q1·wm2 > r1·B + third, q1 drops by 1 and r1 grows by wm1, until
//    r1 reaches B. The test says q1·(wm1·B + wm2) > vtop·B^2 + next·B +
//    third, so the loop ends at q3 = min(B - 1, the quotient of the top
//    three window words by the top two divisor words): when it stops on r1
//    >= B, q1·wm2 < B^2 <= r1·B already. q3 is never below q, and at most
//    q + 1: write w = W·B^(t-2) + (lower words) and dnorm = D·B^(t-2) +
//    (lower words) with D >= B^2/2; then w / dnorm >= W / (D + 1), and since
//    W < (D + 1)·B, W/D - W/(D + 1) = W / (D·(D + 1)) < B / D <= 2 / B < 1.
// 4. Multiply and subtract q1·dnorm from the window's low t words in one
//    pass, one 64-by-64-bit product and one borrow per word; what is left
//    to take from vtop (the top product word and the borrows) comes out. If
//    it exceeds vtop, the window went negative: q1 was one too large, and
//    by step 3 by no more, so w - q1·dnorm lies in [-dnorm, 0). Adding
//    dnorm once, the carry out dropped, brings it into [0, dnorm), and q1
//    drops by one. Either way the low t words of the window now hold the
//    running remainder, below dnorm, which is what step 2 needs next; the
//    window's top word is stale but never read again.
// 5. The low t words of work hold the remainder times 2^s; shifting back
//    is exact since those s bits are zero. The remainder is below d, so it
//    fits d's dn limbs also when dn is odd.
//
// A divisor of one word (dn = 2) has no second word to correct against and
// needs none: the window's top word is the running remainder, below wm1,
// and the hardware divide gives the exact digit, leaving the new remainder
// in the window's low word.
//
// Every digit step costs one hardware division and t word products. A
// digit is a word by construction, as the estimate starts at B - 1 at most
// and only falls. work and dnorm share one block, on the stack up to about
// 1,600 limbs together (a dividend of 1,024 limbs by a divisor of 512),
// else one heap allocation; the digits are written straight into the
// quotient, two limbs each (not at all when only the remainder is wanted,
// as for mod), and the remainder straight into its output, so mod
// allocates at most its result.
//
// The three assertions state the invariants above; none can fail for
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
#include "bigints/division_large.h"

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
  if (d == 0) raiseDivByZeroDefect();
  std::size_t nn = n.limbs.size();
  q.limbs.resizeForOverwrite(nn);  // q may be n: the kernel reads limb i before writing it
  r = arith::divWord(q.limbs.data(), n.limbs.data(), nn, d);
  normalize(q);
}

namespace {

using arith::DoubleWord;
using arith::Word;

// ---------------------------------------------------------------------------
// Word-level code: kernels over arrays of 64-bit words, least significant
// first, for the long division. No allocation, no signs.
// ---------------------------------------------------------------------------

// w[0..m) <<= s in place, m >= 1 and 0 <= s < 64; returns the bits shifted
// out at the top. Walks down from the top, so each word is read before the
// one above it is overwritten.
Word shiftWordsLeft(Word* w, std::size_t m, int s) {
  if (s == 0) return 0;
  Word out = w[m - 1] >> (64 - s);
  for (std::size_t i = m - 1; i > 0; --i) w[i] = (w[i] << s) | (w[i - 1] >> (64 - s));
  w[0] <<= s;
  return out;
}

// w[0..m) >>= s in place, m >= 1 and 0 <= s < 64; the low s bits go.
void shiftWordsRight(Word* w, std::size_t m, int s) {
  if (s == 0) return;
  for (std::size_t i = 0; i + 1 < m; ++i) w[i] = (w[i] >> s) | (w[i + 1] << (64 - s));
  w[m - 1] >>= s;
}

// r[0..n) -= x[0..n)·y modulo 2^(64n), n >= 1; returns the amount still to
// be taken from the word above r: with the running carry c below 2^64,
// r[i] - x[i]·y - c = r'[i] - c'·2^64 gives c' = ceil((x[i]·y + c - r[i]) /
// 2^64) <= 2^64 - 1, so one word holds it.
inline Word subMulWords(Word* r, const Word* x, std::size_t n, Word y) {
  Word carry = 0;
#if defined(__x86_64__)
  // The low product word leaves r[i] first, off the carry chain, its borrow
  // going into the high word; only the subtraction of the carry and its
  // borrow wait for the previous word, two dependent steps per word. The
  // index counts up from -n to 0, so the loop needs no separate compare.
  Word t, u;
  auto i = -static_cast<std::ptrdiff_t>(n);
  const Word* xEnd = x + n;
  Word* rEnd = r + n;
  __asm__ volatile(
      "testq $1, %[i]\n\t"
      "jz 2f\n\t"
      "movq (%[x],%[i],8), %%rax\n\t"
      "mulq %[y]\n\t"
      "movq (%[r],%[i],8), %[t]\n\t"
      "subq %%rax, %[t]\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %[t], (%[r],%[i],8)\n\t"
      "movq %%rdx, %[c]\n\t"
      "incq %[i]\n\t"
      "jz 3f\n\t"
      "2:\n\t"
      "movq (%[x],%[i],8), %%rax\n\t"
      "mulq %[y]\n\t"
      "movq (%[r],%[i],8), %[t]\n\t"
      "subq %%rax, %[t]\n\t"
      "adcq $0, %%rdx\n\t"
      "movq 8(%[x],%[i],8), %%rax\n\t"
      "movq %%rdx, %[u]\n\t"
      "mulq %[y]\n\t"
      "subq %[c], %[t]\n\t"
      "adcq $0, %[u]\n\t"
      "movq %[t], (%[r],%[i],8)\n\t"
      "movq 8(%[r],%[i],8), %[t]\n\t"
      "subq %%rax, %[t]\n\t"
      "adcq $0, %%rdx\n\t"
      "subq %[u], %[t]\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %[t], 8(%[r],%[i],8)\n\t"
      "movq %%rdx, %[c]\n\t"
      "addq $2, %[i]\n\t"
      "jnz 2b\n\t"
      "3:"
      : [c] "+&r"(carry), [i] "+&r"(i), [t] "=&r"(t), [u] "=&r"(u)
      : [x] "r"(xEnd), [r] "r"(rEnd), [y] "r"(y)
      : "rax", "rdx", "cc", "memory");
#else
  for (std::size_t i = 0; i < n; ++i) {
    DoubleWord p = DoubleWord{x[i]} * y;
    Word lowProduct = static_cast<Word>(p), rest = r[i] - lowProduct;
    Word next = static_cast<Word>(p >> 64) + (r[i] < lowProduct) + (rest < carry);
    r[i] = rest - carry;
    carry = next;
  }
#endif
  return carry;
}

// r[0..n) += x[0..n) modulo 2^(64n): the add-back, whose carry out cancels
// the borrow that made it necessary.
void addWordsDroppingCarry(Word* r, const Word* x, std::size_t n) {
  Word carry = 0;
  for (std::size_t i = 0; i < n; ++i) r[i] = arith::addWithCarry(r[i], x[i], carry);
}

// ---------------------------------------------------------------------------
// The long division in base 2^64.
// ---------------------------------------------------------------------------

constexpr std::size_t wordsOfLimbs(std::size_t limbs) { return (limbs + 1) / 2; }

// The working words of one long division, work and dnorm, in one block:
// on the stack when it fits (together about 1,600 limbs, e.g. a dividend
// of 1,024 limbs by a divisor of 512), else in a single heap allocation.
class DivisionScratch {
 public:
  explicit DivisionScratch(std::size_t words) {
    if (words > kStackWords) {
      heap_.reset(new Word[words]);
      base_ = heap_.get();
    }
  }
  Word* data() { return base_; }

 private:
  static constexpr std::size_t kStackWords = 800;
  Word stack_[kStackWords];
  std::unique_ptr<Word[]> heap_;
  Word* base_ = stack_;
};

// The digit of a window whose top three words are vtop, next and third, by
// a normalised divisor whose top words are wm1 and wm2; vtop <= wm1. The
// estimate from the top two window words, lowered while the next divisor
// word shows it too large: never too small, and at most one too large.
inline Word estimateDigit(Word vtop, Word next, Word third, Word wm1, Word wm2) {
  Word q1, r1;
  bool r1Fits = true;  // r1 < 2^64; once it is not, the test below is false
  if (vtop < wm1) [[likely]] {
    q1 = arith::divWide(vtop, next, wm1, r1);
  } else {  // vtop == wm1: the quotient 2^64 or more starts at the largest word
    q1 = ~Word{0};
    r1 = next + wm1;
    r1Fits = r1 >= wm1;
  }
  while (r1Fits && DoubleWord{q1} * wm2 > ((DoubleWord{r1} << 64) | third)) {
    --q1;
    r1 += wm1;
    r1Fits = r1 >= wm1;
  }
  return q1;
}

// The digit steps below are inlined into both their callers, the long
// division and the base case of the recursion (schoolbookDivision); as a
// call they would cost the small divisions a few per cent.

// The digit steps of a divisor of one word: the window's top word is the
// running remainder, below the divisor, and the hardware division gives
// the exact digit.
[[gnu::always_inline]] inline void divideBySingleWord(uint32_t* digits, Word* work, std::size_t k,
                                                      Word wm1) {
  for (std::size_t j = k; j-- > 0;) {
    Word vtop = work[j + 1];
    BIGINTS_ASSERT(vtop <= wm1);
    Word q1 = arith::divWide(vtop, work[j], wm1, work[j]);
    if (digits != nullptr) arith::storeWord(digits + 2 * j, q1);
  }
}

// The digit steps of a divisor of t >= 2 words dnorm[0..t): the window
// work[j .. j+t] at each position j from the top, as in the essay above.
[[gnu::always_inline]] inline void divideByWords(uint32_t* digits, Word* work, std::size_t k,
                                                 const Word* dnorm, std::size_t t) {
  Word wm1 = dnorm[t - 1], wm2 = dnorm[t - 2];
  for (std::size_t j = k; j-- > 0;) {
    Word* window = work + j;
    Word vtop = window[t];
    BIGINTS_ASSERT(vtop <= wm1);
    Word q1 = estimateDigit(vtop, window[t - 1], window[t - 2], wm1, wm2);
    if (subMulWords(window, dnorm, t, q1) > vtop) [[unlikely]] {
      addWordsDroppingCarry(window, dnorm, t);
      --q1;
    }
    if (digits != nullptr) arith::storeWord(digits + 2 * j, q1);
  }
}

}  // namespace

// The digit steps on their own, the base case of the divide-and-conquer
// division (division_large.h).
void detail::schoolbookDivision(uint32_t* digits, arith::Word* work, std::size_t k,
                                const arith::Word* dnorm, std::size_t t) {
  if (t == 1) {
    divideBySingleWord(digits, work, k, dnorm[0]);
  } else {
    divideByWords(digits, work, k, dnorm, t);
  }
}

namespace {

// The long division proper; see the essay above. The quotient (2k limbs)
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
  // Large operands: divide and conquer (division_large.cpp).
  if (detail::prefersRecursiveDivision(nLimbs, dLimbs)) {
    detail::divideRecursively(quot, rem, n, nLimbs, d, dLimbs);
    return;
  }
  std::size_t m = wordsOfLimbs(nLimbs), t = wordsOfLimbs(dLimbs);

  // work has room for the carry out of the shift in word m; dnorm follows.
  DivisionScratch scratch(m + 1 + t);
  Word* work = scratch.data();
  Word* dnorm = work + m + 1;
  arith::loadWords(dnorm, d, dLimbs);
  int shift = std::countl_zero(dnorm[t - 1]);
  shiftWordsLeft(dnorm, t, shift);
  arith::loadWords(work, n, nLimbs);
  work[m] = shiftWordsLeft(work, m, shift);
  Word wm1 = dnorm[t - 1];
  // The top window must start below dnorm: if the shifted dividend carried,
  // or its top word reaches wm1, one more digit position is needed, with
  // word m (the carry or a zero) on top.
  std::size_t windowTop = work[m] != 0 || work[m - 1] >= wm1 ? m + 1 : m;

  int64_t k = static_cast<int64_t>(windowTop) - static_cast<int64_t>(t);
  BIGINTS_ASSERT(k >= 0);
  auto digitCount = static_cast<std::size_t>(k);
  uint32_t* digits = nullptr;
  if (quot != nullptr) {
    quot->resizeForOverwrite(2 * digitCount);
    digits = quot->data();
  }
  if (t == 1) {
    divideBySingleWord(digits, work, digitCount, wm1);
  } else {
    divideByWords(digits, work, digitCount, dnorm, t);
  }

  // The remainder is below d, so when dn is odd the high half of its top
  // word is zero and may be dropped.
  shiftWordsRight(work, t, shift);
  rem.resizeForOverwrite(dLimbs);
  arith::storeWords(rem.data(), work, dLimbs);
}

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
    r = detail::divideByTwoWords(digits, u, m, divisor);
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
  if (isZeroDivisor(d)) raiseDivByZeroDefect();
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

// mod's general form; the header's inline part has taken the factor
// search's shape already.
BigInt detail::remainder(const BigInt& a, const BigInt& b) {
  std::size_t an = a.limbs.size(), bn = b.limbs.size();
  BigInt r;
  // Normalised operands that the word path divides, tested first: with
  // non-negative operands there is nothing else to settle.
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
