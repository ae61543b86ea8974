// factorial [n]: prints n! (default 100) in decimal.
//
// bigints::factorial builds n! from its prime factorisation, with balanced
// products, where the library's methods for long operands pay off.
#include <bigints/bigints.h>
#include <bigints/numeric.h>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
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
  std::optional<long> parsed = 100;
  if (argc > 1) parsed = parseNumber(argv[1], 0, 1'000'000);
  if (argc > 2 || !parsed) {
    std::cerr << "usage: factorial [n], 0 <= n <= 1000000\n";
    return 2;
  }
  long n = *parsed;
  bigints::BigInt product = bigints::factorial(static_cast<uint64_t>(n));
  std::cout << n << "! = " << product << '\n';
  return examples::finishOutput("factorial");
}
