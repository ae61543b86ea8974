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
// work. The power of two of a factorial is a shift at the end.
//
// Fibonacci numbers by doubling from (F(k), F(k-1)), two squarings a bit:
// F(2k+1) = 4F(k)² - F(k-1)² + 2(-1)^k, F(2k-1) = F(k)² + F(k-1)² and
// F(2k) = F(2k+1) - F(2k-1); the last step takes one product instead,
// F(2k) = F(k)·(F(k) + 2F(k-1)) or F(2k+1) = (2F(k) + F(k-1))·(2F(k) -
// F(k-1)) + 2(-1)^k. Lucas numbers from the same pair: L(k) = F(k) +
// 2F(k-1), L(k+1) = 3F(k) + F(k-1), L(2k) = L(k)² - 2(-1)^k and L(2k+1) =
// L(k)·L(k+1) - (-1)^k; an even n squares L(n/2).
//
// Arguments whose value no memory could hold (a factorial of 2^40 has 2^45
// bits) raise std::bad_alloc before any work.
#include <algorithm>
#include <bit>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "bigints/face/values.h"
#include "bigints/kernels/kernels.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace bigints {

using detail::Limb;
using face::fromWord;

namespace {

// Past these the value has more than 2^44 bits.
constexpr uint64_t kMaxFactorialArgument = uint64_t{1} << 40;
constexpr uint64_t kMaxFibonacciArgument = uint64_t{1} << 45;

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
      own_ = sievePrimes(n);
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

// The odd part of n!, and the exponent of 2 in it is n - popcount(n).
BigInt oddFactorial(uint64_t n) {
  PrimesUpTo sieved(n);
  std::span<const uint64_t> primes = sieved.odd();
  std::vector<uint64_t> exponents(primes.size());
  for (std::size_t i = 0; i < primes.size(); ++i) exponents[i] = legendre(n, primes[i]);
  return productOfPowers(primes, exponents);
}

// (F(k), F(k-1)) for k >= 1.
std::pair<BigInt, BigInt> fibonacciPair(uint64_t k) {
  int top = 63 - std::countl_zero(k);
  // Start from the leading bits, up to 2^6, on words.
  int start = std::max(0, top - 5);
  uint64_t m = k >> start;
  uint64_t f = 1, previous = 0;  // F(1), F(0)
  for (uint64_t i = 1; i < m; ++i) {
    uint64_t next = f + previous;
    previous = f;
    f = next;
  }
  BigInt fk = fromWord(f), fk1 = fromWord(previous);
  for (int bit = start - 1; bit >= 0; --bit) {
    BigInt a = fk * fk, b = fk1 * fk1;
    BigInt odd = shl(a, 2) - b;  // F(2m+1) - 2(-1)^m
    if ((m & 1) != 0) {
      odd -= 2;
    } else {
      odd += 2;
    }
    BigInt below = a + b;       // F(2m-1)
    BigInt even = odd - below;  // F(2m)
    if (((k >> bit) & 1) != 0) {
      fk = std::move(odd);
      fk1 = std::move(even);
      m = 2 * m + 1;
    } else {
      fk = std::move(even);
      fk1 = std::move(below);
      m = 2 * m;
    }
  }
  return {std::move(fk), std::move(fk1)};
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
  if (n % 2 == 0) return shl(factorial(n / 2), static_cast<int64_t>(n / 2));
  // n!! = n! / (2^m·m!) with m = (n - 1) / 2: the odd primes' exponents
  // are those of n! less those of m!.
  uint64_t m = (n - 1) / 2;
  PrimesUpTo sieved(n);
  std::span<const uint64_t> primes = sieved.odd();
  std::vector<uint64_t> exponents(primes.size());
  for (std::size_t i = 0; i < primes.size(); ++i)
    exponents[i] = legendre(n, primes[i]) - legendre(m, primes[i]);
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

BigInt binomial(Count top, Count bottom) {
  uint64_t n = top, k = bottom;
  if (k > n) return zero;
  k = std::min(k, n - k);
  if (k == 0) return one;
  checkArgument(k, kMaxFactorialArgument);
  constexpr uint64_t kSieveLimit = uint64_t{1} << 28;
  if (n > kSieveLimit) {
    // A short product over a long range: (n - k + 1)···n / k!.
    std::vector<uint64_t> factors;
    factors.reserve(static_cast<std::size_t>(k));
    for (uint64_t i = n - k + 1; i <= n && i != 0; ++i) factors.push_back(i);
    return divExact(productOf(factors, 0, factors.size()), factorial(k));
  }
  PrimesUpTo sieved(n);
  std::span<const uint64_t> primes = sieved.all();
  std::vector<uint64_t> exponents(primes.size());
  for (std::size_t i = 0; i < primes.size(); ++i) {
    // With k <= n/2: a p above n - k divides the numerator once and the
    // denominator not at all; one in (n/2, n - k] divides both once.
    uint64_t p = primes[i];
    if (p > n - k) {
      exponents[i] = 1;
    } else if (p > n / 2) {
      exponents[i] = 0;
    } else {
      exponents[i] = legendre(n, p) - legendre(k, p) - legendre(n - k, p);
    }
  }
  return productOfPowers(primes, exponents);
}

BigInt fibonacci(Count count) {
  uint64_t n = count;
  checkArgument(n, kMaxFibonacciArgument);
  if (n < 2) return fromWord(n);
  auto [f, previous] = fibonacciPair(n / 2);  // F(k), F(k-1), k = n / 2
  if (n % 2 == 0) return f * (f + shl(previous, 1));
  BigInt value = (shl(f, 1) + previous) * (shl(f, 1) - previous);
  if ((n / 2) % 2 == 0) return value + 2;
  return value - 2;
}

BigInt lucas(Count count) {
  uint64_t n = count;
  checkArgument(n, kMaxFibonacciArgument);
  if (n == 0) return fromWord(2);
  if (n == 1) return one;
  if (n % 2 == 0 && n > 2) {
    // L(2k) = L(k)² - 2(-1)^k: one squaring for each trailing zero bit.
    BigInt half = lucas(n / 2);
    return (n / 2) % 2 == 1 ? half * half + 2 : half * half - 2;
  }
  uint64_t k = n / 2;
  auto [f, previous] = fibonacciPair(k);
  BigInt lk = f + shl(previous, 1);
  bool kOdd = k % 2 == 1;
  if (n % 2 == 0) return kOdd ? lk * lk + 2 : lk * lk - 2;
  BigInt next = f * 3 + previous;
  return kOdd ? lk * next + 1 : lk * next - 1;
}

}  // namespace bigints
