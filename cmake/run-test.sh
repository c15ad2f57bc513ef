#!/usr/bin/env bash
# Runs one test command with its own HOME and TMPDIR, the C.UTF-8 locale, UTC and
# the offscreen Qt platform; the folders are removed afterwards.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnel-test.XXXXXX") || exit 1
mkdir -p "$scratch/home" "$scratch/tmp"
export HOME="$scratch/home" TMPDIR="$scratch/tmp"
export LC_ALL=C.UTF-8 TZ=UTC
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$@"
rc=$?
chmod -R u+rwx "$scratch" 2>/dev/null
rm -rf "$scratch"
exit $rc
