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
// A product modulo B^N - 1 (B = 2^64) is the cyclic convolution itself,
// without the zero padding: with coefficients of b bits and L·b = 64·N,
// the term of 2^(b·(i+L)) that the convolution folds onto 2^(b·i) is the
// same modulo 2^(b·L) - 1 = B^N - 1, and the coefficients, added at their
// bit offsets, are folded the same way: the words past the top and the
// carries out of it go in again at the bottom. For a given N the plan
// takes the cheapest pair of P and L for which some b <= the bound above
// gives L·b = 64·N' for an N' >= N; b is any length here, not only the
// longest, so N' is seldom more than a few words above N. A convolution of
// length L has sums of at most L products as coefficients, as a product of
// length L does, so the same bound on b holds. When the product is below
// B^N, nothing folds and it comes out whole.
//
// Working memory: the residues of every prime (N words each), one table of
// twiddle factors and their quotients (2N) and the shorter operand's
// transform (N), made prime by prime; so (P + 3)·N words for P primes,
// 4 to 8 times the product's size. In pieces, every prime keeps its table
// and the shorter operand's transform: 4PN words, with N about twice the
// shorter operand. A product modulo B^N - 1 takes (P + 3)·L words, (P +
// 2)·L by a kept transform, which takes P·L.
#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include "bigints/internal/kernels.h"
#include "bigints/internal/magnitude.h"
#include "bigints/multiply_large.h"
#include "bigints/multiply_ntt_avx512.h"

namespace bigints::large {

namespace {

using kernels::DoubleWord;
using kernels::Word;

// The primes, each with a generator of its multiplicative group. A
// product takes the first three, four or five of them.
struct PrimeField {
  Word p;
  Word generator;
};
constexpr PrimeField kPrimes[] = {
    {0x3fffc00000000001ULL, 11}, {0x3fffbe0000000001ULL, 3}, {0x3fff840000000001ULL, 19},
    {0x3fff810000000001ULL, 5},  {0x3fff6d0000000001ULL, 3},
};
constexpr int kMinPrimes = 3;
constexpr int kMaxPrimes = 5;
static_assert(std::size(kPrimes) == kMaxPrimes);
// 2^61 < p < 2^62: four times p fits in a word, which the values in
// [0, 2p) and their sums need, and the quotients' reciprocal fits too.
constexpr bool primesInRange() {
  for (const PrimeField& field : kPrimes) {
    if (field.p <= (Word{1} << 61) || field.p >= (Word{1} << 62)) return false;
  }
  return true;
}
static_assert(primesInRange());
constexpr int kPrimeTwoPower = 40;  // 2^40 divides every p - 1
// A product coefficient must stay below the product of the primes it is
// computed modulo: each prime is above 2^61.9999, so 62 bits a prime, less
// one, is a safe bound on the coefficient's bits.
constexpr int coefficientBitsFor(int primes) { return 62 * primes - 1; }
// A coefficient is read as two words whose top one stays below every
// prime, as the reduction needs.
constexpr int kMaxBits = 125;
// From this length down, the transforms run layer by layer on data that
// stays in the first-level cache.
constexpr std::size_t kBlockWords = 1024;

// Montgomery arithmetic modulo an odd p < 2^62, with R = 2^64.
class Modulus {
 public:
  Modulus() = default;
  explicit Modulus(Word p) : p_(p) {
    Word inverse = p;  // Newton's iteration doubles the correct low bits
    for (int i = 0; i < 5; ++i) inverse *= 2 - p * inverse;
    inverse_ = inverse;
    Word r = (0 - p) % p;  // R mod p
    rSquared_ = static_cast<Word>((DoubleWord{r} * r) % p);
  }

  Word p() const { return p_; }
  Word inverse() const { return inverse_; }  // p^-1 mod 2^64

