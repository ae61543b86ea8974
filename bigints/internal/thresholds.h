// Where the magnitude algorithms change method, by operand size, and how
// much stack their scratch blocks take: every tuned size of the library, in
// one place. Each says how it was chosen; bench/calibrate.cpp measures the
// ones that are tuned (see docs/benchmarks.md, "Calibration").
//
// The sizes that are not tuned but follow from the representation (what a
// double word holds, what fits the inline block of a value) are beside the
// code they shape, in detail/inline.h and the operation's source.
//
// Building with BIGINTS_SMALL_THRESHOLDS (the CMake option of that name)
// lowers the tuned thresholds and the stack blocks to their smallest sound
// values, so that tests with short operands reach every method and the heap
// side of every scratch block.
#ifndef BIGINTS_INTERNAL_THRESHOLDS_H
#define BIGINTS_INTERNAL_THRESHOLDS_H

#include <cstddef>

namespace bigints::thresholds {

#if defined(BIGINTS_SMALL_THRESHOLDS)
inline constexpr bool kSmall = true;
#else
inline constexpr bool kSmall = false;
#endif

// ----- Multiplication (multiply.cpp) -------------------------------------------

// From this many words (pairs of limbs) in the shorter operand on, a product
// splits after Karatsuba: three half-size products instead of the four of
// the schoolbook rows. Measured with bench/calibrate (one split against the
// rows, n by n words, 8 to 64 words, on the machine of docs/benchmarks.md):
// the split takes 1.25-1.38 of the rows' time at 8 and 12 words and
// 0.84-0.85 at 16, and less from there on. 9 is the least the scratch bound
// of multiply.cpp allows.
inline constexpr std::size_t kKaratsubaWords = kSmall ? 9 : 16;
// The same for squares, whose rows form each cross product once and so
// split later: measured the same way, the split takes 1.12-1.15 of the
// rows' time at 20 and 24 words and 0.93 at 28.
inline constexpr std::size_t kKaratsubaSquareWords = kSmall ? 9 : 28;

// ----- Greatest common divisor (gcd.cpp) ---------------------------------------

// From this many words in the larger value on, a Lehmer round takes the
// leading 128 bits instead of 64: it goes about twice as far for one pass
// over the arrays, at twice the cost on the leading parts. Measured with
// bench/calibrate (the gcd of two values of 16 to 128 words with the
// word-pair rounds from t words on, t from 4 to never): from 24 or 32 the
// gcd of 32 words takes 0.70-0.75 of the time with word rounds only, and of
// 128 words 0.81; from 4 to 16 it takes longer at every size. 3 is the
// least that keeps a round's operands wider than the 128 bits it reads.
inline constexpr std::size_t kLehmerWordPairWords = kSmall ? 3 : 24;

// ----- Text of long values (text_large.cpp) ------------------------------------

// Thresholds, in the limbs of the value or the digits of the text.
// Measured on x86-64 (g++ -O2, pinned to one core) on random values in
// bases 10 and 36: the leaf and split sizes with a timing loop over the
// entries below against the chunk loops alone, 10 to 1,000 limbs (the word
// leaves beat the chunk loops from about 15 limbs, except base 10's chunk
// loop in text, which holds up to about 60); the reciprocal division by
// timing and by callgrind's instruction counts of toString at 10^3 to
// 2·10^5 limbs against the long division alone.
// toString takes a value of more than kTextSplitLimbs limbs, in a base
// that is not a power of two, here, or of more than kDecimalTextSplitLimbs
// in base 10, whose chunk loop is faster; it is split by powers of the
// base, and pieces of at most kTextLeafLimbs limbs are spelled out in words
// (in base 10 by that chunk loop).
inline constexpr std::size_t kTextLeafLimbs = kSmall ? 2 : 20;
inline constexpr std::size_t kTextSplitLimbs = kSmall ? 4 : 16;
inline constexpr std::size_t kDecimalTextSplitLimbs = kSmall ? 4 : 60;
// initBigInt takes a text of more than kParseSplitDigits digits, in a base
// that is not a power of two, here; it is split in halves, and pieces of at
// most kParseLeafDigits digits are read in words.
inline constexpr std::size_t kParseLeafDigits = kSmall ? 20 : 600;
inline constexpr std::size_t kParseSplitDigits = kSmall ? 40 : 150;
// A power of kReciprocalDivisorLimbs limbs or more, by which the value is
// divided twice or more (the value has at least four times its limbs),
// divides through its reciprocal (made once, then two products per
// division) instead of the long division; a power used once, at the top,
// from kReciprocalSingleLimbs limbs. Reciprocals of more than kNewtonLimbs
// limbs come from a Newton step, shorter ones from the long division.
inline constexpr std::size_t kReciprocalDivisorLimbs = kSmall ? 3 : 3000;
inline constexpr std::size_t kReciprocalSingleLimbs = kSmall ? 6 : 20000;
inline constexpr std::size_t kNewtonLimbs = kSmall ? 2 : 100;

// ----- Scratch blocks on the stack (internal/scratch.h) --------------------------
// Not tuned for speed: sized so that the common operands never reach the
// heap while the deepest call chain stays far from any stack limit.

// A product's padded operands and the Karatsuba recursion's scratch: every
// product of operands up to 512 limbs (16 KiB).
inline constexpr std::size_t kProductStackLimbs = kSmall ? 64 : 4096;
// A long division's working dividend and normalised divisor: a dividend of
// 1,024 limbs by a divisor of 512 (6.4 KiB).
inline constexpr std::size_t kDivisionStackLimbs = kSmall ? 16 : 1600;
// The two working values of a Lehmer gcd: operands up to 128 limbs (1 KiB).
inline constexpr std::size_t kGcdStackLimbs = kSmall ? 8 : 256;
// The running quotient of a decimal conversion: values up to 16 limbs, the
// inline block of a value.
inline constexpr std::size_t kTextStackLimbs = kSmall ? 4 : 16;

}  // namespace bigints::thresholds

#endif  // BIGINTS_INTERNAL_THRESHOLDS_H
