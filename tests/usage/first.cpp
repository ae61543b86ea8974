// The README's first example, built and run by the tests as usage.cpp is.
#include <bigints/bigints.h>

#include <iostream>
#include <stdexcept>

int main() {
  using bigints::BigInt;
  try {
    BigInt a("-123456789012345678901234567890");
    BigInt b("DeadBeefCafeBabe", 16);
    std::cout << a * b << '\n';      // the product, in decimal
    std::cout << mod(a, b) << '\n';  // floored: 0 <= result < b
    std::cout << toString(gcd(a, b), 36) << '\n';
    std::cout << toString(shl(b, 100), 2).size() << " bits\n";
  } catch (const std::invalid_argument& e) {  // malformed text
    std::cerr << e.what() << '\n';
    return 1;
  }
}
