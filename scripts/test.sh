#!/usr/bin/env bash
# Builds everything and passes every test: the suites normally, under AddressSanitizer with
# UndefinedBehaviorSanitizer, and the threading suites under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
source scripts/configurations.sh

JOBS=$(nproc)
run_suite() {
  build_configuration "$1" "$JOBS"
  echo "== $1: testing"
  (cd "$CONFIG_DIR" && ctest --output-on-failure -j"$JOBS" --timeout 300 ${CONFIG_LABEL:+-L "$CONFIG_LABEL"})
}

run_suite tsan
run_suite asan
run_suite plain
