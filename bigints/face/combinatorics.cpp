// Factorials, primorials, binomial coefficients and the Fibonacci and
// Lucas numbers.
//
// The products come from prime factorisations: n! = ∏ p^e(p) with
// Legendre's e(p) = Σ floor(n / p^i), the binomial coefficient with
// Kummer's count of carries, e(p) = Σ (floor(n/p^i) - floor(k/p^i) -
// floor((n-k)/p^i)). With P_j the product of the primes whose exponent has
// bit j set, the value is (···(P_top)²·P_(top-1))²···)·P_0: squarings, which
// are cheaper than products, and one product per bit. Each P_j packs its
// primes into words and multiplies the words in a balanced tree, so that
// the long products meet operands of equal length, where the fast methods
// work. The power of two of a factorial is a shift at the end. A binomial
// coefficient with a small k is a running product with exact divisions by
// a word, and one with k far below n the product of its range divided by
// k!, which costs less than the exponents of every prime up to n.
//
// Fibonacci numbers by doubling from (F(k), F(k-1)), two squarings a bit:
// F(2k+1) = 4F(k)² - F(k-1)² + 2(-1)^k, F(2k-1) = F(k)² + F(k-1)² and
// F(2k) = F(2k+1) - F(2k-1); the last step takes one product instead,
// F(2k) = F(k)·(F(k) + 2F(k-1)) or F(2k+1) = (2F(k) + F(k-1))·(2F(k) -
// F(k-1)) + 2(-1)^k. Lucas numbers from the same pair: L(k) = F(k) +
// 2F(k-1), L(k+1) = 3F(k) + F(k-1), L(2k) = L(k)² - 2(-1)^k and L(2k+1) =
// L(k)·L(k+1) - (-1)^k; an even n squares L(n/2). The doubling starts from
// the table of the values that fit a word, at the argument's leading bits,
// and runs on word vectors sized once for the whole run: the squares and
// the sums write into them, the last product straight into the value.
//
// Arguments whose value no memory could hold (a factorial of 2^40 has 2^45
// bits) raise std::bad_alloc before any work.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "bigints/face/values.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace bigints {

using detail::Limb;
using detail::Word;
using face::fromWord;

