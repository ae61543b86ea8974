// Scratch: the temporary limbs of one algorithm, which the methods of the
// magnitude layer up to Toom-3 take their working storage from (the
// products, the long division and its recursion, Lehmer's rounds, the text
// of one chunk at a time). A block of kStackLimbs limbs lives inside the
// object, on the caller's stack; a larger need takes one heap block
// instead, from the values' block cache (a LimbVector's storage), released
// with the object. The limbs are not initialised. The transform keeps
// working memory of its own (ntt.h), of a size no stack holds, the
// methods written on values (bigints/value/) keep values, and the half-gcd
// (gcd_halfgcd.cpp) keeps its values and matrices in limb vectors, whose
// lengths change at every step.
//
// An algorithm keeps its stack block small enough for the deepest call
// chain it can be part of, and the function that holds a Scratch out of
// line ([[gnu::noinline]]), so that the block never weighs on the frames of
// the small operations that do not need it. The sizes are in
// magnitude/thresholds.h.
#ifndef BIGINTS_MAGNITUDE_SCRATCH_H
#define BIGINTS_MAGNITUDE_SCRATCH_H

#include <cstddef>

#include "bigints/bigints.h"

namespace bigints::magnitude {

template <std::size_t kStackLimbs>
class Scratch {
 public:
  using Limb = detail::Limb;

  // Room for at least `limbs` limbs.
  explicit Scratch(std::size_t limbs) {
    if (limbs > kStackLimbs) {
      heap_.resizeForOverwrite(limbs);
      base_ = heap_.data();
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // The whole block.
  Limb* data() noexcept { return base_; }
  // The next `limbs` limbs of the block, for algorithms that carve it into
  // parts; the parts together must fit the size asked for.
  Limb* take(std::size_t limbs) noexcept {
    Limb* part = base_ + used_;
    used_ += limbs;
    return part;
  }

 private:
  Limb stack_[kStackLimbs];
  LimbVector heap_;
  Limb* base_ = stack_;
  std::size_t used_ = 0;
};

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_SCRATCH_H
