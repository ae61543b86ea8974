#!/usr/bin/env python3
"""Turns numtheory_bench's --benchmark_format=json output into a markdown table.

Benchmarks are named BM_<function>/<bigints|gmp>/<size>. Each row is one
function at one size: the fastest repetition of each side (CPU time; on a
shared machine other work only ever adds time), bigints' time over GMP's,
and the target the function is held to, with whether this run meets it.

Usage: numtheory_table.py [FILE]   (reads standard input without FILE)
"""

import json
import re
import sys

NAME = re.compile(r"^BM_(?P<op>[^/]+)/(?P<side>bigints|gmp)/(?P<size>\d+)")
NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
# function: (GMP's twin, the unit of the size, the target ratio)
FUNCTIONS = {
    "gcdExt": ("mpz_gcdext", "limbs", 1.5),
    "invMod": ("mpz_invert", "limbs", 1.5),
    "jacobi": ("mpz_jacobi", "limbs", 1.5),
    "legendre": ("mpz_legendre", "limbs", 1.5),
    "kronecker": ("mpz_kronecker", "limbs", 1.5),
    "isqrt": ("mpz_sqrt", "limbs", 1.0),
    "sqrtRem": ("mpz_sqrtrem", "limbs", 2.0),
    "root3": ("mpz_root(x, 3)", "limbs", 2.0),
    "rootRem5": ("mpz_rootrem(x, 5)", "limbs", 2.0),
    "isPerfectSquare": ("mpz_perfect_square_p (a square)", "limbs", 2.0),
    "isPerfectPower": ("mpz_perfect_power_p (no power)", "limbs", 2.0),
    "divExact": ("mpz_divexact (n by n/2)", "limbs", 1.2),
    "nextPrime": ("mpz_nextprime", "bits", 1.2),
    "factorial": ("mpz_fac_ui", "n", 1.2),
    "doubleFactorial": ("mpz_2fac_ui", "n", 1.2),
    "primorial": ("mpz_primorial_ui", "n", 1.2),
    "binomial": ("mpz_bin_uiui(n, n/2)", "n", 1.2),
    "binomialSmallK": ("mpz_bin_uiui(n, 50)", "n", 1.2),
    "binomialShortRange": ("mpz_bin_uiui(n, n/1000)", "n", 1.2),
    "fibonacci": ("mpz_fib_ui", "n", 1.2),
    "lucas": ("mpz_lucnum_ui", "n", 1.2),
}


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
        sides = times.setdefault((match["op"], int(match["size"])), {})
        sides[match["side"]] = min(ns, sides.get(match["side"], ns))
    return times


def shown(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns:.1f} ns"


def main():
    data = json.load(open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin)
    times = collect(data["benchmarks"])
    print("| function | GMP's twin | size | bigints | GMP | bigints / GMP | target |")
    print("|---|---|---|---|---|---|---|")
    for op, (twin, unit, target) in FUNCTIONS.items():
        for (name, size), sides in sorted(times.items()):
            if name != op or not {"bigints", "gmp"} <= sides.keys():
                continue
            b, g = sides["bigints"], sides["gmp"]
            ratio = b / g
            verdict = "met" if ratio <= target else "missed"
            print(f"| `{op}` | `{twin}` | {size:,} {unit} | {shown(b)} | {shown(g)} | "
                  f"{ratio:.2f} | ≤ {target} {verdict} |")


if __name__ == "__main__":
    main()
