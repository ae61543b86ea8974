# shellcheck shell=bash
# Shell functions the benchmark scripts share; sourced, never run.

# A progress line on standard error, so that standard output stays the report.
log() { echo "== $*" >&2; }

# The median of the numbers on standard input, one a line: the middle one, or
# the mean of the two middle ones.
median() {
  sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}
