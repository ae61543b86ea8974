// Stream output and input of BigInt values.
//
// Output is toString's text in the stream's base, taken apart into sign,
// base prefix and digits so that the stream's flags apply as they do to a
// built-in integer: showpos puts "+" before a non-negative value, showbase
// "0x" (or "0X") before a non-zero hexadecimal and "0" before a non-zero
// octal value, uppercase the capital letters, and the field width pads
// with the fill on the side the adjustment names (internal: after the sign
// and the 0x, before the digits, an octal number's leading 0 among them). Negative values are sign
// and magnitude in every base. The width is reset after each value, as for the built-in types.
//
// Input reads the longest run of digits of the stream's base after an
// optional sign (and, in hexadecimal, an optional 0x), then converts it
// whole; it sets failbit and leaves the value as it was when there is no
// digit, and eofbit when the digits ran to the end of the stream.
#include <cctype>
#include <istream>
#include <ostream>
#include <string>

#include "bigints/operators.h"

namespace bigints {

namespace {

int64_t streamBase(std::ios_base::fmtflags flags) {
  switch (flags & std::ios_base::basefield) {
    case std::ios_base::hex: return 16;
    case std::ios_base::oct: return 8;
    case std::ios_base::dec: return 10;
    default: return 0;  // none chosen: the input's prefix decides
  }
}

bool isDigitOf(int c, int64_t base) {
  if (c >= '0' && c <= '9') return c - '0' < base;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10 < base;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10 < base;
  return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const BigInt& a) {
  std::ios_base::fmtflags flags = out.flags();
  int64_t base = streamBase(flags);
  if (base == 0) base = 10;
  bool negative = a.negative && !isZero(a);
  std::string digitText = toString(a, base);
  if (negative) digitText.erase(0, 1);
  bool upper = (flags & std::ios_base::uppercase) != 0;
  if (upper) {
    for (char& c : digitText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::string prefix = negative ? "-" : (flags & std::ios_base::showpos) != 0 ? "+" : "";
  if ((flags & std::ios_base::showbase) != 0 && !isZero(a)) {
    if (base == 16) prefix += upper ? "0X" : "0x";
    if (base == 8) digitText.insert(0, 1, '0');  // a digit, as for the built-in types
  }
  std::size_t length = prefix.size() + digitText.size();
  auto width = static_cast<std::size_t>(out.width() > 0 ? out.width() : 0);
  std::string padding(width > length ? width - length : 0, out.fill());
  std::string text;
  switch (flags & std::ios_base::adjustfield) {
    case std::ios_base::left: text = prefix + digitText + padding; break;
    case std::ios_base::internal: text = prefix + padding + digitText; break;
    default: text = padding + prefix + digitText; break;
  }
  out.width(0);
  return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::istream& operator>>(std::istream& in, BigInt& a) {
  std::istream::sentry sentry(in);
  if (!sentry) return in;
  std::streambuf* buffer = in.rdbuf();
  using Traits = std::istream::traits_type;
  std::ios_base::iostate state = std::ios_base::goodbit;
  int64_t base = streamBase(in.flags());
  std::string text;
  bool digitSeen = false;
  int c = buffer->sgetc();
  if (c == '+' || c == '-') {
    text.push_back(static_cast<char>(c));
    c = buffer->snextc();
  }
  if ((base == 16 || base == 0) && c == '0') {
    c = buffer->snextc();
    if (c == 'x' || c == 'X') {
      base = 16;
      c = buffer->snextc();
    } else {
      // The 0 was a digit; with no base chosen, it starts an octal number.
      if (base == 0) base = 8;
      text.push_back('0');
      digitSeen = true;
    }
  }
  if (base == 0) base = 10;
  while (c != Traits::eof() && isDigitOf(c, base)) {
    text.push_back(static_cast<char>(c));
    digitSeen = true;
    c = buffer->snextc();
  }
  if (c == Traits::eof()) state |= std::ios_base::eofbit;
  if (digitSeen) {
    a = initBigInt(text, base);
  } else {
    state |= std::ios_base::failbit;
  }
  in.setstate(state);
  return in;
}

}  // namespace bigints
