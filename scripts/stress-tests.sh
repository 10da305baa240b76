#!/usr/bin/env bash
# Runs the suites that need an X server over and over, several at once, while other cores are kept
# busy: tests that pass only when the machine is idle fail here. Each failed run is reported with
# its log. For a change that touches windows, input or the X driver, before it is submitted.
#
# usage: scripts/stress-tests.sh [options] [-- more ctest arguments]
#   --config NAME     plain (the default), asan or tsan, built as scripts/test.sh builds it
#   --rounds N        how often each test runs (default 30)
#   --test-cpus LIST  the cores the tests run on (default 0,1), as taskset takes them
#   --load-cpus LIST  the cores kept busy meanwhile (default 2,3); "none" for no extra load
#   --jobs N          tests run at once (default: one per test core)
#   --label REGEX     the tests run, by label (default x11; the package test is always left out)
#   -R REGEX          only the tests whose names match
#   --no-build        test the build as it is
#   --build-dir DIR   test the build in DIR, as it is, in place of the configuration's own
#   --out DIR         where the logs go (default build/stress/<config>-<time>)
# Exits with 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/configurations.sh

config=plain rounds=30 test_cpus=0,1 load_cpus=2,3 jobs="" label=x11 name_regex="" build=1 build_dir="" out=""
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --config) config=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --test-cpus) test_cpus=$2; shift ;;
    --load-cpus) load_cpus=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --label) label=$2; shift ;;
    -R) name_regex=$2; shift ;;
    --no-build) build=0 ;;
    --build-dir) build_dir=$2; build=0; shift ;;
    --out) out=$2; shift ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,/^# Exits/s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "unknown argument '$1' (--help tells the usage)" >&2; exit 2 ;;
  esac
  shift
done

# How many cores a taskset list such as 0,1 or 2-5,8 names.
count_cpus() {
  local n=0 part
  IFS=, read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then n=$((n + ${part#*-} - ${part%-*} + 1)); else n=$((n + 1)); fi
  done
  echo "$n"
}

configuration "$config"
[ -z "$build_dir" ] || CONFIG_DIR=$build_dir
[ -n "$jobs" ] || jobs=$(count_cpus "$test_cpus")
[ -n "$out" ] || out=build/stress/$config-$(date -u +%Y%m%dT%H%M%S)
out=$(realpath -m "$out")
mkdir -p "$out/failures"

bash scripts/install-deps.sh
if [ "$build" = 1 ]; then build_configuration "$config" "$jobs"; fi

# ctest keeps the logs of its last run in the build directory: two runs there at once mix them up.
exec 9>"$CONFIG_DIR/stress.lock"
if ! flock -n 9; then
  echo "another stress run is testing $CONFIG_DIR: test another build (--build-dir) or wait" >&2
  exit 2
fi

# The extra load: one busy worker for each load core, ended with this script.
load_pid=""
stop_load() { if [ -n "$load_pid" ]; then kill "$load_pid" 2>/dev/null || true; wait "$load_pid" 2>/dev/null || true; fi; }
trap stop_load EXIT
if [ "$load_cpus" != none ]; then
  taskset -c "$load_cpus" stress-ng --cpu "$(count_cpus "$load_cpus")" --quiet &
  load_pid=$!
fi

# The ctest selection: the label asked for, within the configuration's own tests (the threaded ones
# under ThreadSanitizer), without the package test, which installs rather than drives the X server,
# and without the stand-ins of test programs that a partial build did not build.
selection=(-L "$label" -LE package -E '_NOT_BUILT$')
if [ -n "$CONFIG_LABEL" ]; then selection+=(-L "$CONFIG_LABEL"); fi
if [ -n "$name_regex" ]; then selection+=(-R "$name_regex"); fi

# The log of test $2 in ctest's whole log $1: from its start to its elapsed time.
test_log() {
  awk -v name="$2" '
    /^ *[0-9]+\/[0-9]+ Testing: / { started = $0; sub(/^ *[0-9]+\/[0-9]+ Testing: /, "", started); inside = (started == name) }
    inside { print }
    inside && index($0, "\"" name "\" time elapsed:") == 1 { inside = 0 }
  ' "$1"
}

tests=$(cd "$CONFIG_DIR" && ctest -N "${selection[@]}" | sed -n 's/^ *Total Tests: //p')
echo "== stress: $tests tests of $config, $rounds rounds, $jobs at once on cores $test_cpus; load on $load_cpus"
echo "== logs in $out"
declare -A failed_count=()
failures=0
started=$SECONDS
for round in $(seq 1 "$rounds"); do
  round_dir=$out/round-$round
  mkdir -p "$round_dir"
  round_started=$SECONDS
  rm -f "$CONFIG_DIR/Testing/Temporary/LastTestsFailed.log"
  set +e
  (cd "$CONFIG_DIR" && taskset -c "$test_cpus" ctest --output-on-failure -j"$jobs" --timeout 300 "${selection[@]}" "${extra[@]}") \
    >"$round_dir/ctest.out" 2>&1
  set -e
  cp "$CONFIG_DIR/Testing/Temporary/LastTest.log" "$round_dir/"
  failed_now=()
  if [ -s "$CONFIG_DIR/Testing/Temporary/LastTestsFailed.log" ]; then
    mapfile -t failed_now < <(sed 's/^[0-9]*://' "$CONFIG_DIR/Testing/Temporary/LastTestsFailed.log")
  fi
  for name in "${failed_now[@]}"; do
    # A parameterised test's name has slashes and a comment: the file is named by the rest.
    file=${name%% #*}
    file=${file// /}
    log=$out/failures/${file//\//_}.round-$round.log
    test_log "$round_dir/LastTest.log" "$name" >"$log"
    failed_count[$name]=$((${failed_count[$name]:-0} + 1))
    failures=$((failures + 1))
    echo "---- FAILED in round $round: $name ($log)"
    cat "$log"
    echo "---- end of $name"
  done
  echo "== round $round/$rounds: ${#failed_now[@]} failed, $((SECONDS - round_started)) s"
done

echo "== stress: $failures failed runs of $((tests * rounds)) ($tests tests x $rounds rounds) in $((SECONDS - started)) s"
for name in "${!failed_count[@]}"; do
  echo "   ${failed_count[$name]}/$rounds  $name"
done | sort -rn
[ "$failures" -eq 0 ]
