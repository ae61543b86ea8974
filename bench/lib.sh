# shellcheck shell=bash
# Shell functions the benchmark scripts share; sourced, never run.

# The time since the first benchmark script of this run started (scripts
# started by it inherit the start), as m:ss.
: "${BIGINTS_BENCH_START:=$EPOCHSECONDS}"
export BIGINTS_BENCH_START
elapsed() {
  local seconds=$((EPOCHSECONDS - BIGINTS_BENCH_START))
  printf '%d:%02d' $((seconds / 60)) $((seconds % 60))
}

# A progress line on standard error, so that standard output stays the report.
log() { echo "== [$(elapsed)] $*" >&2; }

# Reads Google Benchmark's console output and writes a progress line to
# standard error for each group of benchmarks as it finishes (the name up to
# its arguments: BM_mul, scale/gcd), at most one every five seconds, so that
# a long run is never silent for long. A run in random order changes groups
# all the time; it gets a line every five seconds.
progress() {
  local label=$1 line group name last=-5 count=0 now
  while IFS= read -r line; do
    [[ $line =~ ^([A-Za-z_][^[:space:]]*)[[:space:]]+[0-9.]+[[:space:]]*(ns|us|ms|s)[[:space:]] ]] || continue
    name=${BASH_REMATCH[1]}
    count=$((count + 1))
    now=$EPOCHSECONDS
    if ((now - last >= 5)); then
      group=$(sed -E 's#/(bigints|gmp|compound|value)(/.*)?$##; s#/[0-9].*$##' <<<"$name")
      echo "==   [$(elapsed)] $label: $count runs, at $group" >&2
      last=$now
    fi
  done
  echo "==   [$(elapsed)] $label: $count runs done" >&2
}

# Stops the script with the package to install when python3 lacks
# matplotlib, which the charts need.
need_matplotlib() {
  python3 -c 'import matplotlib' 2>/dev/null || /usr/bin/python3 -c 'import matplotlib' 2>/dev/null || {
    echo "$(basename "$0"): the charts need matplotlib: apt-get install python3-matplotlib (Debian)" >&2
    exit 1
  }
}

# Configures the release preset with the benchmarks in the build tree $1 and
# stops the script when they are turned off (GMP or Google Benchmark
# missing), with the configure step's message that names the packages.
configure_benchmarks() {
  local output
  if ! output=$(cmake --preset release -B "$1" -DBIGINTS_BUILD_BENCH=ON 2>&1); then
    echo "$output" >&2
    exit 1
  fi
  echo "$output" >&2
  if grep -q '^bigints: .*the benchmarks' <<<"$output"; then
    echo "$(basename "$0"): stopped before building anything, since" >&2
    grep '^bigints: ' <<<"$output" >&2
    exit 1
  fi
}

# The median of the numbers on standard input, one a line: the middle one, or
# the mean of the two middle ones.
median() {
  sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}
