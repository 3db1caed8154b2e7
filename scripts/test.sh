#!/usr/bin/env bash
# The whole test suite: installs what is missing, then builds and tests plain, under
# AddressSanitizer with UndefinedBehaviorSanitizer, and the threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

run_suite() {
    local name=$1 sanitize=$2 bench=$3
    shift 3
    echo "=== $name build ==="
    cmake -S . -B "build/$name" -G Ninja -DTARNWELL_SANITIZE="$sanitize" -DTARNWELL_BENCH="$bench" >/dev/null
    cmake --build "build/$name"
    echo "=== $name tests ==="
    ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "$@"
}

export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
run_suite plain "" ON
run_suite asan "address,undefined" OFF
run_suite tsan "thread" OFF -L threaded
