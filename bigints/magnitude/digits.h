// The digits of bases 2 to 36, for the conversions to and from text: the
// alphabet, the value of each character, which bases are powers of two, and
// powers of a limb. The public tables `digits` and `sizes` (bigints.h) are
// defined in magnitude/text.cpp from the same alphabet.
#ifndef BIGINTS_MAGNITUDE_DIGITS_H
#define BIGINTS_MAGNITUDE_DIGITS_H

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// The alphabet as a literal, so that the public table and the constants
// below are spelled from one place.
#define BIGINTS_DIGIT_ALPHABET "0123456789abcdefghijklmnopqrstuvwxyz"

namespace bigints::magnitude {

inline constexpr char kDigitAlphabet[] = BIGINTS_DIGIT_ALPHABET;

// Digit values by character, letters in either case; 0xFF for every other
// byte. A look-up, so a check of random digits has no branch to mispredict.
inline constexpr auto kDigitValues = [] {
  std::array<uint8_t, 256> values{};
  values.fill(0xFF);
  for (int i = 0; i < 36; ++i) {
    values[static_cast<unsigned char>(kDigitAlphabet[i])] = static_cast<uint8_t>(i);
    if (i >= 10)
      values[static_cast<unsigned char>(kDigitAlphabet[i] - 'a' + 'A')] = static_cast<uint8_t>(i);
  }
  return values;
}();
inline uint32_t digitValueOf(char c) { return kDigitValues[static_cast<unsigned char>(c)]; }

// Bases 2, 4, 8, 16 and 32, whose digits are bits of the limbs.
inline bool isPowerOfTwoBase(int64_t base) {
  return base == 2 || base == 4 || base == 8 || base == 16 || base == 32;
}

// The value of the eight decimal digits at p, p[0] the most significant,
// all of them '0' to '9': the bytes as one little-endian word, less '0'
// each, make pairs in the even bytes (10·a + b), then two products place the
// four pairs at once.
inline uint32_t eightDecimalDigits(const char* p) {
  if constexpr (std::endian::native != std::endian::little) {
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i) value = value * 10 + static_cast<uint32_t>(p[i] - '0');
    return value;
  }
  uint64_t v;
  std::memcpy(&v, p, 8);
  v -= 0x3030303030303030;
  v = v * 10 + (v >> 8);
  constexpr uint64_t kPairs = 0x000000FF000000FF;  // bytes 0 and 4
  v = ((v & kPairs) * (100 + (uint64_t{1000000} << 32)) +
       ((v >> 16) & kPairs) * (1 + (uint64_t{10000} << 32))) >>
      32;
  return static_cast<uint32_t>(v);
}

// Whether the eight bytes at p are all '0' to '9': each high nibble is 3,
// and none of the low nibbles reaches 10 (adding 6 carries out of it).
inline bool eightDecimalDigitsAt(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030;
  return (v & kHigh) == kThrees && ((v + 0x0606060606060606) & kHigh) == kThrees;
}

// x^y modulo 2^32, y >= 0.
inline uint32_t powerOfLimb(uint32_t x, uint64_t y) {
  switch (y) {
    case 0: return 1;
    case 1: return x;
    case 2: return x * x;
    case 3: return x * x * x;
    default: break;
  }
  uint32_t result = 1;
  for (;;) {
    if (y & 1) result *= x;
    y >>= 1;
    if (y == 0) return result;
    x *= x;
  }
}

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_DIGITS_H
