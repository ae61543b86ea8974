// Conversion of signed values to text in bases 2 to 36, by the magnitude
// layer: long values by divide and conquer (magnitude/text_recursive.cpp),
// the others by the dispatcher of magnitude/text.h; and the helpers the
// public header declares for it.
#include <bit>
#include <string>

#include "bigints/bigints.h"
#include "bigints/magnitude/digits.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/text.h"
#include "bigints/magnitude/text_recursive.h"

namespace bigints {

int64_t countLeadingZeroBits(uint32_t a) noexcept { return std::countl_zero(a); }

uint32_t power(uint32_t x, int64_t y) {
  if (y < 0) raiseRangeDefect(y, 0, INT64_MAX);
  return magnitude::powerOfLimb(x, static_cast<uint64_t>(y));
}

std::string toString(const BigInt& a, int64_t base) {
  // The significant limbs: a zero limb left on top of a non-normalised value
  // would only add zeros that the trim removes again. Counting them first
  // also makes a zero of several limbs "0" in any base, as [0] is.
  magnitude::Magnitude x = magnitude::significant(a);
  if (x.size == 0) return "0";
  if (base < 2 || base > 36) raiseIndexDefect(base, 2, 36);
  if (!magnitude::isPowerOfTwoBase(base) && x.size > magnitude::textSplitLimbs(base))
    return magnitude::divideAndConquerText(x, base, a.negative);
  return magnitude::textBySize(x, base, a.negative);
}

}  // namespace bigints
