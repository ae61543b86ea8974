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
//    remainder, by wm1's reciprocal, computed once per division (two
//    products and at most two corrections, kernels::divPreinvWW, in place
//    of a hardware division per digit); when vtop = wm1 that quotient is B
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
// and the division by wm1's reciprocal gives the exact digit, leaving the
// new remainder in the window's low word.
//
// Costs and storage. Every digit step costs one division by the reciprocal
// (two word products) and t word products. A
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

// estimateDigit with the top divisor word's reciprocal v (kernels::
// reciprocalW) in place of the hardware division: the same digit.
[[gnu::always_inline]] inline Word estimateDigitByReciprocal(Word vtop, Word next, Word third,
                                                             Word wm1, Word wm2, Word v) {
  Word q1, r1;
  bool r1Fits = true;  // r1 < 2^64; once it is not, the test below is false
  if (vtop < wm1) [[likely]] {
    q1 = kernels::divPreinvWW(vtop, next, wm1, v, r1);
  } else {  // vtop == wm1: the quotient 2^64 or more starts at the largest word
    q1 = ~Word{0};
    r1 = next + wm1;
    r1Fits = r1 >= wm1;
  }
  while (r1Fits && DoubleWord{q1} * wm2 > detail::joinWords(r1, third)) {
    --q1;
    r1 += wm1;
    r1Fits = r1 >= wm1;
  }
  return q1;
}

// The digit steps of a divisor of one word ("One-word divisors" above): the
// window's top word is the running remainder, below the divisor, and the
// division by the divisor's reciprocal gives the exact digit.
[[gnu::always_inline]] inline void divideBySingleWord(Limb* digits, Limb* work, std::size_t k,
                                                      Word wm1) {
  Word v = kernels::reciprocalW(wm1);
  for (std::size_t j = k; j-- > 0;) {
    Word vtop = loadPair(work + 2 * (j + 1));
    BIGINTS_ASSERT(vtop < wm1);
    Word r;
    Word q1 = kernels::divPreinvWW(vtop, loadPair(work + 2 * j), wm1, v, r);
    storePair(work + 2 * j, r);
    if (digits != nullptr) storePair(digits + 2 * j, q1);
  }
}

