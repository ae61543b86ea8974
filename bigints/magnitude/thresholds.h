// Where the magnitude algorithms change method, by operand size, and how
// much stack their scratch blocks take: every tuned size of the library, in
// one place. Each says how it was chosen; bench/calibrate.cpp measures the
// Karatsuba and Lehmer thresholds again (docs/benchmarks.md,
// "Calibration"), the scale benchmarks (bench/scale_*.cpp) those of the
// methods for long operands.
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

// ----- Multiplication (multiply.cpp) -------------------------------------------

// From this many words (pairs of limbs) in the shorter operand on, a product
// splits after Karatsuba: three half-size products instead of the four of
// the schoolbook rows. Measured with bench/calibrate (one split against the
// rows, n by n words, 8 to 64 words, two runs pinned to their own cores),
// with the mulx rows of kernels_x86_64.h: the split takes 1.04-1.11 of the
// rows' time at 20 words, 0.94-1.03 at 24 and 0.93-0.98 at 32, and less from
// there on. 9 is the least the scratch bound of multiply.cpp allows.
inline constexpr std::size_t kKaratsubaWords = kSmall ? 9 : 24;
// The same for squares, whose rows form each cross product once and so
// split later: measured the same way, the split takes 1.01-1.05 of the
// rows' time at 44 words, 0.92-0.97 at 48 and 0.85-0.92 at 64.
inline constexpr std::size_t kKaratsubaSquareWords = kSmall ? 9 : 48;

// ----- Products of long operands (multiply_toom.cpp, multiply_ntt.cpp) -------

// Thresholds, in 64-bit words of the shorter operand, from which the
// larger method takes over. Measured on the release preset's build, each
// method called directly on random balanced operands at sizes from 48 to
// 8000 words, the fastest of many runs (AMD EPYC, family 26):
// - Toom-3 against Karatsuba: equal within the noise from 48 to 96 words
//   (products) and 128 (squares), and ahead above;
// - the transform against Toom-3, with the transform's AVX-512 passes:
//   ahead from about 800 words for products and 1100 for squares, by a
//   quarter at 1300 words and by half at 2800; behind by a third at 400;
// - the transform against slices of Toom-3 and Karatsuba for a longer
//   operand of 3 and 10 times the shorter one's words: ahead from about
//   400 and 300 words of the shorter (at twice: about 550), by a quarter
//   at 450 and a third at 500; the threshold for three times or more is
//   set where both have won.
// On a processor without AVX-512 the scalar transform takes over later:
// from about 2800 words for products, 2400 for squares, and 700 and 450
// words of the shorter operand at 3 and 10 times.
// The test build (BIGINTS_SMALL_THRESHOLDS) lowers them so that operands
// of a few hundred limbs already take every path.
inline constexpr std::size_t kToom3Words = kSmall ? 36 : 96;
inline constexpr std::size_t kToom3SquareWords = kSmall ? 36 : 128;
inline constexpr std::size_t kTransformWords = kSmall ? 100 : 900;
inline constexpr std::size_t kTransformSquareWords = kSmall ? 100 : 1200;
inline constexpr std::size_t kTransformUnbalancedWords = kSmall ? 40 : 400;
// The transform of the shorter operand serves every piece of the longer,
// so from a ratio of kUnbalancedRatio on it takes over much earlier.
inline constexpr std::size_t kUnbalancedRatio = 3;

// Toom-3's scratch at one level stays within scratchWords only from this
// many words on (see multiply_toom.cpp).
inline constexpr std::size_t kToom3MinWords = 36;
static_assert(kToom3Words >= kToom3MinWords && kToom3SquareWords >= kToom3MinWords);
// The dispatch looks above Karatsuba only from kToom3Words on.
static_assert(kTransformUnbalancedWords >= kToom3Words);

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

// ----- Division of long operands (division_large.cpp) ------------------------

