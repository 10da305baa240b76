# The three configurations the tests pass in, for scripts/test.sh, which runs each once, and
# scripts/stress-tests.sh, which repeats one under load. Sourced by them, not run.

# The sanitizers' options: a finding ends the test at once, with a stack.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"

# Sets CONFIG_DIR, CONFIG_SANITIZE and CONFIG_LABEL (the tests it runs; empty for all) for the
# configuration named $1: tsan (the threaded tests under ThreadSanitizer), asan (every test under
# AddressSanitizer and UndefinedBehaviorSanitizer) or plain.
configuration() {
  case $1 in
    tsan) CONFIG_SANITIZE=thread CONFIG_LABEL=threads ;;
    asan) CONFIG_SANITIZE=address,undefined CONFIG_LABEL="" ;;
    plain) CONFIG_SANITIZE="" CONFIG_LABEL="" ;;
    *)
      echo "unknown configuration '$1': tsan, asan or plain" >&2
      return 1
      ;;
  esac
  CONFIG_DIR=build/test-$1
}

# Configures and builds the configuration named $1 with $2 jobs.
build_configuration() {
  configuration "$1"
  echo "== $1: configuring"
  cmake -S . -B "$CONFIG_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE="$CONFIG_SANITIZE" >/dev/null
  echo "== $1: building"
  cmake --build "$CONFIG_DIR" -j"$2"
}
