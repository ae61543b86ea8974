// Addition and subtraction of magnitudes: the out-of-line forms of the
// dispatchers in magnitude/addsub.h, and the forms with one limb.
#include "bigints/magnitude/addsub.h"

#include <utility>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

void add(LimbVector& out, Magnitude x, Magnitude y) { addBySize(out, x, y); }

// The storage is reserved first, so that the result fits it and the
// dispatcher does not come back here.
void addGrowing(LimbVector& out, Magnitude x, Magnitude y) {
  std::size_t room = (x.size >= y.size ? x.size : y.size) + 1;
  if (growsAnOperand(out, room, x, y)) {
    LimbVector sum;
    sum.reserve(room);
    add(sum, x, y);
    out = std::move(sum);
    return;
  }
  out.reserve(room);
  add(out, x, y);
}

void appendCarry(LimbVector& out, std::size_t n) {
  out.resizeForOverwrite(n);  // the length it has already
  out.push_back(1);
}

Limb subtractGrowing(LimbVector& out, Magnitude x, Magnitude y) {
  if (growsAnOperand(out, x.size, x, y)) {
    LimbVector difference;
    difference.reserve(x.size);
    Limb borrow = subtract(difference, x, y);
    out = std::move(difference);
    return borrow;
  }
  out.reserve(x.size);
  return subtract(out, x, y);
}

Limb subtract(LimbVector& out, Magnitude x, Magnitude y) { return subtractBySize(out, x, y); }

void addLimb(LimbVector& out, Magnitude x, Limb k) {
  std::size_t room = roomForCarry(out, x.size);
  if (growsAnOperand(out, room, x, x)) [[unlikely]] {
    LimbVector sum;
    addLimb(sum, x, k);
    out = std::move(sum);
    return;
  }
  out.resizeForOverwrite(room);
  Limb carry = kernels::addLW(out.data(), x.limbs, x.size, k);
  setLengthWithCarry(out, x.size, carry);
}

Limb subtractLimb(LimbVector& out, Magnitude x, Limb k) {
  if (growsAnOperand(out, x.size, x, x)) [[unlikely]] {
    LimbVector difference;
    Limb borrow = subtractLimb(difference, x, k);
    out = std::move(difference);
    return borrow;
  }
  out.resizeForOverwrite(x.size);
  Limb borrow = kernels::subLW(out.data(), x.limbs, x.size, k);
  normalize(out);
  return borrow;
}

}  // namespace bigints::magnitude
