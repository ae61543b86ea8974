// Conversion of magnitudes to text in bases 2 to 36; the dispatcher is in
// magnitude/text.h.
//
// Digits are made least significant first, appended to a string whose
// capacity was reserved once, then trimmed of leading zeros, given the sign
// and reversed in one pass:
// - Path A, bases 2, 4, 8, 16, 32: the bits are read straight out of the
//   limbs, `bits` bits per digit, in one pass that writes the text from its
//   end (text_power_of_two.cpp).
// - Path B, the other bases: the magnitude is divided again and again by
//   d = base^sizes[base], the largest power of the base that fits in a
//   limb, and each remainder is spelled out as exactly sizes[base] digits,
//   zeros included, so zeros inside the number survive. One one-limb
//   division per chunk, never one per digit. Base 10 takes two chunks per
//   division, by 10^18 in 64-bit words, spells them two digits at a time
//   and writes the text in its final order from the end of a string sized
//   once from the bit length, with no trim or reversal (decimalText).
// toString splits long values by powers of the base first
// (text_recursive.cpp).
// Otherwise every chunk yields all its digits, so the zeros above
// the top set digit come out too, and the trim removes them; decimalText
// writes its top chunk without them instead.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "bigints/bigints.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/digits.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/scratch.h"
#include "bigints/magnitude/text.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints {

// The public tables of bigints.h, spelled here beside the code that reads
// them.
const int64_t sizes[37] = {0, 0, 32, 20, 16, 13, 12, 11, 10, 10, 9, 9, 8, 8, 8, 8, 8, 7, 7,
                           7, 7, 7,  7,  7,  6,  6,  6,  6,  6,  6, 6, 6, 6, 6, 6, 6, 6};
const char digits[37] = BIGINTS_DIGIT_ALPHABET;

namespace {

using magnitude::Magnitude;

// Spells c out as exactly size digits of the base, least significant first.
// The base is a template argument where it is known, so the compiler turns
// the per-digit division into a multiplication.
template <uint32_t kBase>
void appendChunk(std::string& out, uint32_t c, int64_t size) {
  for (int64_t i = 0; i < size; ++i) {
    out.push_back(digits[c % kBase]);
    c /= kBase;
  }
}

void appendChunk(std::string& out, uint32_t c, int64_t size, uint32_t base) {
  for (int64_t i = 0; i < size; ++i) {
    out.push_back(digits[c % base]);
    c /= base;
  }
}

}  // namespace

// Path B. The running magnitude is a copy of the limbs, divided in place.
void magnitude::appendChunkDigits(std::string& out, const uint32_t* x, std::size_t n, int64_t base,
                                  int64_t size) {
  uint32_t d = magnitude::powerOfLimb(static_cast<uint32_t>(base), static_cast<uint64_t>(size));
  magnitude::Scratch<magnitude::kTextStackLimbs> t(n);
  std::copy_n(x, n, t.data());
  out.reserve(static_cast<std::size_t>(size) * n + 1);
  while (n > 0) {
    uint32_t c = kernels::divLW(t.data(), t.data(), n, d);
    n = kernels::significantLimbs(t.data(), n);
    if (base == 10) {
      appendChunk<10>(out, c, size);
    } else {
      appendChunk(out, c, size, static_cast<uint32_t>(base));
    }
  }
}

namespace {

// The two-digit strings "00" to "99", for spelling a chunk out two digits
// per division by a constant.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

constexpr uint32_t kDecimalChunk = 1000000000;  // 10^sizes[10]
constexpr uint64_t kDecimalChunkPair = uint64_t{kDecimalChunk} * kDecimalChunk;

// Writes c < 10^9 as exactly nine digits, zeros included, ending before end.
char* writeNineDigits(char* end, uint32_t c) {
  for (int i = 0; i < 4; ++i) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (c % 100)], 2);
    c /= 100;
  }
  *--end = static_cast<char>('0' + c);
  return end;
}

// Writes the digits of c without leading zeros (at least one digit), ending
// before end: the top chunk, whose leading zeros the trim would remove.
char* writeSignificantDigits(char* end, uint32_t c) {
  while (c >= 100) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (c % 100)], 2);
    c /= 100;
  }
  if (c >= 10) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * c], 2);
    return end;
  }
  *--end = static_cast<char>('0' + c);
  return end;
}

// At least the number of decimal digits of a value of bitLength bits:
// floor(bitLength · log10 2) + 1, with log10 2 rounded up in 32 fraction bits.
std::size_t decimalDigitsBound(uint64_t bitLength) {
  constexpr kernels::DoubleWord kLog10Of2 = 1292913987;  // ceil(log10(2) · 2^32)
  return static_cast<std::size_t>((bitLength * kLog10Of2) >> 32) + 1;
}