namespace {

// Past these the value has more than 2^44 bits.
constexpr uint64_t kMaxFactorialArgument = uint64_t{1} << 40;
constexpr uint64_t kMaxFibonacciArgument = uint64_t{1} << 45;
// No memory holds a value of more bits.
constexpr uint64_t kMaxValueBits = uint64_t{1} << 44;

void checkArgument(uint64_t n, uint64_t limit) {
  if (n > limit) throw std::bad_alloc();
}

// The primes up to n (n < 2^40), by a sieve of the odd numbers.
std::vector<uint64_t> sievePrimes(uint64_t n) {
  std::vector<uint64_t> primes;
  if (n < 2) return primes;
  primes.push_back(2);
  auto half = static_cast<std::size_t>((n - 1) / 2);  // odd numbers 3 .. n
  std::vector<bool> composite(half + 1);
  for (std::size_t i = 1; i <= half; ++i) {
    if (composite[i]) continue;
    uint64_t p = 2 * i + 1;
    primes.push_back(p);
    for (uint64_t j = p * p; j <= n; j += 2 * p) composite[static_cast<std::size_t>(j / 2)] = true;
  }
  return primes;
}

// Odd numbers a segment of the long sieve covers: its bytes stay in the
// first-level cache.
constexpr std::size_t kSegmentOdds = std::size_t{1} << 15;

// The primes up to a large n (n < 2^40) by segments of the odd numbers,
// each struck by the odd primes up to sqrt(n): a byte a number, reused
// segment by segment, in place of one bit a number over the whole range.
std::vector<uint64_t> sievePrimesBySegments(uint64_t n) {
  auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  std::vector<uint64_t> base = sievePrimes(root);
  std::vector<uint64_t> primes;
  primes.reserve(
      static_cast<std::size_t>(1.26 * static_cast<double>(n) / std::log(static_cast<double>(n))) +
      16);
  primes.push_back(2);
  // The next odd multiple of each odd base prime to strike, from p² on.
  std::vector<uint64_t> next(base.size());
  for (std::size_t i = 1; i < base.size(); ++i) next[i] = base[i] * base[i];
  std::vector<unsigned char> struck(kSegmentOdds);
  for (uint64_t low = 3; low <= n; low += 2 * kSegmentOdds) {
    uint64_t high = std::min(n, low + 2 * (kSegmentOdds - 1));
    auto count = static_cast<std::size_t>((high - low) / 2 + 1);
    std::fill_n(struck.begin(), count, 0);
    // A prime above twice the segment's length may skip a segment, so
    // every prime up to sqrt(high) is looked at.
    for (std::size_t i = 1; i < base.size() && base[i] * base[i] <= high; ++i) {
      uint64_t j = next[i];
      for (; j <= high; j += 2 * base[i]) struck[static_cast<std::size_t>((j - low) / 2)] = 1;
      next[i] = j;
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (struck[i] == 0) primes.push_back(low + 2 * i);
    }
  }
  return primes;
}

// The primes below 2^17 (12,251 of them, 98 KB), sieved once: the arguments
// up to there take a prefix.
constexpr uint64_t kTableLimit = uint64_t{1} << 17;

const std::vector<uint64_t>& primeTable() {
  static const std::vector<uint64_t> table = sievePrimes(kTableLimit);
  return table;
}

// The primes up to n, from the table or a sieve of their own.
class PrimesUpTo {
 public:
  explicit PrimesUpTo(uint64_t n) {
    if (n < kTableLimit) {
      const std::vector<uint64_t>& table = primeTable();
      list_ = std::span(table.begin(), std::upper_bound(table.begin(), table.end(), n));
    } else {
      own_ = sievePrimesBySegments(n);
      list_ = own_;
    }
  }
  std::span<const uint64_t> all() const { return list_; }
  // Without 2.
  std::span<const uint64_t> odd() const { return list_.empty() ? list_ : list_.subspan(1); }

 private:
  std::vector<uint64_t> own_;
  std::span<const uint64_t> list_;
};

// Words multiplied in one row at the leaves of the product tree.
constexpr std::size_t kLeafWords = 16;

// The product of words[lo, hi), at most kLeafWords of them, on words: the
// row grows by a word for each factor.
BigInt leafProduct(const std::vector<uint64_t>& words, std::size_t lo, std::size_t hi) {
  BigInt r;
  r.limbs.resizeForOverwrite(2 * (hi - lo) + 2);
  Limb* row = r.limbs.data();
  kernels::storePair(row, 1);
  std::size_t n = 1;
  for (std::size_t i = lo; i < hi; ++i, ++n) {
    kernels::storePair(row + 2 * n, kernels::mulAddVWW(row, row, n, words[i], 0));
  }
  r.limbs.resize(2 * n);
  normalize(r);
  return r;
}

// The product of words[lo, hi) by a balanced tree.
BigInt productOf(const std::vector<uint64_t>& words, std::size_t lo, std::size_t hi) {
  if (hi - lo <= kLeafWords) return leafProduct(words, lo, hi);
  std::size_t mid = lo + (hi - lo) / 2;
  return productOf(words, lo, mid) * productOf(words, mid, hi);
}

// Collects factors into words, each the product of as many as fit.
class WordPacker {
 public:
  // Room for the words of `factors` factors below 2^bits each, asked for at
  // once.
  void reserve(uint64_t factors, uint64_t bits) {
    uint64_t perWord = 64 / std::max<uint64_t>(bits, 1);
    words_.reserve(static_cast<std::size_t>(factors / perWord + 1));
  }
  void add(uint64_t factor) {
    detail::DoubleWord product = detail::DoubleWord{current_} * factor;
    if (detail::highWord(product) != 0) {
      words_.push_back(current_);
      current_ = factor;
    } else {
      current_ = detail::lowWord(product);
    }
  }
  BigInt product() {
    if (current_ != 1) words_.push_back(current_);
    current_ = 1;
    return productOf(words_, 0, words_.size());
  }

