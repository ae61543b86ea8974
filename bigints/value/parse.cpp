// Parsing from text in bases 2 to 36: the inverse of toString.
//
// The grammar is an optional sign ("-" or "+") followed by one or more digits
// of the base, letters in either case; nothing else is accepted, not even
// white space. The whole text is checked before any limb is written, so a
// malformed text costs no allocation and reports its first bad character.
// Positions in messages count bytes from 0.
//
// The digits become a magnitude by magnitude::fromText (magnitude/parse.cpp).
// The result is normalised and a zero (also "-0") has a clear flag.
#include <stdexcept>
#include <string>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/text_large.h"

namespace bigints {

namespace {

constexpr uint32_t kNotADigit = 0xFF;

uint32_t digitValue(char c) { return magnitude::digitValueOf(c); }  // hook: by table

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

[[noreturn]] void rejectCharacter(char c, std::size_t position, int64_t base) {
  // An alphanumeric character is a digit, just too large for this base.
  const char* what = digitValue(c) == kNotADigit ? "invalid character " : "invalid digit ";
  throw std::invalid_argument(what + quoted(c) + " at position " + std::to_string(position) +
                              forBase(base));
}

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
    if (digitValue(text[i]) >= static_cast<uint32_t>(base)) rejectCharacter(text[i], i, base);
  }
  return first;
}

}  // namespace

BigInt initBigInt(std::string_view text, int64_t base) {
  std::size_t first = checkSyntax(text, base);
  BigInt result;
  magnitude::fromText(result.limbs, text.substr(first), base);
  result.negative = text[0] == '-' && !isZero(result);
  return result;
}

}  // namespace bigints
