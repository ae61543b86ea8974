#!/usr/bin/env python3
"""Turns scale_bench's --benchmark_format=json output into markdown tables.

Benchmarks named scale/<op>/bigints/<limbs> and scale/<op>/gmp/<limbs> are
paired: one table per operation, a row per size, with both CPU times and
the ratio bigints / GMP (below 1 means bigints is faster). With
repetitions, the median is taken (the fastest with --fastest); a ratio is
starred when either side's coefficient of variation passed 5%, and a line
under the tables says so.

The tables come in the fixed order of ORDER (the order in which the report
describes the operations); an operation not in it follows, in the order
scale_bench registered it (Google Benchmark's family_index). Whatever order
the runs took, two runs give the same sections in the same order.

Usage: scale_table.py [--fastest] [FILE]   (reads standard input without FILE)
"""

import json
import re
import statistics
import sys
from collections import defaultdict

NAME = re.compile(r"^scale/(?P<op>[^/]+)/(?P<side>bigints|gmp)/(?P<limbs>\d+)$")
NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
NOISY_CV = 0.05
ORDER = ["mul", "square", "mul_unbalanced", "mod_2n_n", "mod_n_halfn", "gcd",
         "tostring10", "parse10", "tostring16", "parse16", "tostring36", "parse36"]


def collect(benchmarks):
    """Maps op -> limbs -> side -> list of CPU times in ns, one per run, and
    op -> its place in the registration order."""
    runs = defaultdict(lambda: defaultdict(lambda: defaultdict(list)))
    order = {}
    for entry in benchmarks:
        if entry.get("error_occurred"):
            raise SystemExit(f"{entry['name']}: {entry.get('error_message', 'failed')}")
        if entry.get("run_type", "iteration") != "iteration":
            continue
        match = NAME.match(entry.get("run_name", entry["name"]))
        if not match:
            continue
        ns = entry["cpu_time"] * NS_PER_UNIT[entry.get("time_unit", "ns")]
        runs[match["op"]][int(match["limbs"])][match["side"]].append(ns)
        place = entry.get("family_index", float("inf"))
        order[match["op"]] = min(order.get(match["op"], place), place)
    return runs, order


def figure(ns):
    # Three significant digits in the largest unit that keeps the figure at
    # 1 or more once rounded (999.7 ns is "1 µs", not "1e+03 ns").
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if float(f"{ns / scale:.3g}") >= 1:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def noisy(times):
    return len(times) > 1 and statistics.pstdev(times) / statistics.mean(times) > NOISY_CV


def table(op, sizes, pick):
    lines = [f"#### {op}", "", "| limbs | bigints | GMP | bigints / GMP |", "|---:|---:|---:|---:|"]
    for limbs in sorted(sizes):
        sides = sizes[limbs]
        if "bigints" not in sides or "gmp" not in sides:
            continue
        ours, theirs = pick(sides["bigints"]), pick(sides["gmp"])
        star = "*" if noisy(sides["bigints"]) or noisy(sides["gmp"]) else ""
        lines.append(f"| {limbs:,} | {figure(ours)} | {figure(theirs)} | {ours / theirs:.2f}{star} |")
    return "\n".join(lines)


def main(argv):
    args = [a for a in argv[1:] if a != "--fastest"]
    pick = min if "--fastest" in argv[1:] else statistics.median
    text = open(args[0]).read() if args else sys.stdin.read()
    runs, order = collect(json.loads(text)["benchmarks"])
    def place(op):
        return (ORDER.index(op), 0, op) if op in ORDER else (len(ORDER), order[op], op)

    ops = sorted(runs, key=place)
    print("\n\n".join(table(op, runs[op], pick) for op in ops))
    print("\nA ratio marked * is uncertain: the repetitions of one side or both varied by")
    print(f"more than {NOISY_CV:.0%} (their coefficient of variation), so it may be off by more")
    print("than the others.")


if __name__ == "__main__":
    main(sys.argv)