 private:
  std::vector<uint64_t> words_;
  uint64_t current_ = 1;
};

// ∏ primes[i]^exponents[i], by the squarings over the exponents' bits.
BigInt productOfPowers(std::span<const uint64_t> primes, const std::vector<uint64_t>& exponents) {
  uint64_t all = 0;
  for (uint64_t e : exponents) all |= e;
  BigInt result = one, scratch;
  for (int bit = 63 - std::countl_zero(all | 1); bit >= 0; --bit) {
    WordPacker packer;
    for (std::size_t i = 0; i < primes.size(); ++i) {
      if (((exponents[i] >> bit) & 1) != 0) packer.add(primes[i]);
    }
    multiplication(scratch, result, result);
    multiplication(result, scratch, packer.product());
  }
  return result;
}

// floor(a / p) for a, p < 2^40, by p's reciprocal in doubles (a product
// in place of a division, which costs some tens of cycles): the estimate is
// within a unit, and the remainder's sign corrects it.
uint64_t quotient(uint64_t a, uint64_t p, double reciprocal) {
  auto q = static_cast<uint64_t>(static_cast<double>(a) * reciprocal);
  if (q * p > a) return q - 1;
  if ((q + 1) * p <= a) return q + 1;
  return q;
}

// The exponent of p in n!, for n < 2^40: Legendre's sum of floor(n / p^i).
uint64_t legendre(uint64_t n, uint64_t p) {
  double reciprocal = 1 / static_cast<double>(p);
  uint64_t e = 0;
  while (n >= p) {
    n = quotient(n, p, reciprocal);
    e += n;
  }
  return e;
}

// floor(a / p) for the increasing primes p above sqrt(a): the quotient only
// falls, by at most sqrt(a) steps over the whole walk, so that no step
// divides. Products stay below 2a, as consecutive primes are less than a
// factor 2 apart.
class FallingQuotient {
 public:
  FallingQuotient(uint64_t a, uint64_t firstPrime) : a_(a), q_(a / firstPrime) {}
  uint64_t at(uint64_t p) {
    while (q_ * p > a_) --q_;
    return q_;
  }

 private:
  uint64_t a_, q_;
};

// The index of the first prime above sqrt(a): the primes from there on
// divide a! at most once per multiple.
std::size_t firstAboveRoot(std::span<const uint64_t> primes, uint64_t a) {
  return static_cast<std::size_t>(
      std::partition_point(primes.begin(), primes.end(), [a](uint64_t p) { return p * p <= a; }) -
      primes.begin());
}

// exponents[i] += sign·(the exponent of primes[i] in a!), for increasing
// primes: Legendre's sum below sqrt(a), the single term floor(a/p) above.
void addLegendre(std::vector<uint64_t>& exponents, std::span<const uint64_t> primes, uint64_t a,
                 bool subtract) {
  std::size_t root = firstAboveRoot(primes, a);
  auto apply = [&](std::size_t i, uint64_t e) {
    exponents[i] = subtract ? exponents[i] - e : exponents[i] + e;
  };
  for (std::size_t i = 0; i < root; ++i) apply(i, legendre(a, primes[i]));
  if (root == primes.size()) return;
  FallingQuotient quotient(a, primes[root]);
  for (std::size_t i = root; i < primes.size() && primes[i] <= a; ++i) {
    apply(i, quotient.at(primes[i]));
  }
}

// The odd part of n!, and the exponent of 2 in it is n - popcount(n).
BigInt oddFactorial(uint64_t n) {
  PrimesUpTo sieved(n);
  std::span<const uint64_t> primes = sieved.odd();
  std::vector<uint64_t> exponents(primes.size());
  addLegendre(exponents, primes, n, false);
  return productOfPowers(primes, exponents);
}

// ----- Fibonacci and Lucas numbers on word vectors ---------------------------

// F(0..93) and L(0..92), the values that fit a word.
constexpr std::size_t kWordFibonacci = 93;
constexpr std::size_t kWordLucas = 92;

constexpr auto kFibonacci = [] {
  std::array<uint64_t, kWordFibonacci + 1> f{};
  f[1] = 1;
  for (std::size_t i = 2; i <= kWordFibonacci; ++i) f[i] = f[i - 1] + f[i - 2];
  return f;
}();

constexpr uint64_t wordLucas(uint64_t m) {
  return m == 0 ? 2
                : kFibonacci[static_cast<std::size_t>(m) + 1] +
                      kFibonacci[static_cast<std::size_t>(m) - 1];
}

// A bound on the words of F(m) and L(m) (both below 2^(0.6943·m + 1)), with
// room for the carry word a step writes above its operands.
std::size_t fibonacciWords(uint64_t m) { return static_cast<std::size_t>(m / 92) + 4; }

// A vector of words for the doubling steps: its limbs, sized once and not
// cleared (every word is written before it is read).
class Words {
 public:
  explicit Words(std::size_t words) : limbs_(new Limb[2 * words]) {}
  Limb* data() { return limbs_.get(); }
  const Limb* data() const { return limbs_.get(); }
  Word word(std::size_t i) const { return kernels::loadPair(limbs_.get() + 2 * i); }
  void setWord(std::size_t i, Word w) { kernels::storePair(limbs_.get() + 2 * i, w); }
  void swap(Words& other) noexcept { limbs_.swap(other.limbs_); }

