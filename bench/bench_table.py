#!/usr/bin/env python3
"""Turns ops_bench's --benchmark_format=json output into a markdown table.

Benchmarks named BM_<op>/bigints/<limbs> and BM_<op>/gmp/<limbs> are paired
into one row: operation, form, limbs, bigints ns, GMP ns, the ratio
bigints / GMP (below 1 means bigints is faster) and the heap allocations
bigints made per operation. The form says what both sides were timed in:
BM_<op>_in_place rows are "in place" (each library writes into a result
variable kept across iterations); the plain BM_<op> row of an operation that
also has an in-place row is "value" (each library makes a fresh result);
that of any other operation is "value / GMP in place" (the library's value
form against GMP writing in place). CPU time is used. When the
run had repetitions, the median aggregate is taken; otherwise the single
run. A ratio is starred when either side's coefficient of variation over
the repetitions passed 5%: a sign that something else ran on the machine.
Rows are ordered by operation, in the order of OPERATIONS (others after
them, by name), then by limb count, whatever order the benchmarks ran in.

Usage: bench_table.py [FILE]   (reads standard input without FILE)
"""

import json
import re
import sys

NAME = re.compile(r"^BM_(?P<op>[^/]+)/(?P<side>bigints|gmp)/(?P<limbs>\d+)")
IN_PLACE = "_in_place"
NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
NOISY_CV = 0.05
OPERATIONS = ["add", "sub", "mul", "mod", "gcd", "shl", "shr", "cmp", "toString"]
FORMS = ["in place", "value", "value / GMP in place"]


def cpu_ns(entry):
    return entry["cpu_time"] * NS_PER_UNIT[entry.get("time_unit", "ns")]


def collect(benchmarks):
    """Maps (op, limbs) to {side: ns, side + "_allocs": count}, preferring
    median aggregates."""
    times = {}
    from_median = set()
    for entry in benchmarks:
        if entry.get("error_occurred"):
            raise SystemExit(f"{entry['name']}: {entry.get('error_message', 'failed')}")
        match = NAME.match(entry.get("run_name", entry["name"]))
        if not match:
            continue
        key = (match["op"], int(match["limbs"]))
        side = match["side"]
        aggregate = entry.get("aggregate_name") if entry.get("run_type") == "aggregate" else None
        if aggregate == "cv":
            if entry["cpu_time"] > NOISY_CV:
                times.setdefault(key, {})["noisy"] = True
            continue
        is_median = aggregate == "median"
        if aggregate is not None and not is_median:
            continue
        if (key, side) in from_median:
            continue
        row = times.setdefault(key, {})
        row[side] = cpu_ns(entry)
        if "allocs_per_op" in entry:
            row[side + "_allocs"] = entry["allocs_per_op"]
        if is_median:
            from_median.add((key, side))
    return times


def format_ns(ns):
    if ns >= 100:
        return f"{ns:,.0f}"
    return f"{ns:.1f}"


def format_allocs(count):
    return "–" if count is None else f"{count:.2g}"


def split_form(op, ops):
    """The operation's own name and the form its row times."""
    if op.endswith(IN_PLACE):
        return op[: -len(IN_PLACE)], "in place"
    return op, "value" if op + IN_PLACE in ops else "value / GMP in place"


def row_order(row):
    name, form, limbs = row
    rank = OPERATIONS.index(name) if name in OPERATIONS else len(OPERATIONS)
    return (rank, name, FORMS.index(form), limbs)


def table(times):
    lines = [
        "| operation | form | limbs | bigints ns | GMP ns | bigints / GMP | bigints allocs/op |",
        "|---|---|---:|---:|---:|---:|---:|",
    ]
    ops = {op for op, _ in times}
    rows = {(*split_form(op, ops), limbs): sides for (op, limbs), sides in times.items()}
    noisy = False
    for (name, form, limbs), sides in sorted(rows.items(), key=lambda item: row_order(item[0])):
        ours, theirs = sides.get("bigints"), sides.get("gmp")
        ratio = f"{ours / theirs:.2f}" if ours and theirs else "–"
        if sides.get("noisy"):
            ratio += "*"
        noisy = noisy or sides.get("noisy", False)
        cells = [format_ns(t) if t is not None else "–" for t in (ours, theirs)]
        allocs = format_allocs(sides.get("bigints_allocs"))
        lines.append(f"| {name} | {form} | {limbs} | {cells[0]} | {cells[1]} | {ratio} | {allocs} |")
    if noisy:
        lines.append("")
        lines.append(f"\\* a side varied by more than {NOISY_CV:.0%} over the repetitions.")
    return "\n".join(lines)


def main():
    source = open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin
    with source:
        report = json.load(source)
    print(table(collect(report["benchmarks"])))


if __name__ == "__main__":
    main()
