#!/bin/bash
# test.sh -- installs what is missing, builds everything and runs every test.
set -e
source "$(dirname "$0")/scripts/common.sh"

ensure_packages $RUN_PACKAGES $TEST_PACKAGES
configure_and_build

# GL tests need an X server: start a private Xvfb when there is none.
XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "$DISPLAY" ]; then
    for n in $(seq 90 120); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
            XVFB_PID=$!
            export DISPLAY=":$n"
            break
        fi
    done
    for _ in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
fi

cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" "$@"
