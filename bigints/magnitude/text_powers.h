// What the two divide-and-conquer conversions (text_recursive.cpp,
// parse_recursive.cpp) share: the table of the powers of the base at which
// they split, made in text_powers.cpp, and a few helpers on normalised
// magnitudes held in LimbVectors.
//
// The table, for a text of at most D digits: the digit counts m_0 =
// ceil(D/2), m_1 = ceil(m_0/2), ..., down to one chunk (m <= k =
// sizes[base], the digits one limb always holds), and the powers base^m_i.
// Each power is the square of the next, divided by the base when m_i is
// odd (an exact division by one limb). A piece of w digits is split at the
// first level with m_i < w; then w <= 2·m_i, so every split is within a
// digit of the middle and the depth is the logarithm of the length.
//
// Powers of an even base end in zero bits: base^m = o^m·2^(t·m) for base =
// o·2^t, o odd. The table holds the odd parts and the shifts: a product by
// a power is a product by its odd part and a shift, and a division by one
// divides by the odd part. For base 10 that makes the divisors and factors
// 30 % shorter.
#ifndef BIGINTS_MAGNITUDE_TEXT_POWERS_H
#define BIGINTS_MAGNITUDE_TEXT_POWERS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

// The powers base^m_i, m_0 = ceil(D/2) and m_(i+1) = ceil(m_i/2) down to
// m <= k, as odd parts (normalised) and shifts.
class PowerTable {
 public:
  PowerTable(int64_t base, std::size_t digitCount);

  // The first level whose digit count is below w; w > k.
  std::size_t levelBelow(std::size_t w) const {
    std::size_t level = 0;
    while (digits_[level] >= w) ++level;
    return level;
  }
  std::size_t levels() const { return digits_.size(); }
  std::size_t digits(std::size_t level) const { return digits_[level]; }
  Magnitude odd(std::size_t level) const { return {odd_[level].data(), odd_[level].size()}; }
  uint64_t shift(std::size_t level) const { return shifts_[level]; }
  // Frees the power of a level that is not used again; odd(level) is
  // then empty.
  void release(std::size_t level) { odd_[level] = LimbVector(); }
  // out := x·base^m_level for a normalised x; out must not be x's storage.
  void times(LimbVector& out, Magnitude x, std::size_t level) const;

 private:
  std::vector<std::size_t> digits_;
  std::vector<LimbVector> odd_;
  std::vector<uint64_t> shifts_;
};

// out := x mod 2^bits, normalised, x normalised.
inline void lowBitsOf(LimbVector& out, Magnitude x, uint64_t bits) {
  std::size_t n = std::min<std::size_t>(x.size, static_cast<std::size_t>((bits + 31) / 32));
  out.resizeForOverwrite(n == 0 ? 1 : n);
  out.data()[0] = 0;
  std::copy_n(x.limbs, n, out.data());
  if (n * 32 > bits) out.data()[n - 1] &= (uint32_t{1} << (bits % 32)) - 1;
  normalize(out);
}

// True for a normalised zero.
inline bool isZeroMagnitude(const LimbVector& x) { return x.size() == 1 && x.data()[0] == 0; }

inline Magnitude view(const LimbVector& x) { return {x.data(), x.size()}; }

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_TEXT_POWERS_H
