// Greatest common divisor: the binary method on machine words, Lehmer's
// method above them; and trailing-zero counts.
//
// With u and v the magnitudes of the two operands:
//   1. A zero operand gives the other's magnitude (so gcd(0, 0) = 0).
//   2. k = the smaller of the two trailing-zero counts is the shared power of
//      two. Both are shifted right by their own counts and are now odd; the
//      gcd g of what is left is odd, and the result is g·2^k.
//   3. Below 2^127 the binary method finds g: order the two so that u <= v,
//      set v = v - u (even, or zero), stop at zero with g = u, else strip all
//      of v's trailing zeros in one shift. Subtracting one odd value from
//      another keeps the odd common divisors, and stripping twos from v
//      while u is odd loses none. The larger value falls in every pass, so
//      the loop ends, at the pass where u = v. It runs on machine words
//      (unsigned __int128 below 2^127, then uint64_t), a handful of
//      instructions a pass.
//   4. Wider values go through Lehmer rounds until they fit in 128 bits;
//      from there the passes of step 3 run on word pairs (unsigned __int128)
//      until both are below 2^127, one or two passes as a rule.
//   5. Long values (the shorter of halfgcd::kGcdLimbs limbs or more) are
//      first made short by the half-gcd reductions of gcd_large.cpp.
//
// A Lehmer round, for u >= v > 0 with u wider than 128 bits. Let h be u's
// bit length less p, where p = 64 (a word) or, for long values, 128 (a
// word pair), and û = floor(u / 2^h), v̂ = floor(v / 2^h): the leading p bits
// of both, at the same shift, so u = 2^h·û + u' and v = 2^h·v̂ + v' with
// 0 <= u', v' < 2^h. Euclid's steps a = q·b + r run on these from
// (a, b) = (û, v̂), each step moving to (b, r), while the matrix
// M = [q1 1; 1 0]·[q2 1; 1 0]··· collects them: (û, v̂) = M·(a, b). M has
// entries of at least zero and determinant ±1, so M⁻¹ is an integer matrix,
// and the new full values (x, y) = M⁻¹·(u, v) have the same gcd as (u, v).
// They are also (x, y) = 2^h·(a, b) + M⁻¹·(u', v'). With M = [m11 m12; m21
// m22] and an even number of steps, x = m22·u - m12·v >= 2^h·a - m12·(2^h - 1),
// which is not negative as long as a >= m12; likewise y >= 0 while b >= m21.
// With an odd number of steps the signs of M⁻¹ flip and the conditions are
// a >= m22 and b >= m11. The steps go on while the pair they reach meets
// these conditions, and all of them are then applied to the full arrays in
// one pass, two multiply-accumulates per word and result. From
// (u, v) = M·(x, y) with m11, m12 >= 1 after a step, u >= x + y, so x and y
// fit in u's words: they are computed modulo 2^(64n) and every carry out of
// the top is dropped. The entries of M must fit in words: m11·a <= û and
// m21·a <= v̂, and the second column is the first of the step before, so
// they do as long as every a is at least 2^(p-64). For p = 64 that holds
// anyway; for p = 128 a step is taken only with a divisor b >= 2^64, which
// also keeps its quotient below 2^64. The pass over the arrays carries a
// signed word from one word to the next, which wants entries below 2^63;
// so a step whose largest entry (m11, as the columns only grow from step to
// step) would reach 2^63 is not taken either. The word-pair rounds go about
// twice as far as the word rounds, for one pass over the arrays each.
//
// When not even the first step meets the conditions (the quotient is large,
// or v̂ is zero because v is much shorter than u), the round is one full
// Euclid step, u = u mod v, by the long division. Either way the larger
// value falls strictly, or the smaller becomes zero: u >= x + y with both
// above zero leaves each below u. So the rounds end, at v = 0 (then g = u)
// or once u fits in 128 bits. Every round maps the pair by a matrix of
// determinant ±1, so the gcd stays the odd g; an odd gcd also survives the
// stripping of either value's own trailing zeros, which hands the binary
// loop of step 3 the odd values it needs.
//
// The rounds run in place on two arrays of 64-bit words owned by the call
// (two limbs a word), each with room for the longer operand; the operands
// are only read.
#include <algorithm>
#include <bit>
#include <memory>
#include <utility>

#include "bigints/arith.h"
#include "bigints/bigints.h"
#include "bigints/gcd_large.h"

