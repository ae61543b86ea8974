// The number-theoretic functions of bigints/numeric.h.
//
// powMod reduces the base into [0, |m|) and, for an odd modulus, runs the
// sliding-window power on Montgomery residues (magnitude/montgomery.h); an even
// modulus takes the same window over products reduced with mod. A negative
// exponent first replaces the base by its inverse, which invMod takes from
// the cofactor of the gcd (magnitude/gcd_cofactor.cpp).
//
// isProbablePrime divides by the primes below 300, then runs a strong
// probable-prime test to base 2 and a strong Lucas test with Selfridge's
// parameters (D the first of 5, -7, 9, -11, ... with Jacobi symbol
// (D/n) = -1, P = 1, Q = (1 - D)/4), both on Montgomery residues. The Lucas
// sequence is climbed through V alone: V(2k) = V(k)² - 2Q^k and V(2k+1) =
// V(k)·V(k+1) - P·Q^k, with U(d) = 0 exactly when 2V(d+1) = P·V(d), as D
// is prime to n: three Montgomery products a bit, the products by the small
// Q taken by doubling and adding. No composite below 2^64 passes both
// tests.
#include "bigints/numeric.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "bigints/magnitude/montgomery.h"
#include "bigints/magnitude/number_theory.h"
#include "bigints/operators.h"

