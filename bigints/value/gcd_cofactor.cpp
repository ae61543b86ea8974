// The gcd with a cofactor on values: the magnitudes' (magnitude/
// gcd_cofactor.cpp) with the cofactor's sign put on its flag.
#include "bigints/value/gcd_cofactor.h"

#include <utility>

#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/number_theory.h"

namespace bigints::detail {

GcdCofactor gcdWithCofactor(const BigInt& a, const BigInt& b) {
  magnitude::GcdCofactor r = magnitude::gcdWithCofactor(magnitude::of(a), magnitude::of(b));
  return {BigInt(std::move(r.gcd), false), BigInt(std::move(r.cofactor), r.negative)};
}

}  // namespace bigints::detail