  // t/R mod p in [0, 2p), for t < p·R.
  Word reduce(DoubleWord t) const {
    Word m = static_cast<Word>(t) * inverse_;
    Word mp = static_cast<Word>((DoubleWord{m} * p_) >> 64);
    return static_cast<Word>(t >> 64) - mp + p_;
  }
  // a·b/R mod p in [0, 2p), for a, b < 2p.
  Word multiply(Word a, Word b) const { return reduce(DoubleWord{a} * b); }
  // a mod p, for a < 2p.
  Word normalize(Word a) const { return a >= p_ ? a - p_ : a; }
  // a·R mod p in [0, p): a in Montgomery form.
  Word toMontgomery(Word a) const { return normalize(multiply(a % p_, rSquared_)); }
  // a^e for a in Montgomery form, in Montgomery form.
  Word power(Word a, Word e) const {
    Word result = toMontgomery(1);
    for (; e != 0; e >>= 1) {
      if (e & 1) result = multiply(result, a);
      a = multiply(a, a);
    }
    return normalize(result);
  }

 private:
  Word p_ = 1;
  Word inverse_ = 1;   // p·this = 1 mod 2^64
  Word rSquared_ = 0;  // R^2 mod p
};

// x mod m for a value below m·2^64 given in two words, by the hardware
// division; for constants only.
Word remainder(DoubleWord x, Word m) { return static_cast<Word>(x % m); }

// a^e mod m in plain arithmetic; for constants only.
Word powerMod(Word a, Word e, Word m) {
  Word result = 1;
  for (; e != 0; e >>= 1) {
    if (e & 1) result = remainder(DoubleWord{result} * a, m);
    a = remainder(DoubleWord{a} * a, m);
  }
  return result;
}

std::unique_ptr<Word[]> newWords(std::size_t n) {
  return std::make_unique_for_overwrite<Word[]>(n);
}

// The working memory of one product. A block of up to kKeptWords words is
// kept by the thread for its next product and released when the thread
// ends: handed back after every product, a block of this size often goes
// back to the system and has to be faulted in page by page the next time,
// which costs as much as the transforms of products of a few thousand
// limbs. Larger blocks are the product's own.
class WorkingMemory {
 public:
  explicit WorkingMemory(std::size_t words) {
    if (words > kKeptWords) {
      owned_ = newWords(words);
      data_ = owned_.get();
      return;
    }
    if (keptWords < words) {
      // The old block goes first, so that the two are never held at once;
      // its size is cleared with it, so that a failed allocation leaves no
      // block recorded and the next product asks again.
      kept.reset();
      keptWords = 0;
      kept = newWords(words);
      keptWords = words;
    }
    data_ = kept.get();
  }
  Word* data() const { return data_; }

 private:
  static constexpr std::size_t kKeptWords = std::size_t{1} << 17;  // 1 MiB
  static thread_local std::unique_ptr<Word[]> kept;
  static thread_local std::size_t keptWords;
  std::unique_ptr<Word[]> owned_;
  Word* data_;
};
thread_local std::unique_ptr<Word[]> WorkingMemory::kept;
thread_local std::size_t WorkingMemory::keptWords = 0;

// The transforms of length N = 2^k modulo one prime.
class Transform {
 public:
  // twiddles: storage for 2N words, which the transform uses as its table.
  Transform(const PrimeField& field, int k, Word* twiddles)
      : modulus_(field.p),
        n_(std::size_t{1} << k),
        twiddles_(twiddles),
        quotients_(twiddles + n_),
        reciprocal_(static_cast<Word>((DoubleWord{1} << 125) / field.p)) {
    fillTwiddles(field, k);
    // Pointwise products carry R^-3 (R^-1 from reading each operand's
    // coefficients, R^-1 from the product), and the inverse transform
    // multiplies by N: the factor R^4/N, applied with one more reduction
    // (another R^-1), leaves the plain convolution.
    Word p = field.p;
    Word r = (0 - p) % p;
    Word rToTheFourth = powerMod(r, 4, p);
    Word inverseOfN = p - (p - 1) / n_;
    scale_ = remainder(DoubleWord{rToTheFourth} * inverseOfN, p);
    minusOneQuotient_ = quotientOf(p - 1);
  }

  const Modulus& modulus() const { return modulus_; }
  std::size_t size() const { return n_; }

