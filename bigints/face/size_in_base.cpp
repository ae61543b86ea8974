// The digit count of a magnitude in a base, from its bit length alone.
//
// A value of n bits lies in [2^(n-1), 2^n), so it has at most
// floor(n·log_b 2) + 1 digits and at least floor((n-1)·log_b 2) + 1; the
// two differ by at most one as log_b 2 < 1. The estimate uses log_b 2
// rounded up by more than the rounding of the product, so it is never
// below the upper bound's floor and never more than one above the count.
// For a base 2^k the count is exact: ceil(n / k).
#include <bit>
#include <cmath>
#include <cstdint>

#include "bigints/numeric.h"

namespace bigints {

int64_t sizeInBase(const BigInt& a, int64_t base) {
  if (base < 2 || base > 36) raiseIndexDefect(base, 2, 36);
  int64_t bits = bitLength(a);
  if (bits == 0) return 1;
  auto b = static_cast<uint64_t>(base);
  if (std::has_single_bit(b)) {
    int64_t k = std::countr_zero(b);
    return (bits + k - 1) / k;
  }
  // 2^-40 relative is far above a double product's rounding (2^-53) and far
  // below what would move the floor by two for any length memory can hold.
  double log2OfBase = std::log2(static_cast<double>(base));
  double digitsPerBit = (1.0 + 0x1p-40) / log2OfBase;
  return static_cast<int64_t>(static_cast<double>(bits) * digitsPerBit) + 1;
}

}  // namespace bigints
