#!/bin/sh
# A deep tree against a wide one in the program as users run it: each program given opens
# the chain database and the siblings database (bench_deep_tree makes both: BENCH_DEEP_DIR
# keeps them), in turn and alternating, RUNS times (3), each start with a home of its own
# under xvfb-run; once the first item shows and the program is idle, the user clicks the
# outline's second row, goes back to the first with Home and presses "*" there, then End
# (the last row: the deepest item of the chain, the last sibling) and KEYS (6) times Up and
# Down in turn, and quits with that row selected. The program is started again twice on the
# same database and home: first it shows the row the user left (Home then selects the top
# item and the user quits), then the top item.
#   open    from the command line handled to the first item opened (the log's time stamps);
#   star    from the "*" key sent to the program idle again (its processor time unchanged for
#           QUIET_MS, 700, but for a timer's short runs: see wait_quiet), the expansion, its
#           layout and its painting included;
#   key     the median of the Up and Down keys, each from the key sent to the program idle
#           again;
#   deep    the start with the deepest item (the last row) left selected: from the program
#           started to the first item opened (the log's time stamps), and to idle;
#   top     the same start with the top item left selected.
# A wait for idle ends after CAP_MS (20000) at the latest: a program that does not come to
# rest by then is shown with ">" and the cap. Medians are printed for each program, with the
# chain against the siblings for open plus "*" and for the key, and the deep start against
# the top one (aim: at most 2x each). The machine's load is printed before and after.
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
# moves the end nor starts the pause again. A process still busy CAP_MS after the wait began
# ends the wait: then the time of that end and "+".
wait_quiet() {
    last=$(ticks "$1")
    tlast=$(date +%s%N)
    tblip=0
    tcap=$((tlast + ${CAP_MS:-20000} * 1000000))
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
        if [ "$now" -ge "$tcap" ]; then
            echo "$tcap+"
            return
        fi
    done
}

# The ms from $1 (ns) to what wait_quiet printed ($2): ">ms" when the wait hit its cap.
took() {
    case $2 in
    *+) echo ">$(((${2%+} - $1) / 1000000))" ;;
    *) echo "$((($2 - $1) / 1000000))" ;;
    esac
}

# The time stamp (ms of the day) of the first log line starting with the text.
stamp() {
    grep -m1 "^[0-9T:.-]* $2" "$1" | sed 's/^[0-9-]*T\([0-9]*\):\([0-9]*\):\([0-9]*\)\.\([0-9]*\) .*/\1 \2 \3 \4/' |
        awk '{print (($1 * 60 + $2) * 60 + $3) * 1000 + $4}'
}

# Starts the program on the database with the home and log given; sets pid and t_start (ns).
start() {
    t_start=$(date +%s%N)
    HOME="$home" "$prog" --logfile="$1" "$db" >>"$dir/stderr.txt" 2>&1 &
    pid=$!
    n=0
    until grep -q ' Initial item:' "$1" 2>/dev/null; do
        sleep 0.05
        n=$((n + 1))
        [ $n -lt 6000 ] || { echo "no first item" >&2; kill "$pid"; exit 1; }
    done
}

# The window of the program, looked for until it shows (a search that waits for it can wait
# for ever when the window came before the search looked), given the focus.
focus_window() {
    n=0
    until win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [ -n "$win" ]; do
        sleep 0.1
        n=$((n + 1))
        [ $n -lt 300 ] || { echo "no window" >&2; kill "$pid"; exit 1; }
    done
    xdotool windowfocus --sync "$win"
}

# Ctrl+Q, and the program's end waited for.
quit() {
    xdotool key ctrl+q
    n=0
    while kill -0 "$pid" 2>/dev/null; do
        sleep 0.1
        n=$((n + 1))
        [ $n -lt 1200 ] || { echo "no end" >&2; kill "$pid"; exit 1; }
    done
    wait "$pid" || true
}

# A start again on the row the user left: "first-item idle" in ms from the start in
# $started, and the row the first item shows in $first.
restart() {
    rlog="$dir/log-$1.txt"
    start "$rlog"
    t1=$(wait_quiet "$pid" "$quiet")
    first=$(grep -m1 ' Initial item:' "$rlog" | sed 's/.* Initial item: \([^ ]*\) .*/\1/')
    started="$(($(stamp "$rlog" 'Initial item:') - $(stamp "$rlog" 'Commandline/argc:'))) $(took "$t_start" "$t1")"
}

