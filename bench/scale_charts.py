#!/usr/bin/env python3
"""Draws scale_bench's --benchmark_format=json output as log-log charts.

One PNG per operation, scale_<op>.png in the output directory: CPU time
against operand size in limbs, bigints and GMP on the same axes, so that
the slopes show each library's methods and the bends where one method
takes over from another. The median of the repetitions is drawn. Needs
matplotlib (Debian: python3-matplotlib).

Usage: scale_charts.py FILE OUTPUT_DIRECTORY
"""

import json
import os
import statistics
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scale_table import collect  # noqa: E402

STYLE = {"bigints": dict(marker="o", color="tab:blue"), "gmp": dict(marker="s", color="tab:gray")}
LABEL = {"bigints": "bigints", "gmp": "GMP"}


def chart(op, sizes, directory):
    fig, ax = plt.subplots(figsize=(6.4, 4.4), dpi=100)
    for side in ("bigints", "gmp"):
        points = sorted((limbs, statistics.median(s[side]) / 1e3)
                        for limbs, s in sizes.items() if side in s)
        if points:
            ax.plot([p[0] for p in points], [p[1] for p in points], label=LABEL[side],
                    linewidth=1.5, markersize=4, **STYLE[side])
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("operand size (32-bit limbs)")
    ax.set_ylabel("time per operation (µs)")
    ax.set_title(op)
    ax.grid(True, which="major", linestyle=":", linewidth=0.6)
    ax.legend()
    fig.tight_layout()
    path = os.path.join(directory, f"scale_{op}.png")
    fig.savefig(path)
    plt.close(fig)
    return path


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__.strip().splitlines()[-1])
    with open(argv[1]) as f:
        runs, _ = collect(json.load(f)["benchmarks"])
    os.makedirs(argv[2], exist_ok=True)
    for op in runs:
        print(chart(op, runs[op], argv[2]))


if __name__ == "__main__":
    main(sys.argv)
