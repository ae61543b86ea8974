// Conversion of signed values to text in bases 2 to 36 (the digits by
// magnitude/text.h), and the tables and helpers the public header declares
// for it.
#include <bit>
#include <string>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/text.h"

namespace bigints {

const int64_t sizes[37] = {0, 0, 32, 20, 16, 13, 12, 11, 10, 10, 9, 9, 8, 8, 8, 8, 8, 7, 7,
                           7, 7, 7,  7,  7,  6,  6,  6,  6,  6,  6, 6, 6, 6, 6, 6, 6, 6};
const char digits[37] = "0123456789abcdefghijklmnopqrstuvwxyz";

int64_t countLeadingZeroBits(uint32_t a) noexcept { return std::countl_zero(a); }

uint32_t power(uint32_t x, int64_t y) {
  if (y < 0) raiseRangeDefect(y, 0, INT64_MAX);
  switch (y) {
    case 0: return 1;
    case 1: return x;
    case 2: return x * x;
    case 3: return x * x * x;
    default: break;
  }
  uint32_t result = 1;
  for (;;) {
    if (y & 1) result *= x;
    y >>= 1;
    if (y == 0) return result;
    x *= x;
  }
}

std::string toString(const BigInt& a, int64_t base) {
  // The significant limbs: a zero limb left on top of a non-normalised value
  // would only add zeros that the trim removes again. Counting them first
  // also makes a zero of several limbs "0" in any base, as [0] is.
  magnitude::Magnitude x = magnitude::significant(a);
  if (x.size == 0) return "0";
  if (base < 2 || base > 36) raiseIndexDefect(base, 2, 36);
  return magnitude::textBySize(x, base, a.negative);
}

}  // namespace bigints
