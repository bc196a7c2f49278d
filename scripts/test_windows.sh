#!/bin/bash
# test_windows.sh -- the Windows entry of test.sh (./test.sh windows):
# installs what is missing, cross-builds the program and the unit suites
# with mingw-w64, runs the suites under Wine through CTest's cross-compiling
# emulator, then the program's end-to-end runs under Wine on a private Xvfb
# with a private PulseAudio null sink. Wine runs non-interactively in a
# prefix of its own inside the build folder.
set -e
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/xvfb.sh"

ensure_packages $WINDOWS_PACKAGES $WINDOWS_TEST_PACKAGES
# The 64-bit build is tested. INVTRO_WINDOWS_TARGETS="i686 x86_64" tests the
# 32-bit one as well, where 32-bit Wine runs: wine32 and 32-bit Mesa from the
# i386 architecture, on a kernel that runs 32-bit programs.
TARGETS="${INVTRO_WINDOWS_TARGETS:-x86_64}"
BUILD="${INVTRO_WINDOWS_BUILD_DIR:-$ROOT/build-win}"
E2E="${INVTRO_WINDOWS_E2E:-dialog windowed no-sound full-show}"

XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null; true; }
trap cleanup EXIT
start_xvfb 1024x768 160 190 || { echo "no virtual X server could be started" >&2; exit 1; }

export WINEDEBUG=-all
# No Mono or Gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
status=0
for target in $TARGETS; do
    dir="$BUILD-$target"
    mkdir -p "$dir"
    export WINEPREFIX="$dir/wineprefix"
    [ "$target" = i686 ] && export WINEARCH=win32 || unset WINEARCH
    t0=$SECONDS
    [ -d "$WINEPREFIX/drive_c" ] || wineboot -i >/dev/null 2>&1
    echo "== $target: Wine prefix ready in $((SECONDS - t0)) s"
    t0=$SECONDS
    configure_windows "$target" "$dir" strict -DCMAKE_CROSSCOMPILING_EMULATOR=wine
    cmake --build "$dir" -j "$(nproc)"
    echo "== $target: cross-built in $((SECONDS - t0)) s"
    "$target-w64-mingw32-objdump" -p "$dir/invtro.exe" | awk '/DLL Name:/ {print "   imports", $3}'
    t0=$SECONDS
    # Now and then Wine ends a test process at its start, before it prints a
    # line (seen once: 0.02 s, no output); such a test runs once more. A test
    # that fails on its own fails both times.
    (cd "$dir" && ctest --output-on-failure -j "$(nproc)" -L unit --repeat until-pass:2) || status=1
    echo "== $target: unit suites under Wine in $((SECONDS - t0)) s"
    for scenario in $E2E; do
        t0=$SECONDS
        "$ROOT/tests/windows/run_wine_e2e.sh" "$scenario" "$dir/invtro.exe" "$dir/wine-shots" || status=1
    done
done
exit $status
