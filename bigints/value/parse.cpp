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

std::string forBase(int64_t base) { return " for base " + std::to_string(base); }

// Throws unless text is a well-formed number in base; returns the offset of
// the first digit.
std::size_t checkSyntax(std::string_view text, int64_t base) {
  if (base < 2 || base > 36) {
    throw std::invalid_argument("invalid base " + std::to_string(base) + ", not in 2 .. 36");
  }
  if (text.empty()) throw std::invalid_argument("empty text" + forBase(base));
  std::size_t first = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (first == text.size()) {
    throw std::invalid_argument("no digit after the sign " + magnitude::quoted(text[0]) +
                                " at position 0" + forBase(base));
  }
  for (std::size_t i = first; i < text.size(); ++i) {
    if (!magnitude::isDigitOf(text[i], base)) magnitude::rejectCharacter(text[i], i, base);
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
