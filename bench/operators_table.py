#!/usr/bin/env python3
"""Turns operators_bench's --benchmark_format=json output into markdown tables.

Benchmarks are named BM_<op>/<side>/<size> (isProbablePrime's size is
"composite:0" for a prime, "composite:1" for a composite). The compound
forms have the sides compound, value and gmp, and get the ratios
compound / value and compound / gmp; every other operation has bigints and
gmp, and gets bigints / gmp. CPU time is used, the fastest of the repetitions: on a
shared machine other work only ever adds time, so the fastest run is the
one least disturbed.

Usage: operators_table.py [FILE]   (reads standard input without FILE)
"""

import json
import re
import sys

NAME = re.compile(r"^BM_(?P<op>[^/]+)/(?P<side>[a-z]+)/(?P<size>[^/_]+)")
NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
COMPOUND = ["add", "sub", "mul"]
OTHERS = ["powMod", "isqrt", "isProbablePrime"]
SIZE_LABEL = {"powMod": "bits", "isqrt": "limbs", "isProbablePrime": "operand"}


def collect(benchmarks):
    """Maps (op, size) to {side: ns}, the fastest repetition of each."""
    times = {}
    for entry in benchmarks:
        if entry.get("error_occurred"):
            raise SystemExit(f"{entry['name']}: {entry.get('error_message', 'failed')}")
        if entry.get("run_type") == "aggregate":
            continue
        match = NAME.match(entry.get("run_name", entry["name"]))
        if not match:
            continue
        ns = entry["cpu_time"] * NS_PER_UNIT[entry.get("time_unit", "ns")]
        sides = times.setdefault((match["op"], match["size"]), {})
        sides[match["side"]] = min(ns, sides.get(match["side"], ns))
    return times


def size_key(size):
    digits = re.sub(r"\D", "", size)
    return int(digits) if digits else 0


def shown(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns:.1f} ns"


def size_text(op, size):
    if op == "isProbablePrime":
        return "1024-bit prime" if size.endswith("0") else "1024-bit composite (512 × 512)"
    return size


def main():
    data = json.load(open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin)
    times = collect(data["benchmarks"])
    print("| operation | limbs | x op= y | x = x op y | GMP in place | op= / value | op= / GMP |")
    print("|---|---|---|---|---|---|---|")
    for op in COMPOUND:
        for (name, size), sides in sorted(times.items(), key=lambda kv: size_key(kv[0][1])):
            if name != op or not {"compound", "value", "gmp"} <= sides.keys():
                continue
            c, v, g = sides["compound"], sides["value"], sides["gmp"]
            print(f"| `x {'+-*'[COMPOUND.index(op)]}= y` | {size} | {shown(c)} | {shown(v)} | "
                  f"{shown(g)} | {c / v:.2f} | {c / g:.2f} |")
    print()
    print("| operation | size | bigints | GMP | bigints / GMP |")
    print("|---|---|---|---|---|")
    for op in OTHERS:
        for (name, size), sides in sorted(times.items(), key=lambda kv: size_key(kv[0][1])):
            if name != op or not {"bigints", "gmp"} <= sides.keys():
                continue
            b, g = sides["bigints"], sides["gmp"]
            label = size_text(op, size)
            if op in SIZE_LABEL and op != "isProbablePrime":
                label = f"{size} {SIZE_LABEL[op]}"
            print(f"| `{op}` | {label} | {shown(b)} | {shown(g)} | {b / g:.2f} |")


if __name__ == "__main__":
    main()