namespace bigints {

int64_t countTrailingZeroBits(uint32_t a) noexcept { return std::countr_zero(a); }

int64_t countTrailingZeroBits(uint64_t a) noexcept { return std::countr_zero(a); }

int64_t countTrailingZeroBits(const BigInt& a) noexcept {
  int64_t count = 0;
  for (uint32_t limb : a.limbs) {
    if (limb != 0) return count + countTrailingZeroBits(limb);
    count += 32;
  }
  return count;
}

namespace {

using u128 = unsigned __int128;
using arith::Limb;

// The loop of step 3 on odd values below 2^127; returns the odd part of the
// gcd. Each pass forms v - u and u - v: the sign of v - u decides the
// exchange, and the right one of the two is the new v, picked without a
// branch, as the exchange is as likely as not. v - u and u - v have the same
// trailing zeros. While either value has a high word the pass runs on word
// pairs: v - u then lies strictly between -2^127 and 2^127, so its top bit is
// its sign. The difference is even, so one whose low word is not zero shifts
// by 1 to 63 bits, and one whose low word is zero (divisible by 2^64) takes
// the rare branch. Once both fit in a word, the pass runs on words.
//
// On x86-64 the whole loop is one assembly statement, so that its shape does
// not rest on the optimiser: a compiler is free to turn a select back into a
// branch (g++ -O3 does so for the word pass, through path splitting), and a
// mispredicted exchange costs more than the pass itself. A tzcnt count is
// used only for a non-zero source, so a processor without it, which runs
// the instruction as bsf, gets the same count. The portable form selects
// with masks, which leaves a compiler no branch to restore.
#if defined(__x86_64__) && !defined(BIGINTS_PORTABLE)
u128 oddGcd127(u128 uValue, u128 vValue) {
  uint64_t ul = static_cast<uint64_t>(uValue), uh = static_cast<uint64_t>(uValue >> 64);
  uint64_t vl = static_cast<uint64_t>(vValue), vh = static_cast<uint64_t>(vValue >> 64);
  uint64_t tl, th, bl, bh, zeros;
  __asm__(
      "mov %[uh], %[tl]\n\t"
      "or %[vh], %[tl]\n\t"
      "jz 3f\n\t"
      // Word-pair pass: b = u - v, t = v - u.
      ".p2align 4\n"
      "1:\n\t"
      "mov %[ul], %[bl]\n\t"
      "mov %[uh], %[bh]\n\t"
      "sub %[vl], %[bl]\n\t"
      "sbb %[vh], %[bh]\n\t"
      "tzcnt %[bl], %[z]\n\t"
      "mov %[vl], %[tl]\n\t"
      "mov %[vh], %[th]\n\t"
      "sub %[ul], %[tl]\n\t"
      "sbb %[uh], %[th]\n\t"
      // t < 0: u, t := v, b. Then u = min(u, v), t = |v - u|.
      "cmovs %[vl], %[ul]\n\t"
      "cmovs %[vh], %[uh]\n\t"
      "cmovs %[bl], %[tl]\n\t"
      "cmovs %[bh], %[th]\n\t"
      "test %[tl], %[tl]\n\t"
      "jz 2f\n\t"
      "shrd %%cl, %[th], %[tl]\n\t"
      "shr %%cl, %[th]\n\t"
      "mov %[tl], %[vl]\n\t"
      "mov %[th], %[vh]\n\t"
      "or %[uh], %[th]\n\t"
      "jnz 1b\n\t"
      "jmp 3f\n"
      // t's low word is zero: t = 0 (u = v, the gcd), or v = t's high word
      // stripped of its zeros.
      "2:\n\t"
      "test %[th], %[th]\n\t"
      "jz 5f\n\t"
      "tzcnt %[th], %[z]\n\t"
      "shr %%cl, %[th]\n\t"
      "mov %[th], %[vl]\n\t"
      "xor %k[vh], %k[vh]\n\t"
      "test %[uh], %[uh]\n\t"
      "jnz 1b\n"
      // Word pass, its flags and trailing zeros formed at the end of the
      // pass before: b = u - v, t = v - u (a borrow: v < u); t = 0 ends.
      "3:\n\t"
      "mov %[ul], %[bl]\n\t"
      "sub %[vl], %[bl]\n\t"
      "tzcnt %[bl], %[z]\n\t"
      "mov %[vl], %[tl]\n\t"
      "sub %[ul], %[tl]\n\t"
      "jz 5f\n\t"
      ".p2align 4\n"
      "4:\n\t"
      "cmovb %[vl], %[ul]\n\t"
      "cmovb %[bl], %[tl]\n\t"
      "shr %%cl, %[tl]\n\t"
      "mov %[tl], %[vl]\n\t"
      "mov %[ul], %[bl]\n\t"
      "sub %[vl], %[bl]\n\t"
      "tzcnt %[bl], %[z]\n\t"
      "sub %[ul], %[tl]\n\t"
      "jnz 4b\n"
      "5:"
      : [ul] "+r"(ul), [uh] "+r"(uh), [vl] "+r"(vl), [vh] "+r"(vh), [tl] "=&r"(tl), [th] "=&r"(th),
        [bl] "=&r"(bl), [bh] "=&r"(bh), [z] "=&c"(zeros)
      :
      : "cc");
  return (static_cast<u128>(uh) << 64) | ul;
}
#else
// mask is all ones for an exchange, else zero.
inline uint64_t selectMask(bool exchange) { return 0 - static_cast<uint64_t>(exchange); }

uint64_t oddGcd64(uint64_t u, uint64_t v) {
  for (;;) {
    uint64_t t = v - u;
    if (t == 0) return u;
    int zeros = std::countr_zero(t);
    uint64_t mask = selectMask(v < u);
    u += t & mask;
    t = (t ^ mask) - mask;
    v = t >> zeros;
  }
}

u128 oddGcd127(u128 u, u128 v) {
  while ((u >> 64 | v >> 64) != 0) {
    u128 t = v - u;
    u128 mask = static_cast<u128>(static_cast<__int128>(t) >> 127);
    u += t & mask;
    t = (t ^ mask) - mask;
    uint64_t low = static_cast<uint64_t>(t), high = static_cast<uint64_t>(t >> 64);
    if (low != 0) [[likely]] {
      v = t >> std::countr_zero(low);
    } else if (high != 0) {
      v = high >> std::countr_zero(high);
    } else {
      return u;  // u = v, both wide
    }
  }
  return oddGcd64(static_cast<uint64_t>(u), static_cast<uint64_t>(v));
}
#endif

// The value of the limbs x[0..n), n <= 4.
u128 load128(const Limb* x, std::size_t n) {
  return (static_cast<u128>(arith::wordAt(x, n, 1)) << 64) | arith::wordAt(x, n, 0);
}

int countTrailingZeros128(u128 x) {
  uint64_t low = static_cast<uint64_t>(x);
  return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<uint64_t>(x >> 64));
}

// Operands wider than 128 bits run Lehmer's method over arrays of 64-bit
// words, two limbs each. A working magnitude is n significant words (the top
// one not zero) in a buffer owned by the call.
using arith::DoubleWord;
using arith::Word;

struct Magnitude {
  Word* w;
  std::size_t n;
};

void trim(Magnitude& x) {
  while (x.n > 0 && x.w[x.n - 1] == 0) --x.n;
}

int compare(const Magnitude& x, const Magnitude& y) {
  if (x.n != y.n) return x.n < y.n ? -1 : 1;
  for (std::size_t i = x.n; i-- > 0;) {
    if (x.w[i] != y.w[i]) return x.w[i] < y.w[i] ? -1 : 1;
  }
  return 0;
}

// x := x >> count, for a count below x's bit length.
void shiftRightInPlace(Magnitude& x, int64_t count) {
  std::size_t words = static_cast<std::size_t>(count / 64);
  int bits = static_cast<int>(count % 64);
  std::size_t n = x.n - words;
  for (std::size_t i = 0; i < n; ++i) {
    Word high = i + 1 < n ? x.w[i + words + 1] : 0;
    x.w[i] = bits == 0 ? x.w[i + words] : (x.w[i + words] >> bits) | (high << (64 - bits));
  }
  x.n = n;
  trim(x);
}

int64_t bitLength(const Magnitude& x) {
  return 64 * static_cast<int64_t>(x.n) - std::countl_zero(x.w[x.n - 1]);
}

// floor(x / 2^h) mod 2^64: the 64 bits of x from bit h up, zeros past its top.
Word bitsFrom(const Magnitude& x, int64_t h) {
  std::size_t k = static_cast<std::size_t>(h / 64);
  int s = static_cast<int>(h % 64);
  Word low = k < x.n ? x.w[k] : 0;
  Word high = k + 1 < x.n ? x.w[k + 1] : 0;
  return s == 0 ? low : (low >> s) | (high << (64 - s));
}

// The cofactor matrix M of a run of Euclid steps on the leading words: with
// (a, b) the pair the steps reached, (û, v̂) = M·(a, b). Its entries are
// never negative and its determinant is (-1)^steps.
struct Cofactors {
  Word m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  int steps = 0;
};

// a = q·b + r for a >= b > 0. Most quotients are 1 or 2, which a
// subtraction finds in a fraction of the time of a divide.
Word euclidQuotient(Word a, Word b, Word& r) {
  r = a - b;
  if (r < b) return 1;
  r -= b;
  if (r < b) return 2;
  r = a % b;
  return a / b;
}

// The same for word pairs with b >= 2^64, so that q < 2^64. With d the
// leading 63 bits of b, b = d·2^k + (less than 2^k), the hardware divide of
// a / 2^k by d + 1 gives a q̂ <= q (as q̂·b < q̂·(d + 1)·2^k <= a), and
// q̂ < 2^64 (a < 2^64·b). It falls short of q by a few units at most, since
// d >= 2^62; the subtractions make it exact.
Word euclidQuotient(u128 a, u128 b, u128& r) {
  r = a - b;
  if (r < b) return 1;
  r -= b;
  if (r < b) return 2;
  int k = 65 - std::countl_zero(static_cast<Word>(b >> 64));
  Word d = static_cast<Word>(b >> k) + 1;
  u128 top = a >> k;
  Word ignored;
  Word q = arith::divWide(static_cast<Word>(top >> 64), static_cast<Word>(top), d, ignored);
  r = a - u128{q} * b;
  while (r >= b) {
    r -= b;
    ++q;
  }
  return q;
}

// Euclid's steps on leading parts û >= v̂ (one word, or a word pair), for as
// long as each new pair (a, b) keeps the cofactors below it (see the opening
// comment): a >= m12 and b >= m21 at an even step count, a >= m22 and
// b >= m11 at an odd one. Steps need a divisor of at least `least`, so that
// the new a is: then m11·a <= û and m21·a <= v̂ keep every entry below
// 2^64, and so does every quotient. The pass over the arrays also needs
// every entry below 2^63, which m11, the largest, tells.
template <typename T>
Cofactors leadingSteps(T a, T b, T least) {
  Cofactors m;
  while (b >= least) {
    T r;
    Word q = euclidQuotient(a, b, r);
    // The candidate matrix M·[q 1; 1 0] and the pair (b, r) it leads to.
    Word n11 = m.m11 * q + m.m12, n21 = m.m21 * q + m.m22;
    bool evenAfter = (m.steps & 1) != 0;
    bool safe = evenAfter ? (b >= m.m11 && r >= n21) : (b >= m.m21 && r >= n11);
    // n11 is the largest entry; the pass over the arrays needs them below 2^63.
    if (!safe || (n11 >> 63) != 0) break;
    m = {n11, m.m11, n21, m.m21, m.steps + 1};
    a = b;
    b = r;
  }
  return m;
}

// One word of p·s - q·t + carry, over words s and t of two arrays, for
// p, q < 2^63: the low word, with the carry into the next word left in
// carry. The carry out of a prefix of the arrays is the floor of its partial
// value over 2^64 per word, whose magnitude is below max(p, q) times that
// power, so it stays in [-2^63, 2^63); and |p·s - q·t + carry| < 2^127 fits
// the signed double word.
inline Word mulSubWord(Word p, Word s, Word q, Word t, int64_t& carry) {
  __int128 value =
      static_cast<__int128>(DoubleWord{p} * s) - static_cast<__int128>(DoubleWord{q} * t) + carry;
  carry = static_cast<int64_t>(value >> 64);
  return static_cast<Word>(value);
}

// (u, v) := (a·u - b·v, d·v - c·u), or the negatives of both, over the n
// words of u and v, in place, for a, b, c, d < 2^63. The caller knows both
// results lie in [0, 2^(64n)), so they are computed modulo 2^(64n) and the
// carries out of the top word are dropped. Both chains run side by side, so
// each word is read once and written once.
template <bool kNegated>
void applyInverse(Word* u, Word* v, std::size_t n, Word a, Word b, Word c, Word d) {
  int64_t carryU = 0, carryV = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Word ui = u[i], vi = v[i];
    u[i] = kNegated ? mulSubWord(b, vi, a, ui, carryU) : mulSubWord(a, ui, b, vi, carryU);
    v[i] = kNegated ? mulSubWord(c, ui, d, vi, carryV) : mulSubWord(d, vi, c, ui, carryV);
  }
}

