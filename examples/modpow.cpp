// modpow base exponent modulus: prints base^exponent mod modulus, the three
// operands given as decimal text of any length (or 0x-less hexadecimal with
// the option -x before them).
//
// The power is numeric.h's powMod: a sliding window over the exponent's
// bits on Montgomery residues, with a result in 0 .. modulus-1 also for a
// negative base.
#include <bigints/bigints.h>
#include <bigints/numeric.h>

#include <iostream>
#include <stdexcept>
#include <string_view>

int main(int argc, char** argv) {
  int first = argc > 1 && std::string_view(argv[1]) == "-x" ? 2 : 1;
  int radix = first == 2 ? 16 : 10;
  if (argc - first != 3) {
    std::cerr << "usage: modpow [-x] base exponent modulus\n";
    return 2;
  }
  try {
    bigints::BigInt base = bigints::initBigInt(argv[first], radix);
    bigints::BigInt exponent = bigints::initBigInt(argv[first + 1], radix);
    bigints::BigInt modulus = bigints::initBigInt(argv[first + 2], radix);
    if (exponent < 0 || !(0 < modulus)) {
      std::cerr << "modpow: the exponent must not be negative and the modulus must be positive\n";
      return 2;
    }
    std::cout << bigints::toString(bigints::powMod(base, exponent, modulus), radix) << '\n';
  } catch (const std::invalid_argument& e) {
    std::cerr << "modpow: " << e.what() << '\n';
    return 2;
  }
}
