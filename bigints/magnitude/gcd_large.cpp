// The gcd of long operands by half-gcd reductions: a recursion that finds, from
// the top halves of two values, a cofactor matrix that makes both about half as
// long, and applies it with the library's fast products. The cost is about
// that of a few products of the operands' length times the depth of the
// recursion, where Lehmer's rounds (gcd.cpp) cost the square of the length.
//
// Notation. B = 2^32, the limb base. Values are non-negative; |x| is the limb
// count of x (normalised). A cofactor matrix M = [m11 m12; m21 m22] has
// entries >= 0 and determinant 1, so M⁻¹ = [m22 -m12; -m21 m11] is an integer
// matrix and (x, y) = M⁻¹·(a, b) has the same gcd as (a, b). Such matrices
// are made of elementary steps E(q) = [1 q; 0 1] (x := x - q·y) and
// F(q) = [1 0; q 1] (y := y - q·x), q >= 1, which keep both properties when
// multiplied on the right; (a, b) = M·(x, y) holds throughout.
//
// Reduced steps. For a bound s, a step on (x, y) is admissible when both
// values stay at least B^s: the larger, say x, becomes x - q·y with
// q = floor((x - B^s) / y), which needs x - y >= B^s. When x - y < B^s for
// the larger x (neither step admissible) the pair is fully reduced for s.
// The steps only lower the larger value, so they end.
//
// The half-gcd. For (a, b) with n = max(|a|, |b|) and s = floor(n/2) + 1,
// halfGcd makes admissible steps until the pair is fully reduced, or returns
// with nothing done when a or b is already below B^s. Its result (x, y) with
// its matrix M satisfies
//   (R) x, y >= B^s, whenever at least one step was made,
//   (E) every entry of M is below B^(n-s): a = m11·x + m12·y >= m12·B^s and
//       a < B^n, so m12 < B^(n-s); m11, m21 and m22 alike.
// Since n <= 2s - 1, n - s <= s - 1: the entries are at most half as long.
//
// Lifting. Let a = B^p·A + a0 and b = B^p·B' + b0 with a0, b0 < B^p, and let
// the half-gcd of (A, B'), of n' limbs and bound s', give (α, β) and M with a
// step made. Then
//   x = m22·a - m12·b = B^p·α + m22·a0 - m12·b0 >= B^p·(α - m12)
//                     >= B^p·(B^s' - B^(n'-s') + 1) > B^(p+s'-1),
// by (R) and (E) for the part and n' - s' <= s' - 1; y = B^p·β + m11·b0 -
// m21·a0 likewise. So x, y >= B^(p+s'-1): the steps of M on the parts are
// admissible steps for the whole values with any bound s <= p + s' - 1. The
// whole values are found as B^p·α + (m22·a0 - m12·b0) and its twin, four
// products of an entry by a low part.
//
// The recursion on (a, b) of n limbs, s = floor(n/2) + 1:
//   1. If a or b is below B^s, return with nothing done.
//   2. The top parts from limb p1 = s (n - s limbs, about n/2), reduced by
//      the half-gcd and lifted: p1 + s' - 1 >= s.
//   3. Single steps (below) until max(|a|, |b|) <= n2max = s + ceil((n-s)/2),
//      or until none is admissible, which ends the call.
//   4. With n2 = max(|a|, |b|) >= s + 2: the top parts from limb
//      p2 = 2s - n2 + 1 >= 2, of n' = 2(n2 - s) - 1 <= n - s limbs, whose
//      bound is s' = n2 - s, so that p2 + s' - 1 = s: reduced and lifted.
//   5. Single steps until the pair is fully reduced for s.
// Each part is at most half as long, so the depth is logarithmic and, with
// products of cost P(n), a call costs O(P(n)·log n) (O(P(n)) when P grows
// faster than n·log n, as Karatsuba's and Toom's do). After step 2 the top
// parts are fully reduced for s' (or one is below B^s'), so the whole values
// differ by less than about B^(s+s'), and as a rule one or two steps (one of
// them a division for a large quotient) bring them below n2max; after step 4
// they differ by less than about B^(s+1), and a few steps end the call.
// The matrix of the call is M1·(steps)·M2·(steps), collected only when the
// caller asks for it (the recursion's own calls do; the driver below, which
// needs the values alone, does not). Products of long matrices take seven
// products of entries (Winograd's form of Strassen's) instead of eight.
//
// A single step, for (x, y) with both at least B^s:
//   - A Lehmer step on leading parts: with h = max(0, bits - 128) for the
//     longer value's bit count, x̂ = floor(x / 2^h), ŷ = floor(y / 2^h), and
//     t = 2^max(0, 32s - h). Elementary steps run on (x̂, ŷ) with word
//     entries, each step on x̂ taken only while x̂ - m12 >= t afterwards
//     (on ŷ, ŷ - m21 >= t). As x = 2^h·x̂ + m22·x0 - m12·y0 with x0, y0 < 2^h,
//     x >= 2^h·(x̂ - m12) + m12 >= 2^h·t >= B^s, so every step so taken is
//     admissible for the whole values; a step on x̂ leaves y, ŷ and m21 as
//     they were. With x̂ > ŷ the largest q allowed is
//     floor((x̂ - m12 - t) / (ŷ + m11)). Entries stay below 2^63, so that the
//     whole values are updated in one pass, p·s - q·t per word with a signed
//     carry, as in gcd.cpp's rounds; both results are known to be at least
//     B^s and at most the old values, so the carry out of the top is dropped.
//   - When the leading parts allow no step: one reduced division step on the
//     whole values, or none when they are fully reduced.
// The recursion below kBaseLimbs runs these single steps alone; each is one
// pass over the values and one over the matrix rows, in place.
//
// The driver. While the shorter operand has at least kGcdLimbs limbs: values
// of different lengths take a division step, u := u mod v; values of equal
// length a half-gcd with s = floor(n/2) + 1, about halving both (a division
// step when it can make none). The gcd is unchanged throughout, so what is
// left goes to gcd itself, whose binary and Lehmer paths finish it.
//
// Memory: each level holds its top parts, a matrix of entries about a quarter
// of its length and the products of one lift, a few times its length; the
// levels halve, so a call holds a small multiple of the operands' size.
#include "bigints/magnitude/gcd_large.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "bigints/bigints.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

