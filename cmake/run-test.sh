#!/usr/bin/env bash
# Runs one test command with its own HOME and TMPDIR, the C.UTF-8 locale, UTC and
# the offscreen Qt platform; the folders are removed afterwards. CTest starts this once per
# test case, so it starts as few processes as it can.
set -u
for _ in 1 2 3 4 5; do
  scratch="${TMPDIR:-/tmp}/tarnel-test.$$.$RANDOM"
  mkdir -m 700 "$scratch" "$scratch/home" "$scratch/tmp" "$scratch/run" 2>/dev/null && break
  scratch=""
done
[ -n "$scratch" ] || { echo "run-test.sh: cannot make a scratch folder" >&2; exit 1; }
export HOME="$scratch/home" TMPDIR="$scratch/tmp"
# No test reaches the desktop session the tests were started from (its keyring above all):
# a test that needs a session bus starts its own.
export XDG_RUNTIME_DIR="$scratch/run"
unset DBUS_SESSION_BUS_ADDRESS
export LC_ALL=C.UTF-8 TZ=UTC
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Sanitizer builds: leak reports of outside libraries are silenced by one list (no effect
# on other builds).
case "$0" in
  /*) here="${0%/*}" ;;
  *) here="$PWD/${0%/*}" ;;
esac
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$@"
rc=$?
# A test may leave folders without write access behind.
rm -rf "$scratch" 2>/dev/null || { chmod -R u+rwx "$scratch" 2>/dev/null; rm -rf "$scratch"; }
exit $rc
