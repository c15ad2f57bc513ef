#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine: installs the packages, builds all
# products (and the benchmarks) into build/run, then starts the program (without a display
# it says how to start it under xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/configure.sh
cmake --build build -j"$(nproc)"
if [ ! -x build/run/kvx8edit ]; then
  echo "The build did not produce build/run/kvx8edit." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Built into $(pwd)/build/run. There is no display here; start the program with"
  echo "    xvfb-run -a $(pwd)/build/run/kvx8edit"
  echo "or, on a desktop, run $(pwd)/build/run/kvx8edit."
  exit 0
fi
exec build/run/kvx8edit "$@"