 private:
  std::unique_ptr<Limb[]> limbs_;
};

// The scratch of the products and squares of operands up to `words` words.
Words productScratch(std::size_t words) { return Words(magnitude::scratchWords(words)); }

// The significant words of x[0..n), at least one.
std::size_t trimWords(const Words& x, std::size_t n) {
  while (n > 1 && x.word(n - 1) == 0) --n;
  return n;
}

// (F(m), F(m-1)) in a and b, len words each (b padded with zeros; a's top
// word is not zero), and the squares' storage.
class FibonacciPair {
 public:
  // The pair at k >= 1, by doubling from the word table at k's leading
  // bits, in vectors of `words` >= fibonacciWords(k) words.
  FibonacciPair(uint64_t k, std::size_t words)
      : a_(words), b_(words), p_(words), q_(words), scratch_(productScratch(words)) {
    int shift = 0;
    while ((k >> shift) > kWordFibonacci) ++shift;
    m_ = k >> shift;
    a_.setWord(0, kFibonacci[static_cast<std::size_t>(m_)]);
    b_.setWord(0, kFibonacci[static_cast<std::size_t>(m_) - 1]);
    for (int bit = shift - 1; bit >= 0; --bit) doubleTo(((k >> bit) & 1) != 0);
  }

  Words& f() { return a_; }
  Words& previous() { return b_; }
  std::size_t size() const { return len_; }
  Words& spare() { return p_; }
  Words& otherSpare() { return q_; }
  Limb* scratch() { return scratch_.data(); }

 private:
  // (F(m), F(m-1)) to (F(2m + plusOne), F(2m + plusOne - 1)), by the two
  // squares F(m)² and F(m-1)²:
  //   F(2m+1) = 4F(m)² - F(m-1)² + 2(-1)^m,
  //   F(2m-1) = F(m)² + F(m-1)²,
  //   F(2m)   = F(2m+1) - F(2m-1).
  void doubleTo(bool plusOne) {
    std::size_t n = 2 * len_;
    magnitude::squareWords(p_.data(), a_.data(), len_, scratch());
    magnitude::squareWords(q_.data(), b_.data(), len_, scratch());
    // b := F(2m-1), a := F(2m+1), each n + 1 words.
    b_.setWord(n, kernels::addVV(b_.data(), p_.data(), q_.data(), n, 0));
    Word top = kernels::shlVU(a_.data(), p_.data(), n, 2);
    top -= kernels::subVV(a_.data(), a_.data(), q_.data(), n, 0);
    a_.setWord(n, top);
    if (m_ % 2 == 0) {
      kernels::addVW(a_.data(), a_.data(), n + 1, 2);
    } else {
      kernels::subVW(a_.data(), a_.data(), n + 1, 2);
    }
    if (plusOne) {
      kernels::subVV(b_.data(), a_.data(), b_.data(), n + 1, 0);  // F(2m)
    } else {
      kernels::subVV(a_.data(), a_.data(), b_.data(), n + 1, 0);  // F(2m)
    }
    m_ = 2 * m_ + (plusOne ? 1 : 0);
    len_ = trimWords(a_, n + 1);
  }

