// The number-theoretic functions of bigints/numeric.h.
//
// powMod reduces the base into [0, |m|) and, for an odd modulus, runs the
// sliding-window power on Montgomery residues (face/montgomery.h); an
// even modulus runs it on its odd part, the power modulo its factor 2^k
// beside it, and joins the two by the Chinese remainder theorem. A negative
// exponent first replaces
// the base by its inverse, which invMod takes from the cofactor of the gcd
// (value/gcd_cofactor.cpp).
//
// isProbablePrime divides by the primes up to a bound that grows with the
// candidate (300 to 16384), then runs a strong probable-prime test to base
// 2 and a strong Lucas test with Selfridge's parameters (D the first of 5,
// -7, 9, -11, ... with Jacobi symbol (D/n) = -1, P = 1, Q = (1 - D)/4),
// both on Montgomery residues. The Lucas sequence is climbed through V
// alone: V(2k) = V(k)² - 2Q^k and V(2k+1) = V(k)·V(k+1) - P·Q^k, with U(d)
// = 0 exactly when 2V(d+1) = P·V(d), as D is prime to n: three Montgomery
// products a bit (two for Q = -1, whose powers are ±1), the products by the
// small Q taken by doubling and adding.
// No composite below 2^64 passes both tests.
#include "bigints/numeric.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <stdexcept>
#include <vector>

#include "bigints/face/montgomery.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/number_theory.h"
#include "bigints/magnitude/thresholds.h"
#include "bigints/operators.h"
#include "bigints/value/gcd_cofactor.h"

