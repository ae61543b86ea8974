// Conversion to and from text in the bases that are powers of two: 2, 4,
// 8, 16 and 32.
//
// Each digit is `bits` bits of the magnitude, so both directions are one
// pass through a 64-bit accumulator: limbs go in at the top and digits come
// out at the bottom, or the other way round, and a 3- or 5-bit digit that
// straddles two limbs is simply in the accumulator when it is needed. The
// text is written from its end, least significant digit first, into a
// string sized from the bit length, so there is no reversal; base 16 spells
// a byte at a time, two digits per table look-up.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "bigints/bigints.h"
#include "bigints/magnitude/text_large.h"

namespace bigints::magnitude {

namespace {

constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";  // digits, as a constant

constexpr auto kHexPairs = [] {
  std::array<char, 512> pairs{};
  for (int i = 0; i < 256; ++i) {
    pairs[2 * i] = kAlphabet[i >> 4];
    pairs[2 * i + 1] = kAlphabet[i & 15];
  }
  return pairs;
}();

// Writes the digits of x[0..n) from end down, all of them, the zeros above
// the top set bit included; returns the new start.
char* writeHexDigits(char* end, const uint32_t* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    uint32_t limb = x[i];
    for (int byte = 0; byte < 4; ++byte, limb >>= 8) {
      end -= 2;
      std::memcpy(end, &kHexPairs[2 * (limb & 0xFF)], 2);
    }
  }
  return end;
}

char* writeBitDigits(char* end, const uint32_t* x, std::size_t n, int bits) {
  uint64_t mask = (uint64_t{1} << bits) - 1;
  uint64_t acc = 0;
  int accBits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    acc |= uint64_t{x[i]} << accBits;
    accBits += 32;
    while (accBits >= bits) {
      *--end = digits[acc & mask];
      acc >>= bits;
      accBits -= bits;
    }
  }
  if (accBits > 0) *--end = digits[acc];
  return end;
}

// Bases 2, 4 and 16: a limb holds exactly 32 / kBits digits, so each limb is
// read from its own digits, counted from the end of the text, the top limb
// from what is left at the front.
template <int kBits>
void readWholeLimbs(uint32_t* w, std::string_view text) {
  constexpr std::size_t kPerLimb = 32 / kBits;
  std::size_t whole = text.size() / kPerLimb;
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < whole; ++i) {
    const char* chunk = end - (i + 1) * kPerLimb;
    uint32_t limb = 0;
    for (std::size_t j = 0; j < kPerLimb; ++j) limb = (limb << kBits) | digitValueOf(chunk[j]);
    w[i] = limb;
  }
  std::size_t rest = text.size() - whole * kPerLimb;
  if (rest == 0) return;
  uint32_t top = 0;
  for (std::size_t j = 0; j < rest; ++j) top = (top << kBits) | digitValueOf(text[j]);
  w[whole] = top;
}

// Bases 8 and 32: digits go into a 64-bit accumulator from the end of the
// text, and a limb comes out whenever 32 bits are in.
void readStraddlingDigits(uint32_t* w, std::string_view text, int bits) {
  uint64_t acc = 0;
  int accBits = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    acc |= uint64_t{digitValueOf(text[i])} << accBits;
    accBits += bits;
    if (accBits >= 32) {
      *w++ = static_cast<uint32_t>(acc);
      acc >>= 32;
      accBits -= 32;
    }
  }
  if (accBits > 0) *w = static_cast<uint32_t>(acc);
}

}  // namespace

std::string powerOfTwoText(const uint32_t* x, std::size_t n, bool negative, int64_t base) {
  auto bits = static_cast<int>(countTrailingZeroBits(static_cast<uint64_t>(base)));
  // Room for every digit of all n limbs, rounded up, and the sign.
  std::size_t room = (32 * n + static_cast<std::size_t>(bits) - 1) / static_cast<std::size_t>(bits);
  std::string out(room + 1, '0');
  char* end = out.data() + out.size();
  char* p = bits == 4 ? writeHexDigits(end, x, n) : writeBitDigits(end, x, n, bits);
  while (p < end - 1 && *p == '0') ++p;  // the zeros above the top set bit
  if (negative) *--p = '-';
  out.erase(0, static_cast<std::size_t>(p - out.data()));
  return out;
}

void readPowerOfTwoDigits(LimbVector& limbs, std::string_view text, int64_t base) {
  auto bits = static_cast<int>(countTrailingZeroBits(static_cast<uint64_t>(base)));
  std::size_t totalBits = text.size() * static_cast<std::size_t>(bits);
  limbs.resizeForOverwrite((totalBits + 31) / 32);
  switch (bits) {
    case 1: readWholeLimbs<1>(limbs.data(), text); return;
    case 2: readWholeLimbs<2>(limbs.data(), text); return;
    case 4: readWholeLimbs<4>(limbs.data(), text); return;
    default: readStraddlingDigits(limbs.data(), text, bits); return;
  }
}

}  // namespace bigints::magnitude
