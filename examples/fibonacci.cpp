// fibonacci [n] [base]: prints the n-th Fibonacci number (default 100) in the
// given base (default 10, any of 2..36), then reads that text back and
// checks it gives the same number.
//
// bigints::fibonacci computes F(n) by doubling, two squares a bit of n, so
// its cost is that of the last few squares.
#include <bigints/bigints.h>
#include <bigints/numeric.h>

#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "finish_output.h"

namespace {

// The whole text as a decimal number in lo .. hi, or nothing: digits only,
// with no space, sign or other character around them.
std::optional<long> parseNumber(std::string_view text, long lo, long hi) {
  if (text.starts_with('-')) return std::nullopt;  // from_chars would take it
  long value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < lo || value > hi) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  examples::ignoreClosedPipes();
  std::optional<long> parsedN = 100;
  std::optional<long> parsedBase = 10;
  if (argc > 1) parsedN = parseNumber(argv[1], 0, 10'000'000);
  if (argc > 2) parsedBase = parseNumber(argv[2], 2, 36);
  if (argc > 3 || !parsedN || !parsedBase) {
    std::cerr << "usage: fibonacci [n] [base], 0 <= n <= 10000000, base in 2..36\n";
    return 2;
  }
  long n = *parsedN;
  long base = *parsedBase;
  bigints::BigInt value = bigints::fibonacci(static_cast<uint64_t>(n));
  std::string text = bigints::toString(value, base);
  std::cout << "F(" << n << ") in base " << base << " = " << text << '\n';
  if (!(bigints::initBigInt(text, base) == value)) {
    std::cerr << "the text does not read back as the same number\n";
    return 1;
  }
  return examples::finishOutput("fibonacci");
}