namespace {

using kernels::Limb;
using kernels::Word;
using u128 = kernels::DoubleWord;

// ---------------------------------------------------------------------------
// Values: normalised, non-negative BigInts
// ---------------------------------------------------------------------------

std::size_t limbCount(const BigInt& x) { return x.limbs.size(); }

// x >= B^s, for a normalised x and s >= 1.
bool reaches(const BigInt& x, std::size_t s) { return x.limbs.size() > s; }

int64_t bitLength(const BigInt& x) {
  return 32 * static_cast<int64_t>(x.limbs.size()) -
         std::countl_zero(x.limbs.data()[x.limbs.size() - 1]);
}

BigInt fromLimbs(const Limb* x, std::size_t n) {
  BigInt result;
  result.limbs.resizeForOverwrite(n == 0 ? 1 : n);
  if (n == 0) result.limbs.data()[0] = 0;
  std::copy_n(x, n, result.limbs.data());
  normalize(result);
  return result;
}

// floor(x / B^p) and x mod B^p.
BigInt highPart(const BigInt& x, std::size_t p) {
  std::size_t n = limbCount(x);
  return p >= n ? zero : fromLimbs(x.limbs.data() + p, n - p);
}
BigInt lowPart(const BigInt& x, std::size_t p) {
  return fromLimbs(x.limbs.data(), std::min(p, limbCount(x)));
}

// x ± B^s, for x >= B^s when subtracting.
BigInt withPower(const BigInt& x, std::size_t s, bool add) {
  BigInt result = x;
  result.limbs.resize(std::max(limbCount(x), s + 1) + 1);
  Limb* r = result.limbs.data() + s;
  std::size_t n = result.limbs.size() - s;
  if (add) {
    kernels::addLW(r, r, n, 1);
  } else {
    kernels::subLW(r, r, n, 1);
  }
  normalize(result);
  return result;
}

BigInt product(const BigInt& x, const BigInt& y) {
  BigInt result;
  unsignedMultiplication(result, x, y);
  return result;
}

BigInt sum(const BigInt& x, const BigInt& y) {
  BigInt result;
  unsignedAddition(result, x, y);
  return result;
}

// x - y, for x >= y.
BigInt difference(const BigInt& x, const BigInt& y) {
  BigInt result;
  unsignedSubtraction(result, x, y);
  return result;
}

// x·B^p + y.
BigInt placeAbove(const BigInt& x, std::size_t p, const BigInt& y) {
  BigInt shifted;
  std::size_t n = limbCount(x);
  shifted.limbs.resize(p + n);
  std::copy_n(x.limbs.data(), n, shifted.limbs.data() + p);
  normalize(shifted);
  return sum(shifted, y);
}

// ---------------------------------------------------------------------------
// Cofactor matrices
// ---------------------------------------------------------------------------

// A cofactor matrix; winogradProduct also takes and gives 2x2 arrays of
// values of either sign.
struct Matrix {
  BigInt m11 = one, m12 = zero;
  BigInt m21 = zero, m22 = one;
};

std::size_t entryLimbs(const Matrix& m) {
  return std::max({limbCount(m.m11), limbCount(m.m12), limbCount(m.m21), limbCount(m.m22)});
}

// Releases x's storage: temporaries of the long products go as soon as they
// have served, which keeps the peak of a call's memory low.
void release(BigInt& x) { x = BigInt(); }

// m·n by Winograd's form, for entries of either sign.
Matrix winogradProduct(const Matrix& m, const Matrix& n) {
  BigInt s1 = m.m21 + m.m22, t1 = n.m12 - n.m11;
  BigInt p5 = s1 * t1;
  BigInt s2 = s1 - m.m11, t2 = n.m22 - t1;
  release(s1);
  release(t1);
  BigInt p1 = m.m11 * n.m11;
  BigInt u2 = p1 + s2 * t2;
  BigInt s4 = m.m12 - s2, t4 = t2 - n.m21;
  release(s2);
  release(t2);
  BigInt u3 = u2 + (m.m11 - m.m21) * (n.m22 - n.m12);
  Matrix r;
  r.m11 = p1 + m.m12 * n.m21;
  release(p1);
  r.m12 = u2 + p5 + s4 * n.m22;
  release(u2);
  release(s4);
  r.m21 = u3 - m.m22 * t4;
  release(t4);
  r.m22 = u3 + p5;
  return r;
}

// m := m·n.
void multiplyRight(Matrix& m, const Matrix& n) {
  if (std::min(entryLimbs(m), entryLimbs(n)) >= kWinogradLimbs) {
    // Every entry is a sum of products of entries, so none is negative.
    m = winogradProduct(m, n);
    for (BigInt* entry : {&m.m11, &m.m12, &m.m21, &m.m22}) entry->negative = false;
    return;
  }
  Matrix r;
  r.m11 = sum(product(m.m11, n.m11), product(m.m12, n.m21));
  r.m12 = sum(product(m.m11, n.m12), product(m.m12, n.m22));
  r.m21 = sum(product(m.m21, n.m11), product(m.m22, n.m21));
  r.m22 = sum(product(m.m21, n.m12), product(m.m22, n.m22));
  m = std::move(r);
}

// A matrix of word entries below 2^63, from the steps on leading parts.
struct WordMatrix {
  Word m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  bool stepped = false;
};

constexpr u128 kEntryLimit = u128{1} << 63;

// floor(a / b) for a >= b > 0; most quotients are 1 or 2, which
// subtractions find faster than the divide.
u128 quotient(u128 a, u128 b) {
  u128 r = a - b;
  if (r < b) return 1;
  r -= b;
  if (r < b) return 2;
  return a / b;
}

// Elementary steps on the leading parts (x̂, ŷ), each kept only while the
// reduced part less its entry stays at least t (see the opening comment),
// and while the entries stay below 2^63.
WordMatrix leadingSteps(u128 x, u128 y, u128 t) {
  WordMatrix m;
  while (x != y) {
    // The step big := big - q·small adds q·other to entry and q·otherPartner
    // to partner; it is kept while big - entry >= t after it, that is while
    // q·(small + other) <= big - entry - t.
    bool onX = x > y;
    u128& big = onX ? x : y;
    u128 small = onX ? y : x;
    Word& entry = onX ? m.m12 : m.m21;  // the entry the condition reads
    Word& partner = onX ? m.m22 : m.m11;
    Word other = onX ? m.m11 : m.m22;
    Word otherPartner = onX ? m.m21 : m.m12;
    u128 least = u128{entry} + t;
    if (big < least || small > ~u128{0} - other) break;
    u128 room = big - least, per = small + other;
    if (room < per) break;
    u128 q = quotient(room, per);
    if (q >= kEntryLimit) break;
    u128 newEntry = entry + q * other, newPartner = partner + q * otherPartner;
    if (newEntry >= kEntryLimit || newPartner >= kEntryLimit) break;
    big -= q * small;
    entry = static_cast<Word>(newEntry);
    partner = static_cast<Word>(newPartner);
    m.stepped = true;
  }
  return m;
}

// The 128 bits of x from bit h up.
u128 bitsFrom(const BigInt& x, int64_t h) {
  std::size_t k = static_cast<std::size_t>(h / 32);
  int shift = static_cast<int>(h % 32);
  std::size_t n = limbCount(x);
  const Limb* p = x.limbs.data();
  auto limbAt = [&](std::size_t i) -> u128 { return i < n ? p[i] : 0; };
  u128 value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 32) | limbAt(k + i);
  if (shift != 0) value = (value >> shift) | (limbAt(k + 4) << (128 - shift));
  return value;
}

