// The gcd of long operands by half-gcd reductions: a recursion that finds, from
// the top halves of two values, a cofactor matrix that makes both about half as
// long, and applies it with the library's fast products. The cost is about
// that of a few products of the operands' length times the depth of the
// recursion, where Lehmer's rounds (gcd.cpp) cost the square of the length.
//
// Notation. B = 2^32, the limb base. Values are magnitudes, each held in a
// LimbVector of its significant limbs (zero as the one limb 0); |x| is the
// limb count of x. A cofactor matrix M = [m11 m12; m21 m22] has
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
//     carry, as in gcd.cpp's rounds (gcd_lehmer.h); both results are known
//     to be at least B^s and at most the old values, so the carry out of
//     the top is dropped.
//   - When the leading parts allow no step: one reduced division step on the
//     whole values, or none when they are fully reduced.
// The recursion below kBaseLimbs runs these single steps alone; each is one
// pass over the values and one over the matrix rows, in place.
//
// The driver. While the shorter operand has at least kGcdLimbs limbs: values
// of different lengths take a division step, u := u mod v; values of equal
// length a half-gcd with s = floor(n/2) + 1, about halving both (a division
// step when it can make none). The gcd is unchanged throughout, so what is
// left goes to the gcd of magnitudes (gcd.cpp), whose binary and Lehmer
// paths finish it.
//
// Signs. Winograd's form, in the matrix products and in the lift, forms
// differences of entries, which may be negative; those intermediate values
// are kept as a magnitude and a flag (SignedValue, below), and every entry
// and value they end in is a magnitude again.
//
// Memory: each level holds its top parts, a matrix of entries about a quarter
// of its length and the products of one lift, a few times its length; the
// levels halve, so a call holds a small multiple of the operands' size.
#include "bigints/magnitude/gcd_halfgcd.h"

#include <algorithm>
#include <utility>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/addsub.h"
#include "bigints/magnitude/division.h"
#include "bigints/magnitude/gcd_lehmer.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply.h"

