#!/usr/bin/env python3
"""The speed-up of the long product against its thread count, as an SVG
chart with one line per operand size and the ideal (speed-up = threads)
dashed beside them. Reads lines "limbs threads speedup"; writes the chart.
Plain SVG, so that it needs nothing beyond Python.

Usage: thread_chart.py SPEEDUPS OUT.svg
"""
import sys
from collections import defaultdict

WIDTH, HEIGHT, MARGIN = 560, 380, 60
COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd"]


def main():
    series = defaultdict(list)
    with open(sys.argv[1]) as lines:
        for line in lines:
            limbs, threads, speedup = line.split()
            series[int(limbs)].append((int(threads), float(speedup)))
    most = max(t for points in series.values() for t, _ in points)
    top = max(most, max(s for points in series.values() for _, s in points))

    def x(t):
        return MARGIN + (t - 1) / max(1, most - 1) * (WIDTH - 2 * MARGIN)

    def y(s):
        return HEIGHT - MARGIN - (s - 1) / max(1, top - 1) * (HEIGHT - 2 * MARGIN)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
           'font-family="sans-serif" font-size="12">',
           f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
           f'<text x="{WIDTH / 2}" y="20" text-anchor="middle">'
           'product of two n-limb values: speed-up against 1 thread</text>',
           f'<line x1="{x(1)}" y1="{y(1)}" x2="{x(most)}" y2="{y(most)}" '
           'stroke="#999" stroke-dasharray="4 4"/>']
    for t in sorted({t for points in series.values() for t, _ in points}):
        out.append(f'<text x="{x(t)}" y="{HEIGHT - MARGIN + 18}" text-anchor="middle">{t}</text>')
    for s in range(1, int(top) + 1):
        out.append(f'<text x="{MARGIN - 8}" y="{y(s) + 4}" text-anchor="end">{s}×</text>')
    out.append(f'<text x="{WIDTH / 2}" y="{HEIGHT - 15}" text-anchor="middle">threads</text>')
    for i, (limbs, points) in enumerate(sorted(series.items())):
        colour = COLOURS[i % len(COLOURS)]
        path = " ".join(f"{x(t):.1f},{y(s):.1f}" for t, s in sorted(points))
        out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"/>')
        # The legend in the plot's top left corner, which the lines, rising
        # from the bottom left, leave empty.
        out.append(f'<text x="{MARGIN + 10}" y="{MARGIN + 16 * i}" fill="{colour}">'
                   f'{limbs:,} limbs</text>')
    out.append("</svg>")
    with open(sys.argv[2], "w") as chart:
        chart.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
