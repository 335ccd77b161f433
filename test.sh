#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the core tests
# under AddressSanitizer and UndefinedBehaviorSanitizer. Ends with a summary line.
set -uo pipefail
cd "$(dirname "$0")"
scripts/deps.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0

run_suite() { # name build-dir cmake-args...
  local name=$1 dir=$2; shift 2
  echo "== $name: configure and build"
  mkdir -p "$dir"
  local log="$dir/build-log.txt"
  if ! cmake -S . -B "$dir" -G Ninja "$@" >"$log" 2>&1; then
    cat "$log"; echo "configure failed ($name)"; failed=$((failed + 1)); return 1
  fi
  # Only what the tests run; the benchmarks are built on their own (bench/README.md).
  if ! cmake --build "$dir" -j "$jobs" --target wqrn quern_tests >>"$log" 2>&1; then
    grep -E -A5 'error' "$log" | head -60; echo "build failed ($name)"; failed=$((failed + 1)); return 1
  fi
  echo "== $name: run tests"
  local out="$dir/test-output.txt"
  (cd "$dir" && ./quern_tests --gtest_brief=1 2>&1) | tee "$out"
  local status=${PIPESTATUS[0]}
  local total p
  total=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$out" | tail -1)
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$out" | tail -1)
  if [ -z "$total" ] || [ -z "$p" ]; then
    echo "test runner did not finish ($name)"; failed=$((failed + 1)); return 1
  fi
  local skipped
  skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?[.,].*/\1/p' "$out" | tail -1)
  local f=$((total - p - ${skipped:-0}))
  if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
    echo "test runner failed ($name)"; f=1
  fi
  passed=$((passed + p)); failed=$((failed + f))
}

run_suite "tests" build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUERN_TERMINAL=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "tests under sanitizers" build-asan -DCMAKE_BUILD_TYPE=Debug -DQUERN_SANITIZE=ON -DQUERN_BENCH=OFF -DQUERN_TERMINAL=ON

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
