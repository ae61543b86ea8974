// Conversion of long values to and from text by divide and conquer: the
// entries that toString and initBigInt hand long operands to, and the
// lengths at which they do. Internal to the library; tests include it to run
// the recursion on short operands.
#ifndef BIGINTS_TEXT_LARGE_H
#define BIGINTS_TEXT_LARGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bigints/bigints.h"

namespace bigints::detail {

#if defined(BIGINTS_SMALL_THRESHOLDS)
// A test build: the recursion runs on values of a few limbs.
constexpr std::size_t kTextLeafLimbs = 3;
constexpr std::size_t kParseLeafDigits = 40;
#else
// toString of a value of more limbs than this, in a base that is not a
// power of two, splits the value by powers of the base; a piece of at most
// this many limbs is spelled out by the chunk loop. Measured with
// bench/scale_bench (tostring10, tostring36) against the chunk loop alone.
constexpr std::size_t kTextLeafLimbs = 60;
// initBigInt of more digits than this, in a base that is not a power of two,
// splits the text in halves; a piece of at most this many digits is read by
// the chunk loop. Measured with bench/scale_bench (parse10, parse36).
constexpr std::size_t kParseLeafDigits = 600;
#endif

// The text of a in base (3..36, not a power of two), a with more than
// leafLimbs significant limbs: digits most significant first, "-" in front
// when a is negative, exactly as toString writes it. leafLimbs is at least 1
// and at most kTextLeafLimbs.
std::string divideAndConquerText(const BigInt& a, int64_t base,
                                 std::size_t leafLimbs = kTextLeafLimbs);

// The normalised magnitude of digits, one or more valid digits of base
// (3..36, not a power of two) and nothing else; the flag is clear. Pieces of
// at most leafDigits digits (at least sizes[base], at most kParseLeafDigits)
// are read by initBigInt.
BigInt divideAndConquerParse(std::string_view digits, int64_t base,
                             std::size_t leafDigits = kParseLeafDigits);

}  // namespace bigints::detail

#endif  // BIGINTS_TEXT_LARGE_H
