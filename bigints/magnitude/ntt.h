// The number-theoretic transform of the long products (multiply_ntt.cpp)
// and of the products modulo B^N - 1 (multiply_wrapped.cpp): the primes,
// their Montgomery arithmetic, the working memory and the transforms
// modulo one prime, and the reading of coefficients into residues and
// their recombination into a product. The method is described in
// multiply_ntt.cpp.
#ifndef BIGINTS_MAGNITUDE_NTT_H
#define BIGINTS_MAGNITUDE_NTT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/multiply_large.h"
#include "bigints/magnitude/multiply_ntt_avx512.h"
#include "bigints/magnitude/tasks.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

using kernels::DoubleWord;
using kernels::Word;

// The primes, each with a generator of its multiplicative group. A
// product takes the first three, four or five of them.
struct PrimeField {
  Word p;
  Word generator;
};
inline constexpr PrimeField kPrimes[] = {
    {0x3fffc00000000001ULL, 11}, {0x3fffbe0000000001ULL, 3}, {0x3fff840000000001ULL, 19},
    {0x3fff810000000001ULL, 5},  {0x3fff6d0000000001ULL, 3},
};
inline constexpr int kMinPrimes = 3;
inline constexpr int kMaxPrimes = 5;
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
inline constexpr int kPrimeTwoPower = 40;  // 2^40 divides every p - 1
// A product coefficient must stay below the product of the primes it is
// computed modulo: each prime is above 2^61.9999, so 62 bits a prime, less
// one, is a safe bound on the coefficient's bits.
constexpr int coefficientBitsFor(int primes) { return 62 * primes - 1; }
// A coefficient is read as two words whose top one stays below every
// prime, as the reduction needs.
inline constexpr int kMaxBits = 125;
// From this length down, the transforms run layer by layer on data that
// stays in the first-level cache. The test build lowers it, so that the
// passes above it, and their tasks, run on short operands too.
inline constexpr std::size_t kBlockWords = kSmall ? 32 : 1024;

