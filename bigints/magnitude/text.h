// The dispatcher of the conversion of magnitudes to text, inline so that
// toString (value/text.cpp) reaches the short paths without a call:
// power-of-two bases in one pass, then decimal and the other bases by
// chunks (magnitude/text.cpp), whose cost grows with the square of the
// length; toString hands long values to the recursive conversion
// (text_recursive.h) instead.
#ifndef BIGINTS_MAGNITUDE_TEXT_H
#define BIGINTS_MAGNITUDE_TEXT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bigints/bigints.h"
#include "bigints/magnitude/digits.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

// The text of the magnitude x[0..n), n >= 1 and the top limb not zero, in a
// base that is a power of two, with "-" in front when negative: toString's
// digits, in one pass over the limbs (text_power_of_two.cpp).
std::string powerOfTwoText(const Limb* x, std::size_t n, bool negative, int64_t base);

// limbs := the magnitude of text, one or more valid digits of a base that is
// a power of two; not normalised (zero limbs on top for leading zeros).
void readPowerOfTwoDigits(LimbVector& limbs, std::string_view text, int64_t base);

// out := the value of text, valid digits of a base that is not a power of
// two, normalised: chunks of 2·sizes[base] digits, one word each, multiplied
// in (parse.cpp).
void readDigitWords(LimbVector& out, std::string_view text, int64_t base);

// Path B: appends the digits of x[0..n) to out, size digits per chunk,
// least significant first, zeros above the top digit included.
void appendChunkDigits(std::string& out, const Limb* x, std::size_t n, int64_t base, int64_t size);
// The decimal digits of x[0..n), n >= 1, after a "-" when negative.
std::string decimalText(const Limb* x, std::size_t n, bool negative);
// Writes the decimal digits of x[0..n), n >= 1 (zero as one digit), without
// leading zeros, ending before end; returns where they start.
char* writeDecimalDigits(char* end, const Limb* x, std::size_t n);
// toText's dispatcher, with a "-" in front of the digits when minus: written
// in place, so that toString's text is made once.
[[gnu::always_inline]] inline std::string textBySize(Magnitude x, int64_t base, bool minus) {
  if (isPowerOfTwoBase(base)) return powerOfTwoText(x.limbs, x.size, minus, base);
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