  // Natural order in, bit-reversed order out; values in [0, 2p).
  void forward(Word* a) const { forwardPart(a, n_); }
  // Bit-reversed order in, natural order out, times N; values in [0, 2p).
  void inverse(Word* a) const { inversePart(a, n_); }

  // a[i] = a[i]·b[i] with the scale that the inverse transform needs.
  void multiplyPoints(Word* a, const Word* b) const {
#if BIGINTS_X86_64
    if (avx512_ && n_ % kLanes == 0) {
      avx512::multiplyPoints(a, b, n_, modulus_.p(), modulus_.inverse(), scale_);
      return;
    }
#endif
    for (std::size_t i = 0; i < n_; ++i) {
      a[i] = modulus_.multiply(modulus_.multiply(a[i], b[i]), scale_);
    }
  }

 private:
  // twiddles_[m + j] = w^j for every layer m = 1, 2, 4, ..., N/2 and
  // j < m, w a root of unity of order 2m, and quotients_[m + j] its
  // quotient floor(w^j·2^64 / p) for Shoup's multiplication. The top
  // layer's are powers of one root, made kChains at a time from the
  // first kChains so that their multiplications overlap; every lower
  // layer takes every second one of the layer above it.
  void fillTwiddles(const PrimeField& field, int k) {
    if (n_ < 2) return;
    std::size_t half = n_ / 2;
    Word p = field.p;
    Word rootForm = modulus_.power(modulus_.toMontgomery(field.generator), (p - 1) >> k);
    Word root = modulus_.normalize(modulus_.reduce(rootForm));
    Word* top = twiddles_ + half;
    Word* topQuotients = quotients_ + half;
    constexpr std::size_t kChains = 8;
    Word rootQuotient = quotientOf(root);
    Word power = 1;  // root^j
    std::size_t first = std::min(half, kChains);
    for (std::size_t j = 0; j < first; ++j) {
      top[j] = power;
      power = modulus_.normalize(shoupMultiply(power, root, rootQuotient, p));
    }
    Word step = power, stepQuotient = quotientOf(step);  // root^kChains
    if (!vectorPowers(top, topQuotients, half, step, stepQuotient)) {
      for (std::size_t j = first; j < half; ++j) {
        top[j] = modulus_.normalize(shoupMultiply(top[j - kChains], step, stepQuotient, p));
      }
      for (std::size_t j = 0; j < half; ++j) topQuotients[j] = quotientOf(top[j]);
    }
    for (std::size_t m = half / 2; m >= 1; m /= 2) {
      for (std::size_t j = 0; j < m; ++j) {
        twiddles_[m + j] = twiddles_[2 * m + 2 * j];
        quotients_[m + j] = quotients_[2 * m + 2 * j];
      }
    }
  }

  // The rest of the top layer in vectors, where the processor has them:
  // false when it has not, and the layer is left to the scalar loop.
  bool vectorPowers(Word* top, Word* quotients, std::size_t half, Word step,
                    Word stepQuotient) const {
#if BIGINTS_X86_64
    if (avx512_ && half % kLanes == 0) {
      avx512::fillPowers(top, quotients, half, step, stepQuotient, modulus_.p(), reciprocal_);
      return true;
    }
#else
    (void)top, (void)quotients, (void)half, (void)step, (void)stepQuotient;
#endif
    return false;
  }

  // floor(w·2^64 / p) for w < p, without a division: the estimate from
  // floor(2^125 / p) is at most 2 short (p > 2^61, w < 2^62), and the
  // remainder it leaves, below 3p and so the low word of w·2^64 - q·p,
  // tells by how much.
  Word quotientOf(Word w) const {
    Word p = modulus_.p();
    auto q = static_cast<Word>((DoubleWord{w} * reciprocal_) >> 61);
    Word rem = 0 - q * p;
    return q + (rem >= p ? 1 : 0) + (rem >= 2 * p ? 1 : 0);
  }

  // a·w mod p in [0, 2p) for any a and w < p, given q = floor(w·2^64 / p):
  // the product less the multiple of p that q estimates from below.
  static Word shoupMultiply(Word a, Word w, Word q, Word p) {
    Word estimate = static_cast<Word>((DoubleWord{a} * q) >> 64);
    return a * w - estimate * p;
  }

