#!/bin/bash
# check_release.sh DIR [--short-video] | --prepare -- checks a release folder that
# scripts/release.sh wrote: the checksums; each Windows zip's contents and
# imports; the info file's width and that its facts are the invitation's;
# the screenshot; the video (--short-video: one made with --video-to, so its
# length is not the show's); the web page (the browser checks' quick cases on
# the unpacked zip); and the Linux tarball, unpacked and started as a plain
# user in minimal Debian 11, 12 and 13 systems that have only what a desktop
# has (X server, Mesa, PulseAudio), each under a private X server and sound
# server: the dialog and Escape, then "Windowed" and "GO!" with 10 s of show
# and its sound reaching the sink, then Escape.
#
# Root (chroot, mounts); the Debian systems are made once and kept in
# build-release-check/ (--prepare makes them and does nothing else, so that
# they can be made while the release is). INVTRO_RELEASE_SUITES picks the
# systems (default "bullseye bookworm trixie").
set -u
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/debian_root.sh"
source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/x11_windows.sh"

SUITES="${INVTRO_RELEASE_SUITES:-bullseye bookworm trixie}"
# What a desktop system has for the program: an X server, Mesa's GL and a
# sound server. Nothing of the build.
DESKTOP_PACKAGES="xvfb libgl1 libglx-mesa0 libgl1-mesa-dri pulseaudio"

# --prepare: the systems, made side by side (most of the time is waiting
# for downloads and for dpkg).
if [ "${1:-}" = --prepare ]; then
    [ "$(id -u)" -eq 0 ] || { echo "check_release.sh: run it as root" >&2; exit 2; }
    ensure_packages debootstrap >/dev/null || exit 1
    pids=()
    for suite in $SUITES; do
        debian_root "$suite" "$ROOT/build-release-check/$suite" "$DESKTOP_PACKAGES" &
        pids+=($!)
    done
    status=0
    for p in "${pids[@]}"; do wait "$p" || status=1; done
    exit $status
fi

DIR="${1:-}"
short_video=0
[ "${2:-}" = --short-video ] && short_video=1
[ -n "$DIR" ] && [ -d "$DIR" ] || { echo "usage: scripts/check_release.sh DIR [--short-video]" >&2; exit 2; }
DIR="$(cd "$DIR" && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "check_release.sh: run it as root (it runs the program in Debian systems)" >&2; exit 2; }
NAME=korvan10-invtro
TITLE="Korvan 10 Invtro (Vorlane)"

passed=0
failed=0
ok() { echo "ok   $*"; passed=$((passed + 1)); }
bad() { echo "FAIL $*"; failed=$((failed + 1)); }
check() {  # check DESCRIPTION COMMAND...: ok when the command succeeds
    local what="$1"
    shift
    if "$@"; then ok "$what"; else bad "$what"; fi
}