// One word of p·s - q·t + carry for p, q < 2^63, the carry into the next word
// left in carry: see gcd.cpp's mulSubWord.
inline Word mulSubWord(Word p, Word s, Word q, Word t, int64_t& carry) {
  u128 signedCarry = detail::joinWords(static_cast<Word>(carry >> 63), static_cast<Word>(carry));
  u128 value = u128{p} * s - u128{q} * t + signedCarry;
  carry = static_cast<int64_t>(detail::highWord(value));
  return detail::lowWord(value);
}

// Both values padded with zero limbs to a whole number of words, at least
// `limbs` limbs.
std::size_t padToWords(BigInt& x, BigInt& y, std::size_t limbs) {
  limbs += limbs % 2;
  x.limbs.resize(limbs);
  y.limbs.resize(limbs);
  return limbs / 2;
}

// (x, y) := m⁻¹·(x, y) = (m22·x - m12·y, m11·y - m21·x), in place, for
// results known to be non-negative and at most the old values.
void applyInverse(BigInt& x, BigInt& y, const WordMatrix& m) {
  std::size_t words = padToWords(x, y, std::max(limbCount(x), limbCount(y)));
  Limb* px = x.limbs.data();
  Limb* py = y.limbs.data();
  int64_t carryX = 0, carryY = 0;
  for (std::size_t i = 0; i < words; ++i) {
    Word xi = kernels::loadPair(px + 2 * i), yi = kernels::loadPair(py + 2 * i);
    kernels::storePair(px + 2 * i, mulSubWord(m.m22, xi, m.m12, yi, carryX));
    kernels::storePair(py + 2 * i, mulSubWord(m.m11, yi, m.m21, xi, carryY));
  }
  normalize(x);
  normalize(y);
}

