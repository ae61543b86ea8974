#!/usr/bin/env python3
"""Writes the seed corpus of the differential fuzz target into fuzz/corpus.

Each seed is a short program in the target's encoding: an opcode byte
(taken modulo the number of steps, which fuzz/steps.def lists in opcode
order), then that operation's operand bytes.
The seeds fill the slots with values of several sizes (one limb, inline,
heap, the 64-limb bound) and signs, then run each operation once on them,
including the cases that must raise a defect. The wide seeds first widen
the input, then make values of thousands of limbs from repeated patterns
and run the operations whose long paths those reach. The output is
deterministic.
"""
import os
import random
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")



def read_steps():
    """The target's step names, in opcode order, from fuzz/steps.def."""
    steps = []
    with open(os.path.join(HERE, "steps.def")) as f:
        for line in f:
            match = re.match(r"STEP\((\w+),", line)
            if match:
                steps.append(match.group(1))
    return steps


OPS = {name: code for code, name in enumerate(read_steps())}


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def raw(slot, limbs, negative=False):
    """Stores a value given by its limbs (low first) into slot."""
    out = bytes([OPS["raw"], len(limbs) | (0x80 if negative else 0)])
    for limb in limbs:
        out += bytes([4]) + u32(limb)  # limb kind 4: an explicit word
    return out + bytes([slot])


WORD = {0: 0, 0xFFFFFFFF: 1, 0x80000000: 2, 1: 3}


def word(limb):
    """A limb in the target's limb-pattern encoding."""
    return bytes([WORD[limb]]) if limb in WORD else bytes([4]) + u32(limb)


def long_value(slot, length, pattern, top, negative=False):
    """Stores into slot (in a widened input) a value of length limbs: the
    pattern of one to four limbs repeated, and the top limb last."""
    out = bytes([OPS["raw"], 0x40 | (0x80 if negative else 0)]) + struct.pack("<H", length)
    out += bytes([len(pattern) - 1]) + b"".join(word(limb) for limb in pattern)
    return out + word(top) + bytes([slot])


def limbs_of(value):
    limbs = []
    while value:
        limbs.append(value & 0xFFFFFFFF)
        value >>= 32
    return limbs or [0]


def setup(rng, sizes, signs):
    out = b""
    for slot, (size, negative) in enumerate(zip(sizes, signs)):
        top = rng.getrandbits(32) | 1
        out += raw(slot, [rng.getrandbits(32) for _ in range(size - 1)] + [top], negative)
    return out