work="$(mktemp -d)"
roots=()
server=""
cleanup() {
    local r
    [ -n "$server" ] && kill "$server" 2>/dev/null
    # A run cut short leaves its system's servers and mounts.
    for r in "${roots[@]}"; do
        mountpoint -q "$r/proc" || continue
        kill_in_root "$r"
        unmount_root "$r"
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

ensure_packages $RUN_PACKAGES $TEST_PACKAGES $WEB_TEST_PACKAGES debootstrap unzip binutils-mingw-w64 >/dev/null || exit 1
configure_and_build strict --target invtro-nfo invtro-timeline window_shot >/dev/null || exit 1
timeline="$("$BUILD_DIR/tools/invtro-timeline/invtro-timeline")"
json() { python3 -c "import json, sys; t = json.load(sys.stdin); print($1)" <<<"$timeline"; }

echo "== the files and their checksums"
for f in "$NAME-win32.zip" "$NAME-win64.zip" "$NAME-linux-x86_64.tar.gz" "$NAME-web.zip" "$NAME.nfo" \
    "$NAME-screenshot.png" SHA256SUMS; do
    check "$f is there" test -s "$DIR/$f"
done
check "SHA256SUMS holds" bash -c "cd '$DIR' && sha256sum --quiet -c SHA256SUMS"
listed="$(awk '{print $2}' "$DIR/SHA256SUMS" | sort | tr '\n' ' ')"
present="$(cd "$DIR" && ls | grep -vx SHA256SUMS | sort | tr '\n' ' ')"
check "SHA256SUMS lists every other file" test "$listed" = "$present"

echo "== the Windows zips"
pictures="$(cd "$ROOT/Data" && ls -- *.tga | sort | tr '\n' ' ')"
# The system's own DLLs: the C runtime and the rest are linked in.
allowed_dlls=" KERNEL32.DLL USER32.DLL GDI32.DLL OPENGL32.DLL GLU32.DLL WINMM.DLL MSVCRT.DLL ADVAPI32.DLL "
for zip in win32:i686:pei-i386 win64:x86_64:pei-x86-64; do
    IFS=: read -r kind target format <<<"$zip"
    dir="$work/$kind"
    unzip -q "$DIR/$NAME-$kind.zip" -d "$dir"
    exe="$dir/invtro-windows-$target/invtro.exe"
    check "$kind: invtro.exe and Data/ in one folder" test -f "$exe" -a -d "$dir/invtro-windows-$target/Data"
    got="$(cd "$dir/invtro-windows-$target/Data" 2>/dev/null && ls -- *.tga | sort | tr '\n' ' ')"
    check "$kind: Data/ holds the twenty pictures" test "$got" = "$pictures"
    check "$kind: a $format program" bash -c "$target-w64-mingw32-objdump -f '$exe' | grep -q 'file format $format'"
    dlls="$("$target-w64-mingw32-objdump" -p "$exe" | awk '/DLL Name:/ {print $3}' | tr '\n' ' ')"
    strays=""
    for d in $dlls; do [[ "$allowed_dlls" == *" ${d^^} "* ]] || strays="$strays $d"; done
    check "$kind: imports only system DLLs ($dlls)" test -n "$dlls" -a -z "$strays"
done

echo "== the info file"
nfo="$DIR/$NAME.nfo"
width="$(awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }' "$nfo")"
check "at most 80 columns (the widest line: $width)" test -s "$nfo" -a "$width" -le 80
check "plain ASCII text" bash -c "test -s '$nfo' && ! LC_ALL=C grep -q '[^ -~]' '$nfo'"
while IFS= read -r fact; do
    check "says the invitation's ${fact%%: *}: \"${fact#*: }\"" grep -qF -- "${fact#*: }" "$nfo"
done < <("$BUILD_DIR/tools/invtro-nfo/invtro-nfo" --facts)
"$BUILD_DIR/tools/invtro-nfo/invtro-nfo" "$ROOT/tools/invtro-nfo/$NAME.nfo.in" >"$work/fresh.nfo"
check "is the one the template gives today" cmp -s "$nfo" "$work/fresh.nfo"

echo "== the screenshot"
png_size() { python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8] == b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$1"; }
check "a 640x480 PNG ($(png_size "$DIR/$NAME-screenshot.png"))" test "$(png_size "$DIR/$NAME-screenshot.png")" = 640x480
check "its pixels decode ($(stat -c %s "$DIR/$NAME-screenshot.png") bytes)" \
    ffmpeg -nostdin -v error -xerror -i "$DIR/$NAME-screenshot.png" -f null -

echo "== the video"
video="$DIR/$NAME-1080p.mp4"
if [ -f "$video" ]; then
    probe() { ffprobe -v error -select_streams "$1" -show_entries "stream=$2" -of csv=p=0 "$video"; }
    v="$(probe v codec_name,width,height,pix_fmt,r_frame_rate)"
    a="$(probe a codec_name,sample_rate,channels)"
    check "video: H.264 1440x1080 yuv420p at 60 fps ($v)" test "$v" = "h264,1440,1080,yuv420p,60/1"
    check "sound: AAC 48000 Hz stereo ($a)" test "$a" = "aac,48000,2"
    vd="$(probe v duration)"
    ad="$(probe a duration)"
    check "picture and sound equally long ($vd s, $ad s)" \
        python3 -c "import sys; sys.exit(abs($vd - $ad) > 0.05)"
    if [ "$short_video" -eq 0 ]; then
        # The whole show and up to 2 s of the song's release.
        end_s="$(json 't["showEnd"]["audioMs"] / 1000')"
        check "the whole show: $vd s (the show's end at $end_s s, then up to 2 s)" \
            python3 -c "import sys; sys.exit(not ($end_s <= $vd <= $end_s + 2.05))"
    fi
else
    echo "     no video (made with --skip-video)"
fi

echo "== the web page (the browser checks' cancel, share and escape cases in Chromium, on the unpacked zip)"
unzip -q "$DIR/$NAME-web.zip" -d "$work/web"
check "index.html, invtro.js, invtro.wasm and invtro.data in one folder" \
    test -f "$work/web/$NAME-web/index.html" -a -f "$work/web/$NAME-web/invtro.wasm" -a -f "$work/web/$NAME-web/invtro.data" \
    -a -f "$work/web/$NAME-web/invtro.js"
command -v node >/dev/null || ensure_packages nodejs >/dev/null
command -v npm >/dev/null || ensure_packages npm >/dev/null
(cd "$ROOT/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/web/$NAME-web" >/dev/null 2>&1 &
server=$!
for _ in $(seq 1 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html', timeout=2)" 2>/dev/null && break
    sleep 0.1
done
echo "$timeline" >"$work/timeline.json"
if node "$ROOT/tests/web/run.js" --browser chromium --url "http://127.0.0.1:$port/" --shots "$work/web-shots" \
    --wav /dev/null --timeline "$work/timeline.json" --frame-tool "$BUILD_DIR/tools/invtro-frame/invtro-frame" \
    --data-root "$ROOT" --only cancel,share,escape \
    >"$work/web.log" 2>&1; then
    ok "the page: $(tail -1 "$work/web.log")"
else
    sed 's/^/     /' "$work/web.log"
    bad "the page: $(tail -1 "$work/web.log")"
fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
server=""

echo "== the Linux program"
tar -xzf "$DIR/$NAME-linux-x86_64.tar.gz" -C "$work"
linux="$work/$NAME-linux-x86_64"
check "the program, Data/, the start script and README.txt" \
    test -x "$linux/invtro" -a -x "$linux/korvan10-invtro" -a -d "$linux/Data" -a -f "$linux/README.txt"
needed="$(objdump -p "$linux/invtro" | awk '/NEEDED/ {print $2}' | sort | tr '\n' ' ')"
strays="$(echo "$needed" | tr ' ' '\n' | grep -v '^$' |
    grep -vx 'libc.so.6\|libm.so.6\|libdl.so.2\|libpthread.so.0\|librt.so.1\|ld-linux-x86-64.so.2\|libGL.so.1' | tr '\n' ' ')"
check "needs only the C library and libGL from the system ($needed)" test -z "$strays"
glibc="$(objdump -T "$linux/invtro" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1)"
check "asks for no C library newer than Debian 11's 2.31 ($glibc)" \
    bash -c "printf '%s\n%s\n' '$glibc' GLIBC_2.31 | sort -CV"

# run_in SUITE: the tarball unpacked in a minimal SUITE system and run there.
run_in() {
    local suite="$1" root="$ROOT/build-release-check/$1" t0=$SECONDS
    echo "-- Debian $suite"
    debian_root "$suite" "$root" "$DESKTOP_PACKAGES" || { bad "$suite: a minimal system with $DESKTOP_PACKAGES"; return; }
    roots+=("$root")
    mount_root "$root" || { bad "$suite: mounts"; return; }
    # X display numbers are one namespace for the machine: the host's tools
    # reach the server inside through the shared socket folder.
    mkdir -p /tmp/.X11-unix "$root/tmp/.X11-unix" && chmod 1777 /tmp/.X11-unix
    mountpoint -q "$root/tmp/.X11-unix" || mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    in_root "$root" "id person >/dev/null 2>&1 || useradd -m person"
    local home="$root/home/person" n
    rm -rf "${home:?}/$NAME-linux-x86_64" "$home/runtime"
    tar -xzf "$DIR/$NAME-linux-x86_64.tar.gz" -C "$home"
    mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
    in_root "$root" "chown -R person: /home/person"
    as_person() {
        chroot --userspec=person:person "$root" /usr/bin/env -i HOME=/home/person PATH=/usr/bin:/bin \
            XDG_RUNTIME_DIR=/home/person/runtime DISPLAY="$DISPLAY" "$@"
    }
    for n in $(seq 200 240); do display_taken "$n" || break; done
    export DISPLAY=":$n"
    as_person Xvfb "$DISPLAY" -screen 0 800x600x24 -nolisten tcp -noreset >"$work/$suite-xvfb.log" 2>&1 &
    local xvfb=$!
    local up=0
    for _ in $(seq 1 100); do xwininfo -root >/dev/null 2>&1 && { up=1; break; }; sleep 0.1; done
    [ "$up" -eq 1 ] || { bad "$suite: the X server started"; cat "$work/$suite-xvfb.log"; return; }
    # The sound server, as the person; the host's tools reach it through
    # its socket. A null sink at 44 000 Hz, with silence playing into it
    # from the start (a new stream on an idle null sink can stall).
    as_person pulseaudio -n --daemonize=yes --exit-idle-time=-1 --load="module-native-protocol-unix auth-anonymous=1" \
        --load="module-null-sink sink_name=release rate=44000 format=s16le channels=2" --load=module-always-sink \
        >"$work/$suite-pulse.log" 2>&1
    export PULSE_SERVER="unix:$home/runtime/pulse/native"
    up=0
    for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && { up=1; break; }; sleep 0.1; done
    [ "$up" -eq 1 ] || { bad "$suite: the sound server started"; cat "$work/$suite-pulse.log"; return; }
    pactl set-default-sink release
    pacat --playback -d release --rate=44000 --channels=2 --format=s16le </dev/zero &
    local silence=$!

    start_program() {
        as_person /bin/sh -c "cd /home/person/$NAME-linux-x86_64 && exec ./korvan10-invtro" >"$work/$suite-$1.log" 2>&1 &
        pid=$!
    }
    dialog_window() {  # waits up to 20 s for the display-mode dialog; prints its id
        local id size end=$((SECONDS + 20))
        while [ $SECONDS -lt $end ]; do
            while read -r id size; do
                [ -n "$id" ] && xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && is_viewable "$id" &&
                    { echo "$id"; return 0; }
            done < <(windows_named "$TITLE")
            kill -0 "$pid" 2>/dev/null || return 1
            sleep 0.1
        done
        return 1
    }
    show_window() {
        local id size end=$((SECONDS + 30))
        while [ $SECONDS -lt $end ]; do
            while read -r id size; do
                [ "$size" = 640x480 ] && is_viewable "$id" && { echo "$id"; return 0; }
            done < <(windows_named "$TITLE")
            kill -0 "$pid" 2>/dev/null || return 1
            sleep 0.1
        done
        return 1
    }
    tap() { xdotool mousemove --window "$1" 4 4 2>/dev/null; xdotool key "$2"; }
    click() {
        local at
        at="$("$BUILD_DIR/tests/e2e/window_shot" --layout | awk -v c="$2" '$1 == c {print $2, $3}')"
        # shellcheck disable=SC2086
        xdotool mousemove --window "$1" $at click 1 2>/dev/null
    }
    local code dialog show
    # 1: the dialog, then Escape.
    start_program dialog
    if dialog="$(dialog_window)"; then
        ok "$suite: the display-mode dialog appears"
        tap "$dialog" Escape
        if wait_exit 20; then check "$suite: Escape in the dialog ends it with 0 (exit $code)" test "$code" -eq 0
        else bad "$suite: still running 20 s after Escape"; kill "$pid"; fi
    else
        bad "$suite: no display-mode dialog"
        sed 's/^/     /' "$work/$suite-dialog.log"
    fi
    # 2: "Windowed", "GO!", 10 s of show and its sound, then Escape.
    start_program show
    if dialog="$(dialog_window)"; then
        click "$dialog" Windowed
        click "$dialog" GO!
        if show="$(show_window)"; then
            ok "$suite: \"Windowed\" and \"GO!\" open the 640 x 480 show window"
            timeout 10 parec -d release.monitor --rate=44000 --channels=2 --format=s16le --raw >"$work/$suite.raw" 2>/dev/null
            check "$suite: still running after 10 s of show" kill -0 "$pid"
            local level
            level="$(python3 -c 'import array, math, sys
a = array.array("h", open(sys.argv[1], "rb").read())
print("%.0f %.1f" % (math.sqrt(sum(x * x for x in a) / len(a)) if a else 0, len(a) / 88000))' "$work/$suite.raw")"
            check "$suite: its sound reaches the sink (RMS ${level% *} over ${level#* } s)" test "${level%% *}" -ge 100
            tap "$show" Escape
            if wait_exit 20; then check "$suite: Escape ends the show with 0 (exit $code)" test "$code" -eq 0
            else bad "$suite: still running 20 s after Escape"; kill "$pid"; fi
        else
            bad "$suite: no show window after \"Windowed\" and \"GO!\""
            sed 's/^/     /' "$work/$suite-show.log"
            kill "$pid" 2>/dev/null
        fi
    else
        bad "$suite: no display-mode dialog"
        sed 's/^/     /' "$work/$suite-show.log"
    fi
    kill "$silence" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    kill_in_root "$root"
    unmount_root "$root"
    unset PULSE_SERVER
    echo "   Debian $suite took $((SECONDS - t0)) s"
}
for suite in $SUITES; do run_in "$suite"; done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
