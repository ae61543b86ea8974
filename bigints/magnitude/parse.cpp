// Parsing digits in bases 2 to 36 into a magnitude: the inverse of toText.
//
// Conversion mirrors the two paths of toText:
// - bases 2, 4, 8, 16, 32: each digit's bits are placed straight into the
//   limbs, from the least significant digit up (text_power_of_two.cpp).
// - the other bases (readDigitWords): the digits are read in chunks of
//   2·sizes[base], the most a 64-bit word always holds, and the magnitude,
//   in words, is multiplied by base^chunk and the chunk added, in place, one
//   pass of a word kernel per chunk. Only the first chunk may be short, so
//   the others all use the same multiplier. The cost grows with the square
//   of the length; initBigInt hands long texts to the recursive conversion
//   (parse_recursive.cpp) instead, whose short pieces are read here.
// The result is normalised.
#include <stdexcept>
#include <string>
#include <string_view>

#include "bigints/bigints.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/digits.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/text.h"

namespace bigints {

std::string magnitude::quoted(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string{'\'', c, '\''};
  constexpr char kHex[] = "0123456789abcdef";
  return std::string{'\'', '\\', 'x', kHex[byte >> 4], kHex[byte & 0xF], '\''};
}

void magnitude::rejectCharacter(char c, std::size_t position, int64_t base) {
  // An alphanumeric character is a digit, just too large for this base.
  constexpr uint32_t kNotADigit = 0xFF;
  const char* what =
      magnitude::digitValueOf(c) == kNotADigit ? "invalid character " : "invalid digit ";
  throw std::invalid_argument(what + quoted(c) + " at position " + std::to_string(position) +
                              " for base " + std::to_string(base));
}

namespace {

// The value of size <= 2k valid digits of base at p. Decimal digits go
// eight at a time by eightDecimalDigits, off the chain of one product and
// one sum per digit that the others take.
uint64_t wordChunkValue(const char* p, std::size_t size, uint32_t base) {
  uint64_t value = 0;
  if (base == 10) {
    for (; size >= 8; size -= 8, p += 8)
      value = value * 100000000 + magnitude::eightDecimalDigits(p);
  }
  for (; size > 0; --size) value = value * base + magnitude::digitValueOf(*p++);
  return value;
}

}  // namespace

void magnitude::fromText(LimbVector& out, std::string_view digitText, int64_t base) {
  out.clear();
  if (magnitude::isPowerOfTwoBase(base)) {
    magnitude::readPowerOfTwoDigits(out, digitText, base);
  } else {
    magnitude::readDigitWords(out, digitText, base);
  }
  magnitude::normalize(out);
}

void magnitude::readDigitWords(LimbVector& out, std::string_view text, int64_t base) {
  auto b = static_cast<uint32_t>(base);
  auto chunk = static_cast<std::size_t>(sizes[base]);
  std::size_t step = 2 * chunk;
  Word power = Word{powerOfLimb(b, chunk)} * powerOfLimb(b, chunk);
  out.resizeForOverwrite(2 * (text.size() / step + 1));  // base^step < 2^64
  Limb* w = out.data();
  std::size_t words = 0;
  std::size_t first = text.size() % step == 0 ? step : text.size() % step;
  for (std::size_t start = 0, size = first; start < text.size(); start += size, size = step) {
    Word top = kernels::mulAddVWW(w, w, words, power, wordChunkValue(text.data() + start, size, b));
    if (top != 0) kernels::storePair(w + 2 * words++, top);
  }
  if (words == 0) w[0] = 0;
  out.resizeForOverwrite(words == 0 ? 1 : 2 * words);
  normalize(out);
}

}  // namespace bigints