// (u, v) := M⁻¹·(u, v) for u >= v: the full values after the steps M took on
// their leading words.
void applyCofactors(Magnitude& u, Magnitude& v, const Cofactors& m) {
  std::fill(v.w + v.n, v.w + u.n, Word{0});  // v's words up to u's length
  // M⁻¹ = det·[m22 -m12; -m21 m11], det = (-1)^steps.
  if (m.steps % 2 == 0) {
    applyInverse<false>(u.w, v.w, u.n, m.m22, m.m12, m.m21, m.m11);
  } else {
    applyInverse<true>(u.w, v.w, u.n, m.m22, m.m12, m.m21, m.m11);
  }
  v.n = u.n;
  trim(u);
  trim(v);
}

BigInt toBigInt(const Magnitude& x) {
  BigInt result;
  result.limbs.resizeForOverwrite(2 * x.n);
  arith::storeWords(result.limbs.data(), x.w, 2 * x.n);
  normalize(result);
  return result;
}

// u := u mod v, for u >= v > 0: the full Euclid step, for when the leading
// words admit none (a quotient too large for them, or v far shorter).
void reduceByDivision(Magnitude& u, const Magnitude& v) {
  BigInt quotient, remainder;
  unsignedDivRem(quotient, remainder, toBigInt(u), toBigInt(v));
  std::fill(u.w, u.w + u.n, Word{0});
  std::size_t limbs = arith::significantLimbs(remainder.limbs.data(), remainder.limbs.size());
  u.n = arith::loadWords(u.w, remainder.limbs.data(), limbs);
  trim(u);
}