// The row (p, q) of a matrix times m: (p·m11 + q·m21, p·m12 + q·m22), in
// place. Each sum of two products and a carry fits in 128 bits, as the
// entries of m are below 2^63; the results grow by at most one word.
void multiplyRow(BigInt& p, BigInt& q, const WordMatrix& m) {
  std::size_t words = padToWords(p, q, std::max(limbCount(p), limbCount(q)) + 2);
  Limb* pp = p.limbs.data();
  Limb* pq = q.limbs.data();
  Word carryP = 0, carryQ = 0;
  for (std::size_t i = 0; i < words; ++i) {
    Word pi = kernels::loadPair(pp + 2 * i), qi = kernels::loadPair(pq + 2 * i);
    u128 newP = u128{pi} * m.m11 + u128{qi} * m.m21 + carryP;
    u128 newQ = u128{pi} * m.m12 + u128{qi} * m.m22 + carryQ;
    kernels::storePair(pp + 2 * i, static_cast<Word>(newP));
    kernels::storePair(pq + 2 * i, static_cast<Word>(newQ));
    carryP = static_cast<Word>(newP >> 64);
    carryQ = static_cast<Word>(newQ >> 64);
  }
  normalize(p);
  normalize(q);
}

// ---------------------------------------------------------------------------
// Single steps, for (x, y) both at least B^s; m, when given, collects them.
// ---------------------------------------------------------------------------