  Words a_, b_, p_, q_;
  Words scratch_;
  uint64_t m_ = 0;
  std::size_t len_ = 1;
};

// A value of `words` words written by `write` straight into its storage,
// normalised.
template <class Write>
BigInt valueOfWords(std::size_t words, Write write) {
  BigInt r;
  r.limbs.resizeForOverwrite(2 * words);
  write(r.limbs.data());
  normalize(r);
  return r;
}

// z[0..n+1) := x[0..n)·c + y[0..n) for a small c.
void mulAddSmall(Words& z, const Words& x, Word c, const Words& y, std::size_t n) {
  Word top = kernels::mulAddVWW(z.data(), x.data(), n, c, 0);
  top += kernels::addVV(z.data(), z.data(), y.data(), n, 0);
  z.setWord(n, top);
}

// L(m)² - 2(-1)^m = L(2m), doubling the index `times` times from L(m) of
// len words in x: the last square goes into the value.
BigInt squareLucas(Words& x, std::size_t len, uint64_t m, int times, Limb* scratch, Words& y) {
  auto adjust = [](Limb* z, std::size_t n, bool mOdd) {
    if (mOdd) {
      kernels::addVW(z, z, n, 2);
    } else {
      kernels::subVW(z, z, n, 2);
    }
  };
  for (; times > 1; --times, m *= 2) {
    magnitude::squareWords(y.data(), x.data(), len, scratch);
    adjust(y.data(), 2 * len, m % 2 == 1);
    len = trimWords(y, 2 * len);
    x.swap(y);
  }
  return valueOfWords(2 * len, [&](Limb* z) {
    magnitude::squareWords(z, x.data(), len, scratch);
    adjust(z, 2 * len, m % 2 == 1);
  });
}

}  // namespace

BigInt factorial(Count count) {
  uint64_t n = count;
  checkArgument(n, kMaxFactorialArgument);
  if (n < 2) return one;
  return shl(oddFactorial(n), static_cast<int64_t>(n - static_cast<uint64_t>(std::popcount(n))));
}

BigInt doubleFactorial(Count count) {
  uint64_t n = count;
  checkArgument(n, kMaxFactorialArgument);
  if (n < 2) return one;
  if (n % 2 == 0) {
    // n!! = 2^h·h! with h = n/2: one shift for both powers of two.
    uint64_t h = n / 2;
    uint64_t twos = h + h - static_cast<uint64_t>(std::popcount(h));
    return h < 2 ? shl(one, static_cast<int64_t>(twos))
                 : shl(oddFactorial(h), static_cast<int64_t>(twos));
  }
  // n!! = n! / (2^m·m!) with m = (n - 1) / 2: the odd primes' exponents
  // are those of n! less those of m!.
  uint64_t m = (n - 1) / 2;
  PrimesUpTo sieved(n);
  std::span<const uint64_t> primes = sieved.odd();
  std::vector<uint64_t> exponents(primes.size());
  addLegendre(exponents, primes, n, false);
  addLegendre(exponents, primes, m, true);
  return productOfPowers(primes, exponents);
}

BigInt primorial(Count count) {
  uint64_t n = count;
  checkArgument(n, kMaxFactorialArgument);
  WordPacker packer;
  PrimesUpTo sieved(n);
  for (uint64_t p : sieved.all()) packer.add(p);
  return packer.product();
}

