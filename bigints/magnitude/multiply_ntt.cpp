// Multiplication of the longest operands by a number-theoretic transform.
//
// The operands are cut into coefficients of b bits, read as polynomials in
// 2^b, and their product polynomial is formed as a cyclic convolution of
// length N = 2^k: transform both coefficient sequences, multiply them point
// by point, transform back. The convolution is computed modulo P = 3, 4 or
// 5 primes p < 2^62 of the form c·2^40 + 1, each of which has the roots of
// unity of every order 2^k up to 2^40; a coefficient of the product is
// below N·2^(2b), and b is chosen so that 2b + k < 62·P bits, under the
// product of the primes, so the Chinese remainder theorem gives it
// exactly. More primes allow longer coefficients and so a shorter
// transform; the plan takes the cheapest pair of P and N. The coefficients
// are then added into the product at their bit offsets.
//
// Arithmetic modulo p is Montgomery's, with R = 2^64: a product t < p·R is
// reduced to t/R mod p by two multiplications, and left in [0, 2p) rather
// than [0, p). In the transforms, where one factor is always a twiddle
// factor known in advance, Shoup's multiplication takes its place: with
// the twiddle factor's quotient floor(w·2^64/p) from the table, a·w mod p
// is one high and two low products, again in [0, 2p). Every value stays
// in [0, 2p), so a butterfly makes no full reduction. The forward transform takes the
// coefficients in their natural order and leaves the points in bit-reversed
// order (decimation in frequency); the inverse takes them in that order and
// gives the natural order back (decimation in time), so no permutation is
// ever made. Both work by quarters: two layers of butterflies in one pass
// over the whole array, then each quarter on its own, so that from a block
// of kBlockWords on all the remaining layers run on data in the nearest
// cache.
//
// Factors of R that the reductions leave behind, and the 1/N of the inverse
// transform, are taken out with one constant in the pointwise product.
//
// Where the processor has AVX-512, the passes run eight butterflies per
// instruction (multiply_ntt_avx512.h), chosen once at run time; they
// compute the same residues within the same bounds as the scalar passes,
// which serve every other processor and the portable build.
//
// A coefficient is recombined from its residues as a sum of independent
// products, one a prime, less the multiple of the primes' product that a
// sum of fractions in double precision finds; the coefficients are summed
// in a window of registers that moves up the product as they arrive.
//
// An operand much longer than the other is cut into pieces, each as long
// as the transform length allows beside the shorter operand; the shorter
// operand is transformed once, and each piece's product is added in at its
// offset. The length is chosen to make the whole cheapest.
//
// Working memory: the residues of every prime (N words each), one table of
// twiddle factors and their quotients (2N) and the shorter operand's
// transform (N), made prime by prime; so (P + 3)·N words for P primes,
// 4 to 8 times the product's size. The product's own storage is free until
// the coefficients are summed into it, and holds what fits of the shorter
// operand's transform and the table, N to 2N words, which leaves (P + 1)·N
// to (P + 2)·N, P·N to (P + 1)·N for a square. In pieces, every prime
// keeps its table and the shorter operand's transform: 4PN words, with N
// about twice the shorter operand.
//
// The transform itself, and the reading and recombination of
// coefficients, are shared with the products modulo B^N - 1
// (multiply_wrapped.cpp): the transform's class is in ntt.h.
#include "bigints/magnitude/ntt.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply_large.h"
#include "bigints/magnitude/multiply_ntt_avx512.h"

