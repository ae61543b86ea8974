// Addition and subtraction of magnitudes: the out-of-line forms of the
// dispatchers in magnitude/addsub.h, and the forms with one limb.
#include "bigints/magnitude/addsub.h"

#include <utility>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

void add(LimbVector& out, Magnitude x, Magnitude y) { addBySize(out, x, y); }

// The storage is reserved first, so that the dispatcher's own path fills
// it without growing.
void addAside(LimbVector& out, Magnitude x, Magnitude y) {
  LimbVector sum;
  sum.reserve((x.size >= y.size ? x.size : y.size) + 1);
  add(sum, x, y);
  out = std::move(sum);
}

void appendCarry(LimbVector& out, std::size_t n) {
  out.resizeForOverwrite(n);  // the length it has already
  out.push_back(1);
}

Limb subtractAside(LimbVector& out, Magnitude x, Magnitude y) {
  LimbVector difference;
  difference.reserve(x.size);
  Limb borrow = subtract(difference, x, y);
  out = std::move(difference);
  return borrow;
}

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

Limb subtract(LimbVector& out, Magnitude x, Magnitude y) { return subtractBySize(out, x, y); }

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
