#!/usr/bin/env bash
# Whole-process cost of quorvel beside xcalc on a private Xvfb without a window manager: time from
# exec to the first painted window, Pss 2 s after the start, CPU time, wake-ups and repaints over the
# idle seconds after that. N runs of each, taken in turns, medians; see README.md for the method.
# BASELINE=<path> adds an earlier build of quorvel to the turns, so that a change is measured against it
# under the same load.
#
# usage: bench/quorvel/bench_startup.sh        (N=10 IDLE=10 QUORVEL=<path> BASELINE=<path> override the defaults)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
N=${N:-10}
IDLE=${IDLE:-10}
QUORVEL=${QUORVEL:-$repo/build-bench/bin/quorvel}
BASELINE=${BASELINE:-}

for tool in Xvfb xcalc cc; do
  if ! command -v "$tool" >/dev/null; then "$repo/scripts/install-deps.sh"; break; fi
done

# The Release build, unless a program was named.
if [ "$QUORVEL" = "$repo/build-bench/bin/quorvel" ]; then
  cmake -S "$repo" -B "$repo/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF >/dev/null
  cmake --build "$repo/build-bench" -j2 --target quorvel >/dev/null
fi

work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  # The desktop session's shared segments live on after its programs.
  if [ -n "${display:-}" ]; then rm -f "/dev/shm/pm-$(id -u)-x$display" "/dev/shm/brintel-$(id -u)-x$display"; fi
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -Wall -Wextra -o "$work/startup_probe" "$here/startup_probe.c" -lX11 -lXdamage

# The first free display from :140 on; -noreset keeps the server as it is between programs.
for number in $(seq 140 239); do
  [ -e "/tmp/.X$number-lock" ] && continue
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  candidate=$!
  for _ in $(seq 100); do
    [ -S "/tmp/.X11-unix/X$number" ] && break
    kill -0 "$candidate" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$candidate" 2>/dev/null && [ -S "/tmp/.X11-unix/X$number" ]; then
    server=$candidate
    display=":$number"
    break
  fi
done
[ -n "$server" ] || { echo "no X server could be started" >&2; exit 1; }
export DISPLAY=$display
unset PM_DRIVER PM_SESSION
export PM_PROFILE="$work/profile.sqlite"
# The caches a start keeps (the face cache) are the bench's own too, made by the first, unmeasured run.
export XDG_CACHE_HOME="$work/cache"

probe() { "$work/startup_probe" "$IDLE" "$@"; }

echo "display $display, $N runs each, $IDLE idle seconds; quorvel: $QUORVEL${BASELINE:+; baseline: $BASELINE}" >&2
# One run of each first, not counted: the files come into the page cache, the profile is created and
# the caches a start keeps are written.
probe "$QUORVEL" >/dev/null
if [ -n "$BASELINE" ]; then probe "$BASELINE" >/dev/null; fi
probe xcalc >/dev/null 2>&1
for i in $(seq "$N"); do
  probe "$QUORVEL" >>"$work/quorvel"
  line="quorvel $(tail -1 "$work/quorvel")"
  if [ -n "$BASELINE" ]; then
    probe "$BASELINE" >>"$work/baseline"
    line="baseline $(tail -1 "$work/baseline") | $line"
  fi
  probe xcalc 2>/dev/null >>"$work/xcalc"
  echo "  run $i/$N: $line | xcalc $(tail -1 "$work/xcalc")" >&2
done

median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

ratio() { awk -v q="$1" -v x="$2" 'BEGIN {print (x > 0 ? sprintf("%.2f", q / x) : "-")}'; }
if [ -n "$BASELINE" ]; then
  printf '\n%-26s %10s %10s %10s %9s %8s   %s\n' "median of $N" baseline quorvel xcalc "baseline/x" ratio goal
else
  printf '\n%-26s %10s %10s %8s   %s\n' "median of $N" quorvel xcalc ratio goal
fi
row() {
  local q x b
  q=$(median "$work/quorvel" "$2")
  x=$(median "$work/xcalc" "$2")
  if [ -n "$BASELINE" ]; then
    b=$(median "$work/baseline" "$2")
    printf '%-26s %10s %10s %10s %9s %8s   %s\n' "$1" "$b" "$q" "$x" "$(ratio "$b" "$x")" "$(ratio "$q" "$x")" "$3"
  else
    printf '%-26s %10s %10s %8s   %s\n' "$1" "$q" "$x" "$(ratio "$q" "$x")" "$3"
  fi
}
row "window mapped (ms)" 1 ""
row "first paint (ms)" 2 "ratio <= 0.8"
row "Pss at 2 s (kB)" 3 "ratio <= 1.75"
row "Rss at 2 s (kB)" 4 ""
row "idle CPU over ${IDLE} s (ms)" 5 "0"
row "idle wake-ups" 6 ""
row "idle repaints (DAMAGE)" 7 "0"
