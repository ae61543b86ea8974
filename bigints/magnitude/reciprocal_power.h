// Division by a power of the base through its reciprocal, for the
// conversion of long values to text (text_recursive.cpp); the method is
// described in reciprocal_power.cpp.
#ifndef BIGINTS_MAGNITUDE_RECIPROCAL_POWER_H
#define BIGINTS_MAGNITUDE_RECIPROCAL_POWER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply_large.h"

namespace bigints::magnitude {

// A power p = odd·2^shift of b bits with its reciprocal r, for the
// divisions by p: the estimate's product by r, formed whole, and the
// remainder's product by odd, formed modulo B^N - 1 (multiply_large.h), as
// the remainder is known to be small. For a power divided by many times
// the transforms of r and odd are kept; for one divided by once, at the
// top of the tree, where they would be the largest, only their words.
class ReciprocalPower {
 public:
  // odd normalised and not zero, its limbs held by the caller for the
  // object's lifetime (the table of powers).
  ReciprocalPower(Magnitude odd, uint64_t shift, bool keepTransforms);

  // q := x div p and rem := x mod p, both normalised, for a normalised
  // x < p^2. The outputs must not be x's storage.
  void divide(LimbVector& q, LimbVector& rem, Magnitude x) const;

 private:
  // r = x·y through `product`, by its kept transform of y when there is one.
  void multiply(const WrapProduct& product, Limb* r, const std::vector<Limb>& x,
                const std::vector<Limb>& y) const;

  Magnitude odd_;
  uint64_t shift_;
  uint64_t b_;
  std::size_t topWords_;        // of x / 2^(b-1), and of the quotient
  std::vector<Limb> rLimbs_;    // r's words, until its transform is kept
  std::vector<Limb> oddLimbs_;  // odd's words, likewise
  WrapProduct estimate_;
  WrapProduct remainder_;
  bool kept_;
};

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_RECIPROCAL_POWER_H
