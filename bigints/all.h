// bigints/all.h: the whole library in one include.
//
// bigints/bigints.h is the core: the value type, its construction from
// integers and text, ==, <, + - * and the floored mod, shifts, gcd and
// text. bigints/operators.h adds what makes BigInt behave as a built-in
// integer: <=> and the other relations, / % and the compound forms, << >>,
// & | ^ ~, streams, std::hash, std::numeric_limits and the literal _big.
// bigints/numeric.h adds powers, modular arithmetic, roots, primality, bits,
// bytes and random values. A translation unit that needs only the core
// compiles faster with bigints/bigints.h alone; this header is for everyone
// else. (bigints/format.h, for fmt and std::format, is apart: it includes
// fmt's header where fmt is installed.)
#ifndef BIGINTS_ALL_H
#define BIGINTS_ALL_H

#include "bigints/bigints.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"

#endif  // BIGINTS_ALL_H
