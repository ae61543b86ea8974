// Every tuned size of the library, one line each: where a method takes
// over from another (by operand size), or how much stack a scratch block
// takes. Each line gives the unit and how the size is measured:
//   calibrate  taskset -c N build/release/bench/calibrate [rounds], which
//              times both methods side by side around the threshold;
//   forced     the two methods timed one against the other with the
//              threshold forced through the method's internal entry (the
//              tests' entries: divideRecursively, gcdByHalfGcd,
//              divideAndConquerText), on the release preset, pinned to one
//              core, alternating; bench/scale.sh then shows the operation
//              beside the reference library at every length;
//   stack      not tuned for speed: sized so that the common operands never
//              reach the heap while the deepest call chain stays far from
//              any stack limit.
// The figures of the last measurements are in docs/benchmarks.md ("How the
// thresholds were chosen", and "Calibration" for a fresh calibrate run).
//
// The sizes that are not tuned but follow from the representation (what a
// double word holds, what fits the inline block of a value) are beside the
// code they shape, in detail/inline.h and the operation's source.
//
// Building with BIGINTS_SMALL_THRESHOLDS (the CMake option of that name)
// lowers the tuned thresholds and the stack blocks to their smallest sound
// values, so that tests with short operands reach every method and the heap
// side of every scratch block.
#ifndef BIGINTS_MAGNITUDE_THRESHOLDS_H
#define BIGINTS_MAGNITUDE_THRESHOLDS_H

#include <cstddef>

