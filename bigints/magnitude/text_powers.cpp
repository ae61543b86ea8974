// The table of the powers of the base at which the divide-and-conquer
// conversions split (text_powers.h): the smallest power is one limb,
// each larger one the square of the next, divided once by the odd part of
// the base where its digit count is odd.
#include "bigints/magnitude/text_powers.h"

#include <bit>

#include "bigints/magnitude/digits.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

PowerTable::PowerTable(int64_t base, std::size_t digitCount) {
  auto twos = static_cast<uint64_t>(std::countr_zero(static_cast<uint64_t>(base)));
  auto odd = static_cast<uint32_t>(base >> twos);
  auto chunk = static_cast<std::size_t>(sizes[base]);
  std::size_t m = (digitCount + 1) / 2;
  digits_.push_back(m);
  while (m > chunk) {
    m = (m + 1) / 2;
    digits_.push_back(m);
  }
  odd_.resize(digits_.size());
  odd_.back() = LimbVector(powerOfLimb(odd, m));  // m <= k digits fit a limb
  for (std::size_t i = digits_.size() - 1; i-- > 0;) {
    multiply(odd_[i], view(odd_[i + 1]), view(odd_[i + 1]));
    if (digits_[i] % 2 != 0) {  // 2·m_(i+1) - 1 digits: one factor of the base too many
      divRemLimb(odd_[i], view(odd_[i]), odd);
    }
  }
  for (std::size_t d : digits_) shifts_.push_back(twos * d);
}

void PowerTable::times(LimbVector& out, Magnitude x, std::size_t level) const {
  if (shifts_[level] == 0) {
    multiply(out, x, odd(level));
    return;
  }
  LimbVector product;
  multiply(product, x, odd(level));
  shiftLeft(out, view(product), shifts_[level]);
}

}  // namespace bigints::magnitude
