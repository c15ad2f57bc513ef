#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite, then builds
# the tests of the folders named in TARNEL_SANITIZED_FOLDERS (CMakeLists.txt: the storage
# library, the capture host, the indexer, core, settings and the model) once more under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Optimized as the program runs, but without debug information: with the precompiled Qt
# headers every object file would carry their records, which doubles the compile time. The
# sanitizer build keeps full debug information.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
cmake --build build -j"$jobs"

# The sanitizer build: every folder is configured, only the sanitized folders' tests
# (and what they load) are built. Leaks are reported; cmake/run-test.sh hands every test
# cmake/lsan.supp, which silences only what outside libraries keep until exit.
# The leak checker does not follow the dynamic thread-local blocks of loaded libraries:
# one of a library loaded and unloaded again made its tracer crash at exit.
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTARNEL_STORAGE_ONLY=OFF -DTARNEL_SANITIZE=ON -DTARNEL_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target sanitized_tests
ctest --test-dir build-asan -L "$(cat build-asan/sanitized-labels.txt)" --output-on-failure -j"$jobs" --timeout 900
unset ASAN_OPTIONS UBSAN_OPTIONS

ctest --test-dir build --output-on-failure -j"$jobs" --timeout 900