namespace bigints {

namespace {

using detail::Limb;
using detail::Word;

std::size_t significantSize(const BigInt& a) {
  std::size_t n = a.limbs.size();
  while (n > 0 && a.limbs.data()[n - 1] == 0) --n;
  return n;
}

bool isBelowZero(const BigInt& a) { return a.negative && !isZero(a); }

bool isOdd(const BigInt& a) { return !a.limbs.empty() && (a.limbs.data()[0] & 1) != 0; }

// The floored remainder modulo m > 0, so in [0, m).
BigInt reduced(const BigInt& a, const BigInt& m) { return bigints::mod(a, m); }

// |a| mod d for a word d.
uint32_t remainderByWord(const BigInt& a, uint32_t d) {
  uint64_t r = 0;
  for (std::size_t i = a.limbs.size(); i-- > 0;) r = ((r << 32) | a.limbs.data()[i]) % d;
  return static_cast<uint32_t>(r);
}

}  // namespace

// ----- Powers ----------------------------------------------------------------

BigInt pow(const BigInt& base, Count count) {
  uint64_t exponent = count;
  BigInt result = one;
  for (int i = 63 - std::countl_zero(exponent | 1); i >= 0; --i) {
    result = result * result;
    if (((exponent >> i) & 1) != 0) result = result * base;
  }
  return result;
}

namespace {

// The window of the sliding-window power for an exponent of `bits` bits:
// 2^(w-1) odd powers kept, about bits/(w+1) products beside the squares.
int windowBits(int64_t bits) { return bits <= 64 ? 3 : bits <= 512 ? 4 : bits <= 4096 ? 5 : 6; }

// base^exponent for 0 <= base < m, exponent > 0, with every product
// reduced modulo m by reduce: the sliding window from the top bit.
template <class Reduce>
BigInt slidingWindowPower(const BigInt& base, const BigInt& exponent, const Reduce& reduce) {
  int64_t top = bitLength(exponent) - 1;
  int w = windowBits(top + 1);
  // odd[i] = base^(2i+1) mod m.
  std::vector<BigInt> odd(std::size_t{1} << (w - 1));
  odd[0] = base;
  BigInt square = reduce(base * base);
  for (std::size_t i = 1; i < odd.size(); ++i) odd[i] = reduce(odd[i - 1] * square);
  BigInt result = one;
  bool started = false;
  for (int64_t i = top; i >= 0;) {
    if (!testBit(exponent, i)) {
      result = reduce(result * result);
      --i;
      continue;
    }
    // The longest window of at most w bits from bit i down that ends in a 1.
    int64_t low = std::max<int64_t>(i - w + 1, 0);
    while (!testBit(exponent, low)) ++low;
    std::size_t value = 0;
    for (int64_t j = i; j >= low; --j) value = 2 * value + (testBit(exponent, j) ? 1 : 0);
    if (started) {
      for (int64_t j = i; j >= low; --j) result = reduce(result * result);
      result = reduce(result * odd[value / 2]);
    } else {
      result = odd[value / 2];
      started = true;
    }
    i = low - 1;
  }
  return result;
}

// base^exponent mod m for 0 <= base < m, m > 1, exponent > 0, every product
// reduced with mod.
BigInt powerByDivision(const BigInt& base, const BigInt& exponent, const BigInt& m) {
  return slidingWindowPower(base, exponent, [&m](const BigInt& x) { return reduced(x, m); });
}

}  // namespace

namespace {

// The low word of |a|.
uint64_t lowWordOf(const BigInt& a) { return detail::wordAt(a.limbs.data(), a.limbs.size(), 0); }

// base^exponent mod 2^64 on machine words. An odd base has an order that
// divides 2^62, so the exponent's low 62 bits give the same power; an even
// base has a power of at least 2^exponent, zero from the exponent 64 on.
uint64_t powerModWord(uint64_t base, const BigInt& exponent) {
  uint64_t e = lowWordOf(exponent);
  if (base % 2 == 0) {
    if (bitLength(exponent) > 6) return 0;
  } else {
    e &= (uint64_t{1} << 62) - 1;
  }
  uint64_t result = 1;
  for (; e != 0; e >>= 1, base *= base) {
    if ((e & 1) != 0) result *= base;
  }
  return result;
}

// base^exponent mod 2^k, exponent > 0, by division for a k above a word:
// the exponent of an odd base reduced modulo 2^(k-2), the order of the odd
// residues, and zero for an even base from the exponent k on.
BigInt powerModPowerOfTwo(const BigInt& base, const BigInt& exponent, int64_t k) {
  BigInt powerOfTwo = shl(one, k);
  if (!isOdd(base)) {
    if (!(exponent < k)) return zero;
    return powerByDivision(reduced(base, powerOfTwo), exponent, powerOfTwo);
  }
  BigInt e = reduced(exponent, shl(one, k - 2));
  if (isZero(e)) return one;
  return powerByDivision(reduced(base, powerOfTwo), e, powerOfTwo);
}

// base^exponent mod m for 0 <= base < m, m = odd·2^k even, exponent > 0:
// the power modulo the odd part on Montgomery residues, the power modulo
// 2^k on words (by division for a k above a word), joined by the Chinese
// remainder theorem: x = h + odd·t with t = (l - h)·odd^-1 mod 2^k is h
// modulo odd and l modulo 2^k, and below odd·2^k.
BigInt powerOfEvenModulus(const BigInt& base, const BigInt& exponent, const BigInt& m) {
  int64_t k = countTrailingZeroBits(m);
  BigInt odd = shr(m, k);
  if (k > 64) {
    BigInt powerOfTwo = shl(one, k);
    BigInt low = powerModPowerOfTwo(base, exponent, k);
    if (odd == 1) return low;
    detail::Modulus residues(odd);
    BigInt high = detail::power(reduced(base, odd), exponent, residues);
    BigInt t = reduced((low - high) * *invMod(odd, powerOfTwo), powerOfTwo);
    return high + odd * t;
  }
  uint64_t mask = k == 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1;
  uint64_t low = powerModWord(lowWordOf(base), exponent) & mask;
  if (odd == 1) return initBigInt(low);
  detail::Modulus residues(odd);
  BigInt high = detail::power(reduced(base, odd), exponent, residues);
  uint64_t t = (low - lowWordOf(high)) * kernels::inverseModWord(lowWordOf(odd)) & mask;
  return high + odd * initBigInt(t);
}

}  // namespace

BigInt powMod(const BigInt& base, const BigInt& exponent, const BigInt& modulus) {
  if (isZero(modulus)) raiseDivByZeroDefect();
  BigInt m = abs(modulus);
  if (m == 1) return zero;
  BigInt b = reduced(base, m);
  BigInt e = abs(exponent);
  if (isBelowZero(exponent)) {
    std::optional<BigInt> inverse = invMod(b, m);
    if (!inverse) throw std::domain_error("powMod: the base has no inverse modulo the modulus");
    b = std::move(*inverse);
  }
  if (isZero(e)) return one;
  if (!isOdd(m)) return powerOfEvenModulus(b, e, m);
  detail::Modulus residues(m);
  return detail::power(b, e, residues);
}

std::optional<BigInt> invMod(const BigInt& a, const BigInt& m) {
  if (isZero(m)) raiseDivByZeroDefect();
  BigInt modulus = abs(m);
  normalize(modulus);
  if (modulus == 1) return zero;
  BigInt r = reduced(a, modulus);
  if (isZero(r)) return std::nullopt;
  detail::GcdCofactor g = detail::gcdWithCofactor(r, modulus);
  if (!(g.gcd == 1)) return std::nullopt;
  // |s| <= m, and s is neither 0 nor ±m, which are not inverses modulo m > 1.
  BigInt& s = g.cofactor;
  return isBelowZero(s) ? s + modulus : std::move(s);
}

BigInt lcm(const BigInt& a, const BigInt& b) {
  if (isZero(a) || isZero(b)) return zero;
  BigInt q, r;
  unsignedDivRem(q, r, a, gcd(a, b));
  BigInt result = q * b;
  result.negative = false;
  return result;
}

// ----- Primality -------------------------------------------------------------------

namespace {

// The primes below kPrimeBound, which isProbablePrime divides by first, as
// many as trialBound says for the candidate's size.
constexpr uint32_t kPrimeBound = 1 << 14;

constexpr bool isSmallPrime(uint32_t p) {
  if (p < 2) return false;
  for (uint32_t d = 2; d * d <= p; ++d) {
    if (p % d == 0) return false;
  }
  return true;
}

constexpr std::size_t countSmallPrimes() {
  std::size_t count = 0;
  for (uint32_t p = 2; p < kPrimeBound; ++p) count += isSmallPrime(p) ? 1 : 0;
  return count;
}

constexpr auto kSmallPrimes = [] {
  std::array<uint32_t, countSmallPrimes()> primes{};
  std::size_t i = 0;
  for (uint32_t p = 2; p < kPrimeBound; ++p) {
    if (isSmallPrime(p)) primes[i++] = p;
  }
  return primes;
}();
constexpr uint32_t kTrialLimit = kSmallPrimes.back();

// The largest prime to divide a candidate of `bits` bits by: a product of
// primes filling a word costs one pass over the candidate, and each prime
// rejects a share of the composites that would otherwise take a modular
// power, whose cost grows with the square of the length and the length.
// 6·bits, measured with bench/workloads on random odd candidates of 1024
// and 2048 bits, saves a third of the time of primes below 300, and no
// fewer than those.
uint32_t trialBound(int64_t bits) {
  return static_cast<uint32_t>(std::clamp<int64_t>(6 * bits, 300, kPrimeBound));
}

// |a| mod d for a 64-bit d > 0: a word at a time from the top, by d shifted
// to a set top bit and its reciprocal (the dividend shifted with it on the
// fly), the remainder shifted back at the end.
uint64_t remainderByWord64(const BigInt& a, uint64_t d) {
  std::size_t n = significantSize(a);
  if (n == 0) return 0;
  auto s = static_cast<unsigned>(std::countl_zero(d));
  uint64_t dn = d << s, v = kernels::reciprocalW(dn);
  const uint32_t* x = a.limbs.data();
  std::size_t words = (n + 1) / 2;
  uint64_t high = detail::wordAt(x, n, words - 1);
  uint64_t r = s == 0 ? 0 : high >> (64 - s);  // below 2^s <= dn
  for (std::size_t i = words; i-- > 0;) {
    uint64_t low = i > 0 ? detail::loadPair(x + 2 * (i - 1)) : 0;
    uint64_t shifted = s == 0 ? high : (high << s) | (low >> (64 - s));
    static_cast<void>(kernels::divPreinvWW(r, shifted, dn, v, r));
    high = low;
  }
  return r >> s;
}

// Whether one of the small primes up to bound divides |a|: one pass over the
// words per product of primes that fits a word, then a remainder of that
// remainder per prime. largest becomes the largest prime tried.
bool hasSmallPrimeFactor(const BigInt& a, uint32_t bound, uint32_t& largest) {
  std::size_t i = 0;
  constexpr std::size_t kCount = std::size(kSmallPrimes);
  while (i < kCount && kSmallPrimes[i] <= bound) {
    uint64_t product = 1;
    std::size_t end = i;
    while (end < kCount && product <= UINT64_MAX / kSmallPrimes[end]) {
      product *= kSmallPrimes[end++];
    }
    uint64_t r = remainderByWord64(a, product);
    for (; i < end; ++i) {
      if (r % kSmallPrimes[i] == 0) return true;
    }
    largest = kSmallPrimes[end - 1];
  }
  return false;
}

// (d/n) for a small odd d of either sign and a big odd n, from n mod |d|
// and reciprocity.
int jacobiOf(int64_t d, const BigInt& n) {
  auto absD = static_cast<uint64_t>(d < 0 ? -d : d);
  bool nOneModFour = (n.limbs.data()[0] & 3) == 1;
  int symbol = magnitude::jacobiOfWord(remainderByWord(n, static_cast<uint32_t>(absD)), absD);
  // (|d|/n) = (n/|d|), negated when both are 3 mod 4.
  if (absD % 4 == 3 && !nOneModFour) symbol = -symbol;
  // (-1/n) is -1 when n is 3 mod 4.
  if (d < 0 && !nOneModFour) symbol = -symbol;
  return symbol;
}

// A shared buffer of residues, n words each.
class Residues {
 public:
  Residues(std::size_t count, std::size_t n) : n_(n), limbs_(2 * count * n) {}
  Limb* operator[](std::size_t i) { return limbs_.data() + 2 * i * n_; }

