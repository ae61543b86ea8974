// factorial [n]: prints n! (default 100) in decimal.
//
// The product is built with the value operator *, one machine-sized factor
// at a time; each step hands the new value over by move, so only the running
// product and one temporary are alive at once.
#include <bigints/bigints.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  long n = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100;
  if (n < 0 || n > 1'000'000) {
    std::cerr << "usage: factorial [n], 0 <= n <= 1000000\n";
    return 2;
  }
  bigints::BigInt product = bigints::initBigInt(int32_t{1});
  for (long k = 2; k <= n; ++k) product = product * bigints::initBigInt(int64_t{k});
  std::cout << n << "! = " << product << '\n';
}