  // The butterflies, on values in [0, 2p). Forward (decimation in
  // frequency): (u, v) -> (u + v, (u - v)·w). Inverse (decimation in time):
  // (u, v) -> (u + v·w^-j, u - v·w^-j); with w of order 2m, w^-j =
  // -w^(m-j), so the pair comes out swapped from u ± t with t = v·w^(m-j),
  // and the forward table serves. For j = 0, w is 1 and no product is
  // needed. Each works on a copy of the modulus in locals, which the
  // compiler keeps in registers across the stores into the array.
  struct Butterflies {
    Word p;
    Word twoP;
    explicit Butterflies(const Modulus& modulus) : p(modulus.p()), twoP(2 * modulus.p()) {}
    // u + v - 2p wraps around to above 2^63 exactly when u + v < 2p,
    // since 2p < 2^63: the sign bit chooses, without a branch that random
    // data would mispredict half the time.
    Word add(Word u, Word v) const {
      Word t = u + v - twoP;
      return t + (twoP & (0 - (t >> 63)));
    }
    Word subtract(Word u, Word v) const { return add(u, twoP - v); }
    void forward(Word& x, Word& y, Word w, Word q) const {
      Word u = x, v = y;
      x = add(u, v);
      y = shoupMultiply(u - v + twoP, w, q, p);
    }
    void forwardByOne(Word& x, Word& y) const {
      Word u = x, v = y;
      x = add(u, v);
      y = subtract(u, v);
    }
    void inverse(Word& x, Word& y, Word w, Word q) const {
      Word u = x, t = shoupMultiply(y, w, q, p);
      x = subtract(u, t);
      y = add(u, t);
    }
  };

  // Two forward layers in one pass: the layers of spans 2h and h on every
  // block of 4h words, each group of four words loaded and stored once.
  void forwardPass(Word* a, std::size_t n, std::size_t h) const {
#if BIGINTS_X86_64
    if (avx512_ && h % kLanes == 0) {
      avx512::forwardPass(a, n, h, modulus_.p(), layer(2 * h), layer(h));
      return;
    }
    if (avx512_ && n % (4 * kLanes) == 0) {
      avx512::forwardPassSmall(a, n, h, modulus_.p(), layer(2 * h), layer(h));
      return;
    }
#endif
    const Butterflies f(modulus_);
    const Word* outer = twiddles_ + 2 * h;  // layer 2h
    const Word* inner = twiddles_ + h;      // layer h
    const Word* outerQ = quotients_ + 2 * h;
    const Word* innerQ = quotients_ + h;
    for (Word* b = a; b != a + n; b += 4 * h) {
      {
        Word u0 = b[0], u1 = b[h], u2 = b[2 * h], u3 = b[3 * h];
        f.forwardByOne(u0, u2);
        f.forward(u1, u3, outer[h], outerQ[h]);
        f.forwardByOne(u0, u1);
        f.forwardByOne(u2, u3);
        b[0] = u0;
        b[h] = u1;
        b[2 * h] = u2;
        b[3 * h] = u3;
      }
      for (std::size_t j = 1; j < h; ++j) {
        Word u0 = b[j], u1 = b[j + h], u2 = b[j + 2 * h], u3 = b[j + 3 * h];
        f.forward(u0, u2, outer[j], outerQ[j]);
        f.forward(u1, u3, outer[j + h], outerQ[j + h]);
        f.forward(u0, u1, inner[j], innerQ[j]);
        f.forward(u2, u3, inner[j], innerQ[j]);
        b[j] = u0;
        b[j + h] = u1;
        b[j + 2 * h] = u2;
        b[j + 3 * h] = u3;
      }
    }
  }