namespace {

// Up to this k a binomial coefficient is a running product; the value has
// at most k words, so the rows stay short.
constexpr uint64_t kRunningProductLimit = 128;
// A k below n / kShortRangeRatio takes the product of the range divided by
// k! rather than the exponents of every prime up to n.
constexpr uint64_t kShortRangeRatio = 128;

// The inverses of the odd numbers below the running product's limit, the
// odd parts of its denominators: the inverse of a product of them is the
// product of their inverses, so that no step computes one.
constexpr auto kOddInverses = [] {
  std::array<Word, kRunningProductLimit / 2> inverses{};
  for (std::size_t i = 0; i < inverses.size(); ++i)
    inverses[i] = kernels::inverseModWord(2 * i + 1);
  return inverses;
}();

// k! = odd·2^twos, for the k whose odd part fits a word (up to 25! / 2^22),
// with the odd part's inverse.
struct WordFactorial {
  Word odd, inverse;
  unsigned twos;
};
constexpr std::size_t kWordOddFactorials = 25;
constexpr auto kWordFactorials = [] {
  std::array<WordFactorial, kWordOddFactorials + 1> table{};
  table[0] = {1, 1, 0};
  for (std::size_t i = 1; i <= kWordOddFactorials; ++i) {
    auto t = static_cast<unsigned>(std::countr_zero(i));
    Word factor = i >> t;
    if (detail::highWord(detail::DoubleWord{table[i - 1].odd} * factor) != 0) throw "not a word";
    Word odd = table[i - 1].odd * factor;
    table[i] = {odd, kernels::inverseModWord(odd), table[i - 1].twos + t};
  }
  return table;
}();

// x[0..n) := x[0..n)·m / d for an odd d that divides the product, in one
// pass from the low word up: each product word, less the borrow of the
// quotient words below, times d's inverse is the quotient's word. Returns
// the quotient's words, at most n + 1 (x has room for them).
std::size_t multiplyDivideExactly(Limb* x, std::size_t n, Word m, Word d, Word inverse) {
  Word carry = 0, borrow = 0;
  auto step = [&](Word w) {
    Word q = (w - borrow) * inverse;
    borrow = detail::highWord(detail::DoubleWord{q} * d) + (w < borrow ? 1 : 0);
    return q;
  };
  for (std::size_t i = 0; i < n; ++i) {
    detail::DoubleWord product = detail::DoubleWord{kernels::loadPair(x + 2 * i)} * m + carry;
    carry = detail::highWord(product);
    kernels::storePair(x + 2 * i, step(detail::lowWord(product)));
  }
  Word top = step(carry);
  if (top == 0) return n;
  kernels::storePair(x + 2 * n, top);
  return n + 1;
}

// C(n, k) for k <= min(n/2, kRunningProductLimit) as (a + 1)···(a + k)
// divided by k!, a = n - k, on the value's own words: the numerators go in
// by words, each the product of as many as fit; the odd parts of the
// denominators are gathered the same way, and a word of them is divided
// out exactly, in the pass of the next numerator word, once the numerators
// multiplied in reach its last. The value stays an integer, a multiple of
// C(a + j, j) for the last denominator j divided out. The twos of k! go in
// one shift at the end.
BigInt binomialByRunningProduct(uint64_t n, uint64_t k) {
  uint64_t a = n - k;
  // Every value on the way is at most the product of the numerators so
  // far, below 2^(k·bits(n)), with a word for a step's top.
  auto words = static_cast<std::size_t>(k * static_cast<uint64_t>(std::bit_width(n)) / 64 + 2);
  BigInt r;
  r.limbs.resizeForOverwrite(2 * words);
  Limb* x = r.limbs.data();
  kernels::storePair(x, 1);
  std::size_t len = 1;
  Word numerator = 1;
  auto multiplyNumerator = [&](Word factor) {
    detail::DoubleWord product = detail::DoubleWord{numerator} * factor;
    if (detail::highWord(product) != 0) {
      Word top = kernels::mulAddVWW(x, x, len, numerator, 0);
      if (top != 0) kernels::storePair(x + 2 * len++, top);
      numerator = factor;
    } else {
      numerator = detail::lowWord(product);
    }
  };
  Word denominator, inverse;
  uint64_t twos;
  if (k <= kWordOddFactorials) {
    // The odd part of k! is one word, divided out at the end. The words of
    // numerators take as many as bits(n) allow, so that each is made
    // without waiting for the value's rows, and the first is the value.
    auto perWord = static_cast<uint64_t>(64 / std::bit_width(n));
    auto wordFrom = [&](uint64_t i) {
      Word w = a + i;
      for (uint64_t j = i + 1; j < i + perWord && j <= k; ++j) w *= a + j;
      return w;
    };
    kernels::storePair(x, wordFrom(1));
    for (uint64_t i = 1 + perWord; i <= k; i += perWord) {
      Word w = wordFrom(i);
      if (i + perWord > k) {
        numerator = w;  // the last, multiplied in with the division
      } else {
        Word top = kernels::mulAddVWW(x, x, len, w, 0);
        if (top != 0) kernels::storePair(x + 2 * len++, top);
      }
    }
    const WordFactorial& factorial = kWordFactorials[static_cast<std::size_t>(k)];
    denominator = factorial.odd;
    inverse = factorial.inverse;
    twos = factorial.twos;
  } else {
    denominator = inverse = 1;
    twos = 0;
    for (uint64_t i = 1; i <= k; ++i) {
      auto t = static_cast<unsigned>(std::countr_zero(i));
      twos += t;
      Word odd = i >> t;
      if (detail::highWord(detail::DoubleWord{denominator} * odd) != 0) {
        // The numerators up to i - 1 are in once this one is.
        len = multiplyDivideExactly(x, len, numerator, denominator, inverse);
        numerator = denominator = inverse = 1;
      }
      denominator *= odd;
      inverse *= kOddInverses[static_cast<std::size_t>(odd / 2)];
      multiplyNumerator(a + i);
    }
  }
  len = multiplyDivideExactly(x, len, numerator, denominator, inverse);
  auto wordShift = static_cast<std::size_t>(twos / 64);
  len -= wordShift;
  kernels::shrVU(x, x + 2 * wordShift, len, static_cast<unsigned>(twos % 64));
  r.limbs.resize(2 * len);
  normalize(r);
  return r;
}

}  // namespace

