// The gcd with the cofactor of one operand, on values, for the extended gcd
// and the modular inverse of numeric.h: the signed face of the magnitudes'
// (magnitude/gcd_cofactor.cpp).
#ifndef BIGINTS_VALUE_GCD_COFACTOR_H
#define BIGINTS_VALUE_GCD_COFACTOR_H

#include "bigints/bigints.h"

namespace bigints::detail {

// g = gcd(a, b) and a cofactor s of a, of either sign, with g = s·a + t·b
// for an integer t, and |s| <= max(1, b / g). a and b are non-negative;
// their flags are ignored.
struct GcdCofactor {
  BigInt gcd;
  BigInt cofactor;
};
GcdCofactor gcdWithCofactor(const BigInt& a, const BigInt& b);

}  // namespace bigints::detail

#endif  // BIGINTS_VALUE_GCD_COFACTOR_H
