#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine: installs the packages, builds all
# products (and the benchmarks) into build/run, then starts the program when it exists.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -x build/run/kvx8edit ]; then
  exec build/run/kvx8edit "$@"
else
  echo "Built into $(pwd)/build/run (the desktop program is not part of this build yet)."
fi
