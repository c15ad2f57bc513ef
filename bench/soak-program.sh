#!/bin/sh
# A long session in the program as users run it: each program given opens a fresh copy of a
# note database (bench_startup --make-notes, SOAK_NOTES notes, 1,000 by default) with a home
# of its own under xvfb-run, and bench/soak_driver.cpp, loaded into it, makes SOAK_COMMITS
# commits (5,000) through each road in turn, the programs alternating:
#   plugin  the soak plug-in (bench/soak-plugin.js, put beside the program's own plug-ins)
#           run from its menu command again and again: edits, renames, moves, trashes and
#           undeletes, each committed;
#   window  a word typed into the note in the HTML editor or taken out again, then Ctrl+S.
# The resident memory (and the heap in use) is sampled every SOAK_EVERY commits (250); after
# the commits the event log viewer is opened by its button. For each road and program: the
# series, then the aims checked (met or MISSED):
#   memory after all the commits within 1.1x of memory after the first 500;
#   opening the event log viewer afterwards costs at most 50 MB (resident, settled).
# The machine's load is printed before and after.
#   bench/soak-program.sh DRIVER.so BENCH_STARTUP "PROGRAM..."
# e.g. bench/soak-program.sh build/lib/libsoak_driver.so build/bin/bench_startup \
#        "/work/base/build/run/kvx8edit build/run/kvx8edit"
set -eu
[ $# -eq 3 ] || { echo "usage: $0 DRIVER.so BENCH_STARTUP \"PROGRAM...\"" >&2; exit 2; }
driver=$(readlink -f "$1")
maker=$(readlink -f "$2")
programs=$3
here=$(dirname "$(readlink -f "$0")")
notes=${SOAK_NOTES:-1000}
commits=${SOAK_COMMITS:-5000}
every=${SOAK_EVERY:-250}
roads=${SOAK_ROADS:-plugin window}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

HOME="$work" QT_QPA_PLATFORM=offscreen "$maker" --make-notes "$notes" "$work/notes.kvx" >/dev/null 2>&1 ||
    { echo "could not make the note database" >&2; exit 2; }

# One run: the driver's lines on standard output.
run_once() {
    prog=$1
    road=$2
    dir="$work/run"
    rm -rf "$dir"
    mkdir -p "$dir/home/plugins"
    cp -r "$(dirname "$prog")/plugins/." "$dir/home/plugins/"
    cp "$here/soak-plugin.js" "$dir/home/plugins/"
    printf '[General]\nStats.LaunchCount=5\nMRU.DBs.AutoLoad.MaxNum=0\nApp.Path.PluginFiles=%s\n' \
        "$dir/home/plugins" >"$dir/home/.kvx8edit8.ini"
    cp "$work/notes.kvx" "$dir/db.kvx"
    (
        cd "$dir"
        HOME="$dir/home" SOAK_ROAD="$road" SOAK_COMMITS="$commits" SOAK_EVERY="$every" SOAK_LOG="$dir/log.txt" \
            SOAK_PLUGIN_CAPTION="Soak loop" timeout 1800 xvfb-run -a -s "-screen 0 1280x900x24" \
            env LD_PRELOAD="$driver" "$prog" --logfile="$dir/log.txt" "$dir/db.kvx" >"$dir/out.txt" 2>&1 &
        job=$!
        # Until the driver is done (or the program ended without it), then the program ends.
        while kill -0 "$job" 2>/dev/null && ! grep -aq '^soak: \(done\|failed\)' "$dir/out.txt"; do
            sleep 0.5
        done
        pid=$(grep -a -m1 '^soak: pid' "$dir/out.txt" | cut -d' ' -f3)
        [ -z "$pid" ] || kill -TERM "$pid" 2>/dev/null || true
        wait "$job" || true
    )
    grep -a '^soak: ' "$dir/out.txt" || true
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for road in $roads; do
    p=0
    for prog in $programs; do
        run_once "$prog" "$road" >"$work/$road.$p"
        p=$((p + 1))
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

status=0
for road in $roads; do
    p=0
    for prog in $programs; do
        f="$work/$road.$p"
        echo "$prog, $road road, $notes notes, $commits commits (resident and heap in use, MB; time since the start)"
        if grep -q '^soak: failed' "$f" || ! grep -q '^soak: done' "$f"; then
            echo "  no result: $(grep '^soak: failed' "$f" || echo 'the driver did not finish')"
            status=2
            p=$((p + 1))
            continue
        fi
        awk '/^soak: commits/ {printf "  %6d commits  %7.1f  %7.1f  %6.1f s  %6.1f s of processor\n", $3, $5 / 1024, $7 / 1024, $9 / 1000, $11 / 1000}' "$f"
        awk -v n="$commits" '
            /^soak: commits/ { if ($3 >= 500 && !firstAt) { first = $5; firstAt = $3 } if ($3 == n) last = $5 }
            /^soak: viewer/ { before = $4; after = $6; peak = $8 }
            END {
                r = first > 0 ? last / first : 0
                printf "  memory after %d / after %d: %.1f / %.1f MB = %.3fx (aim <= 1.1x) %s\n", n, firstAt, last / 1024, first / 1024, r, (first > 0 && r <= 1.1) ? "met" : "MISSED"
                c = (after - before) / 1024
                printf "  event log viewer opened: %.1f -> %.1f MB (peak %.1f), costs %.1f MB (aim <= 50 MB) %s\n", before / 1024, after / 1024, peak / 1024, c, c <= 50 ? "met" : "MISSED"
                exit (first > 0 && r <= 1.1 && c <= 50) ? 0 : 1
            }' "$f" || status=1
        p=$((p + 1))
    done
done
exit $status
