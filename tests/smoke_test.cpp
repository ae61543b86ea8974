/*
 * Runs one product through toString, gcd and mod as a quick end-to-end check.
 */
#include <gtest/gtest.h>

#include "bigints/bigints.h"

namespace bigints {
namespace {

TEST(Smoke, BenchmarkNumberRoundTrip) {
  BigInt n = initBigInt(int64_t{976043389537}) * initBigInt(int64_t{270351207761773});
  EXPECT_EQ(toString(n), "263874509189222622136769101");
  // The other factor of n ends in 3, so the extra 5 adds nothing to the gcd.
  EXPECT_EQ(toString(gcd(n, initBigInt(int64_t{976043389537}) * initBigInt(int32_t{5}))),
            "976043389537");
  EXPECT_EQ(toString(mod(n, initBigInt(int64_t{1000000007}))), "742061611");
}

}  // namespace
}  // namespace bigints