  // The inverse of forwardPass: the layers of spans h and 2h.
  void inversePass(Word* a, std::size_t n, std::size_t h) const {
#if BIGINTS_X86_64
    Word p = modulus_.p();
    if (avx512_ && h % kLanes == 0) {
      avx512::inversePass(a, n, h, p, layer(2 * h), layer(h), p - 1, minusOneQuotient_);
      return;
    }
    if (avx512_ && n % (4 * kLanes) == 0) {
      avx512::inversePassSmall(a, n, h, p, layer(2 * h), layer(h), p - 1, minusOneQuotient_);
      return;
    }
#endif
    const Butterflies f(modulus_);
    const Word* outer = twiddles_ + 2 * h;
    const Word* inner = twiddles_ + h;
    const Word* outerQ = quotients_ + 2 * h;
    const Word* innerQ = quotients_ + h;
    for (Word* b = a; b != a + n; b += 4 * h) {
      {
        Word u0 = b[0], u1 = b[h], u2 = b[2 * h], u3 = b[3 * h];
        f.forwardByOne(u0, u1);
        f.forwardByOne(u2, u3);
        f.forwardByOne(u0, u2);
        f.inverse(u1, u3, outer[h], outerQ[h]);
        b[0] = u0;
        b[h] = u1;
        b[2 * h] = u2;
        b[3 * h] = u3;
      }
      for (std::size_t j = 1; j < h; ++j) {
        Word u0 = b[j], u1 = b[j + h], u2 = b[j + 2 * h], u3 = b[j + 3 * h];
        f.inverse(u0, u1, inner[h - j], innerQ[h - j]);
        f.inverse(u2, u3, inner[h - j], innerQ[h - j]);
        f.inverse(u0, u2, outer[2 * h - j], outerQ[2 * h - j]);
        f.inverse(u1, u3, outer[h - j], outerQ[h - j]);
        b[j] = u0;
        b[j + h] = u1;
        b[j + 2 * h] = u2;
        b[j + 3 * h] = u3;
      }
    }
  }

  // The layer of span 1, alone when the number of layers is odd.
  void pairs(Word* a, std::size_t n) const {
    const Butterflies f(modulus_);
    for (std::size_t i = 0; i < n; i += 2) f.forwardByOne(a[i], a[i + 1]);
  }

  // The forward transform of a[0..n): from kBlockWords down pass by pass,
  // above it the top two layers over the whole and then each quarter alone.
  void forwardPart(Word* a, std::size_t n) const {
    if (n <= kBlockWords) {
      std::size_t m = n / 2;
      for (; m >= 2; m /= 4) forwardPass(a, n, m / 2);
      if (m == 1) pairs(a, n);
      return;
    }
    std::size_t q = n / 4;
    forwardPass(a, n, q);
    for (int i = 0; i < 4; ++i) forwardPart(a + i * q, q);
  }

  void inversePart(Word* a, std::size_t n) const {
    if (n <= kBlockWords) {
      std::size_t layers = static_cast<std::size_t>(std::countr_zero(n));
      std::size_t h = 1;
      if (layers % 2 != 0) {
        pairs(a, n);
        h = 2;
      }
      for (; 2 * h < n; h *= 4) inversePass(a, n, h);
      return;
    }
    std::size_t q = n / 4;
    for (int i = 0; i < 4; ++i) inversePart(a + i * q, q);
    inversePass(a, n, q);
  }

#if BIGINTS_X86_64
  // The vector passes take the spans that are multiples of their lanes.
  static constexpr std::size_t kLanes = 8;
  avx512::Layer layer(std::size_t m) const { return {twiddles_ + m, quotients_ + m}; }
  bool avx512_ = avx512::hasAvx512();
#endif