namespace bigints::magnitude {

thread_local std::unique_ptr<Word[]> WorkingMemory::kept;
thread_local std::size_t WorkingMemory::keptWords = 0;
thread_local bool WorkingMemory::keptInUse = false;

namespace {

// The shape of one transform product: length 2^k, coefficients of b bits,
// residues modulo the first `primes` primes, the longer operand in pieces
// of pieceWords words.
struct Plan {
  int primes = 0;
  int k = 0;
  int bits = 0;
  std::size_t pieceWords = 0;
};

// The cheapest plan for xn >= yn words: among the lengths and numbers of
// primes that hold the shorter operand with a piece of the longer, the one
// with the fewest butterflies over all the pieces (the shorter operand's
// transform once, two per piece, for each prime). A square is one piece:
// its operands are one value.
Plan choosePlan(std::size_t xn, std::size_t yn, bool square) {
  Plan best;
  double bestCost = 0;
  for (int primes = kMinPrimes; primes <= kMaxPrimes; ++primes) {
    for (int k = 1; k <= kPrimeTwoPower; ++k) {
      int bits = std::min((coefficientBitsFor(primes) - k) / 2, kMaxBits);
      std::size_t n = std::size_t{1} << k;
      std::size_t yCoefficients = coefficientsOf(yn, bits);
      if (yCoefficients > n) continue;
      std::size_t room = n + 1 - yCoefficients;  // coefficients of a piece
      std::size_t pieceWords = std::min(xn, room * static_cast<std::size_t>(bits) / 64);
      if (pieceWords == 0) continue;
      std::size_t pieces = (xn + pieceWords - 1) / pieceWords;
      if (square && pieces > 1) continue;
      auto transforms = static_cast<std::size_t>(primes) * (2 * pieces + (square ? 0 : 1));
      double cost = static_cast<double>(transforms) * static_cast<double>(n) * k;
      if (best.k == 0 || cost < bestCost) {
        best = Plan{primes, k, bits, pieceWords};
        bestCost = cost;
      }
      if (pieces == 1) break;  // longer lengths only cost more
    }
  }
  return best;
}

// Bits [bit, bit + bits) of the value x[0..n) (words), zero above it.
DoubleWord bitsAt(const Limb* x, std::size_t n, std::size_t bit, int bits) {
  std::size_t q = bit / 64;
  unsigned s = bit % 64;
  auto word = [x, n](std::size_t i) { return i < n ? kernels::loadPair(x + 2 * i) : Word{0}; };
  DoubleWord v = (DoubleWord{word(q + 1)} << 64) | word(q);
  if (s != 0)
    v = (v >> static_cast<int>(s)) | (DoubleWord{word(q + 2)} << static_cast<int>(128 - s));
  if (bits < 128) v &= (DoubleWord{1} << bits) - 1;
  return v;
}

// a[from..to) of readCoefficients: the coefficients from..to - 1 of
// x[0..n), count of them in all, zero past the last one.
void readCoefficients(Word* a, const Transform& t, const Limb* x, std::size_t n, int bits,
                      std::size_t count, std::size_t from, std::size_t to) {
  const PrimeModulus& m = t.modulus();
  std::size_t i = from;
  std::size_t last = std::min(count, to);
#if BIGINTS_X86_64
  // The vector reading takes coefficients of a word or more; only a
  // short wrap-around product has narrower ones.
  if (avx512::hasAvx512() && n >= 3 && bits >= 64 && from % 8 == 0) {
    // Eight at a time, as far as every coefficient's three words lie in x.
    auto b = static_cast<std::size_t>(bits);
    std::size_t inside = std::min(last, (64 * (n - 2) + b - 1) / b);
    inside -= inside % 8;
    if (inside > from) {
      avx512::readCoefficients(a, x, from, inside, bits, m.p(), m.inverse());
      i = inside;
    }
  }
#endif
  for (; i < last; ++i) a[i] = m.reduce(bitsAt(x, n, i * static_cast<std::size_t>(bits), bits));
  if (i < to) std::fill(a + i, a + to, Word{0});
}

}  // namespace

void readCoefficients(Word* a, const Transform& t, const Limb* x, std::size_t n, int bits) {
  std::size_t count = coefficientsOf(n, bits);
  if (t.inTasks()) {
    tasks::forEach(t.size() / kParallelPoints, [&](std::size_t i) {
      readCoefficients(a, t, x, n, bits, count, i * kParallelPoints, (i + 1) * kParallelPoints);
    });
    return;
  }
  readCoefficients(a, t, x, n, bits, count, 0, t.size());
}

namespace {

// Recombines the residues of one coefficient modulo the first P primes,
// whose product is M. With M_i = M / p_i and y_i = r_i·(M_i^-1 mod p_i)
// mod p_i, the sum X of the y_i·M_i is c modulo M and below P·M, so
// c = X - k·M with k = floor(X / M), the integer part of the sum of the
// fractions y_i / p_i. A coefficient is below 2^(62P - 1), which is less
// than 0.5001·M, so that sum lies within 0.51 above k: a sum in double
// precision, off by less than 2^-48, finds k as floor(sum + 1/4). The P
// products y_i·M_i are independent of each other, unlike the steps of a
// mixed-radix recombination, and the processor overlaps them. P is a
// template argument, so that every loop here is unrolled.
template <int P>
class Recombination {
 public:
  Recombination() {
    for (int i = 0; i < P; ++i) {
      Word p = kPrimes[i].p;
      Word wordsOfM = 1;
      others_[i][0] = 1;
      Word cofactor = 1;  // M_i mod p
      for (int j = 0; j < P; ++j) {
        if (j == i) continue;
        multiplyInto(others_[i], wordsOfM, kPrimes[j].p);
        cofactor = remainder(DoubleWord{cofactor} * kPrimes[j].p, p);
      }
      inverse_[i] = powerMod(cofactor, p - 2, p);
      inverseQuotient_[i] = static_cast<Word>((DoubleWord{inverse_[i]} << 64) / p);
      reciprocal_[i] = 1.0 / static_cast<double>(p);
    }
    // k·M for k < P.
    Word m[P + 1] = {1};  // M, and a word of room for the last carry, 0
    Word words = 1;
    for (int i = 0; i < P; ++i) multiplyInto(m, words, kPrimes[i].p);
    for (int k = 1; k < P; ++k) {
      Word carry = 0;
#pragma GCC unroll 8
      for (int w = 0; w < P; ++w) {
        Word sum = multiplesOfM_[k - 1][w] + carry;
        carry = sum < carry ? 1 : 0;
        multiplesOfM_[k][w] = sum + m[w];
        carry += multiplesOfM_[k][w] < m[w] ? 1 : 0;
      }
    }
#if BIGINTS_X86_64
    for (int i = 0; i < P; ++i) {
      vector_.primes[i] = kPrimes[i].p;
      vector_.inverse[i] = inverse_[i];
      vector_.inverseQuotient[i] = inverseQuotient_[i];
      vector_.reciprocal[i] = reciprocal_[i];
      for (int w = 0; w < P; ++w) {
        vector_.others[i][w] = others_[i][w];
        vector_.multiplesOfM[w][i] = multiplesOfM_[i][w];
      }
    }
#endif
  }

#if BIGINTS_X86_64
  // combine for the coefficients index .. index + 7, word w of the
  // coefficient index + l to c[w][l]; for processors with AVX-512 only.
  void combineEight(const Word* const residues[], std::size_t index, Word c[][8]) const {
    avx512::combineEight(vector_, residues, index, c);
  }
#endif

