// The half-gcd reduction of long magnitudes (gcd_halfgcd.cpp): the gcd's
// method for operands past kGcdLimbs, which the gcd of magnitudes
// (gcd.cpp) hands them to, and the steps with a cofactor row that the gcd
// with a cofactor (gcd_cofactor.cpp) follows.
#ifndef BIGINTS_MAGNITUDE_GCD_HALFGCD_H
#define BIGINTS_MAGNITUDE_GCD_HALFGCD_H

#include <cstddef>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

// A cofactor matrix [m11 m12; m21 m22] of magnitudes, normalised (zero as
// the one limb 0), with determinant 1: the steps of a reduction of (a, b)
// to (x, y) give (a, b) = M·(x, y).
struct CofactorMatrix {
  LimbVector m11 = LimbVector(1u), m12 = LimbVector(0u);
  LimbVector m21 = LimbVector(0u), m22 = LimbVector(1u);
};

// The steps for the gcd with a cofactor, which follows the cofactor of one
// operand through them. A cofactor row (p, q) is a row of a cofactor
// matrix: after steps of matrix M on (x, y), (x_old, y_old) = M·(x, y) and
// the row becomes (p, q)·M. Values and rows are normalised magnitudes.
struct CofactorRow {
  LimbVector p, q;
};

// The entries' arithmetic: x·y and x + y, fresh and normalised.
LimbVector product(const LimbVector& x, const LimbVector& y);
LimbVector sum(const LimbVector& x, const LimbVector& y);

// One half-gcd reduction of (a, b) in place (nothing done when a or b is
// below B^(floor(n/2) + 1), n the longer's limb count); row := row·M.
// Returns whether a step was made.
bool halfGcdWithRow(LimbVector& a, LimbVector& b, CofactorRow& row,
                    std::size_t baseLimbs = kBaseLimbs);
// One single step (a Lehmer step on leading parts, else a reduced division
// step) on (x, y), both at least B^s, keeping both at least B^s; row :=
// row·M. Returns false, with nothing done, when the pair is fully reduced
// for s (|x - y| < B^s).
bool singleStepWithRow(LimbVector& x, LimbVector& y, std::size_t s, CofactorRow& row);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_GCD_HALFGCD_H