def main():
    rng = random.Random(20240601)
    seeds = {}
    shapes = [((1, 1, 2, 3), (False, True, False, True)),
              ((3, 2, 9, 1), (True, False, True, False)),
              ((64, 33, 12, 8), (False, True, True, False))]
    binary_ops = ["add", "sub", "mul", "division", "mod", "gcd", "cmp", "inplace", "divrem"]
    for i, (sizes, signs) in enumerate(shapes):
        prefix = setup(rng, sizes, signs)
        for op in binary_ops:
            a, b = ((0, 1), (2, 3), (1, 1))[i]  # the last shape: both operands the same value
            extra = bytes([rng.randrange(256) for _ in range(6)])
            seeds[f"{op}-{i}"] = prefix + bytes([OPS[op], a, b]) + extra
        seeds[f"unary-{i}"] = prefix + bytes([OPS["neg"], 2, 0, OPS["queries"], 0])
        seeds[f"shl-{i}"] = prefix + bytes([OPS["shl"], 2, 4]) + struct.pack("<H", 1000) + b"\x00"
        seeds[f"shr-{i}"] = prefix + bytes([OPS["shr"], 3, 4]) + struct.pack("<H", 37) + b"\x00"
        seeds[f"text-{i}"] = prefix + b"".join(bytes([OPS["text"], s, 3 + b]) for s in range(4)
                                               for b in (8, 14, 30))  # bases 10, 16, 32
        seeds[f"dec-{i}"] = prefix + bytes([OPS["dec"], 1, 0, OPS["dec"], 2, 1, OPS["dec"], 3, 4, 1])

    # Values that meet the edges of the kernels: all-ones words, carries that
    # run off the top, the most negative machine integers.
    seeds["carry-chain"] = (raw(0, [0xFFFFFFFF] * 10) + raw(1, [1]) +
                            bytes([OPS["add"], 0, 1, 2, OPS["sub"], 2, 1, 3]))
    seeds["int-edges"] = (bytes([OPS["int64"]]) + struct.pack("<q", -2**63) + b"\x00" +
                          bytes([OPS["int32"]]) + struct.pack("<i", -2**31) + b"\x01" +
                          bytes([OPS["uint32"]]) + u32(0xFFFFFFFF) + b"\x02" +
                          bytes([OPS["mul"], 0, 1, 3, OPS["cmp"], 1, 3, 1]) + struct.pack("<i", -2**31))
    seeds["knuth-addback"] = (raw(0, limbs_of(0x7FFF800000000000FFFFFFFF00000000)) +
                              raw(1, limbs_of(0x800000000000FFFFFFFF)) +
                              bytes([OPS["division"], 0, 1, 0]))
    # Every defect once: a zero divisor, negative shift counts, bad bases.
    seeds["div-by-zero"] = raw(0, [5]) + bytes([OPS["division"], 0, 1, 1, OPS["mod"], 2, 1])
    seeds["div-by-flagged-zero"] = (raw(1, [0], True) + raw(0, [5]) +
                                    bytes([OPS["division"], 0, 1, 0, OPS["mod"], 0, 1]))
    seeds["negative-shift"] = raw(0, [5]) + bytes([OPS["shl"], 0, 0, 4, 0, 0, 0,
                                                   OPS["shr"], 0, 1, 7])
    seeds["huge-shr"] = raw(0, [5, 6], True) + bytes([OPS["shr"], 0, 2, 9, OPS["shr"], 0, 3]) + \
        struct.pack("<Q", 2**40) + bytes([OPS["shl"], 1, 2, 0])
    seeds["bad-bases"] = raw(0, [255]) + bytes([OPS["text"], 0, 0, OPS["text"], 0, 1,
                                                OPS["text"], 0, 2, 37, OPS["text"], 0, 2, 1,
                                                OPS["text"], 1, 2, 0xFF])
    seeds["dec-extremes"] = raw(0, [7]) + bytes([OPS["dec"], 0, 0, OPS["dec"], 0, 1,
                                                 OPS["dec"], 0, 0x12, OPS["dec"], 0, 0x13])
    seeds["flagged-zero"] = (raw(0, [0], True) + bytes([OPS["neg"], 0, 1, OPS["add"], 0, 1, 2,
                                                        OPS["sub"], 0, 1, 3, OPS["queries"], 0,
                                                        OPS["text"], 0, 3, OPS["cmp"], 0, 1, 0, 0]))
    # Text to parse, as indices into the target's alphabet: "-12ab" in base 16,
    # "+Zz" in base 36, and "1 2", which is malformed.
    seeds["parse"] = (bytes([OPS["parse"], 14, 5, 43, 1, 2, 10, 11]) +
                      bytes([OPS["parse"], 34, 3, 42, 41, 35]) +
                      bytes([OPS["parse"], 8, 3, 1, 44, 2]))

    # The C++ face: each step of operators.h and numeric.h on every shape,
    # with the operand bytes that pick its variants.
    for i, (sizes, signs) in enumerate(shapes):
        prefix = setup(rng, sizes, signs)
        for op in range(10):  # += -= *= /= %= &= |= ^= <<= >>=
            seeds[f"compound-{op}-{i}"] = prefix + bytes([OPS["compound"], 0, 1, op & 1, op, 4, 5, 0])
        seeds[f"truncdiv-{i}"] = prefix + bytes([OPS["truncdiv"], 1, 2, 0, OPS["truncdiv"], 3, 0, 1])
        seeds[f"bitwise-{i}"] = prefix + bytes([OPS["bitwise"], 1, 3, 0, OPS["bitwise"], 2, 2, 3])
        seeds[f"powmod-{i}"] = prefix + bytes([OPS["powmod"], 0, 1, 2, OPS["powmod"], 2, 3, 1])
        seeds[f"invmod-{i}"] = prefix + bytes([OPS["invmod"], 0, 2, 1, OPS["invmod"], 3, 1, 0])
        seeds[f"isqrt-{i}"] = prefix + bytes([OPS["isqrt"], 0, 1, OPS["isqrt"], 1, 2])
        seeds[f"bytes-{i}"] = prefix + bytes([OPS["bytes"], 2, 0, 5, 1, 0, 7, 9, 3, 2, 8, 1])
        seeds[f"ostream-{i}"] = prefix + b"".join(
            bytes([OPS["ostream"], s, flags, 0, 30, fill]) for s, flags, fill in
            ((0, 0x11, 0), (1, 0x36, 1), (2, 0x5A, 2), (3, 0x63, 3)))
        seeds[f"istream-{i}"] = prefix + b"".join(
            bytes([OPS["istream"], s, 0, shape, flags, prefixed]) for s, shape, flags, prefixed in
            ((0, 1, 0, 0), (1, 4, 3, 1), (2, 12, 3, 0), (3, 13, 1, 1), (1, 3, 0, 0)))
        seeds[f"aliased-{i}"] = prefix + b"".join(
            bytes([OPS["aliased"], 2, 1, 0, 7, form]) for form in range(15))
    seeds["powmod-negative-exponent"] = (raw(0, [3]) + raw(1, [5], True) + raw(2, [1000003]) +
                                         raw(3, [6]) + bytes([OPS["powmod"], 0, 1, 2,
                                                              OPS["powmod"], 3, 1, 2]))

    # Wide inputs: values past the stack scratch of products (operands of
    # 512 limbs and more) and of divisions (about 1,600 limbs), past the
    # largest cached block (4,096 limbs), and text of some 20,000 digits.
    widen = bytes([OPS["widen"]])
    seeds["wide-mul"] = (widen + long_value(0, 5000, [0xFFFFFFFF], 0xFFFFFFFF) +
                         long_value(1, 3000, [0x12345678, 0], 7, True) +
                         bytes([OPS["mul"], 0, 1, 2, OPS["mul"], 0, 0, 3]))
    seeds["wide-division"] = (widen + long_value(0, 6000, [0x9E3779B9, 0x7F4A7C15, 1], 0xDEADBEEF) +
                              long_value(1, 2500, [0xFFFFFFFF, 0, 0x80000000], 0xFFFFFFFF) +
                              bytes([OPS["division"], 0, 1, 0, OPS["divrem"], 0, 1]) + u32(10))
    seeds["wide-gcd"] = (widen + long_value(0, 4200, [0x0F0F0F0F], 3) +
                         long_value(1, 4100, [0x33333333, 0x55555555], 5) +
                         bytes([OPS["gcd"], 0, 1, 2]))
    seeds["wide-text"] = (widen + long_value(0, 2000, [0x01234567, 0x89ABCDEF], 0x10, True) +
                          bytes([OPS["text"], 0, 3 + 8, OPS["text"], 0, 3 + 5]))  # bases 10, 7
    seeds["wide-shift"] = (widen + raw(0, [5, 6], True) +
                           bytes([OPS["shl"], 0, 4]) + u32(150000) + bytes([1]) +
                           bytes([OPS["shr"], 1, 4]) + u32(70000) + bytes([2]))
    # "9876543210" repeated 500 times, in base 10: 5,000 digits.
    seeds["wide-parse"] = (widen + bytes([OPS["parse"], 8 + 2, 10]) + bytes(range(9, -1, -1)) +
                           struct.pack("<H", 499))

    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    for name, data in sorted(seeds.items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print(f"{len(seeds)} seeds in {OUT}")


if __name__ == "__main__":
    main()
