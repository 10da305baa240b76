#!/usr/bin/env bash
# Builds the calculator and starts it on the current X display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)"
exec build/release/bin/quorvel "$@"
