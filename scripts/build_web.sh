#!/bin/bash
# build_web.sh -- builds the intro as a web page: dist/web/ with index.html,
# invtro.js, invtro.wasm, invtro.data (the pictures) and the sound's worklet,
# the page's icon (the program's) and share.png, the still that a shared
# link shows; prints the size of each file a visitor downloads and the total
# with gzip -9. INVTRO_WEB_BUILD_DIR picks the build folder (default
# build-web). The still is drawn by the desktop's tools (invtro-frame, at a
# position from invtro-timeline): those of the desktop build folder when it
# has them, else they are built in build-web-tools.
set -e
source "$(dirname "$0")/common.sh"

ensure_packages $WEB_PACKAGES
# Emscripten's JS optimiser needs Debian's own node modules (acorn), which a
# node from elsewhere does not look for.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
dir="${INVTRO_WEB_BUILD_DIR:-$ROOT/build-web}"
emcmake cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="${INVTRO_BUILD_TYPE:-Release}" \
    -DINVTRO_WERROR="${INVTRO_WEB_WERROR:-ON}" >/dev/null
cmake --build "$dir" --target invtro -j "$(nproc)"

OUT="$ROOT/dist/web"
rm -rf "$OUT"
mkdir -p "$OUT"
WEB_SRC="$ROOT/src/platform/web"
cp "$WEB_SRC/index.html" "$WEB_SRC/invtro_audio_worklet.js" "$dir/invtro.js" "$dir/invtro.wasm" "$dir/invtro.data" "$OUT/"

# The page's icon is the program's (the Windows resources carry it as .ico).
icons="$(mktemp -d)"
trap 'rm -rf "$icons"' EXIT
python3 "$ROOT/cmake/win32_resources.py" "$ROOT/src" "$icons" >/dev/null
cp "$icons/program.ico" "$OUT/favicon.ico"

# The still: the title scene, its polyhedron over the blocks.
tools="$BUILD_DIR/tools"
if [ ! -x "$tools/invtro-frame/invtro-frame" ] || [ ! -x "$tools/invtro-timeline/invtro-timeline" ]; then
    ensure_packages $RUN_PACKAGES
    cmake -S "$ROOT" -B "$ROOT/build-web-tools" -DCMAKE_BUILD_TYPE=Release -DINVTRO_WERROR=OFF >/dev/null
    cmake --build "$ROOT/build-web-tools" --target invtro-frame invtro-timeline -j "$(nproc)" >/dev/null
    tools="$ROOT/build-web-tools/tools"
fi
still_at="$("$tools/invtro-timeline/invtro-timeline" | python3 -c '
import json, sys
t = json.load(sys.stdin)["titleTextStart"]
print("%d:%d" % (t["order"], t["row"] + 24))')"
(cd "$ROOT" && "$tools/invtro-frame/invtro-frame" --out "$icons" "$still_at" >/dev/null)
cp "$icons"/frame-*.png "$OUT/share.png"
"$ROOT/scripts/squeeze_png.py" "$OUT/share.png" >/dev/null

# What a visitor's browser fetches to see the show (share.png only goes to
# link previews).
total=0
for f in index.html invtro.js invtro.wasm invtro.data invtro_audio_worklet.js favicon.ico; do
    raw=$(stat -c %s "$OUT/$f")
    gz=$(gzip -9 -c "$OUT/$f" | wc -c)
    total=$((total + gz))
    printf '%-24s %9d bytes, %9d gzip -9\n' "$f" "$raw" "$gz"
done
printf 'download                 %9s        %9d gzip -9\n' "" "$total"
echo "$OUT"
