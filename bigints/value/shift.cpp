// Bit shifts of signed values. The signed shifts keep x's flag: shl
// multiplies by 2^y, and shr divides with floor semantics, like an
// arithmetic shift of a two's-complement number, which for a negative x is
// the magnitude's quotient rounded up (magnitude/shift.cpp). A negative
// count raises RangeDefect before anything is done.
//
// Two cases the basic procedure leaves open are settled here:
// - shl of a zero value returns the normalised zero [0] (with x's flag) for
//   every count, instead of w + 1 zero limbs.
// - shr by a count whose word part reaches or passes x's limb count returns
//   [0] for a value that is not below zero, and -1 for a negative one: the
//   floor of a value smaller in magnitude than 2^y.
#include <limits>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/shift.h"

namespace bigints {

using magnitude::shiftLeftBySize;
using magnitude::shiftRightBySize;

namespace {

void checkCount(int64_t y) {
  if (y < 0) raiseRangeDefect(y, 0, std::numeric_limits<int64_t>::max());
}

}  // namespace

// Each shift builds its result in one variable, returned on every path, so
// that it is made in the caller's storage. The floor of a negative value is
// the ceiling of its magnitude.
BigInt shl(const BigInt& x, int64_t y) {
  checkCount(y);
  BigInt result;
  result.negative = x.negative;
  shiftLeftBySize(result.limbs, magnitude::of(x), static_cast<uint64_t>(y));
  return result;
}

BigInt shr(const BigInt& x, int64_t y) {
  checkCount(y);
  BigInt result;
  result.negative = x.negative;
  shiftRightBySize(result.limbs, magnitude::of(x), static_cast<uint64_t>(y), x.negative);
  return result;
}

// The result-first forms write into result's storage. The limb loops may
// not run in place, so a result that is x is made aside by the value form,
// which also raises for a negative count before result is touched. The
// flag is set last: a failed allocation leaves result as it was.
void shiftLeft(BigInt& result, const BigInt& x, int64_t y) {
  if (y < 0 || &result == &x) {
    result = shl(x, y);
    return;
  }
  shiftLeftBySize(result.limbs, magnitude::of(x), static_cast<uint64_t>(y));
  result.negative = x.negative;
}

void shiftRight(BigInt& result, const BigInt& x, int64_t y) {
  if (y < 0 || &result == &x) {
    result = shr(x, y);
    return;
  }
  shiftRightBySize(result.limbs, magnitude::of(x), static_cast<uint64_t>(y), x.negative);
  result.negative = x.negative;
}

}  // namespace bigints
