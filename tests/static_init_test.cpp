// The library constants hold their values before any dynamic initialiser
// runs. The values below are namespace-scope values of this translation unit,
// initialised dynamically from `zero` and `one`; the linker places this file's
// initialisers ahead of the library's, so a constant that was itself built
// dynamically would still have no limbs when they run.
#include <gtest/gtest.h>

#include "bigints/bigints.h"

namespace bigints {
namespace {

const BigInt kTwo = one + one;
const BigInt kZeroCopy = zero;  // NOLINT(cert-err58-cpp)
BigInt quotient, remainder;
const bool kDivided = [] {
  division(quotient, remainder, initBigInt(7), initBigInt(-2));
  return true;
}();

TEST(StaticInitialisation, SeesTheConstantsWithTheirValues) {
  ASSERT_TRUE(kDivided);
  EXPECT_EQ(toString(kTwo), "2");
  EXPECT_EQ(toString(quotient), "-4");
  EXPECT_EQ(toString(remainder), "-1");
  ASSERT_EQ(kZeroCopy.limbs.size(), 1u);
  EXPECT_EQ(kZeroCopy.limbs[0], 0u);
  EXPECT_FALSE(kZeroCopy.negative);
}

}  // namespace
}  // namespace bigints