// Montgomery arithmetic modulo an odd p < 2^62, with R = 2^64.
class PrimeModulus {
 public:
  PrimeModulus() = default;
  explicit PrimeModulus(Word p) : p_(p) {
    inverse_ = kernels::inverseModWord(p);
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
inline Word remainder(DoubleWord x, Word m) { return static_cast<Word>(x % m); }

// a^e mod m in plain arithmetic; for constants only.
inline Word powerMod(Word a, Word e, Word m) {
  Word result = 1;
  for (; e != 0; e >>= 1) {
    if (e & 1) result = remainder(DoubleWord{result} * a, m);
    a = remainder(DoubleWord{a} * a, m);
  }
  return result;
}

inline std::unique_ptr<Word[]> newWords(std::size_t n) {
  return std::make_unique_for_overwrite<Word[]>(n);
}

// A block of kLargeBlockWords (16 MiB) or more, aligned to the system's
// large pages and, on Linux, marked for them. The C library maps a block
// of this size afresh most of the time and returns it to the system when
// it is freed; the kernel faults it in on first touch, and in pages of
// 4 KiB that costs a third of the time of a product of 10^6 limbs (26 MiB
// of working memory), in pages of 2 MiB a five-hundredth as many faults.
// A shorter block comes from the C library's heap, mostly used before, as
// it was.
inline constexpr std::size_t kLargePageBytes = std::size_t{1} << 21;
inline constexpr std::size_t kLargeBlockWords = (std::size_t{16} << 20) / sizeof(Word);
struct BlockRelease {
  bool large = false;
  void operator()(Word* block) const {
    if (large) {
      ::operator delete[](block, std::align_val_t{kLargePageBytes});
    } else {
      delete[] block;
    }
  }
};
using Block = std::unique_ptr<Word[], BlockRelease>;

inline Block newBlock(std::size_t words) {
  if (words < kLargeBlockWords) return Block(new Word[words], BlockRelease{false});
  std::size_t pages = (words * sizeof(Word) + kLargePageBytes - 1) / kLargePageBytes;
  std::size_t bytes = pages * kLargePageBytes;
  Block block(new (std::align_val_t{kLargePageBytes}) Word[bytes / sizeof(Word)],
              BlockRelease{true});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only advice: a system without large pages to give gives small ones.
  (void)madvise(block.get(), bytes, MADV_HUGEPAGE);
#endif
  return block;
}

// The working memory of one product. A block of up to kKeptWords words is
// kept by the thread for its next product and released when the thread
// ends: handed back after every product, a block of this size often goes
// back to the system and has to be faulted in page by page the next time,
// which costs as much as the transforms of products of a few thousand
// limbs. Larger blocks are the product's own, in large pages. So is a
// block asked for while the thread's kept block is in use: a thread that
// waits for its tasks runs other tasks meanwhile, whose products must not
// take the block of the product it is in the middle of.
class WorkingMemory {
 public:
  explicit WorkingMemory(std::size_t words) {
    if (words > kKeptWords || keptInUse) {
      owned_ = newBlock(words);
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
    keptInUse = true;
    usesKept_ = true;
  }
  WorkingMemory(const WorkingMemory&) = delete;
  WorkingMemory& operator=(const WorkingMemory&) = delete;
  ~WorkingMemory() {
    if (usesKept_) keptInUse = false;
  }
  Word* data() const { return data_; }

 private:
  static constexpr std::size_t kKeptWords = std::size_t{1} << 17;  // 1 MiB
  static thread_local std::unique_ptr<Word[]> kept;
  static thread_local std::size_t keptWords;
  static thread_local bool keptInUse;
  Block owned_;
  Word* data_;
  bool usesKept_ = false;
};

// A transform's table: the twiddle factors of the top layer and of the
// layers below it, and their quotients, four arrays of N/2 words each,
// which may lie apart.
struct TwiddleTable {
  Word* top;
  Word* topQuotients;
  Word* lower;
  Word* lowerQuotients;
};

// The transforms of length N = 2^k modulo one prime.
class Transform {
 public:
  // twiddles: storage for 2N words, which the transform uses as its table.
  Transform(const PrimeField& field, int k, Word* twiddles)
      : Transform(field, k, tableIn(twiddles, std::size_t{1} << k)) {}
  Transform(const PrimeField& field, int k, const TwiddleTable& table)
      : modulus_(field.p),
        n_(std::size_t{1} << k),
        table_(table),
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

  const PrimeModulus& modulus() const { return modulus_; }
  std::size_t size() const { return n_; }

  // Natural order in, bit-reversed order out; values in [0, 2p).
  void forward(Word* a) const { forwardPart(a, n_); }
  // Bit-reversed order in, natural order out, times N; values in [0, 2p).
  void inverse(Word* a) const { inversePart(a, n_); }

  // a[i] = a[i]·b[i] with the scale that the inverse transform needs.
  void multiplyPoints(Word* a, const Word* b) const {
    if (tasks::worthCutting(n_, kParallelTransformWords)) {
      tasks::forEach(n_ / kParallelPoints, [&](std::size_t i) {
        multiplyPoints(a, b, i * kParallelPoints, (i + 1) * kParallelPoints);
      });
      return;
    }
    multiplyPoints(a, b, 0, n_);
  }

  // Whether the transform's steps are cut into tasks.
  bool inTasks() const { return tasks::worthCutting(n_, kParallelTransformWords); }

 private:
  // The table in one block of 2N words.
  static TwiddleTable tableIn(Word* block, std::size_t n) {
    std::size_t half = n / 2;
    return {block + half, block + n + half, block, block + n};
  }

  // The twiddle factors of layer m, and their quotients: w^j for j < m.
  Word* twiddlesOf(std::size_t m) const { return m == n_ / 2 ? table_.top : table_.lower + m; }
  Word* quotientsOf(std::size_t m) const {
    return m == n_ / 2 ? table_.topQuotients : table_.lowerQuotients + m;
  }

  // twiddlesOf(m)[j] = w^j for every layer m = 1, 2, 4, ..., N/2 and
  // j < m, w a root of unity of order 2m, and quotientsOf(m)[j] its
  // quotient floor(w^j·2^64 / p) for Shoup's multiplication; the layers
  // below the top one lie side by side, layer m from entry m on. The top
  // layer's are powers of one root, made kChains at a time from the
  // first kChains so that their multiplications overlap; every lower
  // layer takes every second one of the layer above it.
  //
  // In tasks, each block of the top layer starts from its own power of
  // the root, and every lower layer's entries come straight from the top
  // layer's: the same residues in [0, p), whichever way they are made.
  void fillTwiddles(const PrimeField& field, int k) {
    if (n_ < 2) return;
    std::size_t half = n_ / 2;
    Word p = field.p;
    Word rootForm = modulus_.power(modulus_.toMontgomery(field.generator), (p - 1) >> k);
    Word root = modulus_.normalize(modulus_.reduce(rootForm));
    if (inTasks()) {
      tasks::forEach(half / kParallelPoints, [&](std::size_t i) {
        fillTopLayer(i * kParallelPoints, (i + 1) * kParallelPoints, root);
        fillLowerLayers(i * kParallelPoints, (i + 1) * kParallelPoints);
      });
      return;
    }
    Word* top = table_.top;
    Word* topQuotients = table_.topQuotients;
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
      Word* twiddles = twiddlesOf(m);
      Word* quotients = quotientsOf(m);
      const Word* above = twiddlesOf(2 * m);
      const Word* aboveQuotients = quotientsOf(2 * m);
      for (std::size_t j = 0; j < m; ++j) {
        twiddles[j] = above[2 * j];
        quotients[j] = aboveQuotients[2 * j];
      }
    }
  }
  static constexpr std::size_t kChains = 8;

  // The entries j in [from, to) of the top layer, root^j and their
  // quotients, from root^from; from and to are multiples of kChains.
  void fillTopLayer(std::size_t from, std::size_t to, Word root) const {
    Word* top = table_.top;
    Word* topQuotients = table_.topQuotients;
    Word p = modulus_.p();
    Word rootQuotient = quotientOf(root);
    Word power = powerMod(root, from, p);
    for (std::size_t j = from; j < from + kChains; ++j) {
      top[j] = power;
      power = modulus_.normalize(shoupMultiply(power, root, rootQuotient, p));
    }
    Word step = powerMod(root, kChains, p), stepQuotient = quotientOf(step);
    if (!vectorPowers(top + from, topQuotients + from, to - from, step, stepQuotient)) {
      for (std::size_t j = from + kChains; j < to; ++j) {
        top[j] = modulus_.normalize(shoupMultiply(top[j - kChains], step, stepQuotient, p));
      }
      for (std::size_t j = from; j < to; ++j) topQuotients[j] = quotientOf(top[j]);
    }
  }

  // The entries of the layers below the top one (layer m at m .. 2m - 1)
  // that come from the top layer's entries [from, to), just made and still
  // in the cache: w^j of layer m is the top layer's entry j·s, s = (N/2)/m,
  // and j·s lies in [from, to) for j from ceil(from/s) to ceil(to/s) - 1,
  // so that the chunks of the top layer share the lower layers out.
  void fillLowerLayers(std::size_t from, std::size_t to) const {
    std::size_t half = n_ / 2;
    const Word* top = table_.top;
    const Word* topQuotients = table_.topQuotients;
    for (std::size_t m = half / 2; m >= 1; m /= 2) {
      std::size_t s = half / m;
      for (std::size_t j = (from + s - 1) / s; j * s < to; ++j) {
        table_.lower[m + j] = top[j * s];
        table_.lowerQuotients[m + j] = topQuotients[j * s];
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
    explicit Butterflies(const PrimeModulus& modulus) : p(modulus.p()), twoP(2 * modulus.p()) {}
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

  // multiplyPoints on the points [from, to).
  void multiplyPoints(Word* a, const Word* b, std::size_t from, std::size_t to) const {
#if BIGINTS_X86_64
    if (avx512_ && (to - from) % kLanes == 0) {
      avx512::multiplyPoints(a + from, b + from, to - from, modulus_.p(), modulus_.inverse(),
                             scale_);
      return;
    }
#endif
    for (std::size_t i = from; i < to; ++i) {
      a[i] = modulus_.multiply(modulus_.multiply(a[i], b[i]), scale_);
    }
  }

  // Two forward layers in one pass: the layers of spans 2h and h on every
  // block of 4h words, each group of four words loaded and stored once;
  // only the columns j in [from, to) of each block, from the whole (0, h)
  // down to multiples of kParallelColumns.
  void forwardPass(Word* a, std::size_t n, std::size_t h, std::size_t from, std::size_t to) const {
#if BIGINTS_X86_64
    if (avx512_ && h % kLanes == 0) {
      avx512::forwardPass(a, n, h, modulus_.p(), layer(2 * h), layer(h), from, to);
      return;
    }
    if (avx512_ && n % (4 * kLanes) == 0) {
      avx512::forwardPassSmall(a, n, h, modulus_.p(), layer(2 * h), layer(h));
      return;
    }
#endif
    const Butterflies f(modulus_);
    const Word* outer = twiddlesOf(2 * h);  // layer 2h
    const Word* inner = twiddlesOf(h);      // layer h
    const Word* outerQ = quotientsOf(2 * h);
    const Word* innerQ = quotientsOf(h);
    for (Word* b = a; b != a + n; b += 4 * h) {
      if (from == 0) {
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
      for (std::size_t j = std::max(from, std::size_t{1}); j < to; ++j) {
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
  void inversePass(Word* a, std::size_t n, std::size_t h, std::size_t from, std::size_t to) const {
#if BIGINTS_X86_64
    Word p = modulus_.p();
    if (avx512_ && h % kLanes == 0) {
      avx512::inversePass(a, n, h, p, layer(2 * h), layer(h), p - 1, minusOneQuotient_, from, to);
      return;
    }
    if (avx512_ && n % (4 * kLanes) == 0) {
      avx512::inversePassSmall(a, n, h, p, layer(2 * h), layer(h), p - 1, minusOneQuotient_);
      return;
    }
#endif
    const Butterflies f(modulus_);
    const Word* outer = twiddlesOf(2 * h);
    const Word* inner = twiddlesOf(h);
    const Word* outerQ = quotientsOf(2 * h);
    const Word* innerQ = quotientsOf(h);
    for (Word* b = a; b != a + n; b += 4 * h) {
      if (from == 0) {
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
      for (std::size_t j = std::max(from, std::size_t{1}); j < to; ++j) {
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
  // From kParallelTransformWords on, the top pass is cut into tasks by
  // columns and the quarters are a task each: the columns of a pass and
  // the quarters below it touch disjoint words.
  void forwardPart(Word* a, std::size_t n) const {
    if (n <= kBlockWords) {
      std::size_t m = n / 2;
      for (; m >= 2; m /= 4) forwardPass(a, n, m / 2, 0, m / 2);
      if (m == 1) pairs(a, n);
      return;
    }
    std::size_t q = n / 4;
    if (tasks::worthCutting(n, kParallelTransformWords)) {
      tasks::forEach(q / kParallelColumns, [&](std::size_t i) {
        forwardPass(a, n, q, i * kParallelColumns, (i + 1) * kParallelColumns);
      });
      tasks::forEach(4, [&](std::size_t i) { forwardPart(a + i * q, q); });
      return;
    }
    forwardPass(a, n, q, 0, q);
    for (std::size_t i = 0; i < 4; ++i) forwardPart(a + i * q, q);
  }

  void inversePart(Word* a, std::size_t n) const {
    if (n <= kBlockWords) {
      std::size_t layers = static_cast<std::size_t>(std::countr_zero(n));
      std::size_t h = 1;
      if (layers % 2 != 0) {
        pairs(a, n);
        h = 2;
      }
      for (; 2 * h < n; h *= 4) inversePass(a, n, h, 0, h);
      return;
    }
    std::size_t q = n / 4;
    if (tasks::worthCutting(n, kParallelTransformWords)) {
      tasks::forEach(4, [&](std::size_t i) { inversePart(a + i * q, q); });
      tasks::forEach(q / kParallelColumns, [&](std::size_t i) {
        inversePass(a, n, q, i * kParallelColumns, (i + 1) * kParallelColumns);
      });
      return;
    }
    for (std::size_t i = 0; i < 4; ++i) inversePart(a + i * q, q);
    inversePass(a, n, q, 0, q);
  }

#if BIGINTS_X86_64
  // The vector passes take the spans that are multiples of their lanes.
  static constexpr std::size_t kLanes = 8;
  avx512::Layer layer(std::size_t m) const { return {twiddlesOf(m), quotientsOf(m)}; }
  bool avx512_ = avx512::hasAvx512();
#endif

  PrimeModulus modulus_;
  std::size_t n_;
  TwiddleTable table_;
  Word reciprocal_;  // floor(2^125 / p), below 2^64 as p > 2^61
  Word scale_ = 0;
  Word minusOneQuotient_ = 0;  // the quotient of p - 1, the factor -1
};

// The coefficients of b bits that hold a value of the given words.
inline std::size_t coefficientsOf(std::size_t words, int bits) {
  return (64 * words + static_cast<std::size_t>(bits) - 1) / static_cast<std::size_t>(bits);
}

// a[0..N) = the coefficients of b = bits bits of x[0..n) (words) as
// residues times R^-1, in [0, 2p), zero past the last one.
void readCoefficients(Word* a, const Transform& t, const Limb* x, std::size_t n, int bits);

// r[0..n) = 0: a product's result, often new memory whose pages are
// first touched here, so in tasks from kParallelTransformWords on.
void clearWords(Limb* r, std::size_t n);

// Whether the primes' transforms of length n are made side by side, each
// a task cut into its own, with a table each: where the transforms' steps
// are tasks, so that the threads find work in the other primes' steps
// while one prime's step waits for its last task.
inline bool primesSideBySide(std::size_t n) {
  return tasks::worthCutting(n, kParallelTransformWords);
}

// The words of a product's storage r[0..rn) (words) from a cache line's
// boundary on. A product is written only once its residues are made, so
// until then its storage can hold arrays of the transform's own.
class ProductRoom {
 public:
  ProductRoom() = default;  // none
  ProductRoom(Limb* r, std::size_t rn) {
    void* at = r;
    std::size_t bytes = rn * sizeof(Word);
    if (std::align(64, sizeof(Word), at, bytes) == nullptr) return;
    at_ = static_cast<Word*>(at);
    words_ = bytes / sizeof(Word);
  }
  // The next n words, or null when fewer are left.
  Word* take(std::size_t n) {
    if (n > words_) return nullptr;
    Word* part = at_;
    at_ += n;
    words_ -= n;
    return part;
  }

 private:
  Word* at_ = nullptr;
  std::size_t words_ = 0;
};

// Where the primes of a product, one at a time, keep their table and,
// unless it is kept, the other operand's transform: as many of these
// arrays as fit in the room in the product (the transform of N words
// first, then the table's arrays of N/2), the rest in a block of
// blockWords() words for each prime.
class PrimeArrays {
 public:
  PrimeArrays(ProductRoom room, std::size_t n, bool withOther) : n_(n) {
    if (withOther) {
      other_ = room.take(n);
      if (other_ == nullptr) blockWords_ += n;
    }
    for (Word*& array : inRoom_) {
      array = room.take(n / 2);
      if (array == nullptr) blockWords_ += n / 2;
    }
  }
  std::size_t blockWords() const { return blockWords_; }
  // The table, its arrays not in the room from the start of block on.
  TwiddleTable table(Word* block) const {
    Word* next = block;
    auto place = [&](Word* inRoom) {
      if (inRoom != nullptr) return inRoom;
      Word* array = next;
      next += n_ / 2;
      return array;
    };
    return {place(inRoom_[0]), place(inRoom_[1]), place(inRoom_[2]), place(inRoom_[3])};
  }
  // The other operand's transform: in the room, or at the block's end.
  Word* other(Word* block) const { return other_ != nullptr ? other_ : block + blockWords_ - n_; }

 private:
  std::size_t n_;
  Word* other_ = nullptr;
  Word* inRoom_[4] = {};
  std::size_t blockWords_ = 0;
};

// r[offset .. rn) += the coefficients c_i·2^(b·i), i < count, recombined
// from their residues modulo the first `primes` primes; the sum fits in rn
// words, or with wrap (offset 0) is taken modulo B^rn - 1.
void addCoefficients(Limb* r, std::size_t rn, std::size_t offset, const Word* const residues[],
                     int primes, std::size_t count, int bits, bool wrap = false);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_NTT_H