# One run inside the display: "open star key deep-item deep-idle top-item top-idle" in ms on
# standard output.
inner() {
    prog=$1
    db=$2
    dir=$3
    home="$dir/home"
    mkdir -p "$home"
    printf '[General]\nStats.LaunchCount=5\nMRU.DBs.AutoLoad.MaxNum=0\n' >"$home/.kvx8edit8.ini"
    quiet=${QUIET_MS:-700}
    log="$dir/log.txt"
    start "$log"
    wait_quiet "$pid" 1000 >/dev/null
    focus_window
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
    star=$(took "$t0" "$t1")
    xdotool key End
    wait_quiet "$pid" "$quiet" >/dev/null
    i=0
    : >"$dir/keys.txt"
    while [ "$i" -lt "${KEYS:-6}" ]; do
        for key in Up Down; do
            t0=$(date +%s%N)
            xdotool key "$key"
            t1=$(wait_quiet "$pid" "$quiet")
            took "$t0" "$t1" >>"$dir/keys.txt"
        done
        i=$((i + 1))
    done
    key=$(median_of "$dir/keys.txt")
    last=$(grep ' openInfoItem:' "$log" | tail -1 | sed 's/.* sQsfPath=\([^ ]*\) .*/\1/')
    quit
    open=$(($(stamp "$log" 'Initial item:') - $(stamp "$log" 'Commandline/argc:')))
    restart deep
    deep=$started
    [ "$first" = "$last" ] || { echo "the start showed another row" >&2; kill "$pid"; exit 1; }
    # A click into the outline gives it the keys; Home selects the top item.
    focus_window
    xdotool mousemove --window "$win" 100 108 click 1
    wait_quiet "$pid" "$quiet" >/dev/null
    xdotool key Home
    wait_quiet "$pid" "$quiet" >/dev/null
    quit
    restart top
    top=$started
    [ "$first" = "$(grep -m1 ' Initial item:' "$log" | sed 's/.* Initial item: \([^ ]*\) .*/\1/')" ] ||
        { echo "the start showed another row" >&2; kill "$pid"; exit 1; }
    focus_window
    quit
    echo "$open $star $key $deep $top"
}

# The median of the figures on the lines of a file (">n" sorts as n and is shown as it is).
median_of() {
    sed 's/^>\(.*\)/\1 >\1/; s/^\([0-9]*\)$/\1 \1/' "$1" | sort -n | awk '{v[NR] = $2} END {print v[int((NR + 1) / 2)]}'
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

# One run of the program on a fresh copy of the database: its figures on standard output.
run_once() {
    dir="$work/run"
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$2" "$dir/db.kvx"
    timeout 3600 xvfb-run -a -s "-screen 0 1280x900x24" sh "$self" --inner "$1" "$dir/db.kvx" "$dir"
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

# The median of field $1 of the runs of program $2 on shape $3.
field() {
    cut -d' ' -f"$1" "$work/$2.$3" >"$work/col"
    median_of "$work/col"
}

# a / b, or "-" when either was capped.
ratio() {
    case "$1$2" in
    *'>'*) echo "-" ;;
    *) awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}' ;;
    esac
}

p=0
for prog in $programs; do
    echo "$prog (medians of $runs runs, ms; \">\": still busy at the cap)"
    for shape in chain siblings; do
        echo "  $shape:$(printf '%*s' $((9 - ${#shape})) '')open $(field 1 $p $shape)  star $(field 2 $p $shape)  key $(field 3 $p $shape)  deep: first item $(field 4 $p $shape), idle $(field 5 $p $shape)  top: first item $(field 6 $p $shape), idle $(field 7 $p $shape)"
    done
    cs=$(field 2 $p chain) ss=$(field 2 $p siblings)
    co=$(($(field 1 $p chain) + ${cs#>})) so=$(($(field 1 $p siblings) + ${ss#>}))
    case "$cs$ss" in *'>'*) co=">$co" ;; esac
    echo "  open plus star: chain $co, siblings $so, ratio $(ratio "$co" "$so") (aim: at most 2x)"
    echo "  key: chain against siblings $(ratio "$(field 3 $p chain)" "$(field 3 $p siblings)") (aim: at most 2x, and at most 50 ms)"
    echo "  chain, deep start against top start: to idle $(ratio "$(field 5 $p chain)" "$(field 7 $p chain)") (aim: at most 2x), to the first item $(ratio "$(field 4 $p chain)" "$(field 6 $p chain)")"
    p=$((p + 1))
done