  Modulus modulus_;
  std::size_t n_;
  Word* twiddles_;
  Word* quotients_;
  Word reciprocal_;  // floor(2^125 / p), below 2^64 as p > 2^61
  Word scale_ = 0;
  Word minusOneQuotient_ = 0;  // the quotient of p - 1, the factor -1
};

// The shape of one transform product: length 2^k, coefficients of b bits,
// residues modulo the first `primes` primes, the longer operand in pieces
// of pieceWords words.
struct Plan {
  int primes = 0;
  int k = 0;
  int bits = 0;
  std::size_t pieceWords = 0;
};

std::size_t coefficientsOf(std::size_t words, int bits) {
  return (64 * words + static_cast<std::size_t>(bits) - 1) / static_cast<std::size_t>(bits);
}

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
      double cost = static_cast<double>(primes * (2 * pieces + (square ? 0 : 1))) *
                    static_cast<double>(n) * k;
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
  if (s != 0) v = (v >> s) | (DoubleWord{word(q + 2)} << (128 - s));
  if (bits < 128) v &= (DoubleWord{1} << bits) - 1;
  return v;
}

// a[0..N) = the coefficients of x[0..n) as residues times R^-1, in [0, 2p),
// zero past the last one.
void readCoefficients(Word* a, const Transform& t, const Limb* x, std::size_t n, int bits) {
  std::size_t count = coefficientsOf(n, bits);
  const Modulus& m = t.modulus();
  std::size_t i = 0;
#if BIGINTS_X86_64
  // The vector reading takes coefficients of a word or more; only a
  // short wrap-around product has narrower ones.
  if (avx512::hasAvx512() && n >= 3 && bits >= 64) {
    // Eight at a time, as far as every coefficient's three words lie in x.
    auto b = static_cast<std::size_t>(bits);
    std::size_t inside = std::min(count, (64 * (n - 2) + b - 1) / b);
    i = inside - inside % 8;
    avx512::readCoefficients(a, x, i, bits, m.p(), m.inverse());
  }
#endif
  for (; i < count; ++i) a[i] = m.reduce(bitsAt(x, n, i * static_cast<std::size_t>(bits), bits));
  std::fill(a + count, a + t.size(), Word{0});
}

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
// too, and the window's 64(P + 1) bits still hold the sum. The words past
// the top are kept aside, for finish to add in again from the bottom,
// since B^rn is 1 modulo B^rn - 1.
static_assert((coefficientBitsFor(kMinPrimes) - kPrimeTwoPower) / 2 >= 64,
              "every plan's coefficients are at least a word apart");
template <int P>
class CoefficientSum {
 public:
  CoefficientSum(Limb* r, std::size_t rn, std::size_t base, bool wrap)
      : r_(r), rn_(rn), base_(base), wrap_(wrap) {}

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

  // Adds what the window holds, and the carry, into r; with wrap, the
  // words past the top go in again from the bottom.
  void finish() {
    for (int j = 0; j < kWindow; ++j) moveOn();
    if (base_ < rn_) {
      carry_ = kernels::addVW(r_ + 2 * base_, r_ + 2 * base_, rn_ - base_, carry_);
      base_ = rn_;
    }
    keepPastTheTop(carry_);
    if (!wrap_) return;
    Limb past[2 * kPastWords];
    for (int j = 0; j < kPastWords; ++j) kernels::storePair(past + 2 * j, past_[j]);
    addWrapped(r_, rn_, past, kPastWords);
  }

 private:
  static constexpr int kWindow = P + 1;

  // The window reaches at most P + 1 words past the top, and the last
  // carry one more: the last coefficient starts below word rn.
  static constexpr int kPastWords = P + 2;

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
  // rn + kPastWords, as the last coefficient starts below word rn.
  void keepPastTheTop(Word word) {
    std::size_t at = base_ - rn_;
    if (at < kPastWords) past_[at] = word;
  }

