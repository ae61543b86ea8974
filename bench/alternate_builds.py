#!/usr/bin/env python3
"""Times the same Google Benchmark cells in two or more builds, alternating.

Runs each binary in turn, round by round (the order reversed every other
round, so that a drift of the machine's speed falls on every build alike),
pinned to one CPU, and prints per cell the median real time of each build
and its ratio to the first build's. Cells named .../bigints/... that have a
.../gmp/... twin also get the ratio bigints / GMP measured inside each
build's own process.

Usage: bench/alternate_builds.py --filter REGEX [--cpu N] [--rounds N]
           [--min-time S] [--env NAME=VALUE ...] BINARY BINARY...
For example the text rows of the reference build beside this one:
  bench/alternate_builds.py --cpu 2 --rounds 3 \\
      --env BIGINTS_SCALE_MAX_LIMBS=1000000 \\
      --filter '^scale/(tostring|parse)(10|16)/' \\
      ../base/build/release/bench/scale_bench build/release/bench/scale_bench
"""
import argparse
import json
import os
import statistics
import subprocess


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--cpu', default='0')
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--filter', required=True)
    parser.add_argument('--min-time', default='0.05')
    parser.add_argument('--env', action='append', default=[])
    parser.add_argument('binaries', nargs='+')
    args = parser.parse_args()
    env = dict(os.environ)
    for setting in args.env:
        name, value = setting.split('=', 1)
        env[name] = value
    times = [{} for _ in args.binaries]
    for round_ in range(args.rounds):
        order = list(range(len(args.binaries)))
        if round_ % 2:
            order.reverse()
        for i in order:
            output = subprocess.run(
                ['taskset', '-c', args.cpu, args.binaries[i],
                 '--benchmark_filter=' + args.filter,
                 '--benchmark_min_time=' + args.min_time, '--benchmark_format=json'],
                capture_output=True, text=True, env=env, check=True).stdout
            for run in json.loads(output)['benchmarks']:
                if run.get('run_type') != 'aggregate':
                    times[i].setdefault(run['name'], []).append(run['real_time'])
    medians = [{name: statistics.median(t) for name, t in build.items()} for build in times]
    first = medians[0]
    print('%-40s' % 'cell' + ''.join('%12s' % ('build %d' % i) for i in range(len(medians))) +
          ''.join('%9s' % ('%d / 0' % i) for i in range(1, len(medians))))
    for name in first:
        row = '%-40s' % name + ''.join('%12.3f' % m.get(name, float('nan')) for m in medians)
        row += ''.join('%9.3f' % (m.get(name, float('nan')) / first[name]) for m in medians[1:])
        print(row)
    print('\nbigints / GMP in each build')
    for name in first:
        twin = name.replace('/bigints', '/gmp')
        if '/bigints' in name and twin in first:
            print('%-40s' % name +
                  ''.join('%9.3f' % (m[name] / m[twin]) for m in medians if twin in m))


if __name__ == '__main__':
    main()