// The base-case size of the recursion, in 64-bit words: a block whose
// quotient has fewer words (and whose divisor fewer than twice as many)
// is divided by the schoolbook digit steps. And the least divisor and
// quotient, in limbs, for which the long division hands over to the
// recursion. Measured by instruction counts (callgrind) and times of mod
// on random operands, dividends of 1.25 to 5 times the divisor's length
// and divisors of 64 to 2,048 limbs, against the long division alone: of
// base sizes 16 to 128 words, 48 and 64 did best, within 1% of each other;
// with 64, the recursion costs as much as the long division at 256-limb
// divisors and 5% less at 384, 10% at 512 and 22% at 1,024 (2n by n).
// Measured again on the Toom-3 products, by times of the recursion alone
// (the best of 20 runs, 1.5n by n and 2n by n, divisors of 768 to 10^4
// limbs, bases of 24, 32 and 64 words): 32 takes 0.84 to 0.93 of 64's
// time up to 1,500-limb divisors and the same within the noise above; 24
// is within 3% of 32 on either side. Timed again on the AVX-512
// transform (the recursion forced, quotients as long as divisors of 768
// to 3,000 limbs, the fastest of 15 runs): 48 takes 1.03 to 1.07 of 32's
// time, 24 0.97 to 0.99. Near the switch from the long division, at 384
// and 256 limbs, the recursion's products are of Karatsuba's and Toom-3's
// sizes, which the transform leaves as they were.
//
// When the divisor and the quotient both have kReciprocalDivisionWords
// words or more, or the divisor half as many and the quotient three times
// the divisor's, the division goes by a reciprocal computed by Newton's
// method instead of the recursion. Measured on top of the transform
// multiplication with its AVX-512 passes and its products modulo B^N - 1,
// by times of the division alone on random operands, each method forced
// through divideRecursively's last argument (the fastest of 21 runs of
// each, alternating, pinned to one core): with a quotient as long as the
// divisor, the reciprocal takes 1.09 of the recursion's time at 500
// words, 1.04 at 600, 0.95 at 650, 0.75 at 700 and 800 and 0.5 to 0.65
// from 1,300 to 4,000; with a quotient of half the divisor's words, 1.30
// at 500 quotient words, 1.02 at 600, 0.86 at 700 and 0.77 at 800; with a
// quotient three times as long, 1.16 at 300-word divisors, 0.98 at 350,
// 1.07 at 400, 0.94 at 450 and 0.68 to 0.85 at 500. Instruction counts
// (callgrind) no longer tell these apart: they weigh a 512-bit step of the
// transform like a scalar one, and put the reciprocal at 1.8 of the
// recursion's count at 600 words, where the times are even. (On the
// scalar transform, the counts had the reciprocal break even near 3,000
// words, 5,000 for half-length quotients and 1,500 for long ones.)
//
// Newton's step for a reciprocal of l words forms the product of the
// divisor and the shorter reciprocal, l by l/2 words, modulo B^N - 1 for
// an N just above l from kWrapProductWords words on, in full below.
// Measured the same way on that product alone: modulo B^N - 1 it takes
// 1.12 of the full product's count at 1,000 words, 0.97 at 1,100, 0.86 at
// 1,200 and 0.76 at 1,300, and 0.6 to 0.83 from there to 3,000. Timed
// again with the AVX-512 transform, through whole divisions whose
// reciprocals reach 500 to 1,200 words (divisors of 1,000 to 2,300 words,
// quotients as long, two runs of each build alternating): from 600 or 900
// words instead, the divisions take the same time within the noise (-15%
// to +10% from size to size, with no trend), so it stays.
//
// A test build (BIGINTS_SMALL_THRESHOLDS) lowers them to the least the
// recursion supports, so that small operands take every path of it.
inline constexpr std::size_t kRecursiveDivisionWords = kSmall ? 2 : 32;
inline constexpr std::size_t kRecursiveDivisorLimbs = kSmall ? 4 : 384;
inline constexpr std::size_t kRecursiveQuotientLimbs = kSmall ? 4 : 256;
inline constexpr std::size_t kReciprocalDivisionWords = kSmall ? 12 : 700;
inline constexpr std::size_t kWrapProductWords = kSmall ? 8 : 1200;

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

// ----- Greatest common divisor of long operands (gcd_large.cpp) ---------------

