// The gcd with the cofactor of one operand (gcd_cofactor.cpp), on values, for
// the extended gcd and the modular inverse of numeric.h.
#ifndef BIGINTS_VALUE_GCD_COFACTOR_H
#define BIGINTS_VALUE_GCD_COFACTOR_H

#include <cstddef>

#include "bigints/bigints.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::detail {

// g = gcd(a, b) and a cofactor s of a, of either sign, with g = s·a + t·b
// for an integer t, and |s| <= max(1, b / g). a and b are non-negative;
// their flags are ignored. Below gcdLimbs limbs the reduction runs Lehmer
// steps, above it half-gcd reductions that recurse down to baseLimbs (the
// library's thresholds unless a test lowers them).
struct GcdCofactor {
  BigInt gcd;
  BigInt cofactor;
};
GcdCofactor gcdWithCofactor(const BigInt& a, const BigInt& b,
                            std::size_t gcdLimbs = magnitude::kGcdLimbs,
                            std::size_t baseLimbs = magnitude::kBaseLimbs);

}  // namespace bigints::detail

#endif  // BIGINTS_VALUE_GCD_COFACTOR_H
