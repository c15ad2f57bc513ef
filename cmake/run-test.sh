#!/usr/bin/env bash
# Runs one test command with its own HOME and TMPDIR, the C.UTF-8 locale, UTC and
# the offscreen Qt platform; the folders are removed afterwards.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnel-test.XXXXXX") || exit 1
mkdir -p "$scratch/home" "$scratch/tmp"
export HOME="$scratch/home" TMPDIR="$scratch/tmp"
export LC_ALL=C.UTF-8 TZ=UTC
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Sanitizer builds: leak reports of outside libraries are silenced by one list (no effect
# on other builds).
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$@"
rc=$?
chmod -R u+rwx "$scratch" 2>/dev/null
rm -rf "$scratch"
exit $rc