  // c as P words, low first (c < 2^(62·P - 1)), from residues r_i in
  // [0, 2p_i).
  void combine(const Word* const residues[], std::size_t index, Word c[P]) const {
    double fractions = 0.25;
#pragma GCC unroll 8
    for (int w = 0; w < P; ++w) c[w] = 0;
#pragma GCC unroll 8
    for (int i = 0; i < P; ++i) {
      Word p = kPrimes[i].p;
      Word r = residues[i][index];
      Word estimate = static_cast<Word>((DoubleWord{r} * inverseQuotient_[i]) >> 64);
      Word y = r * inverse_[i] - estimate * p;  // in [0, 2p)
      if (y >= p) y -= p;
      fractions += static_cast<double>(y) * reciprocal_[i];
      Word carry = 0;
#pragma GCC unroll 8
      for (int w = 0; w < P - 1; ++w) {
        DoubleWord t = DoubleWord{y} * others_[i][w] + c[w] + carry;
        c[w] = static_cast<Word>(t);
        carry = static_cast<Word>(t >> 64);
      }
      c[P - 1] += carry;
    }
    const Word* kM = multiplesOfM_[static_cast<int>(fractions)];
    Word borrow = 0;
#pragma GCC unroll 8
    for (int w = 0; w < P; ++w) {
      Word d = c[w] - kM[w];
      Word out = d < borrow ? 1 : 0;
      out |= c[w] < kM[w] ? 1 : 0;
      c[w] = d - borrow;
      borrow = out;
    }
  }

