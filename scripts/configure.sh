#!/usr/bin/env bash
# Configures build/ the one way both README commands use, so that the test command after
# the set-up builds only what the set-up did not. Optimized as the program runs, without
# debug information: with the precompiled Qt headers every object file would carry their
# records, which doubles the compile time (the sanitizer build keeps full debug information).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  "$@" >/dev/null