namespace bigints::magnitude {

#if defined(BIGINTS_SMALL_THRESHOLDS)
inline constexpr bool kSmall = true;
#else
inline constexpr bool kSmall = false;
#endif

// ----- Products (multiply.cpp, multiply_toom.cpp, multiply_ntt.cpp) ----------
// In 64-bit words of the shorter operand.

// Karatsuba's split instead of the schoolbook rows; calibrate. At least 9,
// the least the scratch bound of multiply.cpp allows.
inline constexpr std::size_t kKaratsubaWords = kSmall ? 9 : 24;
// The same for squares; calibrate.
inline constexpr std::size_t kKaratsubaSquareWords = kSmall ? 9 : 40;
// Toom-3 by 2 instead of Karatsuba for a shorter operand of more than
// half and at most two thirds the longer's words, from this many words of
// the shorter; calibrate. At least 12, where its scratch stays within
// scratchWords.
inline constexpr std::size_t kToom32Words = kSmall ? 12 : 96;
// Toom-3 instead of Karatsuba; calibrate (one split of each, in one
// process: Karatsuba's ahead by 3-7% at 160, 224 and 256 words, Toom-3 by
// 1-10% at 233 to 237, alike at 192 and 288, Toom-3 ahead from 320), then
// whole products (scale_bench mul_mid, builds alternating): with
// Karatsuba's split up to 288 words, 512 limbs (256 words) took 0.95 of
// the time but 469 limbs (235 words) 1.03, so the line stays at 160.
inline constexpr std::size_t kToom3Words = kSmall ? 36 : 160;
// The same for squares; calibrate (Karatsuba's ahead by 3-7% up to 256
// words, alike at 288, behind from 320).
inline constexpr std::size_t kToom3SquareWords = kSmall ? 36 : 320;
// The transform instead of Toom-3, balanced operands; calibrate (whole
// products: ahead of Toom-3 from about 400 words, behind at 300). An
// uneven product takes it from a product of twice this many words on, while
// its shorter operand has kTransformUnbalancedWords words or more.
inline constexpr std::size_t kTransformWords = kSmall ? 100 : 400;
// The same for squares; calibrate (ahead from about 540 words; the
// transform's lengths step, and at 500 words it is behind).
inline constexpr std::size_t kTransformSquareWords = kSmall ? 100 : 540;
// The transform instead of slices of Toom-3 for a longer operand of at least
// kUnbalancedRatio times the shorter's words, and for uneven products above;
// calibrate (at 1000 by 300 words the transform takes 0.61 of the slices'
// time, at 500 by 300 0.92).
inline constexpr std::size_t kTransformUnbalancedWords = kSmall ? 40 : 300;
// The ratio of the operands' words from which kTransformUnbalancedWords
// applies; forced.
inline constexpr std::size_t kUnbalancedRatio = 3;
// The three above for a processor without the transform's vector passes
// (magnitude/multiply_ntt_avx512.h), whose scalar transform takes over
// later (from about 2800 words); kept at the values measured before the
// vector thresholds were lowered.
inline constexpr std::size_t kScalarTransformWords = kSmall ? 100 : 900;
inline constexpr std::size_t kScalarTransformSquareWords = kSmall ? 100 : 1200;
inline constexpr std::size_t kScalarTransformUnbalancedWords = kSmall ? 40 : 400;

// Not tuned: Toom-3's scratch at one level stays within scratchWords only
// from this many words on (multiply_toom.cpp).
inline constexpr std::size_t kToom3MinWords = 36;
static_assert(kToom3Words >= kToom3MinWords && kToom3SquareWords >= kToom3MinWords);
// The dispatch looks above Karatsuba only from kToom3Words on.
static_assert(kTransformUnbalancedWords >= kToom3Words &&
              kScalarTransformUnbalancedWords >= kToom3Words);

// ----- Tasks for the cores (multiply_ntt.cpp, magnitude/tasks.h) -------------

// With the task engine and more than one thread allowed, a transform of
// kParallelTransformWords points or more cuts its passes into tasks: the
// two top layers by columns, kParallelColumns at a time, and the four
// quarters below them each a task, down to the quarters shorter than the
// threshold; the reading of the coefficients, the pointwise products and
// the recombination go by blocks of kParallelPoints points. Below the
// threshold every step runs in the calling thread as in a build without
// the engine. The test build lowers it so that the tasks run on operands
// of a few hundred limbs.
inline constexpr std::size_t kParallelTransformWords = kSmall ? 64 : std::size_t{1} << 14;
inline constexpr std::size_t kParallelColumns = kSmall ? 8 : 1024;
inline constexpr std::size_t kParallelPoints = kSmall ? 16 : std::size_t{1} << 13;
// A product in one piece makes its primes' transforms side by side, as
// tasks, from kParallelTransformWords points up to this many: beyond, the
// working memory that doubles is hundreds of MiB, and each transform's
// own steps have work enough for the threads; points; measured at 10^6
// limbs (2^20 points): 0.92 of the time prime by prime on 3 threads, 0.97
// on 2 (engine_bench 1000000 T 1 12, alternating). The test build lowers
// it, so that both ways run in the tests.
inline constexpr std::size_t kSideBySidePoints = kSmall ? 128 : std::size_t{1} << 21;
// Toom-3's five products are tasks from this many words of the shorter
// operand on (a square's from as many of its operand); words; calibrate
// on two cores (its Toom-3 rows, 1 thread against 2: even at 300 words,
// 0.90 of the time at 350, 0.71 at 900).
inline constexpr std::size_t kParallelToom3Words = kSmall ? 40 : 350;
// A product of a longer operand by a much shorter one makes its parts
// tasks: from kParallelPiecesWords words of product on, the pieces of the
// transform, whatever their length; below the transform, from
// kParallelSlicesWords on, the slices of the shorter operand's length
// (multiply.cpp), in a few parts a thread. Measured on 2 CPUs, products of
// 1.4·10^5 to 10^6 limbs by 100 to 600 take 0.51 to 0.61 of the time on 2
// threads; 10^5 by 100 limbs (5·10^4 words), the same time as on 1.
inline constexpr std::size_t kParallelPiecesWords = kSmall ? 64 : std::size_t{1} << 14;
inline constexpr std::size_t kParallelSlicesWords = kSmall ? 64 : std::size_t{1} << 16;
// The long parse reads the two parts of a text of kParallelParseDigits
// digits or more as two tasks: below, the parts' products are too short
// for the pair to pay for a task.
inline constexpr std::size_t kParallelParseDigits = kSmall ? 60 : 100000;
// toString writes the two parts of a piece of kParallelTextDigits digits
// or more as two tasks, for the same reason.
inline constexpr std::size_t kParallelTextDigits = kSmall ? 60 : 100000;
static_assert(kParallelTransformWords / 4 >= kParallelColumns && kParallelColumns % 8 == 0);
static_assert(kParallelPoints % 8 == 0);
static_assert(kSideBySidePoints >= kParallelTransformWords);
static_assert(kParallelToom3Words >= kToom3Words && kParallelToom3Words >= kToom3SquareWords);

// ----- Division of long operands (division_large.cpp) ------------------------

// The recursion's base case: blocks whose quotient has fewer words (and
// whose divisor fewer than twice as many) take the schoolbook digit steps;
// words; forced.
inline constexpr std::size_t kRecursiveDivisionWords = kSmall ? 2 : 32;
// The least divisor for which the long division hands over to the
// recursion; limbs; forced.
inline constexpr std::size_t kRecursiveDivisorLimbs = kSmall ? 4 : 128;
// The least quotient for the same; limbs; forced.
inline constexpr std::size_t kRecursiveQuotientLimbs = kSmall ? 4 : 64;
// Division by a Newton reciprocal instead of the recursion, when divisor and
// quotient both have this many words (or the divisor half as many and the
// quotient three times the divisor's); words; forced.
inline constexpr std::size_t kReciprocalDivisionWords = kSmall ? 12 : 700;
// Reciprocals of divisors up to this many words are exact, by the digit
// steps; longer ones take Newton's step from their top half; words; forced.
inline constexpr std::size_t kExactReciprocalWords = kSmall ? 4 : 32;
// Newton's step forms its product modulo B^N - 1 from this many words of
// the reciprocal on, in full below; words; forced.
inline constexpr std::size_t kWrapProductWords = kSmall ? 8 : 1200;

// ----- Exact division (exact_division.cpp) ---------------------------------------

// Quotients of at most this many words take Hensel's method on words held
// in locals, unrolled for each length, without the buffers and kernel calls
// of the longer ones; words; numtheory_bench divExact (16 words measure
// 0.9-1.15 of the reference library's time at 34-64 limbs against 1.15-1.3,
// for three times the code). Below kExactBidirectionalLimbs / 2.
inline constexpr std::size_t kShortExactDivisionWords = kSmall ? 3 : 8;
// Hensel's schoolbook method, a word of the quotient per pass from the
// bottom, for quotients of fewer than this many limbs; longer ones are
// split in halves; limbs; numtheory_bench divExact.
inline constexpr std::size_t kExactDivisionLimbs = kSmall ? 8 : 100;
// Quotients of this many limbs or more are found from both ends, the top
// half by the long division; limbs; numtheory_bench divExact.
inline constexpr std::size_t kExactBidirectionalLimbs = kSmall ? 12 : 200;
// Quotients and divisors both of this many limbs or more go to divRem;
// limbs; numtheory_bench divExact.
inline constexpr std::size_t kExactDivisionByDivRemLimbs = kSmall ? 24 : 4000;
static_assert(2 * kShortExactDivisionWords < kExactBidirectionalLimbs);

// ----- Greatest common divisor (gcd.cpp, gcd_halfgcd.cpp) ---------------------

// Lehmer rounds on the leading 128 bits instead of 64, from this many words
// in the larger value on; words; calibrate. At least 3, so that a round's
// operands are wider than the 128 bits it reads.
inline constexpr std::size_t kLehmerWordPairWords = kSmall ? 3 : 32;
// The half-gcd reductions while the shorter operand has this many limbs;
// limbs; forced.
inline constexpr std::size_t kGcdLimbs = kSmall ? 12 : 2500;
// The half-gcd's parts below this many limbs take single Lehmer steps;
// limbs; measured with bench/calibrate's half-gcd rows: from 200 to 500
// limbs alike, 800 about 4% slower at 3000 to 10^4 limbs, 150 slower again.
inline constexpr std::size_t kBaseLimbs = kSmall ? 6 : 400;
// Products of cofactor matrices with entries of this many limbs take
// Winograd's seven products instead of eight; limbs; forced.
inline constexpr std::size_t kWinogradLimbs = kSmall ? 4 : 100;

// ----- Text of long values (text_recursive.cpp, parse_recursive.cpp) ---------
// toString takes a value of more than kTextSplitLimbs limbs (in base 10
// kDecimalTextSplitLimbs) by divide and conquer, in the bases that are not
// powers of two; initBigInt a text of more than kParseSplitDigits digits.

// The pieces of at most this many limbs are spelled out in words; limbs;
// forced.
inline constexpr std::size_t kTextLeafLimbs = kSmall ? 2 : 20;
// toString by divide and conquer above this many limbs; limbs; forced.
inline constexpr std::size_t kTextSplitLimbs = kSmall ? 4 : 16;
// The same in base 10, whose chunk loop is faster; limbs; forced.
inline constexpr std::size_t kDecimalTextSplitLimbs = kSmall ? 4 : 60;
// The pieces of at most this many digits are read in words; digits; forced.
inline constexpr std::size_t kParseLeafDigits = kSmall ? 20 : 1200;
// initBigInt by divide and conquer above this many digits (a text that is
// one piece is read in words without the table of powers); digits; forced.
inline constexpr std::size_t kParseSplitDigits = kSmall ? 40 : kParseLeafDigits;
// A power of the base of this many limbs, divided by twice or more, divides
// through its reciprocal instead of the long division; limbs; forced.
inline constexpr std::size_t kReciprocalDivisorLimbs = kSmall ? 3 : 1000;
// The same for the power used once, at the top; limbs; forced.
inline constexpr std::size_t kReciprocalSingleLimbs = kSmall ? 6 : 20000;

// ----- Square root (face/isqrt.cpp) ---------------------------------------------

// The recursion's divisions by roots of this many limbs on go to the
// library's division, shorter ones to the root's own digit steps; limbs;
// measured with numtheory_bench's isqrt rows at 64 to 1000 limbs.
inline constexpr std::size_t kSqrtLibraryDivisionLimbs = kSmall ? 4 : 128;
// Newton's iteration on the inverse root from this many limbs on; limbs;
// forced.
inline constexpr std::size_t kSqrtNewtonLimbs = kSmall ? 40 : 36000;

// ----- Modular powers (face/montgomery.cpp) ---------------------------------------

// From this many words in a modulus on, Montgomery's reduction runs on two
// long products instead of rows of word multiply-adds; words; measured with
// `taskset -c 6 build/release/bench/workloads 3 --filter=powmod`, rebuilt
// with the thresholds moved: at 128 words (256 limbs) the rows take 1.26 of
// the reference library's time, the products 1.21 with q·m by halves
// (kRedcSplitWrapWords), 1.37 in full, 1.47 by the transform; at 64 words
// the rows take 0.85.
inline constexpr std::size_t kRedcByProductsWords = kSmall ? 6 : 100;
// From this many words on, and below kRedcWrapWords, the reduction by
// products forms q·m modulo B^(2h) - 1 (2h >= n) from two products of h
// words, its residues modulo B^h - 1 and B^h + 1; words; measured as
// kRedcByProductsWords is.
inline constexpr std::size_t kRedcSplitWrapWords = kSmall ? 6 : 100;
// From this many words on, the reduction by products forms q·m modulo
// B^N - 1 by a transform that keeps m's (multiply_large.h); words; measured
// as kRedcByProductsWords is: at 150 words 1.31 against 1.50 by halves and
// 1.36 in full, at 500 words 1.13 against 1.28 by halves and 1.47 in full.
inline constexpr std::size_t kRedcWrapWords = kSmall ? 12 : 150;
// The low half of a product (the reduction's quotient) by an uneven split
// from this many words on, by rows below; words; twice Karatsuba's
// threshold, as the rows of a low half do half a product's work: 32, 48
// and 72 measure alike (within 0.03) at 256 to 1000 limbs with the command
// of kRedcByProductsWords.
inline constexpr std::size_t kLowProductWords = kSmall ? 9 : 2 * kKaratsubaWords;
// The low half of a product whole from this many words on, instead of its
// split (face/montgomery.cpp); words; the transform's balanced threshold
// before it fell to kTransformWords, kept there: with the whole product from
// 400 words an 800-limb modular power took 1.03 of the time before, with it
// from 900 0.97.
inline constexpr std::size_t kWholeLowProductWords = kSmall ? 100 : 900;

// ----- Scratch blocks on the stack (scratch.h) -----------------------------------
// In limbs; stack.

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

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_THRESHOLDS_H
