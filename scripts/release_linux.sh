#!/bin/bash
# release_linux.sh -- builds the Linux program for people who do not build
# it: out/linux/korvan10-invtro-linux-x86_64.tar.gz, a folder with the
# program, Data/, a start script and a short text. Root; takes a quarter of
# an hour the first time (the Debian 11 system and SDL2), a minute after.
#
# The program is built in a minimal Debian 11 system (build-release-linux/,
# kept between runs), so that it asks for no newer C library than Debian
# 11's and runs on 11, 12, 13 and their relatives. SDL2 (Debian 12's
# sources: Debian 11's lacks calls the program makes) and GLU are linked in,
# and so are the C++ runtime's parts; SDL2 loads the system's X11, Wayland
# and sound libraries when it runs. So the program needs only the C
# library, libGL and those.
set -e
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/debian_root.sh"

[ "$(id -u)" -eq 0 ] || { echo "release_linux.sh: run it as root (it builds in a Debian 11 system)" >&2; exit 2; }
ensure_packages debootstrap binutils

NAME=korvan10-invtro-linux-x86_64
BUILD_ROOT="$ROOT/build-release-linux/bullseye"
# The compiler, CMake, GL and GLU, and the headers of what SDL2 loads at run
# time (X11 and its extensions, Wayland, PulseAudio, ALSA, D-Bus, udev).
BUILD_PACKAGES="g++ make cmake pkg-config xz-utils ca-certificates libgl1-mesa-dev libglu1-mesa-dev
 libx11-dev libxext-dev libxcursor-dev libxi-dev libxrandr-dev libxss-dev libxxf86vm-dev libxfixes-dev
 libxinerama-dev libpulse-dev libasound2-dev libwayland-dev wayland-protocols libxkbcommon-dev
 libegl1-mesa-dev libdbus-1-dev libudev-dev"

cleanup() { unmount_root "$BUILD_ROOT"; }
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

echo "== a Debian 11 system to build in"
debian_root bullseye "$BUILD_ROOT" "$(echo $BUILD_PACKAGES)"

# SDL2 as a static library whose video and audio drivers open the system's
# libraries when they run (SDL's default for them); what the program does
# not use is left out.
if [ ! -f "$BUILD_ROOT/opt/sdl2/.built" ]; then
    echo "== SDL2 from Debian 12's sources, static"
    mirror="$(host_mirror | head -1)"
    in_root "$BUILD_ROOT" "set -e
        echo 'deb-src $mirror bookworm main' >/etc/apt/sources.list.d/bookworm-sources.list
        apt-get update -qq
        rm -rf /usr/src/sdl2 && mkdir -p /usr/src/sdl2 && cd /usr/src/sdl2
        apt-get source --download-only -qq libsdl2/bookworm >/dev/null 2>&1
        tar xf libsdl2_*.orig.tar.*
        src=\$(find . -mindepth 1 -maxdepth 1 -type d | head -1)
        cmake -S \"\$src\" -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/opt/sdl2 \
            -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON -DSDL_TEST=OFF \
            -DSDL_X11_SHARED=ON -DSDL_WAYLAND_SHARED=ON -DSDL_PULSEAUDIO_SHARED=ON -DSDL_ALSA_SHARED=ON \
            -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_ESD=OFF -DSDL_ARTS=OFF -DSDL_NAS=OFF \
            -DSDL_LIBSAMPLERATE=OFF -DSDL_IBUS=OFF -DSDL_HIDAPI=OFF -DSDL_KMSDRM=OFF -DSDL_VULKAN=OFF \
            -DSDL_RPATH=OFF >build.log 2>&1 || { tail -30 build.log; exit 1; }
        cmake --build build -j $(nproc) >>build.log 2>&1 || { tail -30 build.log; exit 1; }
        cmake --install build >>build.log 2>&1
        touch /opt/sdl2/.built"
fi

echo "== the program, built in Debian 11"
mkdir -p "$BUILD_ROOT/src/invtro"
mountpoint -q "$BUILD_ROOT/src/invtro" || mount --bind "$ROOT" "$BUILD_ROOT/src/invtro"
mount -o remount,ro,bind "$BUILD_ROOT/src/invtro"
in_root "$BUILD_ROOT" "set -e
    cmake -S /src/invtro -B /build/invtro -DCMAKE_BUILD_TYPE=Release -DINVTRO_PROGRAM_ONLY=ON \
        -DCMAKE_PREFIX_PATH=/opt/sdl2 -DINVTRO_SDL2_TARGET=SDL2::SDL2-static \
        -DOPENGL_glu_LIBRARY=/usr/lib/x86_64-linux-gnu/libGLU.a \
        -DCMAKE_EXE_LINKER_FLAGS='-static-libstdc++ -static-libgcc' >/dev/null
    cmake --build /build/invtro --target invtro -j $(nproc) >/dev/null"
umount "$BUILD_ROOT/src/invtro"

OUT="$ROOT/out/linux"
stage="$OUT/$NAME"
rm -rf "$stage" "$OUT/$NAME.tar.gz"
mkdir -p "$stage"
strip -o "$stage/invtro" "$BUILD_ROOT/build/invtro/invtro"
cp -r "$ROOT/Data" "$stage/Data"
# The program reads Data/ from the current folder: the start script goes
# there first, so that it can be started from anywhere (a file manager too).
cat >"$stage/korvan10-invtro" <<'EOF'
#!/bin/sh
cd "$(dirname "$0")" && exec ./invtro "$@"
EOF
chmod 755 "$stage/korvan10-invtro" "$stage/invtro"
cat >"$stage/README.txt" <<'EOF'
Korvan 10 Invtro for Linux (x86-64)

Start it with ./korvan10-invtro in this folder (or ./invtro from inside
the folder: it reads its pictures from Data/ in the current folder).
A dialog asks for full screen or a window; "GO!" starts the show. Escape
ends it at any time.

Nothing to install and no root: SDL2 is built in. It needs the C library
of Debian 11 or later (glibc 2.31) or a relative, OpenGL (libGL, from Mesa
or a vendor's driver), X11 (or XWayland), and PulseAudio, PipeWire or ALSA
for the sound.
EOF
tar -C "$OUT" --owner=0 --group=0 --numeric-owner --sort=name -czf "$OUT/$NAME.tar.gz" "$NAME"
echo "$OUT/$NAME.tar.gz: $(stat -c %s "$OUT/$NAME.tar.gz") bytes"
echo "  needs: $(objdump -p "$stage/invtro" | awk '/NEEDED/ {print $2}' | tr '\n' ' ')"
echo "  newest C library version asked for: $(objdump -T "$stage/invtro" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1)"
