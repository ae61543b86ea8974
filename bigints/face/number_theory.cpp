// The extended gcd, the residue symbols and square roots modulo a prime.
//
// gcdExt takes g and the cofactor s of |a| from the magnitude layer
// (gcd_cofactor.cpp), which bounds |s| by |b| / g. Every cofactor is s plus
// a multiple of |b| / g, so at most one subtraction of that period brings s
// to the least one, |s| < |b| / (2g), or to s = 1 where |b| = 2g; then t = (g - s·|a|) / |b|
// exactly, and the signs of a and b go onto s and t. The cases where no cofactor is that small (a
// zero operand, |a| = |b|) are settled first.
//
// jacobi reduces a modulo n and then, while a is not zero, strips a's twos
// (each flips the sign when n = ±3 mod 8), swaps a and n by reciprocity
// (a flip when both are 3 mod 4) and reduces again, as Euclid's algorithm
// does; once both fit in a word the loop runs on words.
//
// modSqrt: for p = 3 mod 4 the root is a^((p+1)/4); otherwise
// Tonelli-Shanks with p - 1 = q·2^e, from the least non-residue z. A
// non-residue a shows itself either way: by a root whose square is not a,
// or by a t whose order is 2^e.
#include <algorithm>
#include <bit>
#include <stdexcept>
#include <utility>

#include "bigints/face/values.h"
#include "bigints/magnitude/number_theory.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace bigints {

using face::isBelowZero;
using face::lowWord;
using face::magnitudeOf;
using face::withSign;

namespace {

BigInt unit(int sign) { return sign < 0 ? initBigInt(int32_t{-1}) : initBigInt(int32_t{sign}); }

bool fitsWord(const BigInt& x) {
  return kernels::significantLimbs(x.limbs.data(), x.limbs.size()) <= 2;
}

uint32_t lowLimb(const BigInt& x) { return x.limbs.data()[0]; }

// (a/n) for odd n > 0, on words, by the binary method: with both odd, the
// smaller first by reciprocity, a := (a - n) / 2^t, each 2 counted by
// (2/n).
int jacobiOfWords(uint64_t a, uint64_t n) {
  int sign = 1;
  if (a >= n) a %= n;
  if (a == 0) return n == 1 ? 1 : 0;
  for (;;) {
    int twos = std::countr_zero(a);
    a >>= twos;
    if ((twos & 1) != 0 && ((n + 2) & 4) != 0) sign = -sign;  // n = ±3 mod 8
    if (a == n) return n == 1 ? sign : 0;
    if (a < n) {
      if ((a & n & 2) != 0) sign = -sign;  // both 3 mod 4
      std::swap(a, n);
    }
    a -= n;
  }
}

// The Jacobi symbol along Euclid's remainders. Of two neighbours (x, y) of
// the sequence, x > y, at least one is odd (their gcd is odd, as it divides
// n); the symbol is tracked as sign·(y/x) while x is odd ("denominator
// first"), else as sign·(x/y). A step to (y, z), z = x mod y, changes it by
// rules that read only the low bits of x, y and z (below), so Lehmer's
// rounds can take many steps on leading words and apply them at once,
// following the low words of the remainders alongside: z = x - q·y mod
// 2^64 exactly.
class JacobiState {
 public:
  // (y/x) for the pair (x, y), x odd.
  int sign = 1;
  bool denominatorFirst = true;

  // The step (x, y) -> (y, z), from the low words; false (nothing done)
  // when y's low word holds too few of its bits to read its odd part.
  bool step(uint64_t x, uint64_t y, uint64_t z) {
    if (!denominatorFirst) {  // (x/y) = (z/y), y odd
      denominatorFirst = true;
      return true;
    }
    if ((y & 1) != 0) {  // (y/x) = ε(x, y)·(x/y) = ε(x, y)·(z/y)
      if (x % 4 == 3 && y % 4 == 3) sign = -sign;
      return true;
    }
    if (y == 0 || std::countr_zero(y) > 60) return false;
    // y = 2^v·m, z odd: (y/x) = (2/x)^v·(2/z)^v·ε(m, x)·ε(m, z)·(y/z).
    int v = std::countr_zero(y);
    uint64_t m = y >> v;
    if ((v & 1) != 0 && (isThreeOrFiveModEight(x) != isThreeOrFiveModEight(z))) sign = -sign;
    if (m % 4 == 3 && (x % 4 == 3) != (z % 4 == 3)) sign = -sign;
    denominatorFirst = false;
    return true;
  }