BigInt binomial(Count top, Count bottom) {
  uint64_t n = top, k = bottom;
  if (k > n) return zero;
  k = std::min(k, n - k);
  if (k == 0) return one;
  checkArgument(k, kMaxFactorialArgument);
  if (k <= kRunningProductLimit) return binomialByRunningProduct(n, k);
  if (k < n / kShortRangeRatio) {
    // A short range of a long one, where the exponents of every prime up
    // to n would cost more than the division: (n - k + 1)···n / k!.
    auto bits = static_cast<uint64_t>(std::bit_width(n));
    checkArgument(k * bits, kMaxValueBits);  // the numerator's bits
    WordPacker numerator;
    numerator.reserve(k, bits);
    for (uint64_t i = n - k + 1; i <= n && i != 0; ++i) numerator.add(i);
    return divExact(numerator.product(), factorial(k));
  }
  PrimesUpTo sieved(n);
  std::span<const uint64_t> primes = sieved.all();
  std::vector<uint64_t> exponents(primes.size());
  // Kummer: the exponent of p is the number of carries when k and n - k
  // are added in base p. Below sqrt(n) by Legendre's sums; above it the
  // only carry is out of the lowest digit, made when k mod p > n mod p;
  // with k <= n/2 a p above n/2 makes none, and one above n - k divides
  // the numerator alone, once.
  std::size_t root = firstAboveRoot(primes, n);
  for (std::size_t i = 0; i < root; ++i) {
    uint64_t p = primes[i];
    exponents[i] = legendre(n, p) - legendre(k, p) - legendre(n - k, p);
  }
  if (root < primes.size()) {
    FallingQuotient ofN(n, primes[root]), ofK(k, primes[root]);
    for (std::size_t i = root; i < primes.size(); ++i) {
      uint64_t p = primes[i];
      if (p > n - k) {
        exponents[i] = 1;
      } else if (p <= n / 2) {
        exponents[i] = k - ofK.at(p) * p > n - ofN.at(p) * p ? 1 : 0;
      }
    }
  }
  return productOfPowers(primes, exponents);
}