 private:
  std::size_t n_;
  std::vector<Limb> limbs_;
};

bool isZeroResidue(const Limb* a, std::size_t n) {
  return std::all_of(a, a + 2 * n, [](Limb w) { return w == 0; });
}

bool equalResidues(const Limb* a, const Limb* b, std::size_t n) {
  return std::equal(a, a + 2 * n, b);
}

// r := c·x for a small c of either sign, by doubling and adding: a few
// additions, where a Montgomery product would cost n² word products. r
// must not be x; scratch is a residue of the same size.
void multiplySmall(detail::Modulus& m, Limb* r, const Limb* x, int64_t c, Limb* scratch) {
  std::size_t words = m.words();
  uint64_t magnitude = c < 0 ? ~static_cast<uint64_t>(c) + 1 : static_cast<uint64_t>(c);
  std::fill_n(r, 2 * words, Limb{0});
  for (int bit = 63 - std::countl_zero(magnitude | 1); bit >= 0; --bit) {
    m.add(r, r, r);
    if (((magnitude >> bit) & 1) != 0) m.add(r, r, x);
  }
  if (c < 0) {
    std::fill_n(scratch, 2 * words, Limb{0});
    m.subtract(r, scratch, r);
  }
}

// The strong probable-prime test to base 2, for odd n > 2.
bool strongProbablePrimeBaseTwo(const BigInt& n, detail::Modulus& m) {
  std::size_t words = m.words();
  BigInt nMinusOne = n - one;
  int64_t s = countTrailingZeroBits(nMinusOne);
  BigInt d = shr(nMinusOne, s);
  Residues r(3, words);
  Limb* x = r[0];
  Limb* minusOne = r[1];
  std::copy_n(m.unit(), 2 * words, minusOne);
  m.subtract(minusOne, r[2], minusOne);  // r[2] is zero: 0 - 1
  // x = 2^d: square, and double for each one bit below the top one.
  std::copy_n(m.unit(), 2 * words, x);
  m.add(x, x, x);
  for (int64_t i = bitLength(d) - 2; i >= 0; --i) {
    m.square(x, x);
    if (testBit(d, i)) m.add(x, x, x);
  }
  if (equalResidues(x, m.unit(), words) || equalResidues(x, minusOne, words)) return true;
  for (int64_t i = 1; i < s; ++i) {
    m.square(x, x);
    if (equalResidues(x, minusOne, words)) return true;
    if (equalResidues(x, m.unit(), words)) return false;
  }
  return false;
}

// The strong Lucas test with parameters D, P = 1, Q = (1 - D)/4, for odd
// n with (D/n) = -1. For Q = -1 (D = 5, about half the candidates) Q^k is
// 1 or -1 by the parity of k, and takes no product.
bool strongLucasProbablePrime(const BigInt& n, int64_t discriminant, detail::Modulus& m) {
  std::size_t words = m.words();
  int64_t q = (1 - discriminant) / 4;
  BigInt nPlusOne = n + one;
  int64_t s = countTrailingZeroBits(nPlusOne);
  BigInt d = shr(nPlusOne, s);
  Residues r(7, words);
  Limb* v = r[0];   // V(k)
  Limb* w = r[1];   // V(k+1)
  Limb* qk = r[2];  // Q^k
  Limb* t = r[3];
  Limb* u = r[4];
  Limb* scratch = r[5];
  Limb* minusOne = r[6];
  m.subtract(minusOne, minusOne, m.unit());  // r[6] is zero: 0 - 1
  // Q^(2k) from Q^k, and Q^(2k+1).
  auto doubleQ = [&] {
    if (q == -1) {
      std::copy_n(m.unit(), 2 * words, qk);
    } else {
      m.square(qk, qk);
    }
  };
  auto doubleQPlusOne = [&] {
    if (q == -1) {
      std::copy_n(minusOne, 2 * words, qk);
    } else {
      m.square(u, qk);
      multiplySmall(m, qk, u, q, scratch);
    }
  };
  // k = 1: V(1) = P = 1, V(2) = P² - 2Q, Q^1 = Q.
  std::copy_n(m.unit(), 2 * words, v);
  multiplySmall(m, qk, m.unit(), q, scratch);
  m.add(t, qk, qk);
  m.subtract(w, m.unit(), t);
  for (int64_t i = bitLength(d) - 2; i >= 0; --i) {
    if (testBit(d, i)) {
      // k -> 2k + 1: V(2k+1) = V(k)V(k+1) - Q^k, V(2k+2) = V(k+1)² - 2Q^(k+1).
      multiplySmall(m, t, qk, q, scratch);  // Q^(k+1)
      m.multiply(u, v, w);
      m.subtract(v, u, qk);
      m.square(w, w);
      m.subtract(w, w, t);
      m.subtract(w, w, t);
      doubleQPlusOne();
    } else {
      // k -> 2k: V(2k) = V(k)² - 2Q^k, V(2k+1) = V(k)V(k+1) - Q^k.
      m.multiply(u, v, w);
      m.subtract(w, u, qk);
      m.square(v, v);
      m.subtract(v, v, qk);
      m.subtract(v, v, qk);
      doubleQ();
    }
  }
  // U(d) = 0 exactly when 2V(d+1) = V(d).
  m.add(t, w, w);
  if (equalResidues(t, v, words)) return true;
  for (int64_t i = 0; i < s; ++i) {
    if (isZeroResidue(v, words)) return true;
    if (i + 1 < s) {
      m.square(v, v);
      m.subtract(v, v, qk);
      m.subtract(v, v, qk);
      doubleQ();
    }
  }
  return false;
}

}  // namespace

bool isProbablePrime(const BigInt& a) {
  if (isBelowZero(a) || significantSize(a) == 0) return false;
  if (significantSize(a) == 1 && a.limbs.data()[0] <= kTrialLimit) {
    return std::binary_search(std::begin(kSmallPrimes), std::end(kSmallPrimes), a.limbs.data()[0]);
  }
  uint32_t largest = 0;
  if (hasSmallPrimeFactor(a, trialBound(bitLength(a)), largest)) return false;
  BigInt n = abs(a);
  normalize(n);
  // No prime up to largest divides n: below largest², n is prime.
  if (n < uint64_t{largest} * largest) return true;
  detail::Modulus m(n);
  if (!strongProbablePrimeBaseTwo(n, m)) return false;
  // Selfridge's D; a square has none, so it is ruled out once a few fail.
  int64_t discriminant = 5;
  for (int tries = 0;; ++tries) {
    int symbol = jacobiOf(discriminant, n);
    if (symbol == -1) break;
    if (symbol == 0) return false;  // |D| < n shares a factor with n
    if (tries == 8) {
      BigInt root = isqrt(n);
      if (root * root == n) return false;
    }
    discriminant = discriminant > 0 ? -(discriminant + 2) : -discriminant + 2;
  }
  return strongLucasProbablePrime(n, discriminant, m);
}

// ----- Random values ----------------------------------------------------

LimbVector detail::limbsForBits(int64_t bits) {
  if (bits < 0) raiseRangeDefect(bits, 0, std::numeric_limits<int64_t>::max());
  LimbVector limbs;
  auto words = static_cast<std::size_t>(bits / 32 + (bits % 32 != 0 ? 1 : 0));
  limbs.resize(std::max<std::size_t>(words, 1));
  return limbs;
}

BigInt detail::keepBits(LimbVector limbs, int64_t bits) {
  auto rest = static_cast<unsigned>(bits % 32);
  std::size_t full = static_cast<std::size_t>(bits / 32);
  if (rest != 0) limbs.data()[full] &= (uint32_t{1} << rest) - 1;
  if (bits == 0) limbs.data()[0] = 0;
  BigInt result(std::move(limbs), false);
  normalize(result);
  return result;
}

void detail::checkRandomBound(const BigInt& n) {
  // bitLength, not isZero: a zero with zero limbs on top is zero too, and
  // would make the rejection loop draw for ever.
  if (n.negative || bitLength(n) == 0)
    throw std::domain_error("randomBelow: the bound must be positive");
}

}  // namespace bigints