bool lehmerStep(BigInt& x, BigInt& y, std::size_t s, Matrix* m) {
  int64_t h = std::max<int64_t>(0, std::max(bitLength(x), bitLength(y)) - 128);
  int64_t exponent = 32 * static_cast<int64_t>(s) - h;
  if (exponent > 126) return false;  // t would leave the parts no room
  u128 t = u128{1} << std::max<int64_t>(0, exponent);
  WordMatrix n = leadingSteps(bitsFrom(x, h), bitsFrom(y, h), t);
  if (!n.stepped) return false;
  applyInverse(x, y, n);
  if (m != nullptr) {
    multiplyRow(m->m11, m->m12, n);
    multiplyRow(m->m21, m->m22, n);
  }
  return true;
}

// The reduced division step on the larger value, if it is admissible.
bool divisionStep(BigInt& x, BigInt& y, std::size_t s, Matrix* m) {
  bool onX = unsignedCmp(x, y) >= 0;
  BigInt& big = onX ? x : y;
  const BigInt& small = onX ? y : x;
  BigInt excess = difference(big, small);
  if (!reaches(excess, s)) return false;
  // big - q·small >= B^s for q = 1 + floor((big - small - B^s) / small).
  BigInt q, r;
  unsignedDivRem(q, r, withPower(excess, s, false), small);
  big = withPower(r, s, true);
  if (m != nullptr) {
    q = sum(q, one);
    if (onX) {  // m := m·[1 q; 0 1]
      m->m12 = sum(m->m12, product(q, m->m11));
      m->m22 = sum(m->m22, product(q, m->m21));
    } else {  // m := m·[1 0; q 1]
      m->m11 = sum(m->m11, product(q, m->m12));
      m->m21 = sum(m->m21, product(q, m->m22));
    }
  }
  return true;
}

bool singleStep(BigInt& x, BigInt& y, std::size_t s, Matrix* m) {
  return lehmerStep(x, y, s, m) || divisionStep(x, y, s, m);
}

// ---------------------------------------------------------------------------
// The recursion
// ---------------------------------------------------------------------------

std::size_t longer(const BigInt& x, const BigInt& y) {
  return std::max(limbCount(x), limbCount(y));
}

// (a, b) := the whole values after the steps m made on their parts from limb
// p up, which are now (alpha, beta): B^p·alpha + m22·a0 - m12·b0 and
// B^p·beta + m11·b0 - m21·a0.
//
// Low parts at least twice as long as the entries are cut in halves at limb
// q, a0 = a1·B^q + a0' and b0 likewise: the four products are then those of
// the matrix product m⁻¹·[a0' a1; b0' b1], seven products of an entry by a
// half in Winograd's form instead of eight.
void lift(BigInt& a, BigInt& b, const BigInt& alpha, const BigInt& beta, const Matrix& m,
          std::size_t p) {
  BigInt a0 = lowPart(a, p), b0 = lowPart(b, p);
  std::size_t entries = entryLimbs(m);
  if (p < 2 * entries || entries < kWinogradLimbs) {
    a = difference(placeAbove(alpha, p, product(m.m22, a0)), product(m.m12, b0));
    b = difference(placeAbove(beta, p, product(m.m11, b0)), product(m.m21, a0));
    return;
  }
  std::size_t q = p / 2;
  Matrix halves{lowPart(a0, q), highPart(a0, q), lowPart(b0, q), highPart(b0, q)};
  release(a0);
  release(b0);
  Matrix c = winogradProduct(Matrix{m.m22, -m.m12, -m.m21, m.m11}, halves);
  halves = Matrix();
  auto wholeValue = [p, q](const BigInt& top, const BigInt& low, const BigInt& high) {
    BigInt value = placeAbove(top, p, zero) + (low + shl(high, 32 * static_cast<int64_t>(q)));
    value.negative = false;  // at least B^s, as the opening comment shows
    return value;
  };
  a = wholeValue(alpha, c.m11, c.m12);
  b = wholeValue(beta, c.m21, c.m22);
}