BigInt fibonacci(Count count) {
  uint64_t n = count;
  checkArgument(n, kMaxFibonacciArgument);
  if (n <= kWordFibonacci) return fromWord(kFibonacci[static_cast<std::size_t>(n)]);
  // The last step by one product from (F(k), F(k-1)), k = n / 2:
  //   F(2k)   = F(k)·(F(k) + 2F(k-1)),
  //   F(2k+1) = (2F(k) + F(k-1))·(2F(k) - F(k-1)) + 2(-1)^k.
  uint64_t k = n / 2;
  FibonacciPair pair(k, fibonacciWords(k));
  std::size_t len = pair.size();
  const Words& f = pair.f();
  const Words& previous = pair.previous();
  Words& u = pair.spare();
  if (n % 2 == 0) {
    mulAddSmall(u, previous, 2, f, len);  // L(k)
    return valueOfWords(2 * len + 1, [&](Limb* z) {
      magnitude::multiplyWords(z, u.data(), len + 1, f.data(), len, pair.scratch());
    });
  }
  Words& v = pair.otherSpare();
  mulAddSmall(u, f, 2, previous, len);
  Word top = kernels::shlVU(v.data(), f.data(), len, 1);
  top -= kernels::subVV(v.data(), v.data(), previous.data(), len, 0);
  v.setWord(len, top);
  return valueOfWords(2 * len + 2, [&](Limb* z) {
    magnitude::multiplyWords(z, u.data(), len + 1, v.data(), len + 1, pair.scratch());
    if (k % 2 == 0) {
      kernels::addVW(z, z, 2 * len + 2, 2);
    } else {
      kernels::subVW(z, z, 2 * len + 2, 2);
    }
  });
}

BigInt lucas(Count count) {
  uint64_t n = count;
  checkArgument(n, kMaxFibonacciArgument);
  if (n <= kWordLucas) return fromWord(wordLucas(n));
  // n = 2^t·o for an odd o: L(o), then t squares L(2m) = L(m)² - 2(-1)^m.
  int t = std::countr_zero(n);
  uint64_t o = n >> t;
  if (o <= kWordLucas) {
    // Start from the largest L(o·2^s) that fits a word.
    while (o * 2 <= kWordLucas) {
      o *= 2;
      --t;
    }
    Words x(fibonacciWords(n)), y(fibonacciWords(n));
    Words scratch = productScratch(fibonacciWords(n));
    x.setWord(0, wordLucas(o));
    return squareLucas(x, 1, o, t, scratch.data(), y);
  }
  // L(2k+1) = L(k)·L(k+1) - (-1)^k from (F(k), F(k-1)): L(k) = F(k) +
  // 2F(k-1) and L(k+1) = 3F(k) + F(k-1).
  uint64_t k = o / 2;
  // The pair's vectors are sized for the squares that follow.
  FibonacciPair pair(k, fibonacciWords(n));
  std::size_t len = pair.size();
  Words& u = pair.spare();
  Words& v = pair.otherSpare();
  mulAddSmall(u, pair.previous(), 2, pair.f(), len);
  mulAddSmall(v, pair.f(), 3, pair.previous(), len);
  auto odd = [&](Limb* z) {
    magnitude::multiplyWords(z, u.data(), len + 1, v.data(), len + 1, pair.scratch());
    if (k % 2 == 0) {
      kernels::subVW(z, z, 2 * len + 2, 1);
    } else {
      kernels::addVW(z, z, 2 * len + 2, 1);
    }
  };
  if (t == 0) return valueOfWords(2 * len + 2, odd);
  Words& x = pair.f();  // F(k) is spent once L(k) and L(k+1) are made
  odd(x.data());
  return squareLucas(x, trimWords(x, 2 * len + 2), o, t, pair.scratch(), pair.previous());
}

}  // namespace bigints
