#!/bin/bash
# release.sh -- the party release in one folder, out/release/korvan10-invtro/:
# the Windows zips, the Linux tarball, the web page's zip, the video of the
# whole show, a screenshot, the info file and SHA256SUMS. Root (the Linux
# program is built in a Debian 11 system).
#
#   scripts/release.sh [--skip-video | --video-to WHEN]
#
# --skip-video leaves the video out (the quick run); --video-to WHEN ends it
# early (a WHEN of invtro-capture, e.g. audio:3s), for checking the steps.
# scripts/check_release.sh checks the folder.
set -e
source "$(dirname "$0")/common.sh"

usage() { echo "usage: scripts/release.sh [--skip-video | --video-to WHEN]" >&2; exit 2; }
video=whole
video_to=""
case "${1:-}" in
"") ;;
--skip-video) video=none ;;
--video-to) [ -n "${2:-}" ] || usage; video=span; video_to="$2" ;;
*) usage ;;
esac

NAME=korvan10-invtro
OUT="$ROOT/out/release/$NAME"
start=$SECONDS
step() { echo "== $1"; t0=$SECONDS; }
took() { echo "   took $((SECONDS - t0)) s"; }

ensure_packages $RUN_PACKAGES $TEST_PACKAGES zip
rm -rf "$OUT"
mkdir -p "$OUT"

step "the Windows programs (scripts/release_windows.sh)"
"$ROOT/scripts/release_windows.sh"
cp "$ROOT/out/windows/invtro-windows-i686.zip" "$OUT/$NAME-win32.zip"
cp "$ROOT/out/windows/invtro-windows-x86_64.zip" "$OUT/$NAME-win64.zip"
took

step "the Linux program (scripts/release_linux.sh)"
"$ROOT/scripts/release_linux.sh"
cp "$ROOT/out/linux/$NAME-linux-x86_64.tar.gz" "$OUT/"
took

step "the web page (scripts/build_web.sh)"
"$ROOT/scripts/build_web.sh"
web="$(mktemp -d)"
trap 'rm -rf "$web"' EXIT
cp -r "$ROOT/dist/web" "$web/$NAME-web"
(cd "$web" && zip -qr "$OUT/$NAME-web.zip" "$NAME-web")
took

# The tools that make the rest, from the Linux program's own build.
step "the tools (invtro-nfo, invtro-timeline, invtro-frame, invtro-capture)"
configure_and_build strict --target invtro-nfo invtro-timeline invtro-frame invtro-capture invtro_data >/dev/null
took

step "the info file"
"$BUILD_DIR/tools/invtro-nfo/invtro-nfo" "$ROOT/tools/invtro-nfo/$NAME.nfo.in" >"$OUT/$NAME.nfo"
took

# The screenshot: the title scene's middle, where the strip, the spiked
# cube and the cube field are all on screen.
step "the screenshot"
timeline="$("$BUILD_DIR/tools/invtro-timeline/invtro-timeline")"
shot_ms="$(python3 -c 'import json, sys; t = json.load(sys.stdin)
print((t["titleTextStart"]["songMs"] + t["titleTextEnd"]["songMs"]) // 2)' <<<"$timeline")"
shots="$(mktemp -d)"
(cd "$BUILD_DIR" && tools/invtro-frame/invtro-frame --out "$shots" "song:${shot_ms}ms" >/dev/null)
mv "$shots"/frame-*.png "$OUT/$NAME-screenshot.png"
"$ROOT/scripts/squeeze_png.py" "$OUT/$NAME-screenshot.png" >/dev/null
rmdir "$shots"
took

if [ "$video" != none ]; then
    step "the video, 1440 x 1080 at 60 fps${video_to:+, to $video_to}"
    (cd "$BUILD_DIR" && tools/invtro-capture/invtro-capture --size 1440x1080 --fps 60 ${video_to:+--to "$video_to"} \
        "$OUT/$NAME-1080p.mp4")
    took
fi

(cd "$OUT" && sha256sum -- * >SHA256SUMS)
echo "== $OUT ($((SECONDS - start)) s in all)"
ls -l "$OUT" | awk 'NR > 1 {printf "%12d  %s\n", $5, $NF}'
