// isqrt of bigints/numeric.h: the floor of the square root.
//
// Operands below some tens of thousands of limbs take the Karatsuba square root: for
// a of 2m bits (its top two bits not both zero) split off k bits twice, k
// the whole limbs (or words) in m/2, a = h·2^(2k) + a1·2^k + a0; the root s' and remainder r' of h
// give the root's top half, and one Newton step, the division (r'·2^k + a1) / (2s'), gives its low
// k bits q; s = s'·2^k + q is then the root or one above it, which the sign of the remainder a - s²
// tells. h has 2(m - k) bits with m - k >= k, so s' >= 2^(k-1) as the step needs, and h is again of
// the form the recursion takes. Below 128 bits the same step on machine words, from the hardware
// square root of the top word, ends it. It runs on 64-bit words in one buffer, on the stack for
// short operands; the library's division and square serve its long steps.
//
// Long operands need no division at all. With α = a / 2^(2m) in [1/4, 1)
// and ξ = 1/sqrt(α) in (1, 2], Newton's iteration ξ' = ξ + ξ(1 - αξ²)/2
// doubles the bits of ξ with products alone; it runs in fixed point, each
// step from half its precision plus a few bits, from a double's estimate
// of the top bits. At h ≈ m/2 bits, y = αξ is sqrt(α) to h bits, and one
// more step on the root itself, y + ξ(α - y²)/2 (Karp and Markstein), gives
// sqrt(a) with an error far below 2^-16, so with 32 fraction bits the
// floor is plain unless the fraction lies within 2^-16 of an integer. Only
// then (perfect squares and their neighbours, or one operand in 2^15 at
// random) the remainder a - s² settles it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/assert.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/thresholds.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace bigints {

