#!/bin/bash
# build_web.sh -- builds the intro as a web page: dist/web/ with index.html,
# invtro.js, invtro.wasm and invtro.data (the pictures), and prints the size
# of each file and what a visitor downloads (gzip -9).
# INVTRO_WEB_BUILD_DIR picks the build folder (default build-web).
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
cp "$ROOT/src/platform/web/index.html" "$dir/invtro.js" "$dir/invtro.wasm" "$dir/invtro.data" "$OUT/"
total=0
for f in index.html invtro.js invtro.wasm invtro.data; do
    raw=$(stat -c %s "$OUT/$f")
    gz=$(gzip -9 -c "$OUT/$f" | wc -c)
    total=$((total + gz))
    printf '%-12s %9d bytes, %9d gzip -9\n' "$f" "$raw" "$gz"
done
printf 'download     %9s        %9d gzip -9\n' "" "$total"
echo "$OUT"