// From this many words on, a round takes the leading 128 bits: it goes
// about twice as far as one on 64 bits, for twice the work on the leading
// parts and the same one pass over the arrays.
constexpr std::size_t kWordPairRounds = 24;

// One round for u >= v > 0, u wider than 128 bits: Euclid's steps on the
// leading 64 or 128 bits of both, taken at u's top, applied to the full
// values at once; a division step when the leading parts make no progress.
void lehmerRound(Magnitude& u, Magnitude& v) {
  Cofactors m;
  if (u.n >= kWordPairRounds) {
    int64_t h = bitLength(u) - 128;
    auto pairFrom = [h](const Magnitude& x) {
      return (u128{bitsFrom(x, h + 64)} << 64) | bitsFrom(x, h);
    };
    m = leadingSteps<u128>(pairFrom(u), pairFrom(v), u128{1} << 64);
  } else {
    int64_t h = bitLength(u) - 64;
    m = leadingSteps<Word>(bitsFrom(u, h), bitsFrom(v, h), 1);
  }
  if (m.steps == 0) {
    reduceByDivision(u, v);
  } else {
    applyCofactors(u, v, m);
  }
}

// The value of a magnitude below 2^128, stripped of its trailing zeros.
u128 oddPartOf(const Magnitude& x) {
  u128 high = x.n > 1 ? x.w[1] : 0;
  u128 value = (high << 64) | x.w[0];
  return value >> countTrailingZeros128(value);
}

