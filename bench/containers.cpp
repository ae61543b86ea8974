// The memory of many small values kept in standard containers, bigints or
// GMP, in a process of its own: containers <bigints|gmp> [count] makes count
// values (200,000 by default) of mixed sizes, keeps them in a std::vector
// and, keyed by a copy of each, in a std::map, as a program's tables would,
// and prints one line: the library, the count, the resident memory before
// the values are made and the process's peak after, in KiB, and the size of
// the library's value type in bytes.
//
// The sizes are those of the values programs mostly hold: bit lengths drawn
// log-uniformly from 1 to 1024 bits, so that four in five have at most 256
// bits and the rest up to 32 limbs; the signs are random. GMP's values are
// mpz_t in a minimal owning wrapper, a copy a copy of the value and a move a
// swap, which is what a C++ program on GMP would write.
#include <gmp.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/operators.h"
#include "resident_memory.h"

namespace {

using bigints::BigInt;

using bench::peakKib;
using bench::residentKib;

// A value as limbs, least significant first, with its sign.
struct Shape {
  std::vector<uint32_t> limbs;
  bool negative;
};

// The i-th value of the sequence, the same for both libraries.
Shape shapeOf(uint64_t& state) {
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state >> 32);
  };
  double u = next() / 4294967296.0;
  auto bits = static_cast<std::size_t>(std::exp2(u * 10.0));  // 1 .. 1024, log-uniform
  Shape shape{std::vector<uint32_t>((bits + 31) / 32), (next() & 1) != 0};
  for (uint32_t& limb : shape.limbs) limb = next();
  unsigned topBits = static_cast<unsigned>((bits - 1) % 32 + 1);
  uint32_t& top = shape.limbs.back();
  top = (topBits == 32 ? top : top & ((uint32_t{1} << topBits) - 1)) | uint32_t{1} << (topBits - 1);
  return shape;
}

BigInt toBigInt(const Shape& shape) {
  bigints::LimbVector magnitude;
  magnitude.resizeForOverwrite(shape.limbs.size());
  for (std::size_t i = 0; i < shape.limbs.size(); ++i) magnitude.data()[i] = shape.limbs[i];
  return BigInt(std::move(magnitude), shape.negative);
}

class Mpz {
 public:
  explicit Mpz(const Shape& shape) {
    mpz_init(value_);
    mpz_import(value_, shape.limbs.size(), -1, sizeof(uint32_t), 0, 0, shape.limbs.data());
    if (shape.negative) mpz_neg(value_, value_);
  }
  Mpz(const Mpz& other) { mpz_init_set(value_, other.value_); }
  Mpz(Mpz&& other) noexcept {
    mpz_init(value_);
    mpz_swap(value_, other.value_);
  }
  Mpz& operator=(const Mpz& other) {
    mpz_set(value_, other.value_);
    return *this;
  }
  Mpz& operator=(Mpz&& other) noexcept {
    mpz_swap(value_, other.value_);
    return *this;
  }
  ~Mpz() { mpz_clear(value_); }
  friend bool operator<(const Mpz& a, const Mpz& b) { return mpz_cmp(a.value_, b.value_) < 0; }

 private:
  mpz_t value_;
};

// The values in a vector, and each keyed to its index in a map; the sum of
// the map's indices keeps the containers alive to the end.
template <typename Value, typename Make>
unsigned long long keepValues(std::size_t count, Make make) {
  std::vector<Value> values;
  std::map<Value, std::size_t> index;
  uint64_t state = 0x5DEECE66Du;
  for (std::size_t i = 0; i < count; ++i) values.push_back(make(shapeOf(state)));
  for (std::size_t i = 0; i < count; ++i) index.emplace(values[i], i);
  unsigned long long sum = 0;
  for (const auto& entry : index) sum += entry.second;
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view library = argc > 1 ? argv[1] : "";
  std::size_t count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 200000;
  if (library != "bigints" && library != "gmp") {
    std::fprintf(stderr, "usage: containers <bigints|gmp> [count]\n");
    return 2;
  }
  long before = residentKib();
  unsigned long long sum = library == "bigints"
                               ? keepValues<BigInt>(count, toBigInt)
                               : keepValues<Mpz>(count, [](const Shape& s) { return Mpz(s); });
  if (sum == 0 && count > 1) return 1;
  std::size_t valueBytes = library == "bigints" ? sizeof(BigInt) : sizeof(Mpz);
  std::printf("containers %s %zu %ld %ld %zu\n", argv[1], count, before, peakKib(), valueBytes);
  return 0;
}
