#!/bin/bash
# test.sh -- installs what is missing, builds everything and runs every test.
# ./test.sh windows: the same for the Windows program, under Wine.
# ./test.sh web: the web page, built and driven in Chromium and Firefox.
# ./test.sh release: the party release made and checked (root).
set -e
if [ "${1:-}" = windows ]; then
    shift
    exec "$(dirname "$0")/scripts/test_windows.sh" "$@"
fi
if [ "${1:-}" = web ]; then
    shift
    exec "$(dirname "$0")/scripts/test_web.sh" "$@"
fi
if [ "${1:-}" = release ]; then
    shift
    exec "$(dirname "$0")/scripts/test_release.sh" "$@"
fi
source "$(dirname "$0")/scripts/common.sh"
source "$(dirname "$0")/scripts/xvfb.sh"

ensure_packages $RUN_PACKAGES $TEST_PACKAGES
configure_and_build strict

# GL tests need an X server: start a private Xvfb when there is none.
XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null; true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    start_xvfb 640x480 90 120 || { unset DISPLAY; echo "warning: no virtual X server; GL tests use the offscreen driver" >&2; }
fi

cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" "$@"
