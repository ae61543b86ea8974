// The shapes of long operands where the methods for long operands go
// wrong, for the tests of those methods (division_recursive_test,
// multiply_toom_ntt_test): runs of ones and of zeros, single bits, sparse
// limbs, and top words at their extremes, where a digit estimate or a
// normalising shift is off by one. Each test picks the shapes it needs.
#ifndef BIGINTS_TESTS_OPERAND_SHAPES_H
#define BIGINTS_TESTS_OPERAND_SHAPES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "bigints/bigints.h"
#include "gmp_oracle.h"

namespace bigints::oracle {

enum class Shape {
  kRandom,           // ValueGenerator::magnitude: boundary limbs, now and then a run or a bit
  kAllOnes,          // 2^(32n) - 1
  kSingleBit,        // one bit in the top limb
  kZeroLimbsInside,  // a run of zero limbs in the middle, and a few alone
  kZeroLimbRuns,     // random limbs, a third of them zero, and long runs of zero limbs
  kSparse,           // a limb set every 1 to 64 limbs
  kTopAllOnes,       // the top two limbs (the top word of an even count) all ones
  kTopHighBit,       // the top two limbs 2^63 as a word
};

inline const char* nameOf(Shape shape) {
  switch (shape) {
    case Shape::kRandom: return "random";
    case Shape::kAllOnes: return "all ones";
    case Shape::kSingleBit: return "single bit";
    case Shape::kZeroLimbsInside: return "zero limbs inside";
    case Shape::kZeroLimbRuns: return "runs of zero limbs";
    case Shape::kSparse: return "sparse";
    case Shape::kTopAllOnes: return "top word 2^64-1";
    case Shape::kTopHighBit: return "top word 2^63";
  }
  return "?";
}

// A positive value of exactly `limbs` limbs (limbs >= 1) in the given
// shape, top limb non-zero (1 where the shape left it zero).
inline BigInt shaped(ValueGenerator& gen, std::size_t limbs, Shape shape) {
  BigInt v = gen.magnitude(limbs);
  uint32_t* w = v.limbs.data();
  auto randomLimb = [&gen] { return static_cast<uint32_t>(gen.engine()()); };
  switch (shape) {
    case Shape::kRandom: break;
    case Shape::kAllOnes: std::fill_n(w, limbs, 0xFFFFFFFFu); break;
    case Shape::kSingleBit:
      std::fill_n(w, limbs, 0u);
      w[limbs - 1] = uint32_t{1} << gen.below(32);
      break;
    case Shape::kZeroLimbsInside: {
      std::size_t from = limbs / 4, to = limbs / 2 + 1;
      for (std::size_t i = from; i < to && i + 1 < limbs; ++i) w[i] = 0;
      for (int i = 0; i < 4 && limbs > 1; ++i) w[gen.below(limbs - 1)] = 0;
      break;
    }
    case Shape::kZeroLimbRuns:
      for (std::size_t i = 0; i < limbs; ++i) w[i] = gen.below(3) == 0 ? 0 : randomLimb();
      for (std::size_t run = 0; run < 4 && limbs > 8; ++run) {
        std::size_t start = gen.below(limbs), length = gen.below(limbs / 4 + 1);
        for (std::size_t i = start; i < limbs && i < start + length; ++i) w[i] = 0;
      }
      break;
    case Shape::kSparse:
      std::fill_n(w, limbs, 0u);
      for (std::size_t i = 0; i < limbs; i += 1 + gen.below(64)) w[i] = randomLimb() | 1;
      break;
    case Shape::kTopAllOnes:
      w[limbs - 1] = 0xFFFFFFFFu;
      if (limbs >= 2) w[limbs - 2] = 0xFFFFFFFFu;
      break;
    case Shape::kTopHighBit:
      w[limbs - 1] = 0x80000000u;
      if (limbs >= 2) w[limbs - 2] = 0;
      break;
  }
  if (w[limbs - 1] == 0) w[limbs - 1] = 1;
  return v;
}

}  // namespace bigints::oracle

#endif  // BIGINTS_TESTS_OPERAND_SHAPES_H