// Path B for base 10, two chunks per division. Dividing by 10^18 =
// (10^9)^2 in 64-bit words leaves the remainder hi·10^9 + lo, where lo and
// hi are exactly the chunks two divisions by 10^9 would give, so the digits
// are those of the chunk loop. They are written from the end of a string
// sized for the most digits the bit length allows, the top chunk without
// its leading zeros, and the sign before them; what is left unused at the
// front is cut off.
// The digits of a word without leading zeros (at least one digit), ending
// before end: its chunks straight from the word, the top one below 19.
char* writeSignificantWord(char* end, uint64_t v) {
  uint64_t rem = v % kDecimalChunkPair;
  auto top = static_cast<uint32_t>(v / kDecimalChunkPair);
  auto lo = static_cast<uint32_t>(rem % kDecimalChunk);
  auto hi = static_cast<uint32_t>(rem / kDecimalChunk);
  if (top != 0) return writeSignificantDigits(writeNineDigits(writeNineDigits(end, lo), hi), top);
  if (hi != 0) return writeSignificantDigits(writeNineDigits(end, lo), hi);
  return writeSignificantDigits(end, lo);
}

// The eighteen digits of v < 10^18, zeros included, ending before end.
char* writeEighteenDigits(char* end, uint64_t v) {
  return writeNineDigits(writeNineDigits(end, static_cast<uint32_t>(v % kDecimalChunk)),
                         static_cast<uint32_t>(v / kDecimalChunk));
}

// A value of at most two words, high:low: one or two divisions by 10^18 in
// registers, with no division loop and no scratch. With high not zero the
// value is at least 2^64, so every quotient below is not zero.
char* writeDigitsOfWords(char* p, uint64_t high, uint64_t low) {
  if (high == 0) {
    p = writeSignificantWord(p, low);
  } else {
    uint64_t rem = 0;
    uint64_t qHigh = detail::divWW(0, high, kDecimalChunkPair, rem);
    uint64_t qLow = detail::divWW(rem, low, kDecimalChunkPair, rem);
    p = writeEighteenDigits(p, rem);
    if (qHigh == 0) {
      p = writeSignificantWord(p, qLow);
    } else {
      uint64_t top = detail::divWW(qHigh, qLow, kDecimalChunkPair, rem);  // qHigh < 10^18
      p = writeSignificantWord(writeEighteenDigits(p, rem), top);
    }
  }
  return p;
}

// The text of a value of at most two words, in registers.
std::string decimalTextOfWords(uint64_t high, uint64_t low, bool negative) {
  uint64_t bitLength = high != 0 ? 128 - static_cast<uint64_t>(std::countl_zero(high))
                                 : 64 - static_cast<uint64_t>(std::countl_zero(low));
  std::string out(decimalDigitsBound(bitLength) + (negative ? 1 : 0), '\0');
  char* p = writeDigitsOfWords(out.data() + out.size(), high, low);
  if (negative) *--p = '-';
  out.erase(0, static_cast<std::size_t>(p - out.data()));
  return out;
}

// The digits of the words t[0..words), words >= 1, the digits of 10^18 at a
// time, by one hardware division per word; t is divided in place.
[[gnu::always_inline]] inline char* writeDigitsOfWordArray(char* p, detail::Limb* t,
                                                           std::size_t words) {
  for (;;) {
    uint64_t rem = kernels::divWVW(t, 0, t, words, kDecimalChunkPair);
    while (words > 0 && detail::loadPair(t + 2 * (words - 1)) == 0) --words;
    auto lo = static_cast<uint32_t>(rem % kDecimalChunk);
    auto hi = static_cast<uint32_t>(rem / kDecimalChunk);
    if (words > 0) {
      p = writeNineDigits(writeNineDigits(p, lo), hi);
    } else if (hi != 0) {
      return writeSignificantDigits(writeNineDigits(p, lo), hi);
    } else {
      return writeSignificantDigits(p, lo);
    }
  }
}

}  // namespace

char* magnitude::writeDecimalDigits(char* end, const uint32_t* x, std::size_t n) {
  if (n <= 4) return writeDigitsOfWords(end, detail::wordAt(x, n, 1), detail::wordAt(x, n, 0));
  magnitude::Scratch<magnitude::kTextStackLimbs> scratch(2 * ((n + 1) / 2));
  std::size_t words = kernels::copyToWords(scratch.data(), x, n);
  return writeDigitsOfWordArray(end, scratch.data(), words);
}

std::string magnitude::decimalText(const uint32_t* x, std::size_t n, bool negative) {
  if (n <= 4) return decimalTextOfWords(detail::wordAt(x, n, 1), detail::wordAt(x, n, 0), negative);
  magnitude::Scratch<magnitude::kTextStackLimbs> scratch(2 * ((n + 1) / 2));
  std::size_t words = kernels::copyToWords(scratch.data(), x, n);
  uint64_t bitLength = magnitude::bitLength({x, n});
  std::string out(decimalDigitsBound(bitLength) + (negative ? 1 : 0), '\0');
  char* p = writeDigitsOfWordArray(out.data() + out.size(), scratch.data(), words);
  if (negative) *--p = '-';
  out.erase(0, static_cast<std::size_t>(p - out.data()));
  return out;
}

std::string magnitude::toText(Magnitude x, int64_t base) { return textBySize(x, base, false); }

}  // namespace bigints
