#!/bin/sh
# Sync and write calls of a benchmark's timed parts, per part.
#   bench/syscall-counts.sh NAME BENCH [ARGS...]
# e.g. bench/syscall-counts.sh bench_save build/bin/bench_save --benchmark_filter=/10000/
# The benchmark marks each timed part with access("/dev/null/NAME:begin") and
# access("/dev/null/NAME:end"); the calls of every thread between the two are counted under
# strace -f (the set-up outside the marks is not) and their totals divided by the parts.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 NAME BENCH [ARGS...]" >&2; exit 2; }
name=$1
shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} strace -f -qq -o "$out" \
    -e trace=access,fsync,fdatasync,sync_file_range,write,pwrite64,writev,pwritev,unlink,openat,rename,ftruncate \
    "$@" >/dev/null 2>&1 || { echo "run failed: $*" >&2; exit 1; }
awk -v b="\"/dev/null/$name:begin\"" -v e="\"/dev/null/$name:end\"" '
    index($0, b) { on = 1; ++parts; next }
    index($0, e) { on = 0; next }
    on {
        call = $2; sub(/\(.*/, "", call)
        if (call == "access" || call ~ /^</ || call ~ /resumed>/) next
        ++n[call]
    }
    END {
        if (parts == 0) { print "no marked parts" > "/dev/stderr"; exit 1 }
        printf "%d parts\n", parts
        for (c in n) printf "%-16s %8.2f per part\n", c, n[c] / parts
    }' "$out"