// The gcd of two odd values below 2^128: the binary passes on word pairs
// until both are below 2^127, then the word loop. Each pass replaces the
// larger, x, by x - y stripped of its zeros: even and below 2^128 before,
// so odd and below 2^127 after.
u128 oddGcd128(u128 x, u128 y) {
  constexpr u128 kWordLoopLimit = u128{1} << 127;
  while ((x | y) >= kWordLoopLimit) {
    if (x == y) return x;
    if (x < y) std::swap(x, y);
    x -= y;
    x >>= countTrailingZeros128(x);
  }
  return oddGcd127(x, y);
}

// The gcd of two magnitudes whose gcd is odd, at least one of them wider
// than the word loop, as a normalised value. Lehmer rounds until v is zero
// (the gcd is then u) or both fit in 128 bits; there the odd parts go to
// the passes on word pairs, which an odd gcd lets strip each value's own
// twos.
BigInt oddGcdOfWords(Magnitude u, Magnitude v) {
  Magnitude* pu = &u;
  Magnitude* pv = &v;
  for (;;) {
    if (compare(*pu, *pv) < 0) std::swap(pu, pv);
    if (pv->n == 0) return toBigInt(*pu);
    if (pu->n <= 2) break;
    lehmerRound(*pu, *pv);
  }
  u128 odd = oddGcd128(oddPartOf(*pu), oddPartOf(*pv));
  BigInt result;
  result.limbs.resizeForOverwrite(4);
  result.limbs.resize(arith::storeDoubleWord(result.limbs.data(), odd));
  return result;
}

