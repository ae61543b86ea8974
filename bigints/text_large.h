// Conversion of long values to and from text by divide and conquer: the
// entries that toString and initBigInt hand long operands to, and the
// lengths at which they do. Internal to the library; tests include it to run
// the recursion on short operands.
#ifndef BIGINTS_TEXT_LARGE_H
#define BIGINTS_TEXT_LARGE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bigints/bigints.h"

namespace bigints::detail {

// Thresholds, in the limbs of the value or the digits of the text.
// Measured on x86-64 (g++ -O2, pinned to one core) on random values in
// bases 10 and 36: the leaf and split sizes with a timing loop over the
// entries below against the chunk loops alone, 10 to 1,000 limbs (the word
// leaves beat the chunk loops from about 15 limbs, except base 10's chunk
// loop in text, which holds up to about 60); the reciprocal division by
// timing and by callgrind's instruction counts of toString at 10^3 to
// 2·10^5 limbs against the long division alone.
#if defined(BIGINTS_SMALL_THRESHOLDS)
// A test build: every path runs on values of a few limbs.
constexpr std::size_t kTextLeafLimbs = 2;
constexpr std::size_t kTextSplitLimbs = 4;
constexpr std::size_t kDecimalTextSplitLimbs = 4;
constexpr std::size_t kParseLeafDigits = 20;
constexpr std::size_t kParseSplitDigits = 40;
constexpr std::size_t kReciprocalDivisorLimbs = 3;
constexpr std::size_t kReciprocalSingleLimbs = 6;
constexpr std::size_t kNewtonLimbs = 2;
#else
// toString takes a value of more than kTextSplitLimbs limbs, in a base
// that is not a power of two, here, or of more than kDecimalTextSplitLimbs
// in base 10, whose chunk loop is faster; it is split by powers of the
// base, and pieces of at most kTextLeafLimbs limbs are spelled out in words
// (in base 10 by that chunk loop).
constexpr std::size_t kTextLeafLimbs = 20;
constexpr std::size_t kTextSplitLimbs = 16;
constexpr std::size_t kDecimalTextSplitLimbs = 60;
// initBigInt takes a text of more than kParseSplitDigits digits, in a base
// that is not a power of two, here; it is split in halves, and pieces of at
// most kParseLeafDigits digits are read in words.
constexpr std::size_t kParseLeafDigits = 600;
constexpr std::size_t kParseSplitDigits = 150;
// A power of kReciprocalDivisorLimbs limbs or more, by which the value is
// divided twice or more (the value has at least four times its limbs),
// divides through its reciprocal (made once, then two products per
// division) instead of the long division; a power used once, at the top,
// from kReciprocalSingleLimbs limbs. Reciprocals of more than kNewtonLimbs
// limbs come from a Newton step, shorter ones from the long division.
constexpr std::size_t kReciprocalDivisorLimbs = 3000;
constexpr std::size_t kReciprocalSingleLimbs = 20000;
constexpr std::size_t kNewtonLimbs = 100;
#endif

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

}  // namespace bigints::detail

#endif  // BIGINTS_TEXT_LARGE_H