// gcd takes the half-gcd reductions while the shorter operand has at least
// kGcdLimbs limbs; below, Lehmer's rounds are faster. The thresholds were
// measured on random operands of equal length, timing gcdOfLarge with one
// setting beside the other in the same run (the best of 3 to 20 runs each).
// With the library's Karatsuba products the reductions are a quarter slower
// than Lehmer's rounds at 2,000 limbs and even from 2,500 on; with Toom-Cook
// products they are 10% faster at 2,500 and 3,000. Timed again on the
// AVX-512 transform and the reciprocal division from 700 words (the best
// of 5 to 9 runs, alternating): starting them at 2,000 or 3,500 limbs
// instead moves the gcd of 2,000 to 4,000 limbs by -7% to +6% with no
// trend; from 1,500 it is 8-17% slower at 1,500 to 3,000 limbs.
inline constexpr std::size_t kGcdLimbs = kSmall ? 12 : 2500;
// The recursion reduces parts below kBaseLimbs limbs by single Lehmer steps,
// each applied to the whole part and to the cofactor matrix in place.
// Between 200 and 1,600 limbs the total changes by a few percent at most,
// with its best near 800 at 10^4 and 3·10^4 limbs; timed again on the
// faster products, 600 and 1,100 are within 1% of 800 at 10^4 limbs and
// 3-4% slower at 3·10^4.
inline constexpr std::size_t kBaseLimbs = kSmall ? 6 : 800;
// Products of two cofactor matrices whose entries have this many limbs take
// seven products and fifteen sums (Winograd's form of Strassen's) instead of
// eight products and four sums. With the gcd at 10^4 and 3·10^4 limbs 3 to
// 5% faster for it; the recursion's matrices have entries of a quarter of
// kBaseLimbs and more, far above the point where a product saved pays for
// eleven sums of that length.
inline constexpr std::size_t kWinogradLimbs = kSmall ? 4 : 100;

// ----- Exact division (magnitude/exact_division.cpp) ----------------------------

// divideExact takes Hensel's schoolbook method, a word of the quotient per
// pass from the bottom, for quotients of fewer than kExactDivisionLimbs
// limbs; longer ones are split in halves, whose products with the divisor
// are long multiplications. Quotients and divisors both of
// kExactDivisionByDivRemLimbs limbs or more go to divRem. Set from
// numtheory_bench's divExact at 16 to 10^5 limbs.
inline constexpr std::size_t kExactDivisionLimbs = kSmall ? 8 : 100;
inline constexpr std::size_t kExactDivisionByDivRemLimbs = kSmall ? 24 : 4000;

// ----- Text of long values (text_recursive.cpp) -------------------------------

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
// Measured again once the long division itself went by a reciprocal from
// 700 words (kReciprocalDivisionWords), by times of toString alone with
// one setting against the other (divideAndConquerText's thresholds, the
// fastest of 9 runs each, alternating, pinned to one core): a reciprocal
// for powers used twice from 1,000 limbs instead of 3,000 takes 0.92 of
// the time at 3·10^4 limbs in base 10 and 0.93 in base 36, 0.96 at 10^5,
// and the same at 10^3 to 10^4; from 2,000 it takes 1.09 of 1,000's time
// at 3·10^4, from 500 1.10 at 3,000 limbs. For the power used once, 20,000
// stays: from 10,000 or 5,000 toString takes 1.13 to 1.17 of the time at
// 10^4 and 3·10^4 limbs, from 40,000 the same. A Newton step from 300
// limbs instead of 100 changes nothing measurable (within 1%, 10^3 to
// 3·10^4 limbs).
inline constexpr std::size_t kReciprocalDivisorLimbs = kSmall ? 3 : 1000;
inline constexpr std::size_t kReciprocalSingleLimbs = kSmall ? 6 : 20000;
inline constexpr std::size_t kNewtonLimbs = kSmall ? 2 : 100;

// ----- Square root (isqrt.cpp) --------------------------------------------------

// Below kWordRootLimbs limbs the Karatsuba root runs on machine words in a
// stack buffer; from there on the same method on values, whose kernels are
// faster on longer operands; from kSqrtNewtonLimbs on, Newton's iteration
// on the inverse root. Measured on the release preset's build with random
// operands, each method alone: the words ahead by a quarter at 300 limbs,
// by a twentieth at 1000 and 1200, equal at 1500, behind by a fifth at
// 2000 (a root at the threshold takes 12 KiB of stack); the values ahead
// of Newton by a tenth from 2000 to 20000 limbs and by a twentieth at
// 30000, equal within the noise at 35000, behind from 40000 on (by a fifth
// at 100000). Timed again on the AVX-512 transform and the reciprocal
// division from 700 words (two runs of each build alternating, the fastest
// of 7 each): with Newton from 8000 limbs, the root takes 1.07 to 1.28 of
// the values' time at 8000 to 20000 and 30000 limbs (0.91 at 25000), the
// same from 36000 on; so 36000 stays. The lowered values let all three
// methods run below 50 limbs.
inline constexpr std::size_t kWordRootLimbs = kSmall ? 20 : 1000;
inline constexpr std::size_t kSqrtNewtonLimbs = kSmall ? 40 : 36000;

// ----- Scratch blocks on the stack (scratch.h) -----------------------------------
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

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_THRESHOLDS_H
