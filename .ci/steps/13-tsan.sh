#!/usr/bin/env bash
# The parallel mode under ThreadSanitizer: the library on its task engine,
# with the lowered thresholds so that the tasks run on short operands, and
# the suites that use it from several threads at once: the parallel mode's
# own (caller threads sharing values read-only, every cap on the threads,
# a failed allocation in a task) and the long products' and divisions'.
# The engine's library is not instrumented: the sanitizer is told where
# the library hands its work to the engine and takes it back (see
# bigints/magnitude/tasks_tbb.cpp), and the engine's own bookkeeping is
# left out of its reports (.ci/tsan.supp). The step looks for races, not
# for speed: the library is optimised lightly (-O1), which compiles in less
# time, and the tests' own sources not at all.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/tsan
cmake --preset release -B "$build" -DBIGINTS_REQUIRE_TESTS=ON -DBIGINTS_REQUIRE_PARALLEL=ON \
  -DBIGINTS_SMALL_THRESHOLDS=ON -DBIGINTS_TEST_COMPILE_OPTIONS=-O0 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DBIGINTS_BUILD_BENCH=OFF -DBIGINTS_BUILD_PROGRAMS=OFF -DBIGINTS_BUILD_EXAMPLES=OFF
cmake --build "$build" -j --target parallel_test multiply_toom_ntt_test division_recursive_test
# The engine's waits are out of the sanitizer's sight too: an atomic counter
# that oneTBB's header code keeps on a waiting thread's stack, decremented
# by the thread that ran the last task, looks unordered against the next
# use of that stack slot, and oneTBB's teardown of a finished caller's
# arena frees memory through the allocator on another thread. Races
# between an atomic and a plain access are therefore not reported (no
# task of the library hands data on through an atomic), and the engine's
# own calls of the allocator are left out (.ci/tsan.supp). A next step is
# the engine built for the sanitizer, which makes both unnecessary.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_atomic_races=0 suppressions=$(pwd)/.ci/tsan.supp"
ctest --test-dir "$build" --output-on-failure -j 8 -R '^(Parallel|MultiplyLarge|DivideAndConquer)\.'