 private:
  // x[0..words) *= f, growing words by one.
  static void multiplyInto(Word* x, Word& words, Word f) {
    Word carry = 0;
    for (Word w = 0; w < words; ++w) {
      DoubleWord t = DoubleWord{x[w]} * f + carry;
      x[w] = static_cast<Word>(t);
      carry = static_cast<Word>(t >> 64);
    }
    x[words++] = carry;
  }

  Word others_[P][P] = {};        // M_i, P - 1 words and one of room
  Word inverse_[P] = {};          // M_i^-1 mod p_i
  Word inverseQuotient_[P] = {};  // its quotient floor(inverse·2^64 / p_i)
  double reciprocal_[P] = {};     // 1 / p_i
  Word multiplesOfM_[P][P] = {};  // k·M for k < P
#if BIGINTS_X86_64
  avx512::RecombinationConstants<P> vector_ = {};
#endif
};

// The sum of coefficients that arrive in the order of their bit offsets,
// added into r[0..rn) (words). The words from `base` up that later
// coefficients may still reach are held in a window of P + 1 words; a word
// below the next coefficient's first word is final and is added into r as
// the window moves on, its carry kept for the next one. Every word of r is
// so read and written once, where adding each coefficient into r itself
// would make every coefficient wait for the stores of the one before it.
// The window cannot overflow: coefficients are below
// 2^(62P - 1) and at least 64 bits apart, so what the earlier ones leave
// above its base is below 2^(62P), and a new one adds less than
// 2^(62P + 62).
//
// A wrap-around product's coefficients may lie less than a word apart, and
// its top ones reach past word rn: there the earlier coefficients leave
// less than 2^(62P + 64) above the base, a new one adds less than that
// too, and the window's 64(P + 1) bits still hold the sum.
//
// The words from rn up are kept aside, and finish hands them to the
// caller: a sum of some of the coefficients, which the words of r from rn
// up belong to, ends there, and the caller adds them in at rn once those
// are done; a wrap-around product adds them in again from the bottom,
// since B^rn is 1 modulo B^rn - 1.
static_assert((coefficientBitsFor(kMinPrimes) - kPrimeTwoPower) / 2 >= 64,
              "every plan's coefficients are at least a word apart");
template <int P>
class CoefficientSum {
 public:
  // The window reaches at most P + 1 words past the top, and the last
  // carry one more: the last coefficient starts at word rn or below.
  static constexpr int kPastWords = P + 2;

  CoefficientSum(Limb* r, std::size_t rn, std::size_t base) : r_(r), rn_(rn), base_(base) {}

  // Adds c[0..P)·2^bit, bit at or above the last one's and in the
  // window's first word or above it.
  void add(const Word c[P], std::size_t bit) {
    std::size_t q = bit / 64;
    while (base_ < q) moveOn();
    auto s = static_cast<unsigned>(bit % 64);
    Word shifted[P + 1];
    shifted[0] = c[0] << s;
#pragma GCC unroll 8
    for (int j = 1; j < P; ++j) shifted[j] = s == 0 ? c[j] : (c[j] << s) | (c[j - 1] >> (64 - s));
    shifted[P] = s == 0 ? 0 : c[P - 1] >> (64 - s);
    Word carry = 0;  // none out of the top word
#pragma GCC unroll 8
    for (int j = 0; j <= P; ++j) window_[j] = kernels::addWW(window_[j], shifted[j], carry);
  }

