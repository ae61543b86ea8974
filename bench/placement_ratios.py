#!/usr/bin/env python3
"""bigints' time over GMP's per cell of a paired benchmark, with the code
placement averaged out.

Relinks BUILD_DIR's benchmark (numtheory_bench by default) with 0, 16, 32
and 48 bytes of code ahead of everything else, as placement.py does, runs
the four programs in alternating rounds pinned to one CPU, and prints per
cell (BM_<op>/<bigints|gmp>/<size>) the median over the placements of
bigints' median over GMP's, and the four per-placement ratios.

Usage: bench/placement_ratios.py BUILD_DIR --filter REGEX [--rounds N]
                                 [--cpu N] [--benchmark numtheory_bench]
"""
import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import placement  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--filter", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cpu", type=int, default=sorted(os.sched_getaffinity(0))[-1])
    parser.add_argument("--benchmark", default="numtheory_bench")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as directory:
        programs = placement.relink(os.path.abspath(args.build), f"bench/{args.benchmark}",
                                    directory, "p")
        times = {program: {} for program in programs}
        for round_index in range(args.rounds):
            order = programs if round_index % 2 == 0 else programs[::-1]
            for program in order:
                for name, t in placement.run(program, args.cpu, args.filter).items():
                    times[program].setdefault(name, []).append(t)
    cells = []
    for name in times[programs[0]]:
        parts = name.split("/")
        if len(parts) >= 3 and parts[1] == "bigints":
            cells.append((parts[0], parts[2]))
    print("| cell | bigints / GMP | per placement |")
    print("|---|---:|---|")
    for op, size in cells:
        ours, theirs = f"{op}/bigints/{size}", f"{op}/gmp/{size}"
        if ours not in times[programs[0]] or theirs not in times[programs[0]]:
            continue
        per = [statistics.median(times[p][ours]) / statistics.median(times[p][theirs])
               for p in programs]
        spread = " ".join(f"{r:.2f}" for r in per)
        print(f"| {op}/{size} | {statistics.median(per):.2f} | {spread} |")


if __name__ == "__main__":
    main()
