// fibonacci [n] [base]: prints the n-th Fibonacci number (default 100) in the
// given base (default 10, any of 2..36), then reads that text back and
// checks it gives the same number.
//
// F(0) = 0, F(1) = 1; the loop keeps the last two values and moves rather
// than copies them forward.
#include <bigints/bigints.h>

#include <cstdlib>
#include <iostream>
#include <utility>

int main(int argc, char** argv) {
  long n = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100;
  long base = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 10;
  if (n < 0 || n > 10'000'000 || base < 2 || base > 36) {
    std::cerr << "usage: fibonacci [n] [base], n >= 0, base in 2..36\n";
    return 2;
  }
  bigints::BigInt previous = bigints::initBigInt(int32_t{0});
  bigints::BigInt current = bigints::initBigInt(int32_t{1});
  for (long i = 0; i < n; ++i) {
    bigints::BigInt next = previous + current;
    previous = std::move(current);
    current = std::move(next);
  }
  // previous is now F(n).
  std::string text = bigints::toString(previous, base);
  std::cout << "F(" << n << ") in base " << base << " = " << text << '\n';
  if (!(bigints::initBigInt(text, base) == previous)) {
    std::cerr << "the text does not read back as the same number\n";
    return 1;
  }
}
