// bigints/format.h: BigInt in fmt::format and std::format.
//
// Defines fmt::formatter<BigInt> where fmt's header is installed (define
// BIGINTS_NO_FMT to leave it out) and std::formatter<BigInt> where the
// standard library has <format>. Both take the format options of the
// built-in integers, [[fill]align][sign][#][0][width][type]:
// - fill: any one character (a UTF-8 sequence counts as one) but { and };
//   align: < left, > right (the default), ^ centred;
// - sign: - only for negative values (the default), + for every value, or
//   a space before a non-negative one;
// - #: the prefix of the base, 0b, 0B, 0 (octal, for a non-zero value),
//   0x or 0X;
// - 0: pads with zeros between the sign and prefix and the digits, unless
//   an alignment is given;
// - width: the least number of characters, filled as aligned;
// - type: d (decimal, the default), x and X (hexadecimal, lower and upper
//   case), o (octal), b and B (binary).
// A negative value is a minus sign and its magnitude in every base:
// format("{:#x}", -255) is "-0xff". Options outside this grammar
// (a precision, a locale option, a width from an argument, another type)
// is the formatting library's error: at compile time where it checks
// format strings, else its format_error.
//
// Header-only: the library itself links only the standard library, and a
// program that uses fmt links fmt itself.
#ifndef BIGINTS_FORMAT_H
#define BIGINTS_FORMAT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <version>

#include "bigints/bigints.h"

namespace bigints::detail {

// The parsed format options of one replacement field.
struct FormatSpec {
  char fill[4] = {' ', 0, 0, 0};
  std::size_t fillSize = 1;
  char align = 0;  // '<', '>', '^', or 0: right, and the 0 flag may apply
  char sign = '-';
  bool alternate = false;
  bool zeroPad = false;
  std::size_t width = 0;
  char type = 'd';
};

// The length of the UTF-8 sequence that starts with lead (1 for ASCII and
// for a byte that cannot start one).
constexpr std::size_t utf8Length(char lead) {
  auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0 && byte < 0xF8) return 4;
  if (byte >= 0xE0) return byte < 0xF0 ? 3 : 1;
  if (byte >= 0xC0) return 2;
  return 1;
}

constexpr bool isAlign(char c) { return c == '<' || c == '>' || c == '^'; }

// Parses [it, end) up to the closing brace into field and returns the
// position of that brace; malformed options throws Error.
template <class Error, class Iterator>
constexpr Iterator parseFormatSpec(Iterator it, Iterator end, FormatSpec& field) {
  auto at = [&](std::size_t k) { return static_cast<std::size_t>(end - it) > k ? it[k] : '}'; };
  // [[fill]align]: a fill is recognised by the alignment after it.
  std::size_t fillSize = utf8Length(at(0));
  if (at(0) != '{' && at(0) != '}' && isAlign(at(fillSize))) {
    for (std::size_t k = 0; k < fillSize; ++k) field.fill[k] = at(k);
    field.fillSize = fillSize;
    field.align = at(fillSize);
    it += static_cast<std::ptrdiff_t>(fillSize + 1);
  } else if (isAlign(at(0))) {
    field.align = *it++;
  }
  if (at(0) == '+' || at(0) == '-' || at(0) == ' ') field.sign = *it++;
  if (at(0) == '#') {
    field.alternate = true;
    ++it;
  }
  if (at(0) == '0') {
    field.zeroPad = true;
    ++it;
  }
  while (at(0) >= '0' && at(0) <= '9') {
    field.width = field.width * 10 + static_cast<std::size_t>(*it++ - '0');
    if (field.width > 1'000'000'000) throw Error("BigInt format: the width is too large");
  }
  if (at(0) == '{') throw Error("BigInt format: a width from an argument is not supported");
  if (at(0) == '.') throw Error("BigInt format: an integer takes no precision");
  if (at(0) == 'L') throw Error("BigInt format: the locale option is not supported");
  switch (at(0)) {
    case 'd':
    case 'x':
    case 'X':
    case 'o':
    case 'b':
    case 'B': field.type = *it++; break;
    case '}': break;
    default: throw Error("BigInt format: the type must be one of d, x, X, o, b, B");
  }
  if (at(0) != '}') throw Error("BigInt format: unexpected character in the format options");
  return it;
}

constexpr int64_t formatBase(char type) {
  switch (type) {
    case 'x':
    case 'X': return 16;
    case 'o': return 8;
    case 'b':
    case 'B': return 2;
    default: return 10;
  }
}

// a as field describes it.
inline std::string formatValue(const BigInt& a, const FormatSpec& field) {
  bool upper = field.type == 'X' || field.type == 'B';
  int64_t base = formatBase(field.type);
  std::string digits = toString(a, base);
  bool negative = digits[0] == '-';
  if (negative) digits.erase(0, 1);
  if (upper) {
    std::transform(digits.begin(), digits.end(), digits.begin(), [](char c) {
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
  }
  std::string head = negative ? "-" : field.sign == '-' ? "" : std::string(1, field.sign);
  if (field.alternate) {
    if (base == 16) head += upper ? "0X" : "0x";
    if (base == 2) head += upper ? "0B" : "0b";
    if (base == 8 && digits != "0") head += "0";
  }
  std::size_t length = head.size() + digits.size();
  std::size_t padding = field.width > length ? field.width - length : 0;
  if (field.align == 0 && field.zeroPad) return head + std::string(padding, '0') + digits;
  std::size_t before = field.align == '<' ? 0 : field.align == '^' ? padding / 2 : padding;
  std::string result;
  result.reserve(length + padding * field.fillSize);
  for (std::size_t k = 0; k < before; ++k) result.append(field.fill, field.fillSize);
  result += head;
  result += digits;
  for (std::size_t k = before; k < padding; ++k) result.append(field.fill, field.fillSize);
  return result;
}

}  // namespace bigints::detail

#if !defined(BIGINTS_NO_FMT) && __has_include(<fmt/format.h>)
#include <fmt/format.h>

template <>
struct fmt::formatter<bigints::BigInt> {
  bigints::detail::FormatSpec field;

  constexpr auto parse(fmt::format_parse_context& context) -> fmt::format_parse_context::iterator {
    return bigints::detail::parseFormatSpec<fmt::format_error>(context.begin(), context.end(),
                                                               field);
  }
  template <class FormatContext>
  auto format(const bigints::BigInt& a, FormatContext& context) const -> decltype(context.out()) {
    std::string text = bigints::detail::formatValue(a, field);
    return std::copy(text.begin(), text.end(), context.out());
  }
};
#endif

#if defined(__cpp_lib_format) && __cpp_lib_format >= 201907L
#include <format>

template <>
struct std::formatter<bigints::BigInt, char> {
  bigints::detail::FormatSpec field;

  constexpr auto parse(std::format_parse_context& context) {
    return bigints::detail::parseFormatSpec<std::format_error>(context.begin(), context.end(),
                                                               field);
  }
  template <class FormatContext>
  auto format(const bigints::BigInt& a, FormatContext& context) const {
    std::string text = bigints::detail::formatValue(a, field);
    return std::copy(text.begin(), text.end(), context.out());
  }
};
#endif

#endif  // BIGINTS_FORMAT_H
