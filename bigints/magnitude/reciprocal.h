// Division by a power of the base through its reciprocal, for the
// conversion of long values to text; the method is described in
// reciprocal.cpp.
#ifndef BIGINTS_MAGNITUDE_RECIPROCAL_H
#define BIGINTS_MAGNITUDE_RECIPROCAL_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/multiply_large.h"

namespace bigints::magnitude {

inline std::size_t significantLimbs(const BigInt& a) {
  return kernels::significantLimbs(a.limbs.data(), a.limbs.size());
}

// The number of significant bits of a; 0 for zero.
inline uint64_t bitLength(const BigInt& a) {
  std::size_t n = significantLimbs(a);
  if (n == 0) return 0;
  return 32 * uint64_t{n} - static_cast<uint64_t>(countLeadingZeroBits(a.limbs.data()[n - 1]));
}

// a mod 2^bits.
inline BigInt lowBits(const BigInt& a, uint64_t bits) {
  std::size_t n = std::min<std::size_t>(significantLimbs(a), (bits + 31) / 32);
  BigInt low(LimbVector(), false);
  low.limbs.resizeForOverwrite(n);
  std::copy_n(a.limbs.data(), n, low.limbs.data());
  if (n * 32 > bits) low.limbs.data()[n - 1] &= (uint32_t{1} << (bits % 32)) - 1;
  normalize(low);
  return low;
}

// A power p = odd·2^shift of b bits with its reciprocal r, for the
// divisions by p: the estimate's product by r, formed whole, and the
// remainder's product by odd, formed modulo B^N - 1 (multiply_large.h), as
// the remainder is known to be small. For a power divided by many times
// the transforms of r and odd are kept; for one divided by once, at the
// top of the tree, where they would be the largest, only their words.
class ReciprocalPower {
 public:
  ReciprocalPower(BigInt power, const BigInt& odd, uint64_t shift, std::size_t newtonLimbs,
                  bool keepTransforms);

  // q = x div p and rem = x mod p for x < p^2.
  void divide(BigInt& q, BigInt& rem, const BigInt& x) const;

 private:
  // r = x·y through `product`, by its kept transform of y when there is one.
  void multiply(const magnitude::WrapProduct& product, Limb* r, const std::vector<Limb>& x,
                const std::vector<Limb>& y) const;

  BigInt p_;
  uint64_t shift_;
  uint64_t b_;
  std::size_t topWords_;        // of x / 2^(b-1), and of the quotient
  std::vector<Limb> rLimbs_;    // r's words, until its transform is kept
  std::vector<Limb> oddLimbs_;  // odd's words, likewise
  magnitude::WrapProduct estimate_;
  magnitude::WrapProduct remainder_;
  bool kept_;
};

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_RECIPROCAL_H