 private:
  static bool isThreeOrFiveModEight(uint64_t w) { return w % 8 == 3 || w % 8 == 5; }
};

// The symbol for the pair (x, y) of words, x odd or y odd as the state says.
int jacobiOfWordPair(uint64_t x, uint64_t y, const JacobiState& state) {
  return state.sign * (state.denominatorFirst ? jacobiOfWords(y, x) : jacobiOfWords(x, y));
}

// floor(x / 2^h) mod 2^64.
uint64_t bitsFrom(const BigInt& x, int64_t h) {
  auto k = static_cast<std::size_t>(h / 32);
  int shift = static_cast<int>(h % 32);
  auto limb = [&x](std::size_t i) -> uint64_t {
    return i < x.limbs.size() ? x.limbs.data()[i] : 0;
  };
  uint64_t low = limb(k) | limb(k + 1) << 32;
  return shift == 0 ? low : (low >> shift) | (limb(k + 2) << (64 - shift));
}

// One Lehmer round on (x, y), x > y > 0 of more than a word, with the
// state: Euclid's steps on the leading 62 bits, each kept only when both
// ends of the leading parts' interval give the same quotient (Knuth's
// Algorithm L), so that it is the quotient of the whole values. Returns
// false when not one step could be taken.
bool lehmerRound(BigInt& x, BigInt& y, JacobiState& state) {
  int64_t h = std::max<int64_t>(0, bitLength(x) - 62);
  auto u = static_cast<int64_t>(bitsFrom(x, h)), v = static_cast<int64_t>(bitsFrom(y, h));
  int64_t a = 1, b = 0, c = 0, d = 1;
  uint64_t lowX = lowWord(x), lowY = lowWord(y);
  bool stepped = false;
  while (v + c > 0 && v + d > 0) {
    // Most quotients are 1, which subtractions find and check.
    int64_t num = u + a, den = v + c;
    int64_t q = num >= den && num - den < den ? 1 : num / den;
    int64_t otherNum = u + b, otherDen = v + d;
    bool same =
        q == 1 ? otherNum >= otherDen && otherNum - otherDen < otherDen : q == otherNum / otherDen;
    if (!same) break;
    uint64_t lowZ = lowX - static_cast<uint64_t>(q) * lowY;
    if (!state.step(lowX, lowY, lowZ)) break;
    lowX = lowY;
    lowY = lowZ;
    int64_t t = a - q * c;
    a = c;
    c = t;
    t = b - q * d;
    b = d;
    d = t;
    t = u - q * v;
    u = v;
    v = t;
    stepped = true;
  }
  if (!stepped) return false;
  BigInt nextX = x * a + y * b;
  y = x * c + y * d;
  x = std::move(nextX);
  return true;
}

// (a/n) for 0 <= a and odd n > 0.
int jacobiOfMagnitudes(const BigInt& a, const BigInt& n) {
  BigInt x = n, y = unsignedCmp(a, n) >= 0 ? mod(a, n) : a;
  JacobiState state;
  while (!fitsWord(x)) {
    if (isZero(y)) return 0;  // x > 1
    if (y.limbs.size() + 1 >= x.limbs.size() && lehmerRound(x, y, state)) continue;
    BigInt z = mod(x, y);
    if (!state.step(lowWord(x), lowWord(y), lowWord(z))) {
      // y's low word is zero: strip its twos on the whole value,
      // (y/x) = (2/x)^v·(m/x), and go on from (x, m).
      int64_t v = countTrailingZeroBits(y);
      uint32_t x8 = lowLimb(x) % 8;
      if ((v & 1) != 0 && (x8 == 3 || x8 == 5)) state.sign = -state.sign;
      y = shr(y, v);
      continue;
    }
    x = std::move(y);
    y = std::move(z);
  }
  return jacobiOfWordPair(lowWord(x), lowWord(y), state);
}

void checkOddPositive(const BigInt& n, const char* message) {
  if (isBelowZero(n) || isZero(n) || (lowLimb(n) & 1) == 0) throw std::domain_error(message);
}

// x·y mod p.
BigInt mulMod(const BigInt& x, const BigInt& y, const BigInt& p) { return mod(x * y, p); }

}  // namespace

