// Parsing from text in bases 2 to 36: the inverse of toString.
//
// The grammar is an optional sign ("-" or "+") followed by one or more digits
// of the base, letters in either case; nothing else is accepted, not even
// white space. Base 0 reads the base from a prefix (0x, 0o, 0b, decimal
// without one) and allows the separators ' and _ between two digits. The
// whole text is checked before any limb is written, so a malformed text
// costs no limb storage and reports its first bad character.
// Positions in messages count bytes from 0.
//
// The digits become a magnitude in one pass in the power-of-two bases
// (magnitude/text_power_of_two.cpp), by divide and conquer when there are
// many (magnitude/parse_recursive.cpp), else in words (magnitude/parse.cpp).
// The result is normalised and a zero (also "-0") has a clear flag.
#include <stdexcept>
#include <string>
#include <utility>

#include "bigints/bigints.h"
#include "bigints/magnitude/digits.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/text.h"
#include "bigints/magnitude/text_recursive.h"

namespace bigints {

namespace {

std::string forBase(int64_t base) { return " for base " + std::to_string(base); }

// The offset after an optional sign; throws for an empty text or a sign
// alone.
std::size_t skipSign(std::string_view text, int64_t base) {
  if (text.empty()) throw std::invalid_argument("empty text" + forBase(base));
  std::size_t first = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (first == text.size()) {
    throw std::invalid_argument("no digit after the sign " + magnitude::quoted(text[0]) +
                                " at position 0" + forBase(base));
  }
  return first;
}

// Throws unless text is a well-formed number in base; returns the offset of
// the first digit. Out of line: inlined into initBigInt, its loop ran the
// parse of long hexadecimal texts at two thirds of the speed.
[[gnu::noinline]] std::size_t checkSyntax(std::string_view text, int64_t base) {
  if (base < 2 || base > 36) {
    throw std::invalid_argument("invalid base " + std::to_string(base) +
                                ", neither 0 nor in 2 .. 36");
  }
  std::size_t first = skipSign(text, base);
  std::size_t i = first;
  if (base == 10) {
    while (i + 8 <= text.size() && magnitude::eightDecimalDigitsAt(text.data() + i)) i += 8;
  }
  for (; i < text.size(); ++i) {
    if (!magnitude::isDigitOf(text[i], base)) magnitude::rejectCharacter(text[i], i, base);
  }
  return first;
}

// ---------------------------------------------------------------------------
// Base 0: the base from the prefix, separators between digits
// ---------------------------------------------------------------------------

// The base a prefix at text[at] names (0x, 0o, 0b, either case), or 0.
int64_t prefixBase(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || text[at] != '0') return 0;
  switch (text[at + 1]) {
    case 'x':
    case 'X': return 16;
    case 'o':
    case 'O': return 8;
    case 'b':
    case 'B': return 2;
    default: return 0;
  }
}

bool isSeparator(char c) { return c == '\'' || c == '_'; }

// The digits of text from first on, in base, with the separators taken
// out; throws for a character that is neither, or a separator that does
// not stand between two digits. Positions are those of the whole text.
std::string digitsWithoutSeparators(std::string_view text, std::size_t first, int64_t base) {
  std::string digitText;
  digitText.reserve(text.size() - first);
  auto isDigit = [&](std::size_t i) {
    return i < text.size() && magnitude::isDigitOf(text[i], base);
  };
  for (std::size_t i = first; i < text.size(); ++i) {
    if (isDigit(i)) {
      digitText += text[i];
    } else if (!isSeparator(text[i]) || i == first || !isDigit(i - 1) || !isDigit(i + 1)) {
      magnitude::rejectCharacter(text[i], i, 0);
    }
  }
  return digitText;
}

// Base 0: an optional sign, then 0x, 0o or 0b and digits of that base, or
// decimal digits without a leading zero (which C would read as octal),
// digits of one base separated by ' or _. Returns the base and the digits.
std::pair<int64_t, std::string> readAutoBase(std::string_view text, std::size_t first) {
  int64_t base = prefixBase(text, first);
  std::size_t digitsAt = base == 0 ? first : first + 2;
  if (base == 0) base = 10;
  if (digitsAt == text.size()) {
    throw std::invalid_argument("no digit after the prefix \"" +
                                std::string(text.substr(first, 2)) + "\" at position " +
                                std::to_string(first) + forBase(0));
  }
  std::string digitText = digitsWithoutSeparators(text, digitsAt, base);
  if (base == 10 && digitText.size() > 1 && digitText[0] == '0' &&
      digitText.find_first_not_of('0') != std::string::npos) {
    throw std::invalid_argument("leading zero at position " + std::to_string(first) + forBase(0) +
                                ": octal is written 0o");
  }
  return {base, std::move(digitText)};
}

// result := the magnitude of digits, valid digits of base, by the magnitude
// layer: the power-of-two bases in one pass, long texts in the others by
// divide and conquer, short ones in words.
void readDigits(BigInt& result, std::string_view digits, int64_t base) {
  if (magnitude::isPowerOfTwoBase(base)) {
    magnitude::readPowerOfTwoDigits(result.limbs, digits, base);
    magnitude::normalize(result.limbs);
  } else if (digits.size() > magnitude::kParseSplitDigits) {
    magnitude::divideAndConquerParse(result.limbs, digits, base);
  } else {
    magnitude::readDigitWords(result.limbs, digits, base);
  }
}

}  // namespace

BigInt initBigInt(std::string_view text, int64_t base) {
  BigInt result;
  if (base == 0) {
    auto [digitBase, digitText] = readAutoBase(text, skipSign(text, 0));
    readDigits(result, digitText, digitBase);
  } else {
    std::size_t first = checkSyntax(text, base);
    readDigits(result, text.substr(first), base);
  }
  result.negative = text[0] == '-' && !isZero(result);
  return result;
}

BigInt::BigInt(std::string_view text, int base) : BigInt(initBigInt(text, base)) {}

}  // namespace bigints