namespace bigints::magnitude {

namespace {

using u128 = DoubleWord;

// ---------------------------------------------------------------------------
// Values: magnitudes in LimbVectors, normalised
// ---------------------------------------------------------------------------

Magnitude view(const LimbVector& x) { return {x.data(), x.size()}; }

std::size_t limbCount(const LimbVector& x) { return x.size(); }

bool isZeroValue(const LimbVector& x) { return x.size() == 1 && x.data()[0] == 0; }

// x >= B^s, for s >= 1.
bool reaches(const LimbVector& x, std::size_t s) { return x.size() > s; }

int64_t bitLengthOf(const LimbVector& x) { return static_cast<int64_t>(bitLength(view(x))); }

LimbVector fromLimbs(const Limb* x, std::size_t n) {
  LimbVector result;
  result.resizeForOverwrite(n == 0 ? 1 : n);
  if (n == 0) result.data()[0] = 0;
  std::copy_n(x, n, result.data());
  normalize(result);
  return result;
}

// floor(x / B^p) and x mod B^p.
LimbVector highPart(const LimbVector& x, std::size_t p) {
  std::size_t n = limbCount(x);
  return p >= n ? LimbVector(0u) : fromLimbs(x.data() + p, n - p);
}
LimbVector lowPart(const LimbVector& x, std::size_t p) {
  return fromLimbs(x.data(), std::min(p, limbCount(x)));
}

// x ± B^s, for x >= B^s when subtracting.
LimbVector withPower(const LimbVector& x, std::size_t s, bool add) {
  LimbVector result = x;
  result.resize(std::max(limbCount(x), s + 1) + 1);
  Limb* r = result.data() + s;
  std::size_t n = result.size() - s;
  if (add) {
    kernels::addLW(r, r, n, 1);
  } else {
    kernels::subLW(r, r, n, 1);
  }
  normalize(result);
  return result;
}

// x - y, for x >= y.
LimbVector difference(const LimbVector& x, const LimbVector& y) {
  if (compare(view(x), view(y)) == 0) return LimbVector(0u);
  LimbVector result;
  subtractBySize(result, view(x), view(y));
  return result;
}

// x·B^p, for a p of limbs.
LimbVector shiftedByLimbs(const LimbVector& x, std::size_t p) {
  if (isZeroValue(x)) return LimbVector(0u);
  LimbVector shifted;
  std::size_t n = limbCount(x);
  shifted.resize(p + n);
  std::copy_n(x.data(), n, shifted.data() + p);
  return shifted;
}

// x·B^p + y.
LimbVector placeAbove(const LimbVector& x, std::size_t p, const LimbVector& y) {
  return sum(shiftedByLimbs(x, p), y);
}

// Releases x's storage: temporaries of the long products go as soon as they
// have served, which keeps the peak of a call's memory low.
void release(LimbVector& x) { x = LimbVector(0u); }

// ---------------------------------------------------------------------------
// Values of either sign, for the differences of Winograd's form
// ---------------------------------------------------------------------------

struct SignedValue {
  LimbVector magnitude;
  bool negative = false;
};

// A term of Winograd's form: a magnitude held elsewhere, and its sign.
struct Term {
  const LimbVector* magnitude;
  bool negative;
};

Term termOf(const SignedValue& x) { return {&x.magnitude, x.negative}; }
Term termOf(const LimbVector& x, bool negative = false) { return {&x, negative}; }

// x + y, or x - y when subtractY.
SignedValue combine(Term x, Term y, bool subtractY = false) {
  bool yNegative = y.negative != subtractY;
  SignedValue r;
  if (x.negative == yNegative) {
    r.magnitude = sum(*x.magnitude, *y.magnitude);
    r.negative = x.negative && !isZeroValue(r.magnitude);
    return r;
  }
  int64_t order = compare(view(*x.magnitude), view(*y.magnitude));
  if (order >= 0) {
    r.magnitude = difference(*x.magnitude, *y.magnitude);
    r.negative = x.negative && order != 0;
  } else {
    r.magnitude = difference(*y.magnitude, *x.magnitude);
    r.negative = yNegative;
  }
  return r;
}
SignedValue combine(const SignedValue& x, const SignedValue& y, bool subtractY = false) {
  return combine(termOf(x), termOf(y), subtractY);
}

SignedValue times(Term x, Term y) {
  SignedValue r{product(*x.magnitude, *y.magnitude), false};
  r.negative = x.negative != y.negative && !isZeroValue(r.magnitude);
  return r;
}

void release(SignedValue& x) { x = SignedValue{LimbVector(0u), false}; }

// ---------------------------------------------------------------------------
// Cofactor matrices
// ---------------------------------------------------------------------------

std::size_t entryLimbs(const CofactorMatrix& m) {
  return std::max({limbCount(m.m11), limbCount(m.m12), limbCount(m.m21), limbCount(m.m22)});
}

// A 2x2 matrix of terms, the operands of winogradProduct.
struct TermMatrix {
  Term m11, m12, m21, m22;
};

TermMatrix termsOf(const CofactorMatrix& m) {
  return {termOf(m.m11), termOf(m.m12), termOf(m.m21), termOf(m.m22)};
}

struct SignedMatrix {
  SignedValue m11, m12, m21, m22;
};

// m·n by Winograd's form, for entries of either sign.
SignedMatrix winogradProduct(const TermMatrix& m, const TermMatrix& n) {
  SignedValue s1 = combine(m.m21, m.m22), t1 = combine(n.m12, n.m11, true);
  SignedValue p5 = times(termOf(s1), termOf(t1));
  SignedValue s2 = combine(termOf(s1), m.m11, true), t2 = combine(n.m22, termOf(t1), true);
  release(s1);
  release(t1);
  SignedValue p1 = times(m.m11, n.m11);
  SignedValue u2 = combine(p1, times(termOf(s2), termOf(t2)));
  SignedValue s4 = combine(m.m12, termOf(s2), true), t4 = combine(termOf(t2), n.m21, true);
  release(s2);
  release(t2);
  SignedValue u3 =
      combine(u2, times(termOf(combine(m.m11, m.m21, true)), termOf(combine(n.m22, n.m12, true))));
  SignedMatrix r;
  r.m11 = combine(p1, times(m.m12, n.m21));
  release(p1);
  r.m12 = combine(combine(u2, p5), times(termOf(s4), n.m22));
  release(u2);
  release(s4);
  r.m21 = combine(u3, times(m.m22, termOf(t4)), true);
  release(t4);
  r.m22 = combine(u3, p5);
  return r;
}

// m := m·n.
void multiplyRight(CofactorMatrix& m, const CofactorMatrix& n) {
  if (std::min(entryLimbs(m), entryLimbs(n)) >= kWinogradLimbs) {
    // Every entry is a sum of products of entries, so none is negative.
    SignedMatrix r = winogradProduct(termsOf(m), termsOf(n));
    m = CofactorMatrix{std::move(r.m11.magnitude), std::move(r.m12.magnitude),
                       std::move(r.m21.magnitude), std::move(r.m22.magnitude)};
    return;
  }
  CofactorMatrix r;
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
u128 bitsFrom(const LimbVector& x, int64_t h) {
  std::size_t k = static_cast<std::size_t>(h / 32);
  int shift = static_cast<int>(h % 32);
  std::size_t n = limbCount(x);
  const Limb* p = x.data();
  auto limbAt = [&](std::size_t i) -> u128 { return i < n ? p[i] : 0; };
  u128 value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 32) | limbAt(k + i);
  if (shift != 0) value = (value >> shift) | (limbAt(k + 4) << (128 - shift));
  return value;
}

// Both values padded with zero limbs to a whole number of words, at least
// `limbs` limbs.
std::size_t padToWords(LimbVector& x, LimbVector& y, std::size_t limbs) {
  limbs += limbs % 2;
  x.resize(limbs);
  y.resize(limbs);
  return limbs / 2;
}

// (x, y) := m⁻¹·(x, y) = (m22·x - m12·y, m11·y - m21·x), in place, for
// results known to be non-negative and at most the old values.
void applyInverse(LimbVector& x, LimbVector& y, const WordMatrix& m) {
  std::size_t words = padToWords(x, y, std::max(limbCount(x), limbCount(y)));
  Limb* px = x.data();
  Limb* py = y.data();
  int64_t carryX = 0, carryY = 0;
  for (std::size_t i = 0; i < words; ++i) {
    Word xi = kernels::loadPair(px + 2 * i), yi = kernels::loadPair(py + 2 * i);
    kernels::storePair(px + 2 * i, lehmer::mulSubWord(m.m22, xi, m.m12, yi, carryX));
    kernels::storePair(py + 2 * i, lehmer::mulSubWord(m.m11, yi, m.m21, xi, carryY));
  }
  normalize(x);
  normalize(y);
}

// The row (p, q) of a matrix times m: (p·m11 + q·m21, p·m12 + q·m22), in
// place. Each sum of two products and a carry fits in 128 bits, as the
// entries of m are below 2^63; the results grow by at most one word.
void multiplyRow(LimbVector& p, LimbVector& q, const WordMatrix& m) {
  std::size_t words = padToWords(p, q, std::max(limbCount(p), limbCount(q)) + 2);
  Limb* pp = p.data();
  Limb* pq = q.data();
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

bool lehmerStep(LimbVector& x, LimbVector& y, std::size_t s, CofactorMatrix* m) {
  int64_t h = std::max<int64_t>(0, std::max(bitLengthOf(x), bitLengthOf(y)) - 128);
  int64_t exponent = 32 * static_cast<int64_t>(s) - h;
  if (exponent > 126) return false;  // t would leave the parts no room
  u128 t = u128{1} << static_cast<int>(std::max<int64_t>(0, exponent));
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
bool divisionStep(LimbVector& x, LimbVector& y, std::size_t s, CofactorMatrix* m) {
  bool onX = compare(view(x), view(y)) >= 0;
  LimbVector& big = onX ? x : y;
  const LimbVector& small = onX ? y : x;
  LimbVector excess = difference(big, small);
  if (!reaches(excess, s)) return false;
  // big - q·small >= B^s for q = 1 + floor((big - small - B^s) / small).
  LimbVector q, r;
  LimbVector reduced = withPower(excess, s, false);
  divRemBySize(&q, r, view(reduced), view(small));
  big = withPower(r, s, true);
  if (m != nullptr) {
    q = sum(q, LimbVector(1u));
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

bool singleStep(LimbVector& x, LimbVector& y, std::size_t s, CofactorMatrix* m) {
  return lehmerStep(x, y, s, m) || divisionStep(x, y, s, m);
}

// ---------------------------------------------------------------------------
// The recursion
// ---------------------------------------------------------------------------

std::size_t longer(const LimbVector& x, const LimbVector& y) {
  return std::max(limbCount(x), limbCount(y));
}

// top·B^p + low + high·B^q, for a sum known not to be negative (at least
// B^s, as the opening comment shows).
LimbVector wholeValue(const LimbVector& top, std::size_t p, const SignedValue& low,
                      const SignedValue& high, std::size_t q) {
  LimbVector shiftedHigh = shiftedByLimbs(high.magnitude, q);
  SignedValue lower = combine(termOf(low), termOf(shiftedHigh, high.negative));
  LimbVector shiftedTop = shiftedByLimbs(top, p);
  return std::move(combine(termOf(shiftedTop), termOf(lower)).magnitude);
}

// (a, b) := the whole values after the steps m made on their parts from limb
// p up, which are now (alpha, beta): B^p·alpha + m22·a0 - m12·b0 and
// B^p·beta + m11·b0 - m21·a0.
//
// Low parts at least twice as long as the entries are cut in halves at limb
// q, a0 = a1·B^q + a0' and b0 likewise: the four products are then those of
// the matrix product m⁻¹·[a0' a1; b0' b1], seven products of an entry by a
// half in Winograd's form instead of eight.
void lift(LimbVector& a, LimbVector& b, const LimbVector& alpha, const LimbVector& beta,
          const CofactorMatrix& m, std::size_t p) {
  LimbVector a0 = lowPart(a, p), b0 = lowPart(b, p);
  std::size_t entries = entryLimbs(m);
  if (p < 2 * entries || entries < kWinogradLimbs) {
    a = difference(placeAbove(alpha, p, product(m.m22, a0)), product(m.m12, b0));
    b = difference(placeAbove(beta, p, product(m.m11, b0)), product(m.m21, a0));
    return;
  }
  std::size_t q = p / 2;
  CofactorMatrix halves{lowPart(a0, q), highPart(a0, q), lowPart(b0, q), highPart(b0, q)};
  release(a0);
  release(b0);
  TermMatrix inverse{termOf(m.m22), termOf(m.m12, true), termOf(m.m21, true), termOf(m.m11)};
  SignedMatrix c = winogradProduct(inverse, termsOf(halves));
  halves = CofactorMatrix();
  a = wholeValue(alpha, p, c.m11, c.m12, q);
  b = wholeValue(beta, p, c.m21, c.m22, q);
}

// Reduces the parts of (a, b) from limb p up by the half-gcd, with their
// matrix in part, and lifts the result. Returns whether a step was made.
bool reduceTopParts(LimbVector& a, LimbVector& b, std::size_t p, CofactorMatrix& part,
                    std::size_t base);

// m := m·part, where m is still the identity unless `stepped`.
void collect(CofactorMatrix* m, CofactorMatrix& part, bool stepped) {
  if (m == nullptr) return;
  if (stepped) {
    multiplyRight(*m, part);
  } else {
    *m = std::move(part);
  }
}

// The half-gcd of the opening comment: reduces (a, b) in place; m, when
// given, receives the matrix. Returns whether a step was made.
bool halfGcd(LimbVector& a, LimbVector& b, CofactorMatrix* m, std::size_t base) {
  std::size_t n = longer(a, b), s = n / 2 + 1;
  if (!reaches(a, s) || !reaches(b, s)) return false;
  if (m != nullptr) *m = CofactorMatrix();
  bool stepped = false;
  if (n < base) {
    while (singleStep(a, b, s, m)) stepped = true;
    return stepped;
  }
  CofactorMatrix part;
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

bool reduceTopParts(LimbVector& a, LimbVector& b, std::size_t p, CofactorMatrix& part,
                    std::size_t base) {
  LimbVector alpha = highPart(a, p), beta = highPart(b, p);
  if (!halfGcd(alpha, beta, &part, base)) return false;
  lift(a, b, alpha, beta, part, p);
  return true;
}

}  // namespace

LimbVector product(const LimbVector& x, const LimbVector& y) {
  LimbVector result;
  multiplyBySize(result, view(x), view(y));
  return result;
}

LimbVector sum(const LimbVector& x, const LimbVector& y) {
  LimbVector result;
  addBySize(result, view(x), view(y));
  return result;
}

void gcdByHalfGcd(LimbVector& out, Magnitude a, Magnitude b, std::size_t gcdLimbs,
                  std::size_t baseLimbs) {
  LimbVector u = fromLimbs(a.limbs, kernels::significantLimbs(a.limbs, a.size));
  LimbVector v = fromLimbs(b.limbs, kernels::significantLimbs(b.limbs, b.size));
  for (;;) {
    if (compare(view(u), view(v)) < 0) std::swap(u, v);
    if (isZeroValue(v) || limbCount(v) < gcdLimbs) break;
    if (limbCount(u) > limbCount(v) || !halfGcd(u, v, nullptr, baseLimbs)) {
      LimbVector r;
      divRemBySize(nullptr, r, view(u), view(v));
      u = std::move(r);
    }
  }
  if (isZeroValue(v)) {
    out = std::move(u);
  } else {
    gcd(out, view(u), view(v));
  }
}

bool halfGcdWithRow(LimbVector& a, LimbVector& b, CofactorRow& row, std::size_t baseLimbs) {
  CofactorMatrix m;
  if (!halfGcd(a, b, &m, baseLimbs)) return false;
  LimbVector p = sum(product(row.p, m.m11), product(row.q, m.m21));
  row.q = sum(product(row.p, m.m12), product(row.q, m.m22));
  row.p = std::move(p);
  return true;
}

bool singleStepWithRow(LimbVector& x, LimbVector& y, std::size_t s, CofactorRow& row) {
  // The row as the first row of a matrix whose second row is zero: the
  // steps then carry the row through and leave the zeros.
  CofactorMatrix m{std::move(row.p), std::move(row.q), LimbVector(0u), LimbVector(0u)};
  bool stepped = singleStep(x, y, s, &m);
  row.p = std::move(m.m11);
  row.q = std::move(m.m12);
  return stepped;
}

}  // namespace bigints::magnitude
