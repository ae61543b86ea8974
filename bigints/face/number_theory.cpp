// The extended gcd, the residue symbols and square roots modulo a prime.
//
// gcdExt takes g and the cofactor s of |a| from the magnitude layer
// (gcd_cofactor.cpp), which bounds |s| by |b| / g. Every cofactor is s plus
// a multiple of |b| / g, so at most one subtraction of that period brings s
// to the least one, |s| < |b| / (2g), or to s = 1 where |b| = 2g; then t = (g - s·|a|) / |b|
// exactly, and the signs of a and b go onto s and t. The cases where no cofactor is that small (a
// zero operand, |a| = |b|) are settled first.
//
// jacobi takes the symbol of the magnitudes from the magnitude layer
// (magnitude/jacobi.cpp), Lehmer's rounds along Euclid's remainders, and
// puts (-1/n) on it for a negative a.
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
#include "bigints/value/gcd_cofactor.h"

namespace bigints {

using face::isBelowZero;
using face::magnitudeOf;
using face::withSign;

namespace {

BigInt unit(int sign) { return sign < 0 ? initBigInt(int32_t{-1}) : initBigInt(int32_t{sign}); }

uint32_t lowLimb(const BigInt& x) { return x.limbs.data()[0]; }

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
  detail::GcdCofactor r = detail::gcdWithCofactor(x, y);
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

namespace {

// (a/n) for an odd n > 0 given by its limbs.
int jacobiOfOdd(const BigInt& a, magnitude::Magnitude n) {
  int symbol = magnitude::jacobi(magnitude::of(a), n);
  // (-1/n) = -1 exactly when n = 3 mod 4.
  if (isBelowZero(a) && n.limbs[0] % 4 == 3) symbol = -symbol;
  return symbol;
}

}  // namespace

int jacobi(const BigInt& a, const BigInt& n) {
  checkOddPositive(n, "jacobi: n must be odd and positive");
  return jacobiOfOdd(a, magnitude::of(n));
}

int legendre(const BigInt& a, const BigInt& p) {
  checkOddPositive(p, "legendre: p must be an odd prime");
  return jacobi(a, p);
}

int kronecker(const BigInt& a, const BigInt& n) {
  magnitude::Magnitude m = magnitude::significant(n);
  if (m.size == 0) return magnitudeOf(a) == 1 ? 1 : 0;
  int symbol = 1;
  if (isBelowZero(n) && isBelowZero(a)) symbol = -1;  // (a/-1)
  int64_t twos = magnitude::trailingZeroBits(m);
  if (twos == 0) return symbol * jacobiOfOdd(a, m);
  if (isZero(a) || (lowLimb(a) & 1) == 0) return 0;
  // (a/2) = (2/|a|) for odd a, the same for a and -a: -1 for ±3 mod 8.
  uint32_t a8 = lowLimb(a) % 8;
  if ((twos & 1) != 0 && (a8 == 3 || a8 == 5)) symbol = -symbol;
  LimbVector odd;
  magnitude::shiftRight(odd, m, static_cast<uint64_t>(twos), false);
  return symbol * jacobiOfOdd(a, {odd.data(), odd.size()});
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
