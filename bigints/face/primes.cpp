// The next and the previous prime: a sieve over a window of odd candidates,
// then isProbablePrime on the ones it leaves.
//
// The window holds W odd candidates c ± 2i next to x. For each odd prime q
// of a table up to 2^16 (fewer for short x, where a test costs less than
// the remainders), c mod q gives the candidates that q divides, every q-th
// from the first; the remainders are taken two primes at a time, by their
// product, which fits a limb. Of the candidates left, as the sieve removes
// those with a factor up to its limit, about 1.1 / ln(limit) on average are
// tested, the first prime found ends the search; none found moves the
// window on. A candidate equal to a sieving prime is not struck out.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "bigints/face/values.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace bigints {

using face::remainderByLimb;

namespace {

constexpr uint32_t kSieveLimit = 1 << 16;

// The odd primes below kSieveLimit.
const std::vector<uint32_t>& sievingPrimes() {
  static const std::vector<uint32_t> primes = [] {
    std::vector<uint32_t> result;
    std::vector<bool> composite(kSieveLimit);
    for (uint32_t i = 3; i < kSieveLimit; i += 2) {
      if (composite[i]) continue;
      result.push_back(i);
      for (uint64_t j = uint64_t{i} * i; j < kSieveLimit; j += 2 * i) composite[j] = true;
    }
    return result;
  }();
  return primes;
}

// Candidates c + direction·2i for i < window, c odd, above 2. Marks those a
// sieving prime below the limit divides (and is not equal to).
std::vector<bool> sieve(const BigInt& c, int direction, std::size_t window, uint32_t limit) {
  std::vector<bool> struck(window);
  const std::vector<uint32_t>& primes = sievingPrimes();
  bool small = c < static_cast<int32_t>(kSieveLimit) + static_cast<int32_t>(2 * window);
  for (std::size_t j = 0; j < primes.size() && primes[j] < limit; j += 2) {
    bool pair = j + 1 < primes.size() && primes[j + 1] < limit;
    uint32_t product = pair ? primes[j] * primes[j + 1] : primes[j];
    uint32_t both = remainderByLimb(c, product);
    for (std::size_t k = j; k < j + (pair ? 2 : 1); ++k) {
      uint32_t q = primes[k], r = both % q;
      // c + 2i·direction = 0 mod q: i = -r·direction / 2 mod q.
      uint64_t half = (q + 1) / 2;
      uint64_t target = direction > 0 ? (q - r) % q : r;
      auto first = static_cast<std::size_t>(target * half % q);
      for (std::size_t i = first; i < window; i += q) struck[i] = true;
      if (small && first < window) {
        // Unstrike q itself when it is a candidate.
        BigInt candidate = direction > 0 ? c + 2 * static_cast<int64_t>(first)
                                         : c - 2 * static_cast<int64_t>(first);
        if (candidate == q) struck[first] = false;
      }
    }
  }
  return struck;
}

// The sieve's reach: primes up to about 64 times the bit length.
uint32_t sieveLimitFor(const BigInt& x) {
  int64_t bits = bitLength(x);
  return static_cast<uint32_t>(std::clamp<int64_t>(64 * bits, 256, kSieveLimit));
}

std::size_t windowFor(const BigInt& x) {
  return static_cast<std::size_t>(std::max<int64_t>(64, bitLength(x)));
}

}  // namespace

BigInt nextPrime(const BigInt& x) {
  if (x < 2) return initBigInt(int32_t{2});
  BigInt c = x + 1;
  if (c == 2) return c;
  if (c.limbs.data()[0] % 2 == 0) c += 1;
  std::size_t window = windowFor(c);
  uint32_t limit = sieveLimitFor(c);
  for (;;) {
    std::vector<bool> struck = sieve(c, 1, window, limit);
    for (std::size_t i = 0; i < window; ++i) {
      if (struck[i]) continue;
      BigInt candidate = c + 2 * static_cast<int64_t>(i);
      if (isProbablePrime(candidate)) return candidate;
    }
    c += 2 * static_cast<int64_t>(window);
  }
}

BigInt prevPrime(const BigInt& x) {
  if (x <= 2) throw std::domain_error("prevPrime: there is no prime below 2");
  if (x == 3) return initBigInt(int32_t{2});
  BigInt c = x - 1;
  if (c.limbs.data()[0] % 2 == 0) c -= 1;
  std::size_t window = windowFor(c);
  uint32_t limit = sieveLimitFor(c);
  for (;;) {
    // Candidates stay at 3 or above.
    std::size_t reach = c < static_cast<int64_t>(2 * window + 3)
                            ? static_cast<std::size_t>(toInt64(c - 3) / 2 + 1)
                            : window;
    std::vector<bool> struck = sieve(c, -1, reach, limit);
    for (std::size_t i = 0; i < reach; ++i) {
      if (struck[i]) continue;
      BigInt candidate = c - 2 * static_cast<int64_t>(i);
      if (isProbablePrime(candidate)) return candidate;
    }
    if (reach < window) return initBigInt(int32_t{2});
    c -= 2 * static_cast<int64_t>(window);
  }
}

}  // namespace bigints
