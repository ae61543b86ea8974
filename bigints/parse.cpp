// Parsing from text in bases 2 to 36: the inverse of toString.
//
// The grammar is an optional sign ("-" or "+") followed by one or more digits
// of the base, letters in either case; nothing else is accepted, not even
// white space. The whole text is checked before any limb is written, so a
// malformed text costs no allocation and reports its first bad character.
// Positions in messages count bytes from 0.
//
// Conversion mirrors the two paths of toString:
// - bases 2, 4, 8, 16, 32: each digit's bits are placed straight into the
//   limbs, from the least significant digit up (text_large.cpp).
// - the other bases: the digits are read in chunks of sizes[base], the most a
//   limb always holds, and the magnitude is multiplied by base^chunk and the
//   chunk added, in place. Only the first chunk may be short, so the others
//   all use the same multiplier. Longer texts are split in halves and read
//   in words (text_large.cpp).
// The result is normalised and a zero (also "-0") has a clear flag.
#include <stdexcept>
#include <string>

#include "bigints/bigints.h"
#include "bigints/internal/kernels.h"
#include "bigints/internal/magnitude.h"
#include "bigints/text_large.h"  // hook

namespace bigints {

namespace {

constexpr uint32_t kNotADigit = 0xFF;

uint32_t digitValue(char c) { return detail::digitValueOf(c); }  // hook: by table

// A character as the message shows it: itself when printable, otherwise a
// hex escape, so a control byte or a fragment of a multi-byte character
// never lands raw in an error message.
std::string quoted(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string{'\'', c, '\''};
  constexpr char kHex[] = "0123456789abcdef";
  return std::string{'\'', '\\', 'x', kHex[byte >> 4], kHex[byte & 0xF], '\''};
}

std::string forBase(int64_t base) { return " for base " + std::to_string(base); }

}  // namespace

void magnitude::rejectCharacter(char c, std::size_t position, int64_t base) {
  // An alphanumeric character is a digit, just too large for this base.
  const char* what = digitValue(c) == kNotADigit ? "invalid character " : "invalid digit ";
  throw std::invalid_argument(what + quoted(c) + " at position " + std::to_string(position) +
                              forBase(base));
}

bool magnitude::isDigitOf(char c, int64_t base) {
  return digitValue(c) < static_cast<uint32_t>(base);
}

namespace {

// Throws unless text is a well-formed number in base; returns the offset of
// the first digit.
std::size_t checkSyntax(std::string_view text, int64_t base) {
  if (base < 2 || base > 36) {
    throw std::invalid_argument("invalid base " + std::to_string(base) + ", not in 2 .. 36");
  }
  if (text.empty()) throw std::invalid_argument("empty text" + forBase(base));
  std::size_t first = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (first == text.size()) {
    throw std::invalid_argument("no digit after the sign " + quoted(text[0]) + " at position 0" +
                                forBase(base));
  }
  for (std::size_t i = first; i < text.size(); ++i) {
    if (!magnitude::isDigitOf(text[i], base)) magnitude::rejectCharacter(text[i], i, base);
  }
  return first;
}

// ---------------------------------------------------------------------------
// Magnitudes
// ---------------------------------------------------------------------------

uint32_t chunkValue(std::string_view chunk, uint32_t base) {
  uint32_t value = 0;
  for (char c : chunk) value = value * base + digitValue(c);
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
  uint32_t fullMultiplier = power(b, static_cast<int64_t>(size));
  limbs.reserve(digitText.size() / size + 1);
  std::size_t firstSize = digitText.size() % size == 0 ? size : digitText.size() % size;
  mulAdd(limbs, power(b, static_cast<int64_t>(firstSize)),
         chunkValue(digitText.substr(0, firstSize), b));
  for (std::size_t i = firstSize; i < digitText.size(); i += size) {
    mulAdd(limbs, fullMultiplier, chunkValue(digitText.substr(i, size), b));
  }
}

bool isPowerOfTwoBase(int64_t base) { return (base & (base - 1)) == 0; }

}  // namespace

void magnitude::fromText(LimbVector& out, std::string_view digitText, int64_t base) {
  out.clear();
  if (isPowerOfTwoBase(base)) {
    detail::readPowerOfTwoDigits(out, digitText, base);       // hook: one pass
  } else if (digitText.size() > detail::kParseSplitDigits) {  // hook: divide and conquer
    out = std::move(detail::divideAndConquerParse(digitText, base).limbs);
  } else {
    readChunkDigits(out, digitText, base);
  }
  magnitude::normalize(out);
}

// ---------------------------------------------------------------------------
// Signed values
// ---------------------------------------------------------------------------

BigInt initBigInt(std::string_view text, int64_t base) {
  std::size_t first = checkSyntax(text, base);
  BigInt result;
  magnitude::fromText(result.limbs, text.substr(first), base);
  result.negative = text[0] == '-' && !isZero(result);
  return result;
}

}  // namespace bigints
