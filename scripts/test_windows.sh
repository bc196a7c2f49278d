#!/bin/bash
# test_windows.sh -- the Windows entry of test.sh (./test.sh windows):
# installs what is missing, then
#   - cross-builds the 64-bit program and its unit suites with mingw-w64,
#     checks the program statically and runs the suites under Wine through
#     CTest's cross-compiling emulator, then the program's end-to-end runs
#     under Wine on a private Xvfb with a private PulseAudio null sink;
#   - cross-builds the 32-bit program and checks it statically (no 32-bit
#     Wine runs here: these machines refuse 32-bit programs);
#   - builds the portable unit suites as a 32-bit Linux program with the
#     32-bit program's maths and runs them through QEMU's user-mode
#     emulator (as root: it registers the emulator with the kernel for the
#     run, and removes it afterwards).
# Wine runs non-interactively in a prefix of its own inside the build folder.
set -e
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/qemu_i386.sh"

ensure_packages $WINDOWS_PACKAGES $WINDOWS_TEST_PACKAGES
# The targets run under Wine. INVTRO_WINDOWS_TARGETS="i686 x86_64" runs the
# 32-bit one as well, where 32-bit Wine runs: wine32 and 32-bit Mesa from
# the i386 architecture, on a kernel that runs 32-bit programs.
TARGETS="${INVTRO_WINDOWS_TARGETS:-x86_64}"
BUILD="${INVTRO_WINDOWS_BUILD_DIR:-$ROOT/build-win}"
E2E="${INVTRO_WINDOWS_E2E:-dialog windowed alt-f4 fullscreen-yes fullscreen-no no-sound full-show}"

XVFB_PID=""
cleanup() {
    qemu_i386_disable
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    true
}
trap cleanup EXIT

status=0

# The 32-bit program, checked without running it.
dir="$BUILD-i686"
t0=$SECONDS
configure_windows i686 "$dir" strict
cmake --build "$dir" --target invtro invtro_data -j "$(nproc)"
echo "== i686: cross-built the program in $((SECONDS - t0)) s"
python3 "$ROOT/tests/windows/static_checks.py" i686 "$dir/invtro.exe" "$ROOT/src" || status=1

# The portable suites at 32 bits, through QEMU.
dir="$BUILD-portable32"
t0=$SECONDS
cmake -S "$ROOT/tests/windows/portable32" -B "$dir" -DCMAKE_BUILD_TYPE="${INVTRO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
echo "== 32-bit portable suites built in $((SECONDS - t0)) s"
t0=$SECONDS
if qemu_i386_enable "$dir/invtro_portable32_tests"; then
    (cd "$dir" && ./invtro_portable32_tests --gtest_brief=1) || status=1
else
    echo "FAIL: the 32-bit suites cannot run (qemu-i386-static and binfmt_misc, as root)" >&2
    status=1
fi
qemu_i386_disable
echo "== 32-bit portable suites under QEMU in $((SECONDS - t0)) s"

# The full show's checks read the song's length from the timeline.
# A folder of its own, so that nothing lands beside the sources.
HOST_TOOLS="$BUILD-host"
mkdir -p "$HOST_TOOLS"
TIMELINE_JSON="$HOST_TOOLS/timeline.json"
g++ -std=c++17 -O1 -I"$ROOT/src" "$ROOT/tools/invtro-timeline/main.cpp" -o "$HOST_TOOLS/invtro-timeline"
"$HOST_TOOLS/invtro-timeline" >"$TIMELINE_JSON"

start_xvfb 1024x768 160 190 || { echo "no virtual X server could be started" >&2; exit 1; }
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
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
    [ "$target" = i686 ] || python3 "$ROOT/tests/windows/static_checks.py" "$target" "$dir/invtro.exe" "$ROOT/src" || status=1
    t0=$SECONDS
    if ! (cd "$dir" && ctest --output-on-failure -j "$(nproc)" -L unit); then
        # Now and then Wine ends a test process at its start, before it
        # prints a line (seen once: 0.02 s, no output). Only such a test
        # runs once more; one that printed anything and failed has failed.
        silent="$(python3 "$ROOT/tests/windows/silent_failures.py" "$dir")" || status=1
        for number in $silent; do
            echo "== test $number: ended by Wine before it printed anything; once more"
            (cd "$dir" && ctest --output-on-failure -I "$number,$number") || status=1
        done
    fi
    echo "== $target: unit suites under Wine in $((SECONDS - t0)) s"
    for scenario in $E2E; do
        "$ROOT/tests/windows/run_wine_e2e.sh" "$scenario" "$dir/invtro.exe" "$dir/wine-shots" "$TIMELINE_JSON" || status=1
    done
done
exit $status