namespace bigints {

namespace {

using magnitude::Word;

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

// base^exponent mod m for 0 <= base < m, m > 1 even, exponent > 0:
// left-to-right square and multiply with mod after every product.
BigInt powerByDivision(const BigInt& base, const BigInt& exponent, const BigInt& m) {
  BigInt result = one;
  for (int64_t i = bitLength(exponent) - 1; i >= 0; --i) {
    result = reduced(result * result, m);
    if (testBit(exponent, i)) result = reduced(result * base, m);
  }
  return result;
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
  if (!isOdd(m)) return powerByDivision(b, e, m);
  magnitude::Modulus residues(m);
  return magnitude::power(b, e, residues);
}

std::optional<BigInt> invMod(const BigInt& a, const BigInt& m) {
  if (isZero(m)) raiseDivByZeroDefect();
  BigInt modulus = abs(m);
  normalize(modulus);
  if (modulus == 1) return zero;
  BigInt r = reduced(a, modulus);
  if (isZero(r)) return std::nullopt;
  magnitude::GcdCofactor g = magnitude::gcdWithCofactor(r, modulus);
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

constexpr uint32_t kSmallPrimes[] = {
    2,   3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,
    59,  61,  67,  71,  73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131,
    137, 139, 149, 151, 157, 163, 167, 173, 179, 181, 191, 193, 197, 199, 211, 223,
    227, 229, 233, 239, 241, 251, 257, 263, 269, 271, 277, 281, 283, 293};
constexpr uint32_t kTrialLimit = 293;

// Whether one of the small primes divides |a|: one pass over the limbs per
// product of primes that fits a word, then a remainder of that remainder
// per prime.
bool hasSmallPrimeFactor(const BigInt& a) {
  std::size_t i = 0;
  constexpr std::size_t kCount = std::size(kSmallPrimes);
  while (i < kCount) {
    uint64_t product = 1;
    std::size_t end = i;
    while (end < kCount && product * kSmallPrimes[end] <= 0xFFFFFFFFu)
      product *= kSmallPrimes[end++];
    uint32_t r = remainderByWord(a, static_cast<uint32_t>(product));
    for (; i < end; ++i) {
      if (r % kSmallPrimes[i] == 0) return true;
    }
  }
  return false;
}

// The Jacobi symbol (a/n) for odd n > 0.
int jacobi(uint64_t a, uint64_t n) {
  int result = 1;
  a %= n;
  while (a != 0) {
    while (a % 2 == 0) {
      a /= 2;
      if (n % 8 == 3 || n % 8 == 5) result = -result;
    }
    std::swap(a, n);
    if (a % 4 == 3 && n % 4 == 3) result = -result;
    a %= n;
  }
  return n == 1 ? result : 0;
}

// (d/n) for a small odd d of either sign and a big odd n, from n mod |d|
// and reciprocity.
int jacobiOf(int64_t d, const BigInt& n) {
  auto magnitude = static_cast<uint64_t>(d < 0 ? -d : d);
  bool nOneModFour = (n.limbs.data()[0] & 3) == 1;
  int symbol = jacobi(remainderByWord(n, static_cast<uint32_t>(magnitude)), magnitude);
  // (|d|/n) = (n/|d|), negated when both are 3 mod 4.
  if (magnitude % 4 == 3 && !nOneModFour) symbol = -symbol;
  // (-1/n) is -1 when n is 3 mod 4.
  if (d < 0 && !nOneModFour) symbol = -symbol;
  return symbol;
}

// A shared buffer of residues, n words each.
class Residues {
 public:
  Residues(std::size_t count, std::size_t n) : n_(n), words_(count * n) {}
  Word* operator[](std::size_t i) { return words_.data() + i * n_; }

 private:
  std::size_t n_;
  std::vector<Word> words_;
};

bool isZeroResidue(const Word* a, std::size_t n) {
  return std::all_of(a, a + n, [](Word w) { return w == 0; });
}

bool equalResidues(const Word* a, const Word* b, std::size_t n) { return std::equal(a, a + n, b); }

// r := c·x for a small c of either sign, by doubling and adding: a few
// additions, where a Montgomery product would cost n² word products. r
// must not be x; scratch is a residue of the same size.
void multiplySmall(magnitude::Modulus& m, Word* r, const Word* x, int64_t c, Word* scratch) {
  std::size_t words = m.words();
  uint64_t magnitude = c < 0 ? ~static_cast<uint64_t>(c) + 1 : static_cast<uint64_t>(c);
  std::fill_n(r, words, Word{0});
  for (int bit = 63 - std::countl_zero(magnitude | 1); bit >= 0; --bit) {
    m.add(r, r, r);
    if (((magnitude >> bit) & 1) != 0) m.add(r, r, x);
  }
  if (c < 0) {
    std::fill_n(scratch, words, Word{0});
    m.subtract(r, scratch, r);
  }
}

// The strong probable-prime test to base 2, for odd n > 2.
bool strongProbablePrimeBaseTwo(const BigInt& n, magnitude::Modulus& m) {
  std::size_t words = m.words();
  BigInt nMinusOne = n - one;
  int64_t s = countTrailingZeroBits(nMinusOne);
  BigInt d = shr(nMinusOne, s);
  Residues r(3, words);
  Word* x = r[0];
  Word* minusOne = r[1];
  std::copy_n(m.unit(), words, minusOne);
  m.subtract(minusOne, r[2], minusOne);  // r[2] is zero: 0 - 1
  // x = 2^d: square, and double for each one bit below the top one.
  std::copy_n(m.unit(), words, x);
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
// n with (D/n) = -1.
bool strongLucasProbablePrime(const BigInt& n, int64_t discriminant, magnitude::Modulus& m) {
  std::size_t words = m.words();
  int64_t q = (1 - discriminant) / 4;
  BigInt nPlusOne = n + one;
  int64_t s = countTrailingZeroBits(nPlusOne);
  BigInt d = shr(nPlusOne, s);
  Residues r(6, words);
  Word* v = r[0];   // V(k)
  Word* w = r[1];   // V(k+1)
  Word* qk = r[2];  // Q^k
  Word* t = r[3];
  Word* u = r[4];
  Word* scratch = r[5];
  // k = 1: V(1) = P = 1, V(2) = P² - 2Q, Q^1 = Q.
  std::copy_n(m.unit(), words, v);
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
      m.square(u, qk);
      multiplySmall(m, qk, u, q, scratch);  // Q^(2k+1)
    } else {
      // k -> 2k: V(2k) = V(k)² - 2Q^k, V(2k+1) = V(k)V(k+1) - Q^k.
      m.multiply(u, v, w);
      m.subtract(w, u, qk);
      m.square(v, v);
      m.subtract(v, v, qk);
      m.subtract(v, v, qk);
      m.square(qk, qk);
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
      m.square(qk, qk);
    }
  }
  return false;
}

}  // namespace

bool isProbablePrime(const BigInt& a) {
  if (isBelowZero(a) || significantSize(a) == 0) return false;
  if (significantSize(a) == 1 && a.limbs.data()[0] <= kTrialLimit) {
    return std::find(std::begin(kSmallPrimes), std::end(kSmallPrimes), a.limbs.data()[0]) !=
           std::end(kSmallPrimes);
  }
  if (hasSmallPrimeFactor(a)) return false;
  BigInt n = abs(a);
  normalize(n);
  if (n < static_cast<int32_t>(kTrialLimit * kTrialLimit)) return true;
  magnitude::Modulus m(n);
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