  Limb* r_;
  std::size_t rn_;
  std::size_t base_;  // the window holds the words base_ .. base_ + P
  bool wrap_;
  Word window_[kWindow] = {};
  Word carry_ = 0;              // into the word at base_, from the words below it
  Word past_[kPastWords] = {};  // the words rn .. rn + P + 1
};

// r[offset .. rn) += the coefficients c_i·2^(b·i), i < count, recombined
// from their residues; the sum fits in rn words, or with wrap (offset 0)
// is taken modulo B^rn - 1.
template <int P>
void addCoefficients(Limb* r, std::size_t rn, std::size_t offset, const Word* const residues[],
                     std::size_t count, int bits, bool wrap) {
  static const Recombination<P> recombination;  // constants, made once
  CoefficientSum<P> sum(r, rn, offset, wrap);
  auto b = static_cast<std::size_t>(bits);
  // The coefficients from the word rn on are zero.
  std::size_t end = std::min(count, (64 * (rn - offset) + b - 1) / b);
  std::size_t i = 0;
#if BIGINTS_X86_64
  if (avx512::hasAvx512()) {
    for (; i + 8 <= end; i += 8) {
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
  for (; i < end; ++i) {
    Word c[P];
    recombination.combine(residues, i, c);
    sum.add(c, 64 * offset + i * b);
  }
  sum.finish();
}

void addCoefficients(Limb* r, std::size_t rn, std::size_t offset, const Word* const residues[],
                     int primes, std::size_t count, int bits, bool wrap = false) {
  switch (primes) {
    case 3: return addCoefficients<3>(r, rn, offset, residues, count, bits, wrap);
    case 4: return addCoefficients<4>(r, rn, offset, residues, count, bits, wrap);
    default: return addCoefficients<5>(r, rn, offset, residues, count, bits, wrap);
  }
}

// The product in one piece, prime by prime: each prime's table and the
// shorter operand's transform are needed only while that prime's residues
// are made, so they share one block; (P + 3)·N words in all, (P + 2)·N for
// a square.
void multiplyInOnePiece(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                        const Plan& plan, bool square) {
  std::size_t n = std::size_t{1} << plan.k;
  auto primes = static_cast<std::size_t>(plan.primes);
  WorkingMemory memory((primes + (square ? 2 : 3)) * n);
  Word* table = memory.data();  // two words a twiddle factor
  Word* other = table + 2 * n;  // the shorter operand's transform
  Word* residues[kMaxPrimes] = {};
  for (std::size_t i = 0; i < primes; ++i) {
    residues[i] = table + (square ? 2 : 3) * n + i * n;
    const Transform t(kPrimes[i], plan.k, table);
    readCoefficients(residues[i], t, x, xn, plan.bits);
    t.forward(residues[i]);
    if (square) {
      t.multiplyPoints(residues[i], residues[i]);
    } else {
      readCoefficients(other, t, y, yn, plan.bits);
      t.forward(other);
      t.multiplyPoints(residues[i], other);
    }
    t.inverse(residues[i]);
  }
  std::size_t count = coefficientsOf(xn, plan.bits) + coefficientsOf(yn, plan.bits) - 1;
  addCoefficients(r, xn + yn, 0, residues, plan.primes, count, plan.bits);
}

// The product of a longer operand in pieces: every prime's table and
// transform of the shorter operand are kept from piece to piece; 4PN
// words.
void multiplyInPieces(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn,
                      const Plan& plan) {
  std::size_t n = std::size_t{1} << plan.k;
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
  std::memset(r, 0, (xn + yn) * sizeof(Word));
  if (plan.pieceWords >= xn) {
    multiplyInOnePiece(r, x, xn, y, yn, plan, square);
  } else {
    multiplyInPieces(r, x, xn, y, yn, plan);
  }
}

// ---------------------------------------------------------------------------
// Products modulo B^N - 1
// ---------------------------------------------------------------------------

// The shape of a wrap-around product: length L = 2^k and coefficients of
// b bits with L·b = 64·N, so that 2^(b·L) is B^N.
struct WrapPlan {
  int primes = 0;
  int k = 0;
  int bits = 0;
  std::size_t words = 0;
};

// The cheapest shape with N >= least, the shortest N among equals. The
// coefficients of a cyclic convolution of length L are sums of at most L
// products, so b obeys the same bound as in a product. For L < 64, b must
// be a multiple of 64 / L for L·b to fill whole words.
WrapPlan chooseWrapPlan(std::size_t least) {
  WrapPlan best;
  double bestCost = 0;
  for (int primes = kMinPrimes; primes <= kMaxPrimes; ++primes) {
    for (int k = 0; k <= kPrimeTwoPower; ++k) {
      std::size_t n = std::size_t{1} << k;
      auto maxBits =
          static_cast<std::size_t>(std::min((coefficientBitsFor(primes) - k) / 2, kMaxBits));
      std::size_t step = n >= 64 ? 1 : 64 / n;
      std::size_t bits = (64 * least + n - 1) / n;
      bits = (bits + step - 1) / step * step;
      if (bits > maxBits) continue;
      std::size_t words = n * bits / 64;
      double cost = static_cast<double>(primes) * static_cast<double>(n) * (k + 1);
      if (best.primes == 0 || cost < bestCost || (cost == bestCost && words < best.words)) {
        best = WrapPlan{primes, k, static_cast<int>(bits), words};
        bestCost = cost;
      }
      break;  // longer lengths only cost more
    }
  }
  return best;
}

}  // namespace

void addWrapped(Limb* r, std::size_t n, const Limb* x, std::size_t xn) {
  Word carry = 0;
  for (std::size_t at = 0; at < xn; at += n) {
    std::size_t length = std::min(n, xn - at);
    carry = kernels::addVV(r, r, x + 2 * at, length, carry);
    carry = kernels::addVW(r + 2 * length, r + 2 * length, n - length, carry);
  }
  // Each carry out of the top is B^N, which is 1 modulo B^N - 1.
  while (carry != 0) carry = kernels::addVW(r, r, n, carry);
}

WrapProduct::WrapProduct(std::size_t leastWords) {
  WrapPlan plan = chooseWrapPlan(leastWords);
  primes_ = plan.primes;
  k_ = plan.k;
  bits_ = plan.bits;
  words_ = plan.words;
}

double WrapProduct::transformWork() const {
  return static_cast<double>(primes_) * static_cast<double>(std::size_t{1} << k_) * (k_ + 1);
}

void WrapProduct::prepare(const Limb* y, std::size_t yn) {
  std::size_t n = std::size_t{1} << k_;
  if (!prepared_) prepared_ = newWords(static_cast<std::size_t>(primes_) * n);
  WorkingMemory memory(2 * n);
  for (int i = 0; i < primes_; ++i) {
    Word* transformed = prepared_.get() + static_cast<std::size_t>(i) * n;
    const Transform t(kPrimes[i], k_, memory.data());
    readCoefficients(transformed, t, y, yn, bits_);
    t.forward(transformed);
  }
}

void WrapProduct::multiply(Limb* r, const Limb* x, std::size_t xn, const Limb* y,
                           std::size_t yn) const {
  product(r, x, xn, y, yn);
}

void WrapProduct::multiplyByPrepared(Limb* r, const Limb* x, std::size_t xn) const {
  product(r, x, xn, nullptr, 0);
}

// Prime by prime as in a product in one piece, y's transform from the
// prepared ones when y is null; then the L coefficients are added at their
// offsets modulo B^N - 1.
void WrapProduct::product(Limb* r, const Limb* x, std::size_t xn, const Limb* y,
                          std::size_t yn) const {
  std::size_t n = std::size_t{1} << k_;
  auto primes = static_cast<std::size_t>(primes_);
  std::size_t others = y != nullptr ? 1 : 0;  // y's transform, unless kept
  WorkingMemory memory((primes + 2 + others) * n);
  Word* table = memory.data();
  Word* other = table + 2 * n;
  Word* residues[kMaxPrimes] = {};
  for (std::size_t i = 0; i < primes; ++i) {
    residues[i] = table + (2 + others + i) * n;
    const Transform t(kPrimes[i], k_, table);
    readCoefficients(residues[i], t, x, xn, bits_);
    t.forward(residues[i]);
    if (y != nullptr) {
      readCoefficients(other, t, y, yn, bits_);
      t.forward(other);
      t.multiplyPoints(residues[i], other);
    } else {
      t.multiplyPoints(residues[i], prepared_.get() + i * n);
    }
    t.inverse(residues[i]);
  }
  std::memset(r, 0, words_ * sizeof(Word));
  addCoefficients(r, words_, 0, residues, primes_, n, bits_, true);
}

void multiplyTransform(Limb* r, const Limb* x, std::size_t xn, const Limb* y, std::size_t yn) {
  multiplyByPlan(r, x, xn, y, yn, choosePlan(xn, yn, false), false);
}

void squareTransform(Limb* r, const Limb* x, std::size_t n) {
  multiplyByPlan(r, x, n, x, n, choosePlan(n, n, true), true);
}

}  // namespace bigints::large
