// The library's own assertions. They guard internal invariants that hold for
// normalised operands, cost one comparison each and stay active in every
// build type. A failure raises AssertionDefect with the position of the
// assertion and the asserted expression as written.
#ifndef BIGINTS_MAGNITUDE_ASSERT_H
#define BIGINTS_MAGNITUDE_ASSERT_H

#include "bigints/bigints.h"

// The column of the assertion in the source. Clang spells it as a builtin;
// GCC offers it only through std::source_location.
#if defined(__clang__)
#define BIGINTS_COLUMN() __builtin_COLUMN()
#else
#include <source_location>
#define BIGINTS_COLUMN() std::source_location::current().column()
#endif

#define BIGINTS_ASSERT_TEXT(condition, text)                                       \
  do {                                                                             \
    if (!(condition)) [[unlikely]]                                                 \
      ::bigints::raiseAssertionDefect(__FILE__, __LINE__, BIGINTS_COLUMN(), text); \
  } while (false)

#define BIGINTS_ASSERT(condition) BIGINTS_ASSERT_TEXT(condition, #condition)

#endif  // BIGINTS_MAGNITUDE_ASSERT_H