// Reduces the parts of (a, b) from limb p up by the half-gcd, with their
// matrix in part, and lifts the result. Returns whether a step was made.
bool reduceTopParts(BigInt& a, BigInt& b, std::size_t p, Matrix& part, std::size_t base);

// m := m·part, where m is still the identity unless `stepped`.
void collect(Matrix* m, Matrix& part, bool stepped) {
  if (m == nullptr) return;
  if (stepped) {
    multiplyRight(*m, part);
  } else {
    *m = std::move(part);
  }
}

// The half-gcd of the opening comment: reduces (a, b) in place; m, when
// given, receives the matrix. Returns whether a step was made.
bool halfGcd(BigInt& a, BigInt& b, Matrix* m, std::size_t base) {
  std::size_t n = longer(a, b), s = n / 2 + 1;
  if (!reaches(a, s) || !reaches(b, s)) return false;
  if (m != nullptr) *m = Matrix();
  bool stepped = false;
  if (n < base) {
    while (singleStep(a, b, s, m)) stepped = true;
    return stepped;
  }
  Matrix part;
  if (reduceTopParts(a, b, s, part, base)) {
    if (m != nullptr) *m = std::move(part);
    stepped = true;
  }
  std::size_t middle = s + (n - s + 1) / 2;
  while (longer(a, b) > middle) {
    if (!singleStep(a, b, s, m)) return stepped;
    stepped = true;
  }
  std::size_t n2 = longer(a, b);
  if (n2 >= s + 2 && reduceTopParts(a, b, 2 * s - n2 + 1, part, base)) {
    collect(m, part, stepped);
    stepped = true;
  }
  while (singleStep(a, b, s, m)) stepped = true;
  return stepped;
}

bool reduceTopParts(BigInt& a, BigInt& b, std::size_t p, Matrix& part, std::size_t base) {
  BigInt alpha = highPart(a, p), beta = highPart(b, p);
  if (!halfGcd(alpha, beta, &part, base)) return false;
  lift(a, b, alpha, beta, part, p);
  return true;
}

BigInt magnitudeOf(const BigInt& x) {
  return fromLimbs(x.limbs.data(), kernels::significantLimbs(x.limbs.data(), x.limbs.size()));
}

}  // namespace

BigInt gcdOfLarge(const BigInt& a, const BigInt& b, std::size_t gcdLimbs, std::size_t baseLimbs) {
  BigInt u = magnitudeOf(a), v = magnitudeOf(b);
  for (;;) {
    if (unsignedCmp(u, v) < 0) std::swap(u, v);
    if (isZero(v) || limbCount(v) < gcdLimbs) break;
    if (limbCount(u) > limbCount(v) || !halfGcd(u, v, nullptr, baseLimbs)) {
      BigInt q, r;
      unsignedDivRem(q, r, u, v);
      u = std::move(r);
    }
  }
  return gcd(u, v);
}

namespace {

// The row as the first row of a matrix whose second row is zero: the
// matrix products then carry the row through and leave the zeros.
Matrix rowMatrix(CofactorRow& row) {
  Matrix m{std::move(row.p), std::move(row.q), zero, zero};
  return m;
}

void takeRow(CofactorRow& row, Matrix& m) {
  row.p = std::move(m.m11);
  row.q = std::move(m.m12);
}

}  // namespace

bool halfGcdWithRow(BigInt& a, BigInt& b, CofactorRow& row, std::size_t baseLimbs) {
  Matrix m;
  if (!halfGcd(a, b, &m, baseLimbs)) return false;
  BigInt p = sum(product(row.p, m.m11), product(row.q, m.m21));
  row.q = sum(product(row.p, m.m12), product(row.q, m.m22));
  row.p = std::move(p);
  return true;
}

bool singleStepWithRow(BigInt& x, BigInt& y, std::size_t s, CofactorRow& row) {
  Matrix m = rowMatrix(row);
  bool stepped = singleStep(x, y, s, &m);
  takeRow(row, m);
  return stepped;
}

}  // namespace bigints::magnitude
