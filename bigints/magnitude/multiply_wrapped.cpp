// Products modulo B^N - 1 by the number-theoretic transform (magnitude/ntt.h).
//
// A product modulo B^N - 1 (B = 2^64) is the cyclic convolution itself,
// without the zero padding: with coefficients of b bits and L·b = 64·N,
// the term of 2^(b·(i+L)) that the convolution folds onto 2^(b·i) is the
// same modulo 2^(b·L) - 1 = B^N - 1, and the coefficients, added at their
// bit offsets, are folded the same way: the words past the top and the
// carries out of it go in again at the bottom. For a given N the plan
// takes the cheapest pair of P and L for which some b within the bound of
// a product (multiply_ntt.cpp) gives L·b = 64·N' for an N' >= N; b is any
// length here, not only the longest, so N' is seldom more than a few words
// above N. A convolution of
// length L has sums of at most L products as coefficients, as a product of
// length L does, so the same bound on b holds. When the product is below
// B^N, nothing folds and it comes out whole.
//
// Working memory: a product modulo B^N - 1 takes (P + 3)·L words, (P +
// 2)·L by a kept transform, which takes P·L; less by what the product's
// own N words hold of the table and y's transform. With the primes side
// by side (tasks, from kParallelTransformWords points on), 4P·L and 3P·L.
#include <algorithm>
#include <cstring>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/multiply_large.h"
#include "bigints/magnitude/ntt.h"

namespace bigints::magnitude {

namespace {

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
  auto primes = static_cast<std::size_t>(primes_);
  if (!prepared_) prepared_ = newWords(primes * n);
  bool sideBySide = primesSideBySide(n);
  WorkingMemory memory((sideBySide ? primes : 1) * 2 * n);
  auto onePrime = [&](std::size_t i, Word* table) {
    Word* transformed = prepared_.get() + i * n;
    const Transform t(kPrimes[i], k_, table);
    readCoefficients(transformed, t, y, yn, bits_);
    t.forward(transformed);
  };
  if (sideBySide) {
    tasks::forEach(primes, [&](std::size_t i) { onePrime(i, memory.data() + i * 2 * n); });
    return;
  }
  for (std::size_t i = 0; i < primes; ++i) onePrime(i, memory.data());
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
// offsets modulo B^N - 1. Until then r is free, and its N words, at least
// L with coefficients of a word or more, hold what fits of y's transform
// and the table (PrimeArrays).
void WrapProduct::product(Limb* r, const Limb* x, std::size_t xn, const Limb* y,
                          std::size_t yn) const {
  std::size_t n = std::size_t{1} << k_;
  auto primes = static_cast<std::size_t>(primes_);
  bool sideBySide = primesSideBySide(n);
  const PrimeArrays arrays(sideBySide ? ProductRoom() : ProductRoom(r, words_), n, y != nullptr);
  std::size_t own = arrays.blockWords();  // a prime's table, and y's transform
  std::size_t tables = (sideBySide ? primes : 1) * own;
  WorkingMemory memory(tables + primes * n);
  Word* residues[kMaxPrimes] = {};
  for (std::size_t i = 0; i < primes; ++i) residues[i] = memory.data() + tables + i * n;
  auto onePrime = [&](std::size_t i, Word* block) {
    const Transform t(kPrimes[i], k_, arrays.table(block));
    readCoefficients(residues[i], t, x, xn, bits_);
    t.forward(residues[i]);
    if (y != nullptr) {
      Word* other = arrays.other(block);
      readCoefficients(other, t, y, yn, bits_);
      t.forward(other);
      t.multiplyPoints(residues[i], other);
    } else {
      t.multiplyPoints(residues[i], prepared_.get() + i * n);
    }
    t.inverse(residues[i]);
  };
  if (sideBySide) {
    tasks::forEach(primes, [&](std::size_t i) { onePrime(i, memory.data() + i * own); });
  } else {
    for (std::size_t i = 0; i < primes; ++i) onePrime(i, memory.data());
  }
  clearWords(r, words_);
  addCoefficients(r, words_, 0, residues, primes_, n, bits_, true);
}

}  // namespace bigints::magnitude
