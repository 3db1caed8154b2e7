#!/usr/bin/env bash
# The main job: installs what is missing, builds tarnwell, writes a small sample trace pair and
# runs a short real sweep on it. The sweep is short because this build compiles in a 1-second
# idle period and one sample per rate, and -d -1 lets each run phase end when every worker has
# replayed the trace; the delivered build (build/plain) keeps the full settings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/example -G Ninja -DTARNWELL_TESTS=OFF -DTARNWELL_BENCH=OFF \
    -DTARNWELL_IDLE_DURATION_SECONDS=1 -DTARNWELL_SAMPLES_PER_CONFIG=1 >/dev/null
cmake --build build/example --target tarnwell tracegen_tool
mkdir -p sample Results
build/example/tools/tracegen --load sample/workloada_LOAD.bin --run sample/workloada_RUN.bin \
    --key-length 23 --value-length 100 --records 100000 --operations 100000 \
    --read 0.5 --insert 0 --update 0.5 --seed 1
build/example/src/tarnwell -l sample/workloada_LOAD.bin -r sample/workloada_RUN.bin -d -1 "$@"
echo "Results: Results/trace:workloada_RUN.bin_KV:DUMMY.csv"
