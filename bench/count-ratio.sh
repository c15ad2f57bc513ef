#!/bin/sh
# Instruction counts of one benchmark operation at two sizes, and their ratio.
#   bench/count-ratio.sh BENCH "ARGS FOR THE SMALL SIZE" "ARGS FOR THE LARGE SIZE"
# e.g. bench/count-ratio.sh build/bench/bench_outline "--count select-all 1000" "--count select-all 10000"
# Each size runs in its own process under callgrind; only the benchmark's counted scope
# (bench/InstrCount.h) is collected, so set-up work is left out.
set -eu
[ $# -eq 3 ] || { echo "usage: $0 BENCH SMALL-ARGS LARGE-ARGS" >&2; exit 2; }
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
count() {
    # shellcheck disable=SC2086
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
        --callgrind-out-file="$dir/out.$2" "$bin" $1 >"$dir/log.$2" 2>&1 || {
        echo "run failed: $bin $1" >&2; tail -5 "$dir/log.$2" >&2; exit 1; }
    # A run may be written in parts (out.X, out.X.1, ...) when something asks callgrind for a
    # dump on the way: the count is the sum of their totals.
    cat "$dir/out.$2"* | sed -n 's/^totals: *\([0-9]*\).*/\1/p' | awk '{ n += $1 } END { printf "%.0f\n", n }'
}
a=$(count "$2" small)
b=$(count "$3" large)
awk -v a="$a" -v b="$b" -v s="$2" -v l="$3" 'BEGIN {
    printf "%-40s %15.0f instructions\n%-40s %15.0f instructions\nratio %.2f\n", s, a, l, b, (a > 0 ? b / a : 0) }'
