// Division with remainder of magnitudes: the one-limb division, the word
// path and the long division; the dispatcher is in magnitude/division.h.
//
// The long division. A dividend n of nn limbs by a divisor d of dn >= 2
// limbs, in the manner of Knuth's Algorithm D in base B = 2^64: the limbs
// are taken in pairs as words, m = ceil(nn/2) of them for n and
// t = ceil(dn/2) for d, the top word of an odd count being its top limb
// alone.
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
// 3. The digit estimate, from the top window words vtop, next and third and the top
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
// One-word divisors. A divisor of one word (dn = 2) has no second word to correct against and
// needs none: the window's top word is the running remainder, below wm1,
// and the hardware divide gives the exact digit, leaving the new remainder
// in the window's low word.
//
// Costs and storage. Every digit step costs one hardware division and t
// word products. A
// digit is a word by construction, as the estimate starts at B - 1 at most
// and only falls. work and dnorm share one scratch block (on the stack up
// to kDivisionStackLimbs, magnitude/thresholds.h); the digits are written straight into the
// quotient, two limbs each (not at all when only the remainder is wanted,
// as for mod), and the remainder straight into its output, so mod
// allocates at most its result.
//
// The three assertions state the invariants above; none can fail for
// normalised operands.
#include <algorithm>
#include <bit>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/assert.h"
#include "bigints/magnitude/division.h"
#include "bigints/magnitude/division_large.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/scratch.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints {

namespace {

using detail::DoubleWord;
using detail::Limb;
using detail::loadPair;
using detail::storePair;
using detail::Word;
using magnitude::Magnitude;

constexpr std::size_t wordsOfLimbs(std::size_t limbs) { return (limbs + 1) / 2; }

// ----- The long division ---------------------------------------------------------

// The digit steps below are inlined into both their callers, the long
// division and the base case of the recursion (schoolbookDivision); as a
// call they would cost the small divisions a few per cent.

// The digit steps of a divisor of one word ("One-word divisors" above): the
// window's top word is the running remainder, below the divisor, and the
// hardware division gives the exact digit.
[[gnu::always_inline]] inline void divideBySingleWord(Limb* digits, Limb* work, std::size_t k,
                                                      Word wm1) {
  for (std::size_t j = k; j-- > 0;) {
    Word vtop = loadPair(work + 2 * (j + 1));
    BIGINTS_ASSERT(vtop <= wm1);
    Word r;
    Word q1 = detail::divWW(vtop, loadPair(work + 2 * j), wm1, r);
    storePair(work + 2 * j, r);
    if (digits != nullptr) storePair(digits + 2 * j, q1);
  }
}

// The digit steps of a divisor of t >= 2 words dnorm[0..t): the window
// work[j .. j+t] at each position j from the top, steps 2 to 4 above.
[[gnu::always_inline]] inline void divideByWords(Limb* digits, Limb* work, std::size_t k,
                                                 const Limb* dnorm, std::size_t t) {
  Word wm1 = loadPair(dnorm + 2 * (t - 1)), wm2 = loadPair(dnorm + 2 * (t - 2));
  for (std::size_t j = k; j-- > 0;) {
    Limb* window = work + 2 * j;
    Word vtop = loadPair(window + 2 * t);
    BIGINTS_ASSERT(vtop <= wm1);
    Word q1 = detail::estimateDigit(vtop, loadPair(window + 2 * (t - 1)),
                                    loadPair(window + 2 * (t - 2)), wm1, wm2);
    if (kernels::subMulVVW(window, dnorm, t, q1) > vtop) [[unlikely]] {
      kernels::addVV(window, window, dnorm, t, 0);  // the carry out cancels the borrow
      --q1;
    }
    if (digits != nullptr) storePair(digits + 2 * j, q1);
  }
}

}  // namespace

// The digit steps on their own, the base case of the divide-and-conquer
// division (division_large.h).
void magnitude::schoolbookDivision(Limb* digits, Limb* work, std::size_t k, const Limb* dnorm,
                                   std::size_t t) {
  if (t == 1) {
    divideBySingleWord(digits, work, k, loadPair(dnorm));
  } else {
    divideByWords(digits, work, k, dnorm, t);
  }
}

namespace {

// out := the value of the words w[0..words), words >= 1, normalised; one
// 64-bit store per word.
void assignWords(LimbVector& out, const Word* w, std::size_t words) {
  out.resizeForOverwrite(2 * words);
  for (std::size_t i = 0; i < words; ++i) storePair(out.data() + 2 * i, w[i]);
  out.resize(kernels::significantLimbsOfWords(w, words));
}

}  // namespace