ExtendedGcd gcdExt(const BigInt& a, const BigInt& b) {
  int signA = sign(a), signB = sign(b);
  BigInt x = magnitudeOf(a), y = magnitudeOf(b);
  if (signB == 0) return {std::move(x), unit(signA), zero};
  if (signA == 0 || x == y) return {std::move(y), zero, unit(signB)};
  magnitude::GcdCofactor r = magnitude::gcdWithCofactor(x, y);
  BigInt period = r.gcd == 1 ? y : divExact(y, r.gcd);
  BigInt s = std::move(r.cofactor);
  if (unsignedCmp(s, period) > 0) s = mod(s, period);
  // Into (-period/2, period/2]: the tie, |b| = 2g, goes to +1.
  int64_t order = unsignedCmp(shl(s, 1), period);
  if (order > 0 || (order == 0 && isBelowZero(s))) s = s.negative ? s + period : s - period;
  BigInt t = divExact(r.gcd - s * x, y);
  bool negativeS = isBelowZero(s) != (signA < 0), negativeT = isBelowZero(t) != (signB < 0);
  return {std::move(r.gcd), withSign(std::move(s), negativeS), withSign(std::move(t), negativeT)};
}

int jacobi(const BigInt& a, const BigInt& n) {
  checkOddPositive(n, "jacobi: n must be odd and positive");
  BigInt m = magnitudeOf(n);
  int symbol = jacobiOfMagnitudes(magnitudeOf(a), m);
  // (-1/n) = -1 exactly when n = 3 mod 4.
  if (isBelowZero(a) && lowLimb(m) % 4 == 3) symbol = -symbol;
  return symbol;
}

int legendre(const BigInt& a, const BigInt& p) {
  checkOddPositive(p, "legendre: p must be an odd prime");
  return jacobi(a, p);
}

int kronecker(const BigInt& a, const BigInt& n) {
  if (isZero(n)) return magnitudeOf(a) == 1 ? 1 : 0;
  int symbol = 1;
  if (isBelowZero(n) && isBelowZero(a)) symbol = -1;  // (a/-1)
  BigInt m = magnitudeOf(n);
  int64_t twos = countTrailingZeroBits(m);
  if (twos != 0) {
    if (isZero(a) || (lowLimb(a) & 1) == 0) return 0;
    m = shr(m, twos);
    // (a/2) = (2/|a|) for odd a, the same for a and -a: -1 for ±3 mod 8.
    uint32_t a8 = lowLimb(a) % 8;
    if ((twos & 1) != 0 && (a8 == 3 || a8 == 5)) symbol = -symbol;
  }
  if (m == 1) return symbol;
  return symbol * jacobi(a, m);
}

std::optional<BigInt> modSqrt(const BigInt& a, const BigInt& p) {
  if (!isProbablePrime(p)) throw std::domain_error("modSqrt: the modulus must be a prime");
  BigInt x = mod(a, p);
  if (isZero(x) || p == 2) return x;
  BigInt root;
  if (lowLimb(p) % 4 == 3) {
    root = powMod(x, shr(p + one, 2), p);
    if (mulMod(root, root, p) != x) return std::nullopt;
  } else {
    BigInt pMinusOne = p - one;
    int64_t e = countTrailingZeroBits(pMinusOne);
    BigInt q = shr(pMinusOne, e);
    BigInt z = initBigInt(int32_t{2});
    while (jacobi(z, p) != -1) z = z + one;
    BigInt c = powMod(z, q, p);
    BigInt t = powMod(x, q, p);
    root = powMod(x, shr(q + one, 1), p);
    while (t != 1) {
      // The least i with t^(2^i) = 1; i = e means t, and so x, is no square.
      int64_t i = 0;
      for (BigInt u = t; u != 1; u = mulMod(u, u, p)) {
        if (++i == e) return std::nullopt;
      }
      BigInt b = c;
      for (int64_t j = 0; j < e - i - 1; ++j) b = mulMod(b, b, p);
      e = i;
      c = mulMod(b, b, p);
      t = mulMod(t, c, p);
      root = mulMod(root, b, p);
    }
  }
  BigInt other = p - root;
  return other < root ? other : root;
}

}  // namespace bigints
