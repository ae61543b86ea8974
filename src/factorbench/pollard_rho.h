// The factor search of the benchmark: Pollard's rho method with Floyd's cycle
// detection over x·x + 1 modulo n, from the seed 2, with a greatest common
// divisor in every iteration. Every step goes through the library's
// value-returning operations, so the search times exactly those.
#ifndef FACTORBENCH_POLLARD_RHO_H
#define FACTORBENCH_POLLARD_RHO_H

#include "bigints/bigints.h"
#include "src/factorbench/option.h"

namespace factorbench {

// (x·x + 1) mod n.
bigints::BigInt g(const bigints::BigInt& x, const bigints::BigInt& n);

// A non-trivial divisor of n, or none when the two sequences meet first (a
// prime n, or an unlucky one) or n is 1 or -1, which have no such divisor. n = 0
// raises DivByZeroDefect from the first remainder.
Option pollardRho(const bigints::BigInt& n);

}  // namespace factorbench

#endif  // FACTORBENCH_POLLARD_RHO_H