  // Adds what the window holds, and the carry, into r below rn, and
  // gives the words rn .. rn + P + 1 of the sum.
  void finish(Limb past[2 * kPastWords]) {
    for (int j = 0; j < kWindow; ++j) moveOn();
    if (base_ < rn_) {
      carry_ = kernels::addVW(r_ + 2 * base_, r_ + 2 * base_, rn_ - base_, carry_);
      base_ = rn_;
    }
    keepPastTheTop(carry_);
    for (int j = 0; j < kPastWords; ++j) kernels::storePair(past + 2 * j, past_[j]);
  }

 private:
  static constexpr int kWindow = P + 1;

  // Adds the window's first word into r and moves the window up a word.
  // Words at rn and above are zero unless the sum wraps around.
  void moveOn() {
    if (base_ < rn_) {
      Limb* at = r_ + 2 * base_;
      kernels::storePair(at, kernels::addWW(kernels::loadPair(at), window_[0], carry_));
    } else {
      Word word = kernels::addWW(window_[0], 0, carry_);
      keepPastTheTop(word);
    }
#pragma GCC unroll 8
    for (int j = 0; j + 1 < kWindow; ++j) window_[j] = window_[j + 1];
    window_[kWindow - 1] = 0;
    ++base_;
  }

  // Keeps the word at base_, at or past the top: base_ stays below
  // rn + kPastWords, as the last coefficient starts at word rn or below.
  void keepPastTheTop(Word word) {
    std::size_t at = base_ - rn_;
    if (at < kPastWords) past_[at] = word;
  }

