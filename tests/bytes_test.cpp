// toBytes, toSignedBytes, fromBytes and fromSignedBytes against GMP's
// export of the magnitude and of the value modulo 2^(8·length), in both
// byte orders, at the sizes where a sign byte is or is not needed, with
// fixed lengths that fit and one byte short.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::dump;
using oracle::Mpz;

const std::endian kOrders[] = {std::endian::big, std::endian::little};

// v's low 8·length bits in length bytes, as GMP exports them.
std::vector<std::byte> gmpBytes(const Mpz& v, std::size_t length, std::endian order) {
  Mpz low;
  mpz_fdiv_r_2exp(low.get(), Mpz(v).get(), 8 * length);
  std::vector<std::byte> bytes(length + 1);
  std::size_t count = 0;
  mpz_export(bytes.data(), &count, order == std::endian::big ? 1 : -1, 1, 0, 0, low.get());
  bytes.resize(count);
  // Zero-filled at the top.
  bytes.insert(order == std::endian::big ? bytes.begin() : bytes.end(), length - count,
               std::byte{0});
  return bytes;
}

// The fewest bytes whose two's complement holds v (none for zero).
std::size_t gmpSignedSize(const Mpz& v) {
  if (mpz_sgn(v.get()) == 0) return 0;
  for (std::size_t length = 1;; ++length) {
    Mpz low, high;
    mpz_ui_pow_ui(high.get(), 2, 8 * length - 1);
    mpz_neg(low.get(), high.get());
    if (mpz_cmp(v.get(), low.get()) >= 0 && mpz_cmp(v.get(), high.get()) < 0) return length;
  }
}

std::vector<BigInt> testValues() {
  std::vector<BigInt> values = {0,   1,    -1,   127,   128,    -128,  -129, 255,
                                256, -255, -256, 32767, -32768, 32768, -zero};
  for (int64_t k : {31, 32, 63, 64, 127, 128}) {
    for (int64_t d : {-1, 0, 1}) {
      values.push_back(shl(1, k) + d);
      values.push_back(-shl(1, k) - d);
    }
  }
  oracle::ValueGenerator gen(0xB7, 10);
  for (int i = 0; i < 1000; ++i) values.push_back(gen.value());
  return values;
}

TEST(Bytes, MagnitudeMatchesGmpAndRoundTrips) {
  for (const BigInt& a : testValues()) {
    Mpz magnitude(abs(a));
    std::size_t size = isZero(a) ? 0 : (mpz_sizeinbase(magnitude.get(), 2) + 7) / 8;
    for (std::endian order : kOrders) {
      std::vector<std::byte> bytes = toBytes(a, order);
      EXPECT_EQ(bytes, gmpBytes(magnitude, size, order)) << dump(a);
      EXPECT_TRUE(fromBytes(bytes, order) == abs(a)) << dump(a);
      EXPECT_EQ(toBytes(a, size + 3, order), gmpBytes(magnitude, size + 3, order)) << dump(a);
      if (size > 0) {
        EXPECT_THROW(toBytes(a, size - 1, order), OverflowDefect) << dump(a);
      }
    }
  }
  const unsigned char raw[] = {0x01, 0x02, 0x03};
  EXPECT_TRUE(fromBytes(raw) == 0x010203 && fromBytes(raw, std::endian::little) == 0x030201);
  EXPECT_TRUE(toBytes(0).empty() && fromBytes(std::span<const std::byte>{}) == 0);
}

TEST(Bytes, TwosComplementMatchesGmpAndRoundTrips) {
  for (const BigInt& a : testValues()) {
    Mpz value(a);
    std::size_t size = gmpSignedSize(value);
    for (std::endian order : kOrders) {
      std::vector<std::byte> bytes = toSignedBytes(a, order);
      EXPECT_EQ(bytes, gmpBytes(value, size, order)) << dump(a);
      EXPECT_TRUE(fromSignedBytes(bytes, order) == a) << dump(a);
      std::vector<std::byte> wide = toSignedBytes(a, size + 3, order);
      EXPECT_EQ(wide, gmpBytes(value, size + 3, order)) << dump(a);
      EXPECT_TRUE(fromSignedBytes(wide, order) == a) << dump(a);
      if (size > 0) {
        EXPECT_THROW(toSignedBytes(a, size - 1, order), OverflowDefect) << dump(a);
      }
    }
  }
  // Python's (-129).to_bytes(2, "big", signed=True) and its inverse.
  const unsigned char raw[] = {0xFF, 0x7F};
  EXPECT_TRUE(fromSignedBytes(raw) == -129);
  EXPECT_TRUE(fromSignedBytes(raw, std::endian::little) == 0x7FFF);
  EXPECT_TRUE(toSignedBytes(0).empty() && fromSignedBytes(std::span<const std::byte>{}) == 0);
  EXPECT_EQ(toSignedBytes(-1, 4), std::vector<std::byte>(4, std::byte{0xFF}));
}

}  // namespace
}  // namespace bigints
