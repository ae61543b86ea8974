// A user's program against the installed header and library: parses a
// number, computes with it and prints the result.
#include <bigints/bigints.h>

#include <iostream>

int main() {
  bigints::BigInt x = bigints::shl(bigints::initBigInt("1", 10), 100);
  std::cout << "2^100 = " << x << '\n';
  return bigints::initBigInt(bigints::toString(x, 36), 36) == x ? 0 : 1;
}