BigInt fromLimbs(const Limb* x, std::size_t n) {
  BigInt result;
  result.limbs.resizeForOverwrite(n == 0 ? 1 : n);
  if (n == 0) result.limbs.data()[0] = 0;
  std::copy_n(x, n, result.limbs.data());
  return result;
}

BigInt fromWide(u128 value) {
  BigInt result;
  result.limbs.resizeForOverwrite(4);
  result.limbs.resize(arith::storeDoubleWord(result.limbs.data(), value));
  return result;
}

// odd·2^k: in the word when it fits, else through the general shift.
BigInt withPowerOfTwo(u128 odd, int64_t k) {
  u128 high = static_cast<u128>(odd >> 64);
  int leadingZeros = high != 0 ? std::countl_zero(static_cast<uint64_t>(high))
                               : 64 + std::countl_zero(static_cast<uint64_t>(odd));
  if (k <= leadingZeros) return fromWide(odd << k);
  return shl(fromWide(odd), k);
}

// Whether the n significant limbs at x hold a value below 2^127, the range of
// the word loop.
bool fitsWordLoop(const Limb* x, std::size_t n) { return n < 4 || (n == 4 && x[3] < 0x80000000u); }

// The gcd of non-zero magnitudes, at least one of them wider than the word
// loop. Kept out of line: inlined, its working set would cost the word
// loop's callers a longer prologue on every call.
[[gnu::noinline]] BigInt gcdOfWideMagnitudes(const BigInt& a, std::size_t an, const BigInt& b,
                                             std::size_t bn) {
  if (an <= 4 && bn <= 4) {  // both below 2^128: no arrays needed
    u128 u = load128(a.limbs.data(), an), v = load128(b.limbs.data(), bn);
    int i = countTrailingZeros128(u), j = countTrailingZeros128(v);
    return withPowerOfTwo(oddGcd128(u >> i, v >> j), std::min(i, j));
  }
  // Long operands: half-gcd reductions first (gcd_large.cpp), which hand
  // what is left back to gcd once the shorter is below their threshold.
  if (std::min(an, bn) >= halfgcd::kGcdLimbs) return halfgcd::gcdOfLarge(a, b);
  int64_t i = countTrailingZeroBits(a), j = countTrailingZeroBits(b);
  // One block for both working values: on the stack up to kStackWords,
  // else one heap allocation. Either value may come to hold the other's
  // length, so each gets room for the longer operand.
  constexpr std::size_t kStackWords = 128;
  std::size_t width = (std::max(an, bn) + 1) / 2;
  Word stack[kStackWords];
  std::unique_ptr<Word[]> heap;
  Word* block = stack;
  if (2 * width > kStackWords) {
    heap.reset(new Word[2 * width]);
    block = heap.get();
  }
  Magnitude u{block, arith::loadWords(block, a.limbs.data(), an)};
  Magnitude v{block + width, arith::loadWords(block + width, b.limbs.data(), bn)};
  trim(u);
  trim(v);
  shiftRightInPlace(u, i);
  shiftRightInPlace(v, j);
  BigInt odd = oddGcdOfWords(u, v);
  int64_t k = std::min(i, j);
  return k == 0 ? odd : shl(odd, k);
}

BigInt gcdOfMagnitudes(const BigInt& a, std::size_t an, const BigInt& b, std::size_t bn) {
  if (fitsWordLoop(a.limbs.data(), an) && fitsWordLoop(b.limbs.data(), bn)) {
    u128 u = load128(a.limbs.data(), an), v = load128(b.limbs.data(), bn);
    int i = countTrailingZeros128(u), j = countTrailingZeros128(v);
    return withPowerOfTwo(oddGcd127(u >> i, v >> j), std::min(i, j));
  }
  return gcdOfWideMagnitudes(a, an, b, bn);
}

}  // namespace

BigInt gcd(const BigInt& a, const BigInt& b) {
  // Counting significant limbs also copes with a zero limb left on top.
  std::size_t an = arith::significantLimbs(a.limbs.data(), a.limbs.size());
  std::size_t bn = arith::significantLimbs(b.limbs.data(), b.limbs.size());
  if (an == 0) return fromLimbs(b.limbs.data(), bn);
  if (bn == 0) return fromLimbs(a.limbs.data(), an);
  return gcdOfMagnitudes(a, an, b, bn);
}

}  // namespace bigints
