// Conversion to and from text in the bases that are powers of two: 2, 4,
// 8, 16 and 32.
//
// Each digit is `bits` bits of the magnitude, so both directions are one
// pass through a 64-bit accumulator: limbs go in at the top and digits come
// out at the bottom, or the other way round, and a 3- or 5-bit digit that
// straddles two limbs is simply in the accumulator when it is needed. The
// text is written from its end, least significant digit first, into a
// string sized to exactly its digits from the bit length, so there is no
// reversal and no trim; base 16 spells a byte at a time, two digits per
// table look-up.
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "bigints/bigints.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/digits.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/text.h"

namespace bigints::magnitude {

namespace {

constexpr auto kHexPairs = [] {
  std::array<char, 512> pairs{};
  for (std::size_t i = 0; i < 256; ++i) {
    pairs[2 * i] = kDigitAlphabet[i >> 4];
    pairs[2 * i + 1] = kDigitAlphabet[i & 15];
  }
  return pairs;
}();

// Writes the digits of x[0..n), n >= 1, top limb not zero, from end down to
// begin, which leaves room for exactly the digits up to the top set bit:
// a byte at a time, and the top digit alone when their count is odd.
void writeHexDigits(char* begin, char* end, const uint32_t* x, std::size_t n) {
  for (std::size_t i = 0; i + 1 < n; ++i) {
    uint32_t limb = x[i];
    for (int byte = 0; byte < 4; ++byte, limb >>= 8) {
      end -= 2;
      std::memcpy(end, &kHexPairs[2 * (limb & 0xFF)], 2);
    }
  }
  uint32_t top = x[n - 1];
  for (; end - begin >= 2; top >>= 8) {
    end -= 2;
    std::memcpy(end, &kHexPairs[2 * (top & 0xFF)], 2);
  }
  if (end > begin) *--end = kDigitAlphabet[top & 15];
}

// The same for 1, 2, 3 or 5 bits a digit.
void writeBitDigits(char* begin, char* end, const uint32_t* x, std::size_t n, int bits) {
  uint64_t mask = (uint64_t{1} << bits) - 1;
  uint64_t acc = 0;
  int accBits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    acc |= uint64_t{x[i]} << accBits;
    accBits += 32;
    while (accBits >= bits && end > begin) {
      *--end = kDigitAlphabet[acc & mask];
      acc >>= bits;
      accBits -= bits;
    }
  }
  if (end > begin) *--end = kDigitAlphabet[acc];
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
  n = kernels::significantLimbs(x, n);  // a zero limb on top would add only zeros
  if (n == 0) return "0";
  auto bits = static_cast<std::size_t>(std::countr_zero(static_cast<uint64_t>(base)));
  // Exactly the digits up to the top set bit, and the sign: the string is
  // sized once and written from its end, with nothing to trim.
  uint64_t bitCount = bitLength({x, n});
  // A shift for 16, the only base benchmarked at one limb, not a division.
  std::size_t digitCount = bits == 4 ? (bitCount + 3) / 4 : (bitCount + bits - 1) / bits;
  std::string out(digitCount + (negative ? 1 : 0), '-');
  char* begin = out.data() + (negative ? 1 : 0);
  char* end = out.data() + out.size();
  if (bits == 4) {
    writeHexDigits(begin, end, x, n);
  } else {
    writeBitDigits(begin, end, x, n, static_cast<int>(bits));
  }
  return out;
}

void readPowerOfTwoDigits(LimbVector& limbs, std::string_view text, int64_t base) {
  auto bits = std::countr_zero(static_cast<uint64_t>(base));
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
