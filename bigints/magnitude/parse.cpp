// Parsing digits in bases 2 to 36 into a magnitude: the inverse of toText.
//
// Conversion mirrors the two paths of toText:
// - bases 2, 4, 8, 16, 32: each digit's bits are placed straight into the
//   limbs, from the least significant digit up (text_power_of_two.cpp).
// - the other bases: the digits are read in chunks of sizes[base], the most a
//   limb always holds, and the magnitude is multiplied by base^chunk and the
//   chunk added, in place. Only the first chunk may be short, so the others
//   all use the same multiplier. The cost grows with the square of the
//   length; initBigInt hands long texts to the recursive conversion
//   (parse_recursive.cpp) instead.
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

uint32_t chunkValue(std::string_view chunk, uint32_t base) {
  uint32_t value = 0;
  for (char c : chunk) value = value * base + magnitude::digitValueOf(c);
  return value;
}

// limbs := limbs · multiplier + addend, growing by a limb when the top
// carries. The new top is below multiplier, so it always fits in one limb.
void mulAdd(LimbVector& limbs, uint32_t multiplier, uint32_t addend) {
  std::size_t n = limbs.size();
  uint32_t top = kernels::mulAddLWW(limbs.data(), limbs.data(), n, multiplier, addend);
  if (top != 0) limbs.push_back(top);
}

// Other bases. Leading zero chunks leave the magnitude empty, so they cost
// nothing.
void readChunkDigits(LimbVector& limbs, std::string_view digitText, int64_t base) {
  auto size = static_cast<std::size_t>(sizes[base]);
  auto b = static_cast<uint32_t>(base);
  uint32_t fullMultiplier = magnitude::powerOfLimb(b, size);
  limbs.reserve(digitText.size() / size + 1);
  std::size_t firstSize = digitText.size() % size == 0 ? size : digitText.size() % size;
  mulAdd(limbs, magnitude::powerOfLimb(b, firstSize),
         chunkValue(digitText.substr(0, firstSize), b));
  for (std::size_t i = firstSize; i < digitText.size(); i += size) {
    mulAdd(limbs, fullMultiplier, chunkValue(digitText.substr(i, size), b));
  }
}

}  // namespace

void magnitude::fromText(LimbVector& out, std::string_view digitText, int64_t base) {
  out.clear();
  if (magnitude::isPowerOfTwoBase(base)) {
    magnitude::readPowerOfTwoDigits(out, digitText, base);
  } else {
    readChunkDigits(out, digitText, base);
  }
  magnitude::normalize(out);
}

}  // namespace bigints
