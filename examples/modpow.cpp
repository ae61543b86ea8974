// modpow base exponent modulus: prints base^exponent mod modulus, the three
// operands given as decimal text of any length (or 0x-less hexadecimal with
// the option -x before them).
//
// Right-to-left square and multiply: the exponent is consumed one bit at a
// time with shr, and every product is reduced with mod at once, so no
// intermediate value grows beyond twice the modulus' size. mod is floored,
// so a negative base still gives a result in 0 .. modulus-1.
#include <bigints/bigints.h>

#include <iostream>
#include <stdexcept>
#include <string_view>

namespace {

bool isOdd(const bigints::BigInt& a) { return !bigints::isZero(a) && (a.limbs.data()[0] & 1) != 0; }

bigints::BigInt modPow(bigints::BigInt base, bigints::BigInt exponent,
                       const bigints::BigInt& modulus) {
  bigints::BigInt result = bigints::mod(bigints::one, modulus);
  base = bigints::mod(base, modulus);
  while (!bigints::isZero(exponent)) {
    if (isOdd(exponent)) result = bigints::mod(result * base, modulus);
    base = bigints::mod(base * base, modulus);
    exponent = bigints::shr(exponent, 1);
  }
  return result;
}

}  // namespace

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
    std::cout << bigints::toString(modPow(base, exponent, modulus), radix) << '\n';
  } catch (const std::invalid_argument& e) {
    std::cerr << "modpow: " << e.what() << '\n';
    return 2;
  }
}
