#!/usr/bin/env bash
# Builds everything and passes every test: the suites normally, under AddressSanitizer with
# UndefinedBehaviorSanitizer, and the threading suites under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

JOBS=$(nproc)
run_suite() {
  local name=$1 sanitize=$2 label=$3
  local dir=build/test-$name
  echo "== $name: configuring"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE="$sanitize" >/dev/null
  echo "== $name: building"
  cmake --build "$dir" -j"$JOBS"
  echo "== $name: testing"
  (cd "$dir" && ctest --output-on-failure -j"$JOBS" --timeout 300 ${label:+-L "$label"})
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"

run_suite tsan thread threads
run_suite asan address,undefined ""
run_suite plain "" ""
