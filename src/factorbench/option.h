// Option: an optional BigInt, the result of the factor search.
//
// Invariant: an absent Option is entirely zero, a value with no limbs and a
// clear flag, and has = false. An Option owns its value and lends it out
// read-only through get.
#ifndef FACTORBENCH_OPTION_H
#define FACTORBENCH_OPTION_H

#include <utility>

#include "bigints/bigints.h"

namespace factorbench {

struct Option {
  bigints::BigInt value;
  bool has = false;
};

inline Option none() { return Option{}; }

inline Option some(bigints::BigInt v) {
  Option result;
  result.has = true;
  result.value = std::move(v);
  return result;
}

inline bool isSome(const Option& o) { return o.has; }
inline bool isNone(const Option& o) { return !o.has; }

// Raises UnpackDefect for an absent value.
inline const bigints::BigInt& get(const Option& o) {
  if (isNone(o)) throw bigints::UnpackDefect("Can't obtain a value from a `none`");
  return o.value;
}

}  // namespace factorbench

#endif  // FACTORBENCH_OPTION_H
