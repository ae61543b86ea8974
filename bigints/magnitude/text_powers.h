// What the two divide-and-conquer conversions (text_recursive.cpp,
// parse_recursive.cpp) share: the table of the powers of the base at which
// they split, and the base's digits two chunks at a time in a machine word,
// in which both convert their short pieces. The table is made in
// text_powers.cpp.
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
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/digits.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

// The digits of a base that is not a power of two in 64-bit words, 2k at a
// time (k = sizes[base]; base^(2k) < 2^64 since base^k < 2^32): one
// hardware division or one 128-bit product per word and chunk, a quarter of
// the steps of one limb and one k-digit chunk at a time. A chunk of 2k
// digits is spelled as two of k digits, each by division by the base
// through a multiplication with its rounded-up reciprocal.
class Chunks {
 public:
  explicit Chunks(int64_t base)
      : base_(static_cast<uint32_t>(base)),
        digits_(static_cast<std::size_t>(sizes[base])),
        half_(powerOfLimb(base_, digits_)),
        shift_(32 + static_cast<int>(std::bit_width(base_ - 1))),
        magic_(static_cast<uint64_t>((DoubleWord{1} << shift_) / base_) + 1) {}

  std::size_t wordDigits() const { return 2 * digits_; }
  uint64_t wordPower() const { return uint64_t{half_} * half_; }
  uint32_t base() const { return base_; }

  // Writes c < base^(2k) as exactly 2k digits, ending before end.
  char* writeWord(char* end, uint64_t c) const {
    end = writeHalf(end, static_cast<uint32_t>(c % half_));
    return writeHalf(end, static_cast<uint32_t>(c / half_));
  }

 private:
  // n div base for any 32-bit n: the reciprocal rounded up, with shift - 32
  // = ceil(log2 base) bits of headroom, is exact on 32-bit dividends.
  uint32_t quotient(uint32_t n) const {
    return static_cast<uint32_t>((DoubleWord{n} * magic_) >> shift_);
  }
  char* writeHalf(char* end, uint32_t c) const {
    for (std::size_t i = 0; i < digits_; ++i) {
      uint32_t q = quotient(c);
      *--end = digits[c - q * base_];
      c = q;
    }
    return end;
  }

  uint32_t base_;
  std::size_t digits_;
  uint32_t half_;  // base^k
  int shift_;
  uint64_t magic_;
};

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
  // out := base^m_level.
  void full(LimbVector& out, std::size_t level) const;
  // out := x·base^m_level for a normalised x; out must not be x's storage.
  void times(LimbVector& out, Magnitude x, std::size_t level) const;

 private:
  std::vector<std::size_t> digits_;
  std::vector<LimbVector> odd_;
  std::vector<uint64_t> shifts_;
};

// x mod 2^bits, normalised, x normalised.
inline void lowBits(LimbVector& out, Magnitude x, uint64_t bits) {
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

inline LimbVector copyOf(Magnitude x) {
  LimbVector copy;
  copy.resizeForOverwrite(x.size);
  std::copy_n(x.limbs, x.size, copy.data());
  return copy;
}

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_TEXT_POWERS_H
