#!/bin/bash
# test_release.sh -- the release entry of test.sh (./test.sh release): makes
# the release with a 3 s video in place of the whole show's
# (scripts/release.sh) and checks it (scripts/check_release.sh), with the
# Linux program run in Debian 11, 12 and 13. Root. Prints what each part
# took.
set -e
source "$(dirname "$0")/common.sh"
start=$SECONDS
ensure_packages debootstrap

# The Debian systems the checks run the program in are made meanwhile.
prepare_log="$(mktemp)"
trap 'rm -f "$prepare_log"' EXIT
"$ROOT/scripts/check_release.sh" --prepare >"$prepare_log" 2>&1 &
prepare=$!

t0=$SECONDS
"$ROOT/scripts/release.sh" --video-to audio:3s
echo "== the release: $((SECONDS - t0)) s"

t0=$SECONDS
wait "$prepare" || { cat "$prepare_log"; echo "test_release.sh: the Debian systems could not be made" >&2; exit 1; }
echo "== the Debian systems to run the program in: $((SECONDS - start)) s since the start, $((SECONDS - t0)) s after the release"

t0=$SECONDS
status=0
"$ROOT/scripts/check_release.sh" "$ROOT/out/release/korvan10-invtro" --short-video || status=1
echo "== the checks: $((SECONDS - t0)) s"
echo "== test.sh release: $((SECONDS - start)) s in all"
exit $status
