// The README's usage example, built by the tests against the installed
// headers and library as a user builds it, and run with its output checked.
#include <bigints/all.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <vector>

int main() {
  using bigints::BigInt;
  using namespace bigints::literals;

  BigInt a = 123456789012345678901234567890_big;
  BigInt b = 0xDEADBEEFCAFEBABEu;  // any built-in integer type converts
  std::cout << a * b + 1 << '\n';
  std::cout << a / -1000 << " " << a % -1000 << "\n";  // truncating, as for int
  std::cout << mod(a, -1000) << "\n";                  // the core's floored remainder
  std::cout << std::hex << std::showbase << b << std::dec << '\n';

  BigInt x = a;  // compound forms work in x's own storage
  x += b;
  x *= 3;
  x >>= 1;
  ++x;
  std::cout << x << (x > a ? " > a" : " <= a") << '\n';

  BigInt p = (1_big << 127) - 1;  // a Mersenne prime
  std::cout << std::boolalpha << isProbablePrime(p) << ' ' << powMod(a, p - 1, p) << '\n';
  std::cout << isqrt(a) << ' ' << bitLength(a) << ' ' << toDouble(a) << '\n';
  std::cout << invMod(b, p).value() * b % p << '\n';

  std::vector<BigInt> values = {a, -a, b, 0, bigints::initBigInt(-1.5e30)};
  std::ranges::sort(values);
  for (const BigInt& v : values) std::cout << v << (&v == &values.back() ? '\n' : ' ');

  std::mt19937_64 generator(42);
  BigInt r = randomBelow(generator, p);
  std::cout << (0 <= r && r < p) << ' ' << static_cast<int64_t>(b >> 40) << '\n';
  std::cout << testBit(-a, 1000) << '\n';  // bits of the two's complement, as & reads them
}
