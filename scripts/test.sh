#!/usr/bin/env bash
# Installs what is missing, checks the layering rules and the formatting
# (scripts/check-architecture.sh, scripts/check-format.sh), builds everything and runs the
# whole test suite, then builds the tests of the folders named in TARNEL_SANITIZED_FOLDERS
# (CMakeLists.txt: the storage library, the capture host, the indexer, core, settings and
# the model) once more under AddressSanitizer and UndefinedBehaviorSanitizer and runs them
# again. build/ is configured as the set-up command configures it (scripts/configure.sh).
# At the end it prints the compiler cache's figures and the seconds each phase took.
set -euo pipefail
cd "$(dirname "$0")/.."

phases=()
phase_start=$SECONDS
# Ends the running phase under the given name.
phase_done() {
  phases+=("$(printf '%-18s %5d s' "$1" $((SECONDS - phase_start)))")
  phase_start=$SECONDS
}
print_phases() {
  local rc=$?
  if command -v ccache >/dev/null; then
    echo "== compiler cache (this run)"
    ccache --show-stats 2>/dev/null | grep -Ei 'hits|misses|uncacheable|errors' || true
  fi
  echo "== phases on $(nproc) cores"
  local p
  for p in "${phases[@]}"; do echo "$p"; done
  exit $rc
}
trap print_phases EXIT

bash scripts/install-deps.sh
phase_done install
bash scripts/check-architecture.sh
bash scripts/check-format.sh
phase_done architecture
command -v ccache >/dev/null && ccache --zero-stats >/dev/null
export LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

bash scripts/configure.sh
phase_done configure
cmake --build build -j"$jobs"
phase_done build

# The sanitizer build: every folder is configured, only the sanitized folders' tests
# (and what they load) are built. Leaks are reported; cmake/run-test.sh hands every test
# cmake/lsan.supp, which silences only what outside libraries keep until exit.
# The leak checker does not follow the dynamic thread-local blocks of loaded libraries:
# one of a library loaded and unloaded again made its tracer crash at exit.
# -O1, as the sanitizers advise: their checks stay, the tests run several times faster
# than unoptimized. -g1: line tables only, enough for the reports' file and line; full
# debug information over the precompiled Qt headers made this build the slowest phase.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DTARNEL_STORAGE_ONLY=OFF -DTARNEL_SANITIZE=ON -DTARNEL_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target sanitized_tests
phase_done "sanitizer build"
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build-asan -L "$(cat build-asan/sanitized-labels.txt)" --output-on-failure -j"$jobs" --timeout 900
unset ASAN_OPTIONS UBSAN_OPTIONS
phase_done "sanitizer tests"

ctest --test-dir build --output-on-failure -j"$jobs" --timeout 900
phase_done tests
