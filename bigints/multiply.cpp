// Multiplication, by the schoolbook method.
//
// The product of lb and lc limbs is sized to lb + lc limbs. The first row
// stores x·y[0]; every further row j adds x·y[j] into the limbs from j up and
// stores its carry in limb j + lb, which is still zero at that point because
// the partial product stays below 2^(32·(lb + j)). The 64-bit accumulator
// never overflows: (2^32-1) + (2^32-1) + (2^32-1)^2 = 2^64 - 1.
//
// The operand with more limbs drives the inner loop, so the number of rows,
// and of carry stages, is the smaller limb count. A zero operand gives a copy
// of `zero`, flag clear, even when the zero carries a set flag.
#include "bigints/arith.h"
#include "bigints/bigints.h"

namespace bigints {

void unsignedMultiplication(BigInt& result, const BigInt& x, const BigInt& y) {
  std::size_t lb = x.limbs.size(), lc = y.limbs.size();
  const uint32_t* b = x.limbs.data();
  const uint32_t* c = y.limbs.data();
  // The rows read the operands while writing the result, so a result that
  // shares storage with an operand is computed aside first.
  if (&result == &x || &result == &y) {
    BigInt product;
    unsignedMultiplication(product, x, y);
    result.limbs = std::move(product.limbs);
    return;
  }
  result.limbs.resizeForOverwrite(lb + lc);
  uint32_t* r = result.limbs.data();
  if (lc == 0) {
    for (std::size_t i = 0; i < lb; ++i) r[i] = 0;
  } else {
    r[lb] = arith::mulWord(r, b, lb, c[0]);
    for (std::size_t j = 1; j < lc; ++j) r[j + lb] = arith::addMulWord(r + j, b, lb, c[j]);
  }
  normalize(result);
}

void multiplication(BigInt& result, const BigInt& x, const BigInt& y) {
  bool negative = x.negative != y.negative;
  if (isZero(x) || isZero(y)) {
    result = zero;
    return;
  }
  if (x.limbs.size() < y.limbs.size()) {
    unsignedMultiplication(result, y, x);
  } else {
    unsignedMultiplication(result, x, y);
  }
  result.negative = negative;
}

BigInt operator*(const BigInt& x, const BigInt& y) {
  BigInt result;
  multiplication(result, x, y);
  return result;
}

}  // namespace bigints
