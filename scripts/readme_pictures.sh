#!/bin/bash
# readme_pictures.sh -- regenerates the README's pictures in docs/: a dozen
# frames of the show drawn by invtro-frame, shrunk to small PNGs, and the
# song's spectrogram and loudness drawn by tools/songgen/render.sh.
#
#   scripts/readme_pictures.sh
#
# Builds what is missing first. Needs ffmpeg (scaling and PNG compression)
# and what render.sh needs (sox, openmpt123 or xmp).
set -euo pipefail
source "$(dirname "$0")/common.sh"

configure_and_build --target invtro-frame songgen >/dev/null
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
DOCS="$ROOT/docs"
mkdir -p "$DOCS/show"

# One frame per stretch of the show, in song order: the opening picture,
# credits over the grid, the title and its cube, the logos, the blocks with
# the invitation, the closing scene with the greetings.
POSITIONS="0:40 1:8 1:104 2:64 3:24 4:72 5:32 6:96 7:40 9:64 12:64 16:100"
# shellcheck disable=SC2086
cd "$ROOT"  # the pictures are read from Data/ here
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" "$BUILD_DIR/tools/invtro-frame/invtro-frame" --out "$WORK" $POSITIONS
rm -f "$DOCS"/show/*.png
n=0
for f in "$WORK"/frame-*.png; do
    n=$((n + 1))
    base=$(basename "$f" .png)                       # frame-OO-RRR-TTTTTTms
    name=$(printf '%02d-order%s-row%s.png' "$n" "$(echo "$base" | cut -d- -f2)" "$(echo "$base" | cut -d- -f3)")
    ffmpeg -v error -y -i "$f" -vf scale=240:180:flags=area -compression_level 9 "$DOCS/show/$name"
done
echo "written: $n frames in docs/show/"

# The song's spectrogram and loudness over time.
SONGGEN="$BUILD_DIR/tools/songgen/songgen" "$ROOT/tools/songgen/render.sh" "$ROOT/src/data/korvan10.xm" "$WORK/render" >/dev/null
cp "$WORK/render/spectrogram.png" "$DOCS/song-spectrogram.png"
loudness=$(ls "$WORK"/render/loudness.*)
ffmpeg -v error -y -i "$loudness" -compression_level 9 "$DOCS/song-loudness.png"
echo "written: docs/song-spectrogram.png, docs/song-loudness.png"
