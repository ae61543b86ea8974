// Comparison of magnitudes: the difference of the limb counts, else the
// difference of the first differing limbs from the top, each limb widened
// without sign. A value with more limbs counts as larger, which holds for
// normalised operands; subtraction relies on exactly that order, so that
// its borrow assertions catch an operand with a zero limb on top.
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

int64_t compare(Magnitude x, Magnitude y) noexcept {
  int64_t r = static_cast<int64_t>(x.size) - static_cast<int64_t>(y.size);
  if (r != 0) return r;
  return kernels::cmpLL(x.limbs, y.limbs, x.size);
}

}  // namespace bigints::magnitude
