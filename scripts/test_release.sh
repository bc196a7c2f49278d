#!/bin/bash
# test_release.sh -- the release entry of test.sh (./test.sh release): makes
# the release with a 3 s video in place of the whole show's
# (scripts/release.sh) and checks it (scripts/check_release.sh), with the
# Linux program run in Debian 11, 12 and 13. Root. Prints what each part
# took.
set -e
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
start=$SECONDS

t0=$SECONDS
"$ROOT/scripts/release.sh" --video-to audio:3s
echo "== the release: $((SECONDS - t0)) s"

t0=$SECONDS
status=0
"$ROOT/scripts/check_release.sh" "$ROOT/out/release/korvan10-invtro" --short-video || status=1
echo "== the checks: $((SECONDS - t0)) s"
echo "== test.sh release: $((SECONDS - start)) s in all"
exit $status
