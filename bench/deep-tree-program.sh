#!/bin/sh
# A deep tree against a wide one in the program as users run it: each program given opens
# the chain database and the siblings database (bench_deep_tree makes both: BENCH_DEEP_DIR
# keeps them), in turn and alternating, RUNS times (3), each start with a home of its own
# under xvfb-run; once the first item shows and the program is idle, the user clicks the
# outline's second row, goes back to the first with Home and presses "*" there.
#   open  from the command line handled to the first item opened (the log's time stamps);
#   star  from the "*" key sent to the program idle again (its processor time unchanged for
#         QUIET_MS, 700, but for a timer's short runs: see wait_quiet), the expansion, its
#         layout and its painting included.
# Medians are printed for each program, with the chain against the siblings for open plus
# "*" (aim: at most 2x). The machine's load is printed before and after.
#   bench/deep-tree-program.sh "PROGRAM..." CHAIN.kvx SIBLINGS.kvx
# e.g. bench/deep-tree-program.sh "/tmp/old/run/kvx8edit build/run/kvx8edit" \
#        /tmp/deep/chain-10000.kvx /tmp/deep/siblings-10000.kvx
set -eu

# The processor time of the process (user and system, in clock ticks).
ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat"
}

# Waits until the process has used no processor time for $2 ms; prints the time (ns) of the
# last change that was part of its work. One clock tick alone, after a pause of 250 ms or more
# and with no other within 50 ms, is a timer's short run (the main window refreshes its
# command states every 700 ms) that the clock's ticks catch in some runs only: it neither
# moves the end nor starts the pause again.
wait_quiet() {
    last=$(ticks "$1")
    tlast=$(date +%s%N)
    tblip=0
    while :; do
        sleep 0.01
        t=$(ticks "$1")
        now=$(date +%s%N)
        if [ "$t" != "$last" ]; then
            if [ "$tblip" -eq 0 ] && [ $((t - last)) -eq 1 ] && [ $(((now - tlast) / 1000000)) -ge 250 ]; then
                tblip=$now
            else
                tlast=$now
                tblip=0
            fi
            last=$t
        elif [ "$tblip" -ne 0 ]; then
            [ $(((now - tblip) / 1000000)) -lt 50 ] || tblip=0
        elif [ $(((now - tlast) / 1000000)) -ge "$2" ]; then
            echo "$tlast"
            return
        fi
    done
}

# The time stamp (ms of the day) of the first log line starting with the text.
stamp() {
    grep -m1 "^[0-9T:.-]* $2" "$1" | sed 's/^[0-9-]*T\([0-9]*\):\([0-9]*\):\([0-9]*\)\.\([0-9]*\) .*/\1 \2 \3 \4/' |
        awk '{print (($1 * 60 + $2) * 60 + $3) * 1000 + $4}'
}

# One run inside the display: "open star" in ms on standard output.
inner() {
    prog=$1
    db=$2
    dir=$3
    home="$dir/home"
    log="$dir/log.txt"
    mkdir -p "$home"
    printf '[General]\nStats.LaunchCount=5\nMRU.DBs.AutoLoad.MaxNum=0\n' >"$home/.kvx8edit8.ini"
    HOME="$home" "$prog" --logfile="$log" "$db" >"$dir/stderr.txt" 2>&1 &
    pid=$!
    n=0
    until grep -q ' Initial item:' "$log" 2>/dev/null; do
        sleep 0.05
        n=$((n + 1))
        [ $n -lt 1200 ] || { echo "no first item" >&2; kill "$pid"; exit 1; }
    done
    quiet=${QUIET_MS:-700}
    wait_quiet "$pid" 1000 >/dev/null
    # The window, looked for until it shows (a search that waits for it can wait for ever
    # when the window came before the search looked).
    n=0
    until win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [ -n "$win" ]; do
        sleep 0.1
        n=$((n + 1))
        [ $n -lt 300 ] || { echo "no window" >&2; kill "$pid"; exit 1; }
    done
    xdotool windowfocus --sync "$win"
    # The outline's second row in the window of 600x400 the program opens without a window
    # manager, then back to the first row.
    xdotool mousemove --window "$win" 100 108 click 1
    wait_quiet "$pid" "$quiet" >/dev/null
    xdotool key Home
    wait_quiet "$pid" "$quiet" >/dev/null
    t0=$(date +%s%N)
    xdotool key asterisk
    t1=$(wait_quiet "$pid" "$quiet")
    grep -q ' Expand all: finished' "$log" || { echo "no expansion" >&2; kill "$pid"; exit 1; }
    kill "$pid"
    wait "$pid" || true
    open=$(($(stamp "$log" 'Initial item:') - $(stamp "$log" 'Commandline/argc:')))
    echo "$open $(((t1 - t0) / 1000000))"
}

if [ "${1:-}" = "--inner" ]; then
    shift
    inner "$@"
    exit 0
fi

[ $# -eq 3 ] || { echo "usage: $0 \"PROGRAM...\" CHAIN.kvx SIBLINGS.kvx" >&2; exit 2; }
programs=$1
chain=$(readlink -f "$2")
siblings=$(readlink -f "$3")
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
self=$(readlink -f "$0")

# One run of the program on a fresh copy of the database: "open star" on standard output.
run_once() {
    dir="$work/run"
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$2" "$dir/db.kvx"
    timeout 600 xvfb-run -a -s "-screen 0 1280x900x24" sh "$self" --inner "$1" "$dir/db.kvx" "$dir"
}

median() {
    sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
i=0
while [ "$i" -lt "$runs" ]; do
    for shape in chain siblings; do
        eval db=\$$shape
        p=0
        for prog in $programs; do
            # A run that fails (no window, no first item) is made once more from a fresh copy.
            out=$(run_once "$prog" "$db") || {
                echo "a run of $prog failed; once more" >&2
                out=$(run_once "$prog" "$db")
            }
            echo "$out" >>"$work/$p.$shape"
            p=$((p + 1))
        done
    done
    i=$((i + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
p=0
for prog in $programs; do
    co=$(cut -d' ' -f1 "$work/$p.chain" | median)
    cs=$(cut -d' ' -f2 "$work/$p.chain" | median)
    so=$(cut -d' ' -f1 "$work/$p.siblings" | median)
    ss=$(cut -d' ' -f2 "$work/$p.siblings" | median)
    echo "$prog (medians of $runs runs, ms)"
    echo "  chain:    open $co  star $cs"
    echo "  siblings: open $so  star $ss"
    awk -v a=$((co + cs)) -v b=$((so + ss)) 'BEGIN {printf "  open plus star: chain %d, siblings %d, ratio %.2fx (aim: at most 2x)\n", a, b, a / b}'
    p=$((p + 1))
done
