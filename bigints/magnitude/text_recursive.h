// Conversion of long magnitudes to and from text by divide and conquer
// (text_recursive.cpp and parse_recursive.cpp): the entries that toString
// and initBigInt hand long operands to, and the lengths at which they do.
// Internal to the library; tests include it to run the recursion on short
// operands.
#ifndef BIGINTS_MAGNITUDE_TEXT_RECURSIVE_H
#define BIGINTS_MAGNITUDE_TEXT_RECURSIVE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

// The length, in significant limbs, above which toString hands a value in
// base to divideAndConquerText (not for the power-of-two bases, which
// are written in one pass).
constexpr std::size_t textSplitLimbs(int64_t base) {
  return base == 10 ? kDecimalTextSplitLimbs : kTextSplitLimbs;
}

// The thresholds of one conversion to text; tests lower them to run every
// path on short values.
struct TextThresholds {
  std::size_t leafLimbs = kTextLeafLimbs;  // 1 .. kTextLeafLimbs
  std::size_t reciprocalDivisorLimbs = kReciprocalDivisorLimbs;
  std::size_t reciprocalSingleLimbs = kReciprocalSingleLimbs;
};

// The text of x in base (3..36, not a power of two), x not zero (zero limbs
// on top are ignored): its digits most significant first, with "-" in
// front when minus, exactly as toString writes it.
std::string divideAndConquerText(Magnitude x, int64_t base, bool minus,
                                 const TextThresholds& thresholds = {});

// out := the magnitude of digits, one or more valid digits of base
// (3..36, not a power of two) and nothing else, normalised. Pieces of at
// most leafDigits digits (at least sizes[base], at most kParseLeafDigits)
// are read in machine words.
void divideAndConquerParse(LimbVector& out, std::string_view digits, int64_t base,
                           std::size_t leafDigits = kParseLeafDigits);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_TEXT_RECURSIVE_H
