#!/usr/bin/env bash
# The whole test suite: installs what is missing, then builds and tests plain, plain with clang,
# under AddressSanitizer with UndefinedBehaviorSanitizer, and the threaded tests under
# ThreadSanitizer. Every build treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

# run_suite name compiler sanitize bench [ctest flags...]: compiler "default" is CMake's choice.
run_suite() {
    local name=$1 compiler=$2 sanitize=$3 bench=$4
    shift 4
    local compilers=()
    [ "$compiler" = clang ] && compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    echo "=== $name build ==="
    cmake -S . -B "build/$name" -G Ninja "${compilers[@]}" -DTARNWELL_WERROR=ON \
        -DTARNWELL_SANITIZE="$sanitize" -DTARNWELL_BENCH="$bench" >/dev/null
    cmake --build "build/$name"
    echo "=== $name tests ==="
    ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "$@"
}

export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
run_suite plain default "" ON
# So that no construct only GCC understands can land, benchmarks included.
run_suite clang clang "" ON
run_suite asan default "address,undefined" OFF
run_suite tsan default "thread" OFF -L threaded
