// fibonacci [n] [base]: prints the n-th Fibonacci number (default 100) in the
// given base (default 10, any of 2..36), then reads that text back and
// checks it gives the same number.
//
// F(0) = 0, F(1) = 1, by doubling: from the pair F(k), F(k+1),
//   F(2k) = F(k+1)^2 - (F(k+1) - F(k))^2 and F(2k+1) = F(k)^2 + F(k+1)^2,
// and F(2k+2) = F(2k) + F(2k+1). The bits of n, from the top, say whether
// each step goes to 2k or 2k + 1, so F(n) takes about log2(n) steps of three
// squares each, and the cost is that of the last few squares.
#include <bigints/bigints.h>

#include <bit>
#include <charconv>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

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

// F(n), n >= 0.
bigints::BigInt fibonacci(unsigned long n) {
  bigints::BigInt a = bigints::initBigInt(int32_t{0});  // F(k), k = the bits of n read so far
  bigints::BigInt b = bigints::initBigInt(int32_t{1});  // F(k + 1)
  for (int bit = std::bit_width(n) - 1; bit >= 0; --bit) {
    bigints::BigInt difference = b - a;  // F(k - 1), or 1 when k = 0
    bigints::BigInt bSquared = b * b;
    bigints::BigInt even = bSquared - difference * difference;  // F(2k)
    bigints::BigInt odd = a * a + bSquared;                     // F(2k + 1)
    if ((n >> bit) & 1) {
      a = std::move(odd);
      b = a + even;
    } else {
      a = std::move(even);
      b = std::move(odd);
    }
  }
  return a;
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
  bigints::BigInt value = fibonacci(static_cast<unsigned long>(n));
  std::string text = bigints::toString(value, base);
  std::cout << "F(" << n << ") in base " << base << " = " << text << '\n';
  if (!(bigints::initBigInt(text, base) == value)) {
    std::cerr << "the text does not read back as the same number\n";
    return 1;
  }
  return examples::finishOutput("fibonacci");
}
