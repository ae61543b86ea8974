// The unsigned algorithms under the number theory of numeric.h: the division
// of a known multiple (exact_division.cpp). The gcd with a cofactor, written
// on values, is in value/gcd_cofactor.h.
#ifndef BIGINTS_MAGNITUDE_NUMBER_THEORY_H
#define BIGINTS_MAGNITUDE_NUMBER_THEORY_H

#include <cstddef>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

// out := x / d for a d != 0 that divides x: by Hensel's method from the
// bottom, reading only as many low limbs as the quotient has, or by divRem
// for long quotients and divisors. When d does not divide x, out is some
// value of at most x's length. Operands need not be significant; out may
// not share storage with them.
void divideExact(LimbVector& out, Magnitude x, Magnitude d);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_NUMBER_THEORY_H
