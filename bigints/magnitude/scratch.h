// Scratch: the temporary limbs of one algorithm, the one mechanism every
// algorithm that needs working storage uses. A block of kStackLimbs limbs
// lives inside the object, on the caller's stack; a larger need takes one
// heap block instead, released with the object. The limbs are not
// initialised.
//
// An algorithm keeps its stack block small enough for the deepest call
// chain it can be part of, and the function that holds a Scratch out of
// line ([[gnu::noinline]]), so that the block never weighs on the frames of
// the small operations that do not need it. The sizes are in
// magnitude/thresholds.h.
#ifndef BIGINTS_MAGNITUDE_SCRATCH_H
#define BIGINTS_MAGNITUDE_SCRATCH_H

#include <cstddef>
#include <memory>

#include "bigints/detail/word.h"

namespace bigints {

template <std::size_t kStackLimbs>
class Scratch {
 public:
  using Limb = detail::Limb;

  // Room for at least `limbs` limbs.
  explicit Scratch(std::size_t limbs) {
    if (limbs > kStackLimbs) {
      heap_ = std::make_unique_for_overwrite<Limb[]>(limbs);
      base_ = heap_.get();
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
  std::unique_ptr<Limb[]> heap_;
  Limb* base_ = stack_;
  std::size_t used_ = 0;
};

}  // namespace bigints

#endif  // BIGINTS_MAGNITUDE_SCRATCH_H
