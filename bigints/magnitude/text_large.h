// Conversion of long values to and from text by divide and conquer: the
// entries that toString and initBigInt hand long operands to, and the
// lengths at which they do. Internal to the library; tests include it to run
// the recursion on short operands.
#ifndef BIGINTS_MAGNITUDE_TEXT_LARGE_H
#define BIGINTS_MAGNITUDE_TEXT_LARGE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bigints/bigints.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

constexpr std::size_t textSplitLimbs(int64_t base) {
  return base == 10 ? kDecimalTextSplitLimbs : kTextSplitLimbs;
}

// The thresholds of one conversion to text; tests lower them to run every
// path on short values.
struct TextThresholds {
  std::size_t leafLimbs = kTextLeafLimbs;  // 1 .. kTextLeafLimbs
  std::size_t reciprocalDivisorLimbs = kReciprocalDivisorLimbs;
  std::size_t reciprocalSingleLimbs = kReciprocalSingleLimbs;
  std::size_t newtonLimbs = kNewtonLimbs;  // at least 2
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

// Digit values by character, letters in either case; 0xFF for every other
// byte. A look-up, so a check of random digits has no branch to mispredict.
inline constexpr auto kDigitValues = [] {
  constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::array<uint8_t, 256> values{};
  values.fill(0xFF);
  for (int i = 0; i < 36; ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
    if (i >= 10)
      values[static_cast<unsigned char>(kAlphabet[i] - 'a' + 'A')] = static_cast<uint8_t>(i);
  }
  return values;
}();
inline uint32_t digitValueOf(char c) { return kDigitValues[static_cast<unsigned char>(c)]; }

// The text of the magnitude x[0..n), n >= 1 and the top limb not zero, in a
// base that is a power of two, with "-" in front when negative: toString's
// digits, in one pass over the limbs.
std::string powerOfTwoText(const uint32_t* x, std::size_t n, bool negative, int64_t base);

// limbs := the magnitude of text, one or more valid digits of a base that is
// a power of two; not normalised (zero limbs on top for leading zeros).
void readPowerOfTwoDigits(LimbVector& limbs, std::string_view text, int64_t base);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_TEXT_LARGE_H
