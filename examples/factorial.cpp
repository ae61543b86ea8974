// factorial [n]: prints n! (default 100) in decimal.
//
// The factors are multiplied as a product tree: runs of consecutive
// factors are first multiplied in a machine word, then neighbouring
// products are multiplied pairwise, level by level, until one is left. Both
// operands of every multiplication are then of about the same size, which
// is where the library's methods for long operands pay off; multiplying
// one factor at a time would make every step a long value times a word.
#include <bigints/bigints.h>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

// 1·2·...·n as a product tree.
bigints::BigInt factorial(long n) {
  std::vector<bigints::BigInt> level;
  for (long k = 2; k <= n;) {
    int64_t run = 1;
    while (k <= n && run <= INT64_MAX / k) run *= k++;
    level.push_back(bigints::initBigInt(run));
  }
  if (level.empty()) return bigints::initBigInt(int32_t{1});
  while (level.size() > 1) {
    std::vector<bigints::BigInt> next;
    for (std::size_t i = 0; i + 1 < level.size(); i += 2) next.push_back(level[i] * level[i + 1]);
    if (level.size() % 2 != 0) next.push_back(std::move(level.back()));
    level = std::move(next);
  }
  return std::move(level.front());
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
  bigints::BigInt product = factorial(n);
  std::cout << n << "! = " << product << '\n';
  return examples::finishOutput("factorial");
}
