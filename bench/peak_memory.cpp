// The peak resident memory of one operation on long operands, bigints or
// GMP, in a process of its own: peak_memory <operation> <bigints|gmp> <limbs>
// makes random operands of the given number of 32-bit limbs (the same ones
// as the scale benchmarks' shapes), runs the operation once, and prints one
// line: the operation, the library, the limbs, the resident memory of the
// operands before the operation and the process's peak after it, in KiB.
// The difference is what the operation itself held at its worst: its
// working memory and its result.
//
// Operations: mul (n by n), square, mod_2n_n (2n by n), mod_n_halfn (n by
// n/2), gcd (n and n), tostring10 (an n-limb value to decimal text),
// parse10 (random decimal digits, as many as an n-limb value has, to a
// value).
#include <gmp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bigints/bigints.h"
#include "resident_memory.h"
#include "scale.h"

namespace {

using bigints::BigInt;
using scale::randomLimbs;
using scale::toBigInt;

using bench::peakKib;
using bench::residentKib;

struct Operands {
  std::vector<uint32_t> x, y;
  std::string text;  // for parse10
};

// Random decimal digits, as many as an n-limb value has, the first
// non-zero: nine from each random limb, so that the limbs take no more
// memory than the value itself.
std::string randomDigits(long n) {
  auto digits = static_cast<std::size_t>(static_cast<double>(n) * 32 * 0.30102999566398120 + 1);
  std::vector<uint32_t> limbs = randomLimbs(static_cast<int64_t>(digits / 9 + 1), 3);
  std::string text(digits, '0');
  for (std::size_t i = 0; i < digits; ++i) {
    uint32_t value = limbs[i / 9] % 1000000000;
    for (std::size_t j = i % 9; j > 0; --j) value /= 10;
    text[i] = static_cast<char>('0' + value % 10);
  }
  if (text[0] == '0') text[0] = '1';
  return text;
}

// The operands of an operation at n limbs: x and, where it takes one, y.
Operands operandsOf(const std::string& operation, long n) {
  if (operation == "mod_2n_n") return {randomLimbs(2 * n, 1), randomLimbs(n, 2), {}};
  if (operation == "mod_n_halfn") return {randomLimbs(n, 1), randomLimbs(n / 2, 2), {}};
  if (operation == "mul" || operation == "gcd") return {randomLimbs(n, 1), randomLimbs(n, 2), {}};
  if (operation == "parse10") return {{}, {}, randomDigits(n)};
  return {randomLimbs(n, 1), {}, {}};
}

// Runs the operation once on bigints values; false for an unknown name.
bool runBigints(const std::string& operation, const Operands& operands, long& before) {
  BigInt x = operands.x.empty() ? BigInt() : toBigInt(operands.x);
  BigInt y = operands.y.empty() ? BigInt() : toBigInt(operands.y);
  before = residentKib();
  BigInt r;
  std::string out;
  if (operation == "mul") {
    r = x * y;
  } else if (operation == "square") {
    r = x * x;
  } else if (operation == "mod_2n_n" || operation == "mod_n_halfn") {
    r = bigints::mod(x, y);
  } else if (operation == "gcd") {
    r = bigints::gcd(x, y);
  } else if (operation == "tostring10") {
    out = bigints::toString(x);
  } else if (operation == "parse10") {
    r = bigints::initBigInt(operands.text, 10);
  } else {
    return false;
  }
  return true;
}

bool runGmp(const std::string& operation, const Operands& operands, long& before) {
  scale::Mpz x(operands.x), y(operands.y), r;
  before = residentKib();
  if (operation == "mul") {
    mpz_mul(r.get(), x.get(), y.get());
  } else if (operation == "square") {
    mpz_mul(r.get(), x.get(), x.get());
  } else if (operation == "mod_2n_n" || operation == "mod_n_halfn") {
    mpz_mod(r.get(), x.get(), y.get());
  } else if (operation == "gcd") {
    mpz_gcd(r.get(), x.get(), y.get());
  } else if (operation == "tostring10") {
    char* out = mpz_get_str(nullptr, 10, x.get());
    void (*release)(void*, std::size_t) = nullptr;
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(out, std::strlen(out) + 1);
  } else if (operation == "parse10") {
    mpz_set_str(r.get(), operands.text.c_str(), 10);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <operation> <bigints|gmp> <limbs>\n", argv[0]);
    return 2;
  }
  std::string operation = argv[1], library = argv[2];
  long n = std::strtol(argv[3], nullptr, 10);
  if (n < 2 || (library != "bigints" && library != "gmp")) {
    std::fprintf(stderr, "usage: %s <operation> <bigints|gmp> <limbs>\n", argv[0]);
    return 2;
  }
  Operands operands = operandsOf(operation, n);
  long before = 0;
  bool known = library == "bigints" ? runBigints(operation, operands, before)
                                    : runGmp(operation, operands, before);
  if (!known) {
    std::fprintf(stderr, "unknown operation %s\n", operation.c_str());
    return 2;
  }
  std::printf("%s %s %ld %ld %ld\n", operation.c_str(), library.c_str(), n, before, peakKib());
  return 0;
}