  Limb* r_;
  std::size_t rn_;
  std::size_t base_;  // the window holds the words base_ .. base_ + P
  Word window_[kWindow] = {};
  Word carry_ = 0;              // into the word at base_, from the words below it
  Word past_[kPastWords] = {};  // the words rn .. rn + P + 1
};

// r[offset .. rn) += x[0..xn) · B^offset, offset <= rn: the sum fits in
// rn words, or with wrap is taken modulo B^rn - 1.
void addAt(Limb* r, std::size_t rn, std::size_t offset, const Limb* x, std::size_t xn, bool wrap) {
  std::size_t inside = std::min(xn, rn - offset);
  Word carry = 0;
  if (inside > 0) carry = kernels::addVV(r + 2 * offset, r + 2 * offset, x, inside, 0);
  carry = kernels::addVW(r + 2 * (offset + inside), r + 2 * (offset + inside), rn - offset - inside,
                         carry);
  if (!wrap) return;  // the sum fits: nothing is left over the top
  // Each carry out of the top is B^rn, which is 1 modulo B^rn - 1.
  while (carry != 0) carry = kernels::addVW(r, r, rn, carry);
  if (inside < xn) addWrapped(r, rn, x + 2 * inside, xn - inside);
}

// The coefficients first .. last - 1 added at their offsets into r below
// word top, from the word of the first one's first bit on; what reaches
// top and above goes to past.
template <int P>
void sumCoefficients(Limb* r, std::size_t top, std::size_t offset, const Word* const residues[],
                     std::size_t first, std::size_t last, std::size_t b,
                     Limb past[2 * CoefficientSum<P>::kPastWords]) {
  static const Recombination<P> recombination;  // constants, made once
  CoefficientSum<P> sum(r, top, offset + first * b / 64);
  std::size_t i = first;
#if BIGINTS_X86_64
  if (avx512::hasAvx512()) {
    for (; i + 8 <= last; i += 8) {
      Word eight[P][8];
      recombination.combineEight(residues, i, eight);
      for (std::size_t l = 0; l < 8; ++l) {
        Word c[P];
#pragma GCC unroll 8
        for (int w = 0; w < P; ++w) c[w] = eight[w][l];
        sum.add(c, 64 * offset + (i + l) * b);
      }
    }
  }
#endif
  for (; i < last; ++i) {
    Word c[P];
    recombination.combine(residues, i, c);
    sum.add(c, 64 * offset + i * b);
  }
  sum.finish(past);
}

// r[offset .. rn) += the coefficients c_i·2^(b·i), i < count, recombined
// from their residues; the sum fits in rn words, or with wrap (offset 0)
// is taken modulo B^rn - 1. From kParallelTransformWords coefficients on,
// in tasks of kParallelPoints coefficients, each summed into the words
// from its first coefficient's to the next task's; the words each leaves
// above its own are added in at the end, in order. The sums are exact,
// and the result the same: modulo B^rn - 1, zero only when every
// coefficient is, and otherwise the one value in [1, B^rn - 1].
template <int P>
void addCoefficientsFor(Limb* r, std::size_t rn, std::size_t offset, const Word* const residues[],
                        std::size_t count, int bits, bool wrap) {
  constexpr std::size_t kPast = CoefficientSum<P>::kPastWords;
  auto b = static_cast<std::size_t>(bits);
  // The coefficients from the word rn on are zero.
  std::size_t end = std::min(count, (64 * (rn - offset) + b - 1) / b);
  if (!tasks::worthCutting(end, kParallelTransformWords)) {
    Limb past[2 * kPast];
    sumCoefficients<P>(r, rn, offset, residues, 0, end, b, past);
    addAt(r, rn, rn, past, kPast, wrap);
    return;
  }
  std::size_t parts = (end + kParallelPoints - 1) / kParallelPoints;
  auto first = [&](std::size_t part) { return std::min(end, part * kParallelPoints); };
  auto top = [&](std::size_t part) {
    return part + 1 < parts ? offset + first(part + 1) * b / 64 : rn;
  };
  auto pasts = std::make_unique_for_overwrite<Limb[]>(2 * kPast * parts);
  tasks::forEach(parts, [&](std::size_t part) {
    sumCoefficients<P>(r, top(part), offset, residues, first(part), first(part + 1), b,
                       pasts.get() + 2 * kPast * part);
  });
  for (std::size_t part = 0; part < parts; ++part) {
    addAt(r, rn, top(part), pasts.get() + 2 * kPast * part, kPast, wrap);
  }
}

}  // namespace

void clearWords(Limb* r, std::size_t n) {
  if (!tasks::worthCutting(n, kParallelTransformWords)) {
    std::memset(r, 0, n * sizeof(Word));
    return;
  }
  tasks::forEach((n + kParallelPoints - 1) / kParallelPoints, [&](std::size_t i) {
    std::size_t from = i * kParallelPoints;
    std::memset(r + 2 * from, 0, std::min(kParallelPoints, n - from) * sizeof(Word));
  });
}

void addCoefficients(Limb* r, std::size_t rn, std::size_t offset, const Word* const residues[],
                     int primes, std::size_t count, int bits, bool wrap) {
  switch (primes) {
    case 3: return addCoefficientsFor<3>(r, rn, offset, residues, count, bits, wrap);
    case 4: return addCoefficientsFor<4>(r, rn, offset, residues, count, bits, wrap);
    default: return addCoefficientsFor<5>(r, rn, offset, residues, count, bits, wrap);
  }
}

namespace {

// The product in one piece, prime by prime: each prime's table and the
// shorter operand's transform are needed only while that prime's residues
// are made, so they share one block; (P + 3)·N words in all, (P + 2)·N for
// a square. As many of these arrays as fit lie in the product's own
// storage instead (PrimeArrays), which holds N words from about
// 2^(k - 1)·b/64 words on and up to 2N: down to (P + 1)·N and P·N. With
// the primes side by side (tasks, up to kSideBySidePoints points), each
// has its own: 4P·N words, 3P·N for a square.
void multiplyInOnePiece(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                        const Plan& plan, bool square) {
  std::size_t n = std::size_t{1} << plan.k;
  auto primes = static_cast<std::size_t>(plan.primes);
  bool sideBySide = n <= kSideBySidePoints && primesSideBySide(n);
  const PrimeArrays arrays(sideBySide ? ProductRoom() : ProductRoom(r, xn + yn), n, !square);
  std::size_t own = arrays.blockWords();
  std::size_t tables = (sideBySide ? primes : 1) * own;
  WorkingMemory memory(tables + primes * n);
  Word* residues[kMaxPrimes] = {};
  for (std::size_t i = 0; i < primes; ++i) residues[i] = memory.data() + tables + i * n;
  auto onePrime = [&](std::size_t i, Word* block) {
    const Transform t(kPrimes[i], plan.k, arrays.table(block));
    readCoefficients(residues[i], t, x, xn, plan.bits);
    t.forward(residues[i]);
    if (square) {
      t.multiplyPoints(residues[i], residues[i]);
    } else {
      Word* other = arrays.other(block);
      readCoefficients(other, t, y, yn, plan.bits);
      t.forward(other);
      t.multiplyPoints(residues[i], other);
    }
    t.inverse(residues[i]);
  };
  if (sideBySide) {
    tasks::forEach(primes, [&](std::size_t i) { onePrime(i, memory.data() + i * own); });
  } else {
    for (std::size_t i = 0; i < primes; ++i) onePrime(i, memory.data());
  }
  clearWords(r, xn + yn);
  std::size_t count = coefficientsOf(xn, plan.bits) + coefficientsOf(yn, plan.bits) - 1;
  addCoefficients(r, xn + yn, 0, residues, plan.primes, count, plan.bits);
}

// The words of a piece's sum from its top up (sumCoefficients' past), for
// any number of primes.
constexpr std::size_t kPieceTopWords = kMaxPrimes + 2;

// The coefficients of one piece of a product in pieces, count of them,
// added into r below word top, the piece's sum and so its top word no
// higher; the words from top up to past[0 .. kPieceTopWords).
void sumPiece(Limb* r, std::size_t top, std::size_t offset, const Word* const residues[],
              int primes, std::size_t count, int bits, Limb* past) {
  auto b = static_cast<std::size_t>(bits);
  std::size_t end = std::min(count, (64 * (top - offset) + b - 1) / b);
  std::fill(past, past + 2 * kPieceTopWords, Limb{0});
  switch (primes) {
    case 3: return sumCoefficients<3>(r, top, offset, residues, 0, end, b, past);
    case 4: return sumCoefficients<4>(r, top, offset, residues, 0, end, b, past);
    default: return sumCoefficients<5>(r, top, offset, residues, 0, end, b, past);
  }
}

// The pieces of multiplyInPieces as tasks, each with its residues (PN
// words) of its own, made in the task. Pieces far enough apart that their
// products cover disjoint words of r run at once, in waves: piece j's
// product covers the words from j·pieceWords up to pieceWords + yn words
// above, so those `apart` pieces apart never meet. Each adds into r below
// its own top; what its sum carries past it is added in, in order, once
// the wave is done.
void multiplyPiecesInTasks(Limb* r, const Limb* x, std::size_t xn, std::size_t yn, const Plan& plan,
                           const std::optional<Transform> transforms[],
                           const Word* const others[]) {
  std::size_t n = std::size_t{1} << plan.k;
  std::size_t pw = plan.pieceWords;
  std::size_t pieces = (xn + pw - 1) / pw;
  std::size_t apart = (2 * pw + yn - 1) / pw;
  auto words = [&](std::size_t j) { return std::min(pw, xn - j * pw); };
  auto top = [&](std::size_t j) { return j * pw + words(j) + yn; };
  auto pasts = std::make_unique_for_overwrite<Limb[]>(2 * kPieceTopWords * pieces);
  auto piece = [&](std::size_t j) {
    auto block = newWords(static_cast<std::size_t>(plan.primes) * n);
    Word* residues[kMaxPrimes] = {};
    for (int i = 0; i < plan.primes; ++i) {
      residues[i] = block.get() + static_cast<std::size_t>(i) * n;
      const Transform& t = *transforms[i];
      readCoefficients(residues[i], t, x + 2 * j * pw, words(j), plan.bits);
      t.forward(residues[i]);
      t.multiplyPoints(residues[i], others[i]);
      t.inverse(residues[i]);
    }
    std::size_t count = coefficientsOf(words(j), plan.bits) + coefficientsOf(yn, plan.bits) - 1;
    sumPiece(r, top(j), j * pw, residues, plan.primes, count, plan.bits,
             pasts.get() + 2 * kPieceTopWords * j);
  };
  for (std::size_t wave = 0; wave < apart && wave < pieces; ++wave) {
    tasks::forEach((pieces - wave + apart - 1) / apart,
                   [&](std::size_t m) { piece(wave + m * apart); });
    for (std::size_t j = wave; j < pieces; j += apart) {
      addAt(r, xn + yn, top(j), pasts.get() + 2 * kPieceTopWords * j, kPieceTopWords, false);
    }
  }
}

// The product of a longer operand in pieces: every prime's table and
// transform of the shorter operand are kept from piece to piece; 4PN
// words. From kParallelPiecesWords on, the pieces are tasks.
void multiplyInPieces(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                      const Plan& plan) {
  std::size_t n = std::size_t{1} << plan.k;
  clearWords(r, xn + yn);
  WorkingMemory memory(4 * n * static_cast<std::size_t>(plan.primes));
  std::optional<Transform> transforms[kMaxPrimes];
  Word* residues[kMaxPrimes] = {};
  Word* others[kMaxPrimes] = {};
  for (int i = 0; i < plan.primes; ++i) {
    Word* block = memory.data() + 4 * n * static_cast<std::size_t>(i);
    transforms[i].emplace(kPrimes[i], plan.k, block);
    residues[i] = block + 2 * n;
    others[i] = block + 3 * n;
    readCoefficients(others[i], *transforms[i], y, yn, plan.bits);
    transforms[i]->forward(others[i]);
  }
  if (tasks::worthCutting(xn + yn, kParallelPiecesWords)) {
    multiplyPiecesInTasks(r, x, xn, yn, plan, transforms, others);
    return;
  }
  for (std::size_t offset = 0; offset < xn; offset += plan.pieceWords) {
    std::size_t words = std::min(plan.pieceWords, xn - offset);
    for (int i = 0; i < plan.primes; ++i) {
      const Transform& t = *transforms[i];
      readCoefficients(residues[i], t, x + 2 * offset, words, plan.bits);
      t.forward(residues[i]);
      t.multiplyPoints(residues[i], others[i]);
      t.inverse(residues[i]);
    }
    std::size_t count = coefficientsOf(words, plan.bits) + coefficientsOf(yn, plan.bits) - 1;
    addCoefficients(r, xn + yn, offset, residues, plan.primes, count, plan.bits);
  }
}

void multiplyByPlan(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                    const Plan& plan, bool square) {
  if (plan.pieceWords >= xn) {
    multiplyInOnePiece(r, x, xn, y, yn, plan, square);
  } else {
    multiplyInPieces(r, x, xn, y, yn, plan);
  }
}

}  // namespace

void multiplyTransform(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn) {
  multiplyByPlan(r, x, xn, y, yn, choosePlan(xn, yn, false), false);
}

void squareTransform(Limb* r, const Limb* x, std::size_t n) {
  multiplyByPlan(r, x, n, x, n, choosePlan(n, n, true), true);
}

}  // namespace bigints::magnitude
