#!/usr/bin/env bash
# Measures the driver's own cost: runs the benchmark program at full size and prints its table of
# the five figures, each with its ratio to the reference measured in the same run.
#   bash scripts/bench.sh [--smoke] [path/to/tarnwell_bench] [benchmark flags...]
# --smoke runs every benchmark once at the smallest sizes (CI) and fails if a figure is missing.
# Without a path the plain build is configured and built first. Extra flags go to the program.
set -euo pipefail
smoke=0
if [ "${1:-}" = "--smoke" ]; then
    smoke=1
    shift
fi
bench=""
if [ $# -gt 0 ] && [ -x "$1" ]; then
    bench=$(realpath "$1")
    shift
fi
cd "$(dirname "$0")/.."
if [ -z "$bench" ]; then
    bash scripts/install-deps.sh
    cmake -S . -B build/plain -G Ninja -DTARNWELL_BENCH=ON >/dev/null
    cmake --build build/plain --target tarnwell_bench
    bench=build/plain/bench/tarnwell_bench
fi

if [ $smoke -eq 1 ]; then
    table=$("$bench" --smoke --benchmark_min_time=0.001 "$@")
    echo "$table"
    ! grep -q "not measured" <<<"$table"
else
    # Repetitions in random order meet the same interference as their references; the table
    # keeps the fastest of each.
    "$bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true "$@"
fi