// The digit steps of a divisor of t >= 2 words dnorm[0..t): the window
// work[j .. j+t] at each position j from the top, steps 2 to 4 above.
[[gnu::always_inline]] inline void divideByWords(Limb* digits, Limb* work, std::size_t k,
                                                 const Limb* dnorm, std::size_t t) {
  Word wm1 = loadPair(dnorm + 2 * (t - 1)), wm2 = loadPair(dnorm + 2 * (t - 2));
  Word v = kernels::reciprocalW(wm1);
  for (std::size_t j = k; j-- > 0;) {
    Limb* window = work + 2 * j;
    Word vtop = loadPair(window + 2 * t);
    BIGINTS_ASSERT(vtop <= wm1);
    Word q1 = estimateDigitByReciprocal(vtop, loadPair(window + 2 * (t - 1)),
                                        loadPair(window + 2 * (t - 2)), wm1, wm2, v);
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
void magnitude::schoolbookDivision(Limb* quotient, Limb* work, std::size_t k, const Limb* dnorm,
                                   std::size_t t) {
  if (t == 1) {
    divideBySingleWord(quotient, work, k, loadPair(dnorm));
  } else {
    divideByWords(quotient, work, k, dnorm, t);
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
    Word partial = 0;
    for (std::size_t i = (nn + 1) / 2; i-- > 0;) {
      static_cast<void>(detail::divWW(partial, detail::wordAt(n, nn, i), v0, partial));
    }
    r = partial;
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

// ----- Quotients of one word, from the top bits ------------------------------------
// A quotient below 2^64 is decided by the operands' top bits nearly always.
// With L the bit length of d and e = L - 128, write d = D·2^e + dl and n =
// N·2^e + nl (dl, nl < 2^e): D is d's top 128 bits, top bit set, and N is
// n's bits from e up. When N < D·2^64 the quotient q = n div d is below
// 2^64, and the digit estimate of the long division ("The digit estimate")
// on N's three words and D's two gives q' = N div D >= q. Then n - q'·d >
// (N - q'·D - q')·2^e, so N - q'·D >= q' proves n - q'·d >= 0, which with
// q' >= q makes q' the quotient. The test fails only when N - q'·D, spread
// over [0, D), falls below q' < 2^64: about once in 2^64 divisions, which
// then go the long way. So `/` costs a few word operations, whatever the
// length of its operands.

// Bits [p, p + 64) of the nl limbs at x, zero above them.
Word bitsAt(const Limb* x, std::size_t nl, std::size_t p) {
  std::size_t i = p / 32;
  auto limb = [&](std::size_t j) -> Limb { return j < nl ? x[j] : 0; };
  DoubleWord w = detail::joinWords(limb(i + 2), detail::joinLimbs(limb(i + 1), limb(i)));
  return detail::lowWord(w >> static_cast<int>(p % 32));
}

// The quotient n div d as digit when the top bits decide it and it is below
// 2^64; false when they do not. n and d are significant, d of 128 bits or
// more.
bool oneWordQuotient(Magnitude n, Magnitude d, Word& digit) {
  auto bitLength = [](Magnitude x) {
    return 32 * x.size - static_cast<std::size_t>(std::countl_zero(x.limbs[x.size - 1]));
  };
  std::size_t dBits = bitLength(d);
  if (bitLength(n) > dBits + 64) return false;  // N would not fit three words
  std::size_t e = dBits - 128;
  Word wm1 = bitsAt(d.limbs, d.size, e + 64), wm2 = bitsAt(d.limbs, d.size, e);
  Word vtop = bitsAt(n.limbs, n.size, e + 128), next = bitsAt(n.limbs, n.size, e + 64);
  Word third = bitsAt(n.limbs, n.size, e);
  if (detail::joinWords(vtop, next) >= detail::joinWords(wm1, wm2)) {
    return false;  // a quotient of 2^64 or more
  }
  digit = detail::estimateDigit(vtop, next, third, wm1, wm2);
  // N - digit·D, which is not negative: digit <= N div D.
  DoubleWord low = DoubleWord{digit} * wm2, high = DoubleWord{digit} * wm1;
  DoubleWord middle = DoubleWord{detail::highWord(low)} + detail::lowWord(high);
  DoubleWord product = detail::joinWords(detail::lowWord(middle), detail::lowWord(low));
  Word productTop = detail::highWord(high) + detail::highWord(middle);
  DoubleWord window = detail::joinWords(next, third);
  DoubleWord restLow = window - product;
  Word restTop = vtop - productTop - (window < product ? 1 : 0);
  return restTop != 0 || detail::highWord(restLow) != 0 || detail::lowWord(restLow) >= digit;
}

// From this many divisor limbs on, a remainder of a one-word quotient takes
// subtractDigitTimes instead of the long division's normalised copies, which
// are faster on the shortest operands (on the mulx row: bench/ops_bench
// rem1q 0.72 of the copies' time at 16 limbs, bench/workloads `a % b` 1.2
// times at 10).
constexpr std::size_t kOneWordRemainderLimbs = 12;

// rem := n - digit·d, dn limbs, not normalised, for the exact one-word
// quotient digit: a copy of n and one multiply-subtract row over d's words,
// with an odd count's top limb and the row's last borrow taken from the few
// limbs of n above. rem may be n's storage but not d's.
void subtractDigitTimes(LimbVector& rem, Magnitude n, Magnitude d, Word digit) {
  if (rem.data() != n.limbs) {
    // Word by word, so that the row's loads take the words just stored.
    rem.resizeForOverwrite(2 * wordsOfLimbs(n.size));
    kernels::copyToWords(rem.data(), n.limbs, n.size);
  }
  Limb* r = rem.data();
  std::size_t words = d.size / 2;
  // What is still to be taken from the limbs from `low` up: below 2^96.
  DoubleWord owed = kernels::subMulVVW(r, d.limbs, words, digit);
  std::size_t low = 2 * words;
  if (d.size % 2 != 0) owed += DoubleWord{digit} * d.limbs[d.size - 1];
  // The limbs of n from `low` up, at most four: n has at most dn + 2 limbs.
  DoubleWord top = 0;
  for (std::size_t i = n.size; i-- > low;) top = (top << 32) | r[i];
  top -= owed;  // the remainder's limbs from `low` up: one limb at most
  for (std::size_t i = low; i < n.size; ++i) {
    r[i] = detail::lowLimb(detail::lowWord(top));
    top >>= 32;
  }
  rem.resize(d.size);
}

// divRemLong's work; divRemLong below makes the outputs valid values again
// when it throws.
[[gnu::always_inline]] inline void divRemLongUnguarded(LimbVector* quot, LimbVector& rem,
                                                       Magnitude n, Magnitude d) {
  auto nn = static_cast<int64_t>(n.size);
  auto dn = static_cast<int64_t>(d.size);
  BIGINTS_ASSERT(nn >= dn and dn >= 2);
  // A quotient of one word that the top bits decide: one row.
  Word digit = 0;
  if (d.size >= kOneWordRemainderLimbs && rem.data() != d.limbs && oneWordQuotient(n, d, digit)) {
    subtractDigitTimes(rem, n, d, digit);
    if (quot != nullptr) {
      quot->resizeForOverwrite(2);
      storePair(quot->data(), digit);
    }
    return;
  }
  // Long operands: divide and conquer (division_large.cpp).
  if (magnitude::prefersRecursiveDivision(n.size, d.size)) {
    magnitude::divideRecursively(quot, rem, n.limbs, n.size, d.limbs, d.size);
    return;
  }
  std::size_t m = wordsOfLimbs(n.size), t = wordsOfLimbs(d.size);

  // Steps 1 and 2. work has room for the carry out of the shift in word m;
  // dnorm follows.
  magnitude::Scratch<magnitude::kDivisionStackLimbs> scratch(2 * (m + 1 + t));
  Limb* work = scratch.take(2 * (m + 1));
  Limb* dnorm = scratch.take(2 * t);
  magnitude::Windows windows = magnitude::setUpWindows(work, dnorm, n, d);
  unsigned shift = windows.shift;
  std::size_t digitCount = windows.digits;
  Word wm1 = loadPair(dnorm + 2 * (t - 1));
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

namespace {

// ----- Quotients alone, their low limbs from the top limbs -------------------------
// The quotient without the remainder needs less than the whole division: its
// low h limbs come from the operands' top limbs. Write the dividend as
// H·β^h + L (β = 2^32, L < β^h) and divide H by d into Q1 and R1 < d: then
// n div d = Q1·β^h + (X div d) for X = R1·β^h + L < d·β^h. Drop X's and d's
// low k = dn - h - 2 limbs: X' = X div β^k, D' = d div β^k (h + 2 limbs),
// q' = X' div D' and R' = X' mod D'. q' is never below q = X div d: q·D' <=
// q·d / β^k <= X / β^k, and q·D' is whole, so q·D' <= X'. And it is at
// most q + 1: X / d > X' / (D' + 1), as d < (D' + 1)·β^k, and X' < (D' +
// 1)·β^h, so X' / D' - X / d < X' / (D'·(D' + 1)) < β^h / D' <= 1 / β.
// X - q'·d = R'·β^k + (X mod β^k) - q'·(d mod β^k) >= (R' - q')·β^k + q',
// so R' >= q' proves q' = q; that fails about once in β^2 divisions of
// random operands, and always for exact multiples, whose X - q·d is 0.
// Then the product q'·(d mod β^k) gives X - q'·d itself, and q' drops by one
// when that is below zero. The low digits cost a division of 2h + 2
// limbs by h + 2 (and at times a product of h by k limbs) instead of dn +
// h by dn; with h = dn/2 the quotient of a dividend twice the divisor
// costs about three quarters of the division.

// Quotients of kTruncatedQuotientLimbs to half the divisor's limbs take
// their digits from the top limbs from kTruncatedDivisorLimbs divisor
// limbs on; longer quotients, whose high half is divided first, from
// kSplitQuotientDivisorLimbs. Below, the saving does not pay for the
// further steps (measured on random operands and on exact multiples, which
// always take the product: the exact ones at 40 by 16 limbs 1.06 times the
// long division's time, at 64 by 64 1.20, at 128 by 128 1.11, at 512 by
// 512 1.03; the random ones 0.69, 1.02, 0.92, 0.84).
constexpr std::size_t kTruncatedDivisorLimbs = 64;
constexpr std::size_t kSplitQuotientDivisorLimbs = 128;
constexpr std::size_t kTruncatedQuotientLimbs = 8;

Magnitude significantOf(const LimbVector& a) {
  return {a.data(), kernels::significantLimbs(a.data(), a.size())};
}

// low := X div d from its estimate low = q' and R' = X' - q'·D' when R' <
// q' (the essay above): X - q'·d = S - T with S = R'·β^k + (X mod β^k) and
// T = q'·(d mod β^k), d added while it is negative.
void settleLowDigits(LimbVector& low, const LimbVector& r, Magnitude n, Magnitude d, Magnitude rest,
                     std::size_t h, std::size_t k) {
  LimbVector t(0);
  Magnitude dLow{d.limbs, kernels::significantLimbs(d.limbs, k)};
  if (dLow.size != 0) magnitude::multiply(t, significantOf(low), dLow);
  // S's limbs: X mod β^k (L's, then rest's above h), then R', with room
  // above for the additions of d.
  Magnitude rs = significantOf(r);
  std::size_t length = std::max(k + rs.size, d.size) + 1;
  LimbVector sum;
  sum.resizeForOverwrite(length);
  Limb* s = sum.data();
  for (std::size_t i = 0; i < k; ++i) {
    s[i] = i < h ? n.limbs[i] : (i - h < rest.size ? rest.limbs[i - h] : 0);
  }
  std::fill_n(s + k, length - k, Limb{0});
  std::copy_n(rs.limbs, rs.size, s + k);
  while (magnitude::compare(significantOf(sum), significantOf(t)) < 0) {
    kernels::addLL(s, s, length, d.limbs, d.size);  // S - T < 0 < S + d, no carry out
    kernels::subLW(low.data(), low.data(), low.size(), 1);
  }
}

// q := n div d for significant n and d, the low h limbs by the truncated
// division above, 1 <= h <= dn - 3.
void quotientFromTopLimbs(LimbVector& q, Magnitude n, Magnitude d, std::size_t h) {
  LimbVector high(0), r1;
  Magnitude rest{n.limbs + h, n.size - h};  // H, or R1 once H is divided
  if (rest.size >= d.size) {
    magnitude::divRem(&high, r1, rest, d);
    rest = significantOf(r1);
  }
  std::size_t k = d.size - h - 2;
  // X' = (rest·β^h + L) div β^k: L's limbs from k up, then rest's (or
  // rest's from k - h up when k >= h).
  LimbVector x;
  std::size_t fromLow = k < h ? h - k : 0, restSkip = k < h ? 0 : k - h;
  std::size_t restKept = rest.size > restSkip ? rest.size - restSkip : 0;
  x.resizeForOverwrite(std::max<std::size_t>(fromLow + restKept, 1));
  x.data()[0] = 0;
  std::copy_n(n.limbs + k, fromLow, x.data());
  std::copy_n(rest.limbs + restSkip, restKept, x.data() + fromLow);
  LimbVector low, r;
  magnitude::divRem(&low, r, {x.data(), x.size()}, {d.limbs + k, d.size - k});
  if (magnitude::compare(significantOf(r), significantOf(low)) < 0) {
    settleLowDigits(low, r, n, d, rest, h, k);
  }
  // q = high·β^h + low, low below β^h, in low's storage.
  std::size_t lowSize = significantOf(low).size, highSize = significantOf(high).size;
  BIGINTS_ASSERT(lowSize <= h);
  low.resize(lowSize);
  low.resize(highSize == 0 ? std::max<std::size_t>(lowSize, 1) : h + highSize);
  std::copy_n(high.data(), highSize, low.data() + h);
  q = std::move(low);
}

}  // namespace

void magnitude::divide(LimbVector& q, Magnitude n, Magnitude d) {
  Magnitude sn{n.limbs, kernels::significantLimbs(n.limbs, n.size)};
  Magnitude sd{d.limbs, kernels::significantLimbs(d.limbs, d.size)};
  Word digit = 0;
  if (sd.size >= 5 && sn.size >= sd.size && oneWordQuotient(sn, sd, digit)) {
    q.resizeForOverwrite(2);
    storePair(q.data(), digit);
    normalize(q);
    return;
  }
  std::size_t quotientLimbs = sn.size - sd.size + 1;  // at most
  if (sn.size >= sd.size + kTruncatedQuotientLimbs &&
      (sd.size >= kSplitQuotientDivisorLimbs ||
       (sd.size >= kTruncatedDivisorLimbs && quotientLimbs <= sd.size / 2))) {
    quotientFromTopLimbs(q, sn, sd, std::min(quotientLimbs, sd.size / 2));
    return;
  }
  LimbVector r;
  divRemBySize(&q, r, n, d);
}

void magnitude::divRem(LimbVector* q, LimbVector& r, Magnitude n, Magnitude d) {
  divRemBySize(q, r, n, d);
}

}  // namespace bigints
