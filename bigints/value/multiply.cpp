// Multiplication of signed values: the flag of the product from the
// operands' flags, the magnitude by the dispatcher of magnitude/multiply.h.
// A zero operand gives a copy of `zero`, flag clear, even when the zero
// carries a set flag.
#include "bigints/magnitude/multiply.h"
#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints {

using magnitude::multiplyBySize;

void unsignedMultiplication(BigInt& result, const BigInt& x, const BigInt& y) {
  if (x.limbs.size() == 0 || y.limbs.size() == 0) {
    result.limbs = LimbVector(0);
    return;
  }
  multiplyBySize(result.limbs, magnitude::of(x), magnitude::of(y));
}

void multiplication(BigInt& result, const BigInt& x, const BigInt& y) {
  bool negative = x.negative != y.negative;
  if (isZero(x) || isZero(y)) {
    result = zero;
    return;
  }
  // The dispatcher inline here rather than through unsignedMultiplication:
  // at eight to thirty-two limbs the second call is a visible part of the
  // product's cost. Every branch of the dispatcher takes either order.
  multiplyBySize(result.limbs, magnitude::of(x), magnitude::of(y));
  // An operand with zero limbs on top passes the zero tests above; its zero
  // product still has a clear flag, as every other zero product has.
  result.negative = negative && !isZero(result);
}

}  // namespace bigints