namespace {

bool isBelowZero(const BigInt& a) { return a.negative && !isZero(a); }

// ----- Short operands: the Karatsuba root on machine words ----------------------

using detail::DoubleWord;
using magnitude::kSqrtNewtonLimbs;

// floor(sqrt(v)): the double's root, below 2^32 once clamped, is off by at
// most a unit; (s + 1)² <= v is v - s² > 2s, in words.
uint64_t isqrtWord(uint64_t v) {
  auto s =
      std::min<uint64_t>(static_cast<uint64_t>(std::sqrt(static_cast<double>(v))), 0xFFFFFFFFu);
  while (s * s > v) --s;
  while (v - s * s > 2 * s) ++s;
  return s;
}

// A DoubleWord as a double, rounded.
double toDouble(DoubleWord v) {
  return static_cast<double>(static_cast<uint64_t>(v >> 64)) * 0x1p64 +
         static_cast<double>(static_cast<uint64_t>(v));
}

// floor(sqrt(v)) and v minus its square, for v < 2^128: the double's root
// s0 is within 2^12 of the root, and one Newton step, on integers where the
// processor divides two words by one, else in doubles, s0 + (v - s0²) /
// (2·s0) with v - s0² exact, within a unit or two; exact squares settle the
// rest.
uint64_t isqrtDoubleWord(DoubleWord v, DoubleWord& remainder) {
  auto high = static_cast<uint64_t>(v >> 64);
  if (high == 0) {
    auto low = static_cast<uint64_t>(v);
    uint64_t root = isqrtWord(low);
    remainder = low - root * root;
    return root;
  }
  double approximate = std::sqrt(toDouble(v));  // at least 2^32
  uint64_t s = approximate >= 0x1p64 ? ~uint64_t{0} : static_cast<uint64_t>(approximate);
  if (BIGINTS_X86_64 && s > high) {
    // Newton's step on integers, (s + v div s) / 2, by the processor's
    // division of two words by one: at least the root, and above it by
    // e²/2s + 1/2 for s off by e <= 2^12, so by at most one.
    uint64_t rest;
    uint64_t quotient = detail::divWW(high, static_cast<uint64_t>(v), s, rest);
    auto root = static_cast<uint64_t>((DoubleWord{s} + quotient) >> 1);
    DoubleWord square = DoubleWord{root} * root;
    if (square > v) {
      square -= DoubleWord{root} + root - 1;
      --root;
    }
    remainder = v - square;
    return root;
  }
  double halfInverse = 0.5 / approximate;
  DoubleWord square = DoubleWord{s} * s;
  if (square <= v) {
    auto step = static_cast<uint64_t>(toDouble(v - square) * halfInverse);
    s = step > ~uint64_t{0} - s ? ~uint64_t{0} : s + step;
  } else {
    s -= static_cast<uint64_t>(toDouble(square - v) * halfInverse);
  }
  square = DoubleWord{s} * s;
  while (square > v) {  // (s - 1)² = s² - 2s + 1
    square -= DoubleWord{s} + s - 1;
    --s;
  }
  // (s + 1)² = s² + 2s + 1, which exceeds every v when s = 2^64 - 1.
  while (s != ~uint64_t{0} && v - square > DoubleWord{s} + s) {
    square += DoubleWord{s} + s + 1;
    ++s;
  }
  remainder = v - square;
  return s;
}

using detail::Limb;
using detail::Word;

Word low(DoubleWord t) { return static_cast<Word>(t); }
Word high(DoubleWord t) { return static_cast<Word>(t >> 64); }

// The words are held as limb pairs (the vectors of kernels/kernels.h), so
// that the library's row kernels serve the division and the square.
Word wordAt(const Limb* x, std::size_t i) { return detail::loadPair(x + 2 * i); }
void setWord(Limb* x, std::size_t i, Word w) { detail::storePair(x + 2 * i, w); }

// q[0..nu-h] = u[0..nu) div v[0..h), u[0..h) := the remainder, by schoolbook
// division with digits estimated from the top two words of v, whose top
// bit is set, by the top word's reciprocal. Counts are in words; u needs
// room for nu + 1 of them.
void divideWords(Limb* q, Limb* u, std::size_t nu, const Limb* v, std::size_t h) {
  setWord(u, nu, 0);
  Word top = wordAt(v, h - 1), second = h >= 2 ? wordAt(v, h - 2) : 0;
  // The reciprocal costs a division itself: worth it for a few digits on.
  bool preinverted = nu - h + 1 >= 4;
  Word reciprocal = preinverted ? kernels::reciprocalW(top) : 0;
  for (std::size_t j = nu - h + 1; j-- > 0;) {
    Word hi = wordAt(u, j + h), mid = wordAt(u, j + h - 1);
    Word below = j + h >= 2 ? wordAt(u, j + h - 2) : 0;
    Word digit, rest;
    bool restFits = true;
    if (hi < top) {
      digit = preinverted ? kernels::divPreinvWW(hi, mid, top, reciprocal, rest)
                          : detail::divWW(hi, mid, top, rest);
    } else {  // hi == top: the digit is at most 2^64 - 1
      digit = ~Word{0};
      rest = mid + top;
      restFits = rest >= top;
    }
    while (restFits && DoubleWord{digit} * second > ((DoubleWord{rest} << 64) | below)) {
      --digit;
      rest += top;
      restFits = rest >= top;
    }
    Limb* window = u + 2 * j;
    Word borrow = kernels::subMulVVW(window, v, h, digit);
    if (wordAt(u, j + h) < borrow) {  // one too large: add v back
      --digit;
      kernels::addVV(window, window, v, h, 0);
    }
    setWord(u, j + h, 0);
    setWord(q, j, digit);
  }
}

// divideWords' contract by the library's division (its recursive method
// from some size on): the quotient words [0, nu - h] are all written,
// u[0..h) holds the remainder. Out of line, so that its vectors are no
// part of the short roots' frames.
[[gnu::noinline]] void divideByLibrary(Limb* q, Limb* u, std::size_t nu, const Limb* v,
                                       std::size_t h) {
  LimbVector quotient, remainder;
  magnitude::divRem(&quotient, remainder, {u, 2 * nu}, {v, 2 * h});
  std::size_t qLimbs = 2 * (nu - h + 1);
  BIGINTS_ASSERT(quotient.size() <= qLimbs && remainder.size() <= 2 * h);
  std::memcpy(q, quotient.data(), quotient.size() * sizeof(Limb));
  std::memset(q + quotient.size(), 0, (qLimbs - quotient.size()) * sizeof(Limb));
  std::memcpy(u, remainder.data(), remainder.size() * sizeof(Limb));
  std::memset(u + remainder.size(), 0, (2 * h - remainder.size()) * sizeof(Limb));
}

// The recursion's division, by the digit steps or the library's.
void divideLong(Limb* q, Limb* u, std::size_t nu, const Limb* v, std::size_t h) {
  if (2 * h < magnitude::kSqrtLibraryDivisionLimbs)
    divideWords(q, u, nu, v, h);
  else
    divideByLibrary(q, u, nu, v, h);
}

// s[0..n) := floor(sqrt(a)) for a[0..2n) with a's top word >= 2^62, counts
// in words. The remainder a - s², at most 2s, is left in a[0..n) with its
// bit n·64 returned; a's other words are used up. scratch holds 3n + 4
// words. Without needRemainder, the remainder is left incomplete where its
// sign is plain without it.
//
// a = A·B^(2l) + a1·B^l + a0 for l = n/2 words (B = 2^64): the root s' of
// A and its remainder r' come first, then q = (r'·B^l + a1) div 2s' and
// s = s'·B^l + q, the root or one above it. The division runs by s' alone,
// whose top bit is set, and halves its quotient.
// The sign of r = u·B^l + a0 - q² from the top words alone, for u of h
// words and a bit (top), q of l words or B^l (power): 1 for r >= 0, -1 for
// r < 0, 0 when they cannot tell. u·B^l + a0 lies in [ut, ut + 1)·B^(2l-1)
// and q² in [qt², (qt + 1)²)·B^(2l-2), ut and qt the words l - 1.
int remainderSign(const Limb* u, Word top, std::size_t h, const Limb* q, std::size_t l,
                  bool power) {
  bool long_ = top != 0;
  for (std::size_t i = l; i < h && !long_; ++i) long_ = wordAt(u, i) != 0;
  if (long_) return 1;  // u >= B^l > q, or q = B^l
  if (power) return -1;
  Word ut = wordAt(u, l - 1), qt = wordAt(q, l - 1);
  constexpr Word kMax = ~Word{0};
  if (qt != kMax && detail::joinWords(ut, 0) >= DoubleWord{qt + 1} * (qt + 1)) return 1;
  if (ut != kMax && detail::joinWords(ut + 1, 0) <= DoubleWord{qt} * qt) return -1;
  return 0;
}

// sqrtRemWords for n = 2 on double words, without the kernels' calls:
// false, with s and a untouched, when q would be B (then r' is near 2s').
// q = floor(u / 2s') is floor(floor(u/2) / s'), one division of two words
// by one (u/2 < 2^128, as r' <= 2s' < 2^65), whose remainder gives u's.
bool sqrtRemTwoWords(Limb* s, Limb* a, Word& remainderTop) {
  DoubleWord highRemainder;
  Word highRoot = isqrtDoubleWord(detail::joinWords(wordAt(a, 3), wordAt(a, 2)), highRemainder);
  Word a1 = wordAt(a, 1), a0 = wordAt(a, 0);
  DoubleWord half = (highRemainder << 63) | (a1 >> 1);  // floor(u/2)
  if (high(half) >= highRoot) return false;
  Word rest;
  Word q = detail::divWW(high(half), low(half), highRoot, rest);
  DoubleWord rem = (DoubleWord{rest} << 1) | (a1 & 1);  // u mod 2s', below 2^65
  // r = rem·B + a0 - q², its bit 128 (or sign) in top.
  DoubleWord square = DoubleWord{q} * q;
  DoubleWord r = detail::joinWords(low(rem), a0);
  Word top = high(rem) - (r < square ? 1 : 0);
  r -= square;
  DoubleWord root = detail::joinWords(highRoot, q);
  if ((top >> 63) != 0) {  // one too large: root -= 1, r += 2·root + 1
    root -= DoubleWord{1};
    DoubleWord twice = root << 1;
    top += high(root) >> 63;
    DoubleWord sum = r + twice;
    top += sum < r ? 1 : 0;
    r = sum + DoubleWord{1};
    top += r == DoubleWord{0} ? 1 : 0;
  }
  setWord(s, 0, low(root));
  setWord(s, 1, high(root));
  setWord(a, 0, low(r));
  setWord(a, 1, high(r));
  remainderTop = top;
  return true;
}

Word sqrtRemWords(Limb* s, Limb* a, std::size_t n, Limb* scratch, bool needRemainder = true) {
  Word twoWordsTop;
  if (n == 2 && sqrtRemTwoWords(s, a, twoWordsTop)) return twoWordsTop;
  if (n == 1) {
    DoubleWord remainder;
    setWord(s, 0, isqrtDoubleWord((DoubleWord{wordAt(a, 1)} << 64) | wordAt(a, 0), remainder));
    setWord(a, 0, low(remainder));
    return high(remainder);
  }
  std::size_t l = n / 2, h = n - l;
  Limb* highRoot = s + 2 * l;
  Word carry = sqrtRemWords(highRoot, a + 4 * l, h, scratch);
  // u = r'·B^l + a1, n + 1 words; quotient q1 = u div s' of l + 2 words.
  Limb* u = scratch;
  Limb* q1 = scratch + 2 * (n + 2);
  std::memcpy(u, a + 2 * l, n * sizeof(Word));
  setWord(u, n, carry);
  divideLong(q1, u, n + 1, highRoot, h);
  // q = q1 / 2 <= B^l, and the remainder of the division by 2s' is
  // u + s' when q1 is odd: below 2s', so h words and one bit.
  Word remainderTop = 0;
  if ((wordAt(q1, 0) & 1) != 0) remainderTop = kernels::addVV(u, u, highRoot, h, 0);
  for (std::size_t i = 0; i < l; ++i)
    setWord(s, i, (wordAt(q1, i) >> 1) | (wordAt(q1, i + 1) << 63));
  bool qIsPower = (wordAt(q1, l) >> 1) != 0;  // q = B^l, its low words zero
  Word rootCarry = qIsPower ? kernels::addVW(highRoot, highRoot, h, 1) : 0;
  if (!needRemainder) {
    // The root alone: its sign, where the top words tell it, saves the
    // square.
    int sign = remainderSign(u, remainderTop, h, s, l, qIsPower);
    if (sign < 0) kernels::subVW(s, s, n, 1);
    if (sign != 0) return 0;
  }
  // r = (u·B^l + a0) - q², in a[0..n] as a two's complement of n + 1 words.
  std::memcpy(a + 2 * l, u, h * sizeof(Word));
  setWord(a, n, remainderTop);
  Limb* above = a + 4 * l;
  if (qIsPower) {
    kernels::subVW(above, above, n + 1 - 2 * l, 1);
  } else {
    Limb* square = scratch + 2 * (n + l + 4);
    if (l < magnitude::kKaratsubaSquareWords)
      magnitude::squareRows(square, s, l);
    else
      magnitude::squareWords(square, s, l, scratch + 2 * (3 * n + 4));
    kernels::subVW(above, above, n + 1 - 2 * l, kernels::subVV(a, a, square, 2 * l, 0));
  }
  // The sign is the top bit of a's word n; r >= -(2s - 1), so one step
  // corrects it.
  Word top = wordAt(a, n);
  if ((top >> 63) != 0) {  // s one too large: s -= 1, r += 2s + 1
    rootCarry -= kernels::subVW(s, s, n, 1);
    top += kernels::addVV(a, a, s, n, 0);
    top += kernels::addVV(a, a, s, n, 0);
    top += kernels::addVW(a, a, n, 1);
    setWord(a, n, top);
  }
  BIGINTS_ASSERT(rootCarry == 0 && top <= 1);
  return top;
}

// The scratch of sqrtRemWords for a root of n words: its own 3n + 4 words,
// and the long squares' beyond them once their halves reach Karatsuba's size.
constexpr std::size_t rootScratchWords(std::size_t n) {
  return 3 * n + 4 + (n / 2 < magnitude::kKaratsubaSquareWords ? 0 : magnitude::scratchWords(n));
}
// The buffer, in words, for the operand (2n), the root (n) and the scratch.
constexpr std::size_t rootBufferWords(std::size_t n) { return 3 * n + rootScratchWords(n); }
// Roots of up to this many words (operands of 512 limbs) keep their buffer,
// some 12 KiB, on the stack; longer ones allocate it.
constexpr std::size_t kStackRootWords = 128;
constexpr std::size_t kStackRootBuffer = rootBufferWords(kStackRootWords);

// floor(sqrt(a)) for 0 < a of `limbs` limbs, in the buffer w of
// rootBufferWords(n) words: a in words, shifted by an even number of bits
// (and a whole word when it has an odd number of words) so that its top
// word is at least 2^62; the root of the shifted value is then shifted
// back by half as many bits.
[[gnu::always_inline]] inline BigInt rootInBuffer(const BigInt& a, std::size_t limbs, std::size_t n,
                                                  Limb* w) {
  std::size_t pad = 2 * n - (limbs + 1) / 2;
  Limb* root = w + 4 * n;
  Limb* scratch = root + 2 * n;
  // a's limbs from word `pad` on, and a zero limb to fill the top word.
  std::memset(w, 0, 2 * pad * sizeof(Limb));
  std::memcpy(w + 2 * pad, a.limbs.data(), limbs * sizeof(Limb));
  if (limbs % 2 != 0) w[2 * pad + limbs] = 0;
  int shift = std::countl_zero(wordAt(w, 2 * n - 1)) & ~1;
  kernels::shlVU(w, w, 2 * n, static_cast<unsigned>(shift));
  sqrtRemWords(root, w, n, scratch, false);
  // Back by shift/2 bits and, for the padding word, 32 more: the root's
  // limbs from limb `pad` on, each joined with the bits of the next.
  int back = shift / 2;
  std::size_t outLimbs = 2 * n - pad;
  const Limb* from = root + pad;
  BigInt result;
  result.limbs.resizeForOverwrite(outLimbs);
  for (std::size_t i = 0; i < outLimbs; ++i) {
    Word pair = from[i];
    if (i + 1 < outLimbs) pair |= Word{from[i + 1]} << 32;
    result.limbs.data()[i] = static_cast<uint32_t>(pair >> back);
  }
  normalize(result);
  return result;
}

// The same with the buffer on the heap, for roots beyond kStackRootWords.
[[gnu::noinline]] BigInt heapRoot(const BigInt& a, std::size_t limbs, std::size_t n) {
  LimbVector buffer;
  buffer.resizeForOverwrite(2 * rootBufferWords(n));
  return rootInBuffer(a, limbs, n, buffer.data());
}

// floor(sqrt(a)) by the Karatsuba root on words, a of `limbs` limbs. Out
// of line, so that its stack buffer, some kilobytes, is no part of the
// frame of the callers that return without it.
[[gnu::noinline]] BigInt wordRoot(const BigInt& a, std::size_t limbs) {
  std::size_t words = (limbs + 1) / 2, n = (words + words % 2) / 2;
  if (n > kStackRootWords) return heapRoot(a, limbs, n);
  std::array<Limb, 2 * kStackRootBuffer> buffer;  // written before it is read
  return rootInBuffer(a, limbs, n, buffer.data());
}

// The low 64 bits of a non-negative value.
uint64_t lowWord(const BigInt& a) {
  uint64_t w = a.limbs.size() > 0 ? a.limbs.data()[0] : 0;
  if (a.limbs.size() > 1) w |= uint64_t{a.limbs.data()[1]} << 32;
  return w;
}

// ----- Long operands: Newton's iteration on the inverse root ------------------

// Bits kept below the last place that matters in the truncated products.
constexpr int64_t kGuardBits = 64;
// Fraction bits of the approximate root, and how close to an integer the
// fraction may come before the remainder decides.
constexpr int64_t kFractionBits = 32;
constexpr uint64_t kAmbiguousFraction = uint64_t{1} << 16;
// Up to this precision a double's inverse square root gives ξ.
constexpr int64_t kDoubleBits = 48;

// floor(a / 2^shift) for any shift, a left shift when it is negative.
BigInt scaledDown(const BigInt& a, int64_t shift) {
  return shift >= 0 ? shr(a, shift) : shl(a, -shift);
}

// x := x - 2^k, in place, for 0 <= x < 2^(k+1).
void subtractPowerOfTwo(BigInt& x, int64_t k) {
  auto top = static_cast<std::size_t>(k / 32);
  uint32_t bit = uint32_t{1} << (k % 32);
  if (testBit(x, k)) {
    x.limbs.data()[top] &= ~bit;
    normalize(x);
    return;
  }
  // 2^k - x is the complement of x's low k bits, plus one.
  x.limbs.resize(top + 1);
  uint32_t* w = x.limbs.data();
  for (std::size_t i = 0; i <= top; ++i) w[i] = ~w[i];
  w[top] &= bit - 1;
  normalize(x);
  x += 1;
  x.negative = true;
}

// The working values of the iteration, kept from step to step so that
// their storage is allocated once.
struct Workspace {
  BigInt alpha, square, product, correction;
};

// X with |X - 2^h·ξ| <= 4, ξ = 1/sqrt(α), α = a / 2^(2m) in [1/4, 1).
// Each step takes the relative error ε to about 3ε²/2 plus two units of
// truncation, so a start at p >= (h + 8)/2 bits with the same bound keeps
// it.
BigInt inverseRoot(const BigInt& a, int64_t m, int64_t h, Workspace& w) {
  int64_t precisions[64];
  int levels = 0;
  for (int64_t p = h; p > kDoubleBits; p = (p + 8) / 2) precisions[levels++] = p;
  int64_t p = levels == 0 ? h : (precisions[levels - 1] + 8) / 2;
  double alpha = std::ldexp(static_cast<double>(lowWord(scaledDown(a, 2 * m - 64))), -64);
  BigInt x = detail::fromMagnitude(
      static_cast<uint64_t>(std::ldexp(1 / std::sqrt(alpha), static_cast<int>(p))), false);
  x.limbs.reserve(static_cast<std::size_t>(h / 32 + 2));
  while (levels > 0) {
    int64_t next = precisions[--levels];
    // e = (αξ² - 1)·2^(next+g), α to next + g bits; about next - p + g bits.
    w.alpha = scaledDown(a, 2 * m - next - kGuardBits);
    multiplication(w.square, x, x);
    multiplication(w.product, w.alpha, w.square);
    w.product >>= 2 * p;
    subtractPowerOfTwo(w.product, next + kGuardBits);
    // ξ' = ξ - ξ·e/2.
    multiplication(w.correction, x, w.product);
    w.correction >>= p + kGuardBits + 1;
    x <<= next - p;
    x -= w.correction;
    p = next;
  }
  return x;
}

// floor(sqrt(a)) for a of 2m bits, 2^(2m-2) <= a < 2^(2m), m large.
BigInt newtonRoot(const BigInt& a, int64_t m) {
  int64_t h = (m + 1) / 2 + 16;
  Workspace w;
  BigInt x = inverseRoot(a, m, h, w);
  // y = αξ·2^h ≈ sqrt(α)·2^h, to a few units.
  BigInt y = shr(scaledDown(a, 2 * m - h - kGuardBits) * x, h + kGuardBits);
  // The top bits of a - (y·2^(m-h))², at 2^(m-g), and the correction
  // ξ·(a - y²)/2 in units of 2^-F.
  BigInt residual = shr(a, m - kGuardBits) - shl(y * y, m - 2 * h + kGuardBits);
  BigInt correction = shr(x * residual, h + kGuardBits + 1 - kFractionBits);
  BigInt root = shl(y, m - h + kFractionBits) + correction;
  uint64_t fraction = lowWord(root) & ((uint64_t{1} << kFractionBits) - 1);
  root = shr(root, kFractionBits);
  bool ambiguous = fraction < kAmbiguousFraction ||
                   fraction > (uint64_t{1} << kFractionBits) - kAmbiguousFraction;
#if defined(NDEBUG)
  if (!ambiguous) return root;
#endif
  BigInt remainder = a - root * root;
  BigInt guess = root;
  while (remainder < 0) {  // root one too large: r += 2·root - 1
    remainder += root;
    --root;
    remainder += root;
  }
  while (remainder > shl(root, 1)) {  // root one too small: r -= 2·root + 1
    remainder -= root;
    ++root;
    remainder -= root;
  }
  // The error bound that lets a plain fraction stand, checked where it
  // costs nothing that matters.
  BIGINTS_ASSERT(ambiguous || root == guess);
  return root;
}

// The value of a's limbs, for a of up to four limbs.
DoubleWord twoWords(const BigInt& a) {
  const uint32_t* w = a.limbs.data();
  std::size_t n = a.limbs.size();
  return detail::joinWords(detail::wordAt(w, n, 1), detail::wordAt(w, n, 0));
}

// isqrt of a value of more than four limbs, out of line, so that the
// working values of the longer methods are no part of the short path's
// frame.
[[gnu::noinline]] BigInt isqrtOfLong(const BigInt& a) {
  int64_t bits = bitLength(a);
  int64_t m = (bits + 1) / 2;
  auto limbs = static_cast<std::size_t>((bits + 31) / 32);
  if (limbs >= kSqrtNewtonLimbs) return newtonRoot(a, m);
  return wordRoot(a, limbs);
}

}  // namespace

BigInt isqrt(const BigInt& a) {
  if (isBelowZero(a)) throw std::domain_error("isqrt: the square root of a negative value");
  if (isZero(a)) return zero;
  if (a.limbs.size() <= 4) {
    DoubleWord remainder;
    return detail::fromMagnitude(isqrtDoubleWord(twoWords(a), remainder), false);
  }
  return isqrtOfLong(a);
}

RootRemainder sqrtRem(const BigInt& a) {
  if (a.limbs.size() <= 4 && !isBelowZero(a)) {
    DoubleWord remainder;
    BigInt s = detail::fromMagnitude(isqrtDoubleWord(twoWords(a), remainder), false);
    BigInt r;
    detail::assignSmall(r, remainder, false, false);
    return {std::move(s), std::move(r)};
  }
  BigInt s = isqrt(a);
  BigInt r = a - s * s;
  return {std::move(s), std::move(r)};
}

}  // namespace bigints
