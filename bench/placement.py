#!/usr/bin/env python3
"""Compares the micro-benchmarks of two build trees with the code placement
averaged out.

The time of an operation of one to a few limbs depends on where its code
lands: on some x86-64 cores the same machine code runs up to a quarter
slower or faster when the whole program moves by 16 bytes, with a period of
64 bytes. Any change to the library moves the benchmark's code, so a plain
comparison of two trees mixes the change with a new placement. This script
relinks each tree's ops_bench (from the objects already built) four times,
with 0, 16, 32 and 48 bytes of code ahead of everything else, runs the eight
programs in alternating rounds pinned to one CPU, and reports, per cell, the
median over the four placements of each tree's median, and their ratio.

Usage: bench/placement.py OLD_BUILD_DIR NEW_BUILD_DIR [--rounds N]
                          [--filter REGEX] [--cpu N] [--benchmark ops_bench]
Both build directories must be Ninja trees with bench/ops_bench built (the
release preset). Prints a markdown table: cell, old ns, new ns, new/old, and
the four per-placement ratios.
"""
import argparse
import json
import math
import os
import shlex
import statistics
import subprocess
import sys
import tempfile

PADS = (0, 16, 32, 48)


def link_command(build_dir, target):
    out = subprocess.run(["ninja", "-C", build_dir, "-t", "commands", target],
                         check=True, capture_output=True, text=True).stdout
    line = out.strip().splitlines()[-1]
    # ": && /usr/bin/c++ ... -o bench/ops_bench ... && :"
    line = line.removeprefix(": && ").removesuffix(" && :")
    return shlex.split(line)


def pad_object(directory, pad):
    source = os.path.join(directory, f"pad{pad}.s")
    with open(source, "w") as f:
        # 64 bytes more than the pad, so that every variant has the same
        # alignment of the section start.
        f.write(f'.text\n.skip {pad + 64}, 0x90\n.section .note.GNU-stack,"",@progbits\n')
    obj = source[:-2] + ".o"
    subprocess.run(["cc", "-c", source, "-o", obj], check=True)
    return obj


def relink(build_dir, target, directory, label):
    command = link_command(build_dir, target)
    out_index = command.index("-o")
    programs = []
    for pad in PADS:
        program = os.path.join(directory, f"{label}{pad}")
        variant = list(command)
        variant[out_index + 1] = program
        first_object = next(i for i, a in enumerate(variant) if a.endswith(".o"))
        variant.insert(first_object, pad_object(directory, pad))
        subprocess.run(variant, check=True, cwd=build_dir)
        programs.append(program)
    return programs


def run(program, cpu, pattern):
    out = subprocess.run(["taskset", "-c", str(cpu), program, f"--benchmark_filter={pattern}",
                          "--benchmark_min_time=0.05", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    return {b["name"]: b["cpu_time"] for b in json.loads(out)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--filter", default="bigints")
    parser.add_argument("--cpu", type=int, default=sorted(os.sched_getaffinity(0))[-1])
    parser.add_argument("--benchmark", default="ops_bench")
    args = parser.parse_args()
    target = f"bench/{args.benchmark}"
    with tempfile.TemporaryDirectory() as directory:
        old = relink(os.path.abspath(args.old), target, directory, "old")
        new = relink(os.path.abspath(args.new), target, directory, "new")
        times = {program: {} for program in old + new}
        for round_index in range(args.rounds):
            order = [p for pair in zip(old, new) for p in pair]
            if round_index % 2:
                order.reverse()
            for program in order:
                for name, t in run(program, args.cpu, args.filter).items():
                    times[program].setdefault(name, []).append(t)
            print(f"== round {round_index + 1} of {args.rounds} done", file=sys.stderr)
    names = [n for n in times[old[0]] if n in times[new[0]]]
    print("| cell | old ns | new ns | new/old | per placement |")
    print("|---|---:|---:|---:|---|")
    logs = []
    for name in names:
        per_old = [statistics.median(times[p][name]) for p in old]
        per_new = [statistics.median(times[p][name]) for p in new]
        a, b = statistics.median(per_old), statistics.median(per_new)
        logs.append(math.log(b / a))
        spread = " ".join(f"{y / x:.2f}" for x, y in zip(per_old, per_new))
        print(f"| {name} | {a:.2f} | {b:.2f} | {b / a:.3f} | {spread} |")
    print(f"\ngeometric mean of new/old: {math.exp(sum(logs) / len(logs)):.3f}")


if __name__ == "__main__":
    main()
