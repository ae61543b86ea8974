// The dispatcher of the conversion of magnitudes to text, inline so that
// toString (value/text.cpp) reaches the short paths without a call:
// power-of-two bases in one pass, long values by divide and conquer, then
// decimal and the other bases by chunks (magnitude/text.cpp).
#ifndef BIGINTS_MAGNITUDE_TEXT_H
#define BIGINTS_MAGNITUDE_TEXT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/text_large.h"

namespace bigints::magnitude {

inline bool isPowerOfTwoBase(int64_t base) {
  return base == 2 || base == 4 || base == 8 || base == 16 || base == 32;
}

// Path B: appends the digits of x[0..n) to out, size digits per chunk,
// least significant first, zeros above the top digit included.
void appendChunkDigits(std::string& out, const Limb* x, std::size_t n, int64_t base, int64_t size);
// The decimal digits of x[0..n), n >= 1, after a "-" when negative.
std::string decimalText(const Limb* x, std::size_t n, bool negative);
// The value of x with the flag minus, for the entries that take a BigInt.
BigInt valueOf(Magnitude x, bool minus);

// toText's dispatcher.
[[gnu::always_inline]] inline std::string textBySize(Magnitude x, int64_t base, bool minus) {
  if (isPowerOfTwoBase(base)) return powerOfTwoText(x.limbs, x.size, minus, base);
  if (x.size > textSplitLimbs(base)) return divideAndConquerText(valueOf(x, minus), base);
  if (base == 10) return decimalText(x.limbs, x.size, minus);
  std::string out;
  appendChunkDigits(out, x.limbs, x.size, base, sizes[base]);
  std::size_t i = out.size() - 1;
  while (i > 0 && out[i] == '0') --i;
  out.resize(i + 1);
  if (minus) out.push_back('-');
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_TEXT_H