void magnitude::divideSmall(LimbVector* quot, LimbVector& rem, const Limb* n, std::size_t nn,
                            const Limb* d, std::size_t dn) {
  Word v0 = detail::wordAt(d, dn, 0), v1 = detail::wordAt(d, dn, 1);
  DoubleWord r;
  if (v1 == 0 && quot == nullptr) {
    // The remainder alone: the words of n are read where they are.
    Word rem = 0;
    for (std::size_t i = (nn + 1) / 2; i-- > 0;) {
      static_cast<void>(detail::divWW(rem, detail::wordAt(n, nn, i), v0, rem));
    }
    r = rem;
  } else if (v1 == 0) {
    Limb u[detail::kSmallDividendLimbs];
    std::size_t m = kernels::copyToWords(u, n, nn);
    r = kernels::divWVW(u, 0, u, m, v0);
    if (quot != nullptr) {
      quot->resizeForOverwrite(2 * m);
      kernels::copyToWords(quot->data(), u, 2 * m);
      quot->resize(std::max<std::size_t>(kernels::significantLimbs(u, 2 * m), 1));
    }
  } else {
    Word u[detail::kSmallDividendLimbs / 2], q[detail::kSmallDividendLimbs / 2];
    std::size_t m = kernels::loadWords(u, n, nn);
    r = detail::divideByTwoWords(quot != nullptr ? q : nullptr, u, m, detail::joinWords(v1, v0));
    if (quot != nullptr) assignWords(*quot, q, m - 1);
  }
  rem.resizeForOverwrite(4);
  rem.resize(detail::storeDoubleWord(rem.data(), r));
}

namespace {

// divRemLong's work; divRemLong below makes the outputs valid values again
// when it throws.
[[gnu::always_inline]] inline void divRemLongUnguarded(LimbVector* quot, LimbVector& rem,
                                                       Magnitude n, Magnitude d) {
  auto nn = static_cast<int64_t>(n.size);
  auto dn = static_cast<int64_t>(d.size);
  BIGINTS_ASSERT(nn >= dn and dn >= 2);
  // >>> Large operands: divide and conquer (division_large.cpp).
  if (magnitude::prefersRecursiveDivision(n.size, d.size)) {
    magnitude::divideRecursively(quot, rem, n.limbs, n.size, d.limbs, d.size);
    return;
  }
  // <<<
  std::size_t m = wordsOfLimbs(n.size), t = wordsOfLimbs(d.size);

  // Step 1. work has room for the carry out of the shift in word m; dnorm
  // follows.
  Scratch<magnitude::kDivisionStackLimbs> scratch(2 * (m + 1 + t));
  Limb* work = scratch.take(2 * (m + 1));
  Limb* dnorm = scratch.take(2 * t);
  kernels::copyToWords(dnorm, d.limbs, d.size);
  auto shift = static_cast<unsigned>(std::countl_zero(loadPair(dnorm + 2 * (t - 1))));
  kernels::shlVU(dnorm, dnorm, t, shift);
  kernels::copyToWords(work, n.limbs, n.size);
  storePair(work + 2 * m, kernels::shlVU(work, work, m, shift));
  Word wm1 = loadPair(dnorm + 2 * (t - 1));
  // Step 2. The top window must start below dnorm: if the shifted dividend
  // carried, or its top word reaches wm1, one more digit position is
  // needed, with word m (the carry or a zero) on top.
  std::size_t windowTop =
      loadPair(work + 2 * m) != 0 || loadPair(work + 2 * (m - 1)) >= wm1 ? m + 1 : m;

  int64_t k = static_cast<int64_t>(windowTop) - static_cast<int64_t>(t);
  BIGINTS_ASSERT(k >= 0);
  auto digitCount = static_cast<std::size_t>(k);
  Limb* digits = nullptr;
  if (quot != nullptr) {
    quot->resizeForOverwrite(2 * digitCount);
    digits = quot->data();
  }
  if (t == 1) {
    divideBySingleWord(digits, work, digitCount, wm1);
  } else {
    divideByWords(digits, work, digitCount, dnorm, t);
  }

  // Step 5. The remainder is below d, so when dn is odd the high half of
  // its top word is zero and may be dropped.
  kernels::shrVU(work, work, t, shift);
  rem.resizeForOverwrite(d.size);
  std::copy_n(work, d.size, rem.data());
}
}  // namespace

// Kept out of line, so that its stack block never weighs on the frames of
// the small divisions. A division that throws (an allocation of a long
// method failed) leaves its outputs zero instead of half written.
[[gnu::noinline]] void magnitude::divRemLong(LimbVector* quot, LimbVector& rem, Magnitude n,
                                             Magnitude d) {
  try {
    divRemLongUnguarded(quot, rem, n, d);
  } catch (...) {
    // Outputs written in part are made valid values again.
    setZero(rem);
    if (quot != nullptr) setZero(*quot);
    throw;
  }
}

Limb magnitude::divRemLimb(LimbVector& q, Magnitude n, Limb d) { return divideByLimb(q, n, d); }

void magnitude::divRem(LimbVector* q, LimbVector& r, Magnitude n, Magnitude d) {
  divRemBySize(q, r, n, d);
}

}  // namespace bigints
