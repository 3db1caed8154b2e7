#!/usr/bin/env bash
# The main job: installs what is missing, builds tarnwell, writes a small sample trace pair and
# runs tarnwell on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/plain -G Ninja >/dev/null
cmake --build build/plain --target tarnwell tracegen_tool
mkdir -p sample Results
build/plain/tools/tracegen --load sample/workloada_LOAD.bin --run sample/workloada_RUN.bin \
    --key-length 23 --value-length 100 --records 100000 --operations 100000 \
    --read 0.5 --insert 0 --update 0.5 --seed 1
build/plain/src/tarnwell -l sample/workloada_LOAD.bin -r sample/workloada_RUN.bin "$@"
