# common.sh -- shared by run.sh and test.sh: install what is missing, build.
# Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${INVTRO_BUILD_DIR:-$ROOT/build}"

# Packages to build and run the intro.
RUN_PACKAGES="cmake g++ make pkg-config libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri"
# Extra packages for the tests: GoogleTest, a virtual X server and its tools,
# an audio server for the real audio path, FreeType and free fonts for the
# data generators (the condensed faces are in fonts-dejavu-extra), python3
# for the WAV checks of the audio tools, independent XM players used as
# black boxes, FFmpeg, which invtro-capture encodes with and its tests
# probe the videos with, and clang with its fuzzer runtime for the fuzz
# targets.
TEST_PACKAGES="googletest libgtest-dev xvfb xauth xdotool x11-utils pulseaudio pulseaudio-utils sox python3 libfreetype-dev fonts-dejavu-core fonts-dejavu-extra libxmp-dev xmp openmpt123 libopenmpt-dev ffmpeg clang libclang-rt-dev"

# Packages for the Windows program: the mingw-w64 cross compilers (their
# resource compiler and objdump come with binutils), python3 for the
# resources and the import check, zip for the release; and for its tests
# Wine (64-bit), GoogleTest's sources, a virtual X server, xdotool,
# ImageMagick's screenshots and an audio server, and for the 32-bit Linux
# build of the portable suites gcc-multilib and g++-multilib (which bring
# the native compiler too) and QEMU's user-mode emulator.
WINDOWS_PACKAGES="cmake make python3 zip g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64"
WINDOWS_TEST_PACKAGES="wine wine64 googletest xvfb xauth xdotool x11-utils imagemagick pulseaudio pulseaudio-utils gcc-multilib g++-multilib qemu-user-static"

# Packages for the web page: Emscripten (with its clang, lld and binaryen,
# whose wasm-opt the page's ASYNCIFY pass needs), CMake, python3 for the
# local server, and gzip for the page's download size.
WEB_PACKAGES="emscripten cmake make python3 gzip"

# Packages for the web page's tests: Chromium, which they drive headless,
# Firefox, which they drive on a virtual X server with an audio server, and
# python3 for picking a free port and waiting for the server. Node.js and
# npm are installed by the entry itself, only where they are missing.
WEB_TEST_PACKAGES="chromium firefox-esr xvfb xauth x11-utils pulseaudio pulseaudio-utils python3"

missing_packages() {
    local missing=""
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $p"
        fi
    done
    echo "$missing"
}

# Installs the named Debian packages that are not yet installed: directly as
# root, through sudo when it works without a password, otherwise it prints
# the one command to run and fails.
ensure_packages() {
    local missing
    missing="$(missing_packages "$@")"
    [ -z "$missing" ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            sudo="sudo"
        else
            echo "Some packages are missing. Run this as root, then try again:" >&2
            echo "  apt-get install -y$missing" >&2
            return 1
        fi
    fi
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq >/dev/null || { echo "apt-get update failed" >&2; return 1; }
    # shellcheck disable=SC2086
    $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null || {
        echo "apt-get install failed for:$missing" >&2; return 1; }
}

# configure_windows TARGET BUILD_DIR strict|lenient [CMAKE ARGUMENTS]:
# configures a cross build for Windows, TARGET i686 or x86_64.
configure_windows() {
    local target="$1" dir="$2" werror=OFF toolchain stamp
    [ "$3" = strict ] && werror=ON
    shift 3
    toolchain="$ROOT/cmake/toolchain-$target-w64-mingw32.cmake"
    # CMake keeps the compilers and first flags it found in its cache and
    # never looks at the toolchain file again: a folder configured with
    # another toolchain (or its flags file) is configured anew.
    stamp="$(cat "$toolchain" "$ROOT/cmake/i686_flags.cmake" | sha256sum | cut -d' ' -f1)"
    if [ -f "$dir/CMakeCache.txt" ] && [ "$(cat "$dir/.toolchain-sha256" 2>/dev/null)" != "$stamp" ]; then
        echo "   $dir was configured with another toolchain file: configuring it anew"
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    cmake -S "$ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE="${INVTRO_BUILD_TYPE:-RelWithDebInfo}" -DINVTRO_WERROR="$werror" "$@" >/dev/null || return 1
    echo "$stamp" >"$dir/.toolchain-sha256"
}

# configure_and_build strict|lenient [BUILD ARGUMENTS]: strict treats
# warnings as errors (tests, CI); lenient is a user's build. The choice is
# passed every time, since CMake keeps options in its cache.
configure_and_build() {
    local werror=OFF
    [ "$1" = strict ] && werror=ON
    shift
    cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${INVTRO_BUILD_TYPE:-RelWithDebInfo}" \
        -DINVTRO_WERROR="$werror" >/dev/null || return 1
    cmake --build "$BUILD_DIR" -j "$(nproc)" "$@"
}
