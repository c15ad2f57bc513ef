#!/bin/sh
# Instructions of the program's own start, from the process start to the note ready in the
# HTML editor, for builds set side by side: each start runs under callgrind with a home of
# its own (a settings file that skips the first-use question and reopens nothing) and the
# database on its command line; at the ready line of its log the profile is dumped, the
# program ended, and the dump's total printed. The programs alternate, RUNS times (2).
#   bench/startup-instructions.sh DB PROGRAM...
# e.g. bench/startup-instructions.sh /tmp/notes10000.kvx old/run/kvx8edit build/run/kvx8edit
# (a note database as bench_startup --make-notes 10000 PATH writes it). Run it under
# xvfb-run for a real X display; without a display the program runs offscreen. The profiles
# stay in the folder it prints, for callgrind_annotate.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 DB PROGRAM..." >&2; exit 2; }
db=$1
shift
runs=${RUNS:-2}
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
dir=$(mktemp -d)
echo "profiles in $dir"
start() { # PROGRAM TAG: one start; prints the instructions to ready
    home="$dir/home.$2"
    mkdir -p "$home"
    printf '[General]\nStats.LaunchCount=5\nMRU.DBs.AutoLoad.MaxNum=0\n' >"$home/.kvx8edit8.ini"
    # The tool's control pipes are in TMPDIR: callgrind_control is told the same one and the
    # process id, so that no other profiled process on the machine is reached.
    HOME=$home TMPDIR=$home valgrind --tool=callgrind --dump-instr=no \
        --callgrind-out-file="$dir/out.$2" "$1" "$db" >"$dir/log.$2" 2>&1 &
    pid=$!
    n=0
    until grep -q '^htmlEdit::initCompleted:' "$dir/log.$2" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || { echo "$1 ended before it was ready" >&2; return 1; }
        n=$((n + 1))
        [ "$n" -lt 6000 ] || { kill "$pid"; echo "$1 not ready in 600 s" >&2; return 1; }
        sleep 0.1
    done
    TMPDIR=$home callgrind_control -d "$pid" >/dev/null 2>&1
    # The total closes the dump.
    until grep -q '^totals:' "$dir/out.$2.1" 2>/dev/null; do sleep 0.1; done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$dir/out.$2.1" | head -1
}
i=0
while [ "$i" -lt "$runs" ]; do
    p=0
    for prog in "$@"; do
        p=$((p + 1))
        printf '%-60s %15s instructions to ready\n' "$prog" "$(start "$prog" "$p.$i")"
    done
    i=$((i + 1))
done
echo "load averages (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
