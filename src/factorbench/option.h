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

// Raises UnpackDefect for an absent value. Defined out of line, in the
// search's source: the failure report reads each call's file and line from
// the debug information, which the toolchain's reader cannot find for the
// out-of-line copies of header functions that an unoptimised build emits.
const bigints::BigInt& get(const Option& o);

}  // namespace factorbench

#endif  // FACTORBENCH_OPTION_H
