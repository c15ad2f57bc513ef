#!/bin/sh
# The slices of a database view's idle reads after its first item (the folder check, the
# item-id table, the index read ahead), in the program as users start it: each program given
# opens each database, in turn and alternating, RUNS times (3), each start with a home of its
# own, under xvfb-run when it is there. bench/idle_slice_meter.cpp, loaded into the program,
# times the gaps of the event loop while the view's idle timer runs and ends the program then.
#   bench/idle-slices.sh METER.so "PROGRAM..." DB...
# e.g. bench/idle-slices.sh build/bench/libidle_slice_meter.so \
#        "/work/main/build/run/kvx8edit build/run/kvx8edit" n10k.kvx n100k.kvx
# Databases: bench_startup --make-plain-notes N PATH (no labelled or dated items: the outline's
# rows and the first item's relations would read the item ids while the view opens), which
# have no index; for the index's read-ahead too, those of bench_search_words (wordsN.kvx with
# its wordsN.dbindex, kept in the folder BENCH_SEARCH_WORDS_DIR names).
set -eu
[ $# -ge 3 ] || { echo "usage: $0 METER.so \"PROGRAM...\" DB..." >&2; exit 2; }
meter=$(readlink -f "$1")
programs=$2
shift 2
runs=${RUNS:-3}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
xvfb=""
command -v xvfb-run >/dev/null 2>&1 && xvfb="xvfb-run -a"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
i=0
while [ "$i" -lt "$runs" ]; do
    for db in "$@"; do
        for prog in $programs; do
            home="$dir/home.$i"
            rm -rf "$home"
            mkdir -p "$home"
            printf '[General]\nStats.LaunchCount=5\nMRU.DBs.AutoLoad.MaxNum=0\n' >"$home/.kvx8edit8.ini"
            line=$(HOME="$home" IDLE_SLICE_METER_QUIT=1 timeout 300 $xvfb env LD_PRELOAD="$meter" \
                "$prog" "$db" 2>&1 | grep '^idle-slices:' || echo "idle-slices: (none)")
            echo "$(basename "$db") $prog $line"
        done
    done
    i=$((i + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
