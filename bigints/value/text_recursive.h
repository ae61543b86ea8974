// Conversion of long values to and from text by divide and conquer
// (text_recursive.cpp): the entries that toString and initBigInt hand long
// operands to, and the lengths at which they do. Internal to the library; tests include it to run
// the recursion on short operands.
#ifndef BIGINTS_VALUE_TEXT_RECURSIVE_H
#define BIGINTS_VALUE_TEXT_RECURSIVE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bigints/bigints.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::detail {

using magnitude::kDecimalTextSplitLimbs;
using magnitude::kParseLeafDigits;
using magnitude::kParseSplitDigits;
using magnitude::kReciprocalDivisorLimbs;
using magnitude::kReciprocalSingleLimbs;
using magnitude::kTextLeafLimbs;
using magnitude::kTextSplitLimbs;

// Whether toString hands a value of `limbs` significant limbs in `base` to
// divideAndConquerText (not for the power-of-two bases, which the magnitude
// layer writes in one pass).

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

// The text of a in base (3..36, not a power of two), a not zero: digits
// most significant first, "-" in front when a is negative, exactly as
// toString writes it.
std::string divideAndConquerText(const BigInt& a, int64_t base,
                                 const TextThresholds& thresholds = {});

// The normalised magnitude of digits, one or more valid digits of base
// (3..36, not a power of two) and nothing else; the flag is clear. Pieces of
// at most leafDigits digits (at least sizes[base], at most kParseLeafDigits)
// are read by initBigInt.
BigInt divideAndConquerParse(std::string_view digits, int64_t base,
                             std::size_t leafDigits = kParseLeafDigits);

}  // namespace bigints::detail

#endif  // BIGINTS_VALUE_TEXT_RECURSIVE_H
