#!/bin/bash
# render.sh -- renders the song with an outside player (openmpt123, or xmp),
# scaled to our own mixer's level, and writes a spectrogram and a
# loudness-over-time picture; prints the peak and the RMS level per order.
#
#   tools/songgen/render.sh [SONG.xm [OUTPUT_DIR]]
#
# Needs: sox, awk, openmpt123 or xmp; pnmtopng (netpbm) for the loudness
# picture as PNG (otherwise it stays a PPM). SONGGEN names the songgen
# executable (default: build/tools/songgen/songgen), used to write the
# calibration module.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
SONG="${1:-$ROOT/src/data/korvan10.xm}"
OUT="${2:-$ROOT/out/render}"
SONGGEN="${SONGGEN:-$ROOT/build/tools/songgen/songgen}"
RATE=44000
ROW_MS=60
ROWS=128
ORDERS=$(( $(od -An -tu2 -j64 -N2 "$SONG") ))

mkdir -p "$OUT"
cp "$SONG" "$OUT/song.xm"
"$SONGGEN" --calibration "$OUT/cal.xm" >/dev/null

# Float output, so that levels above full scale show instead of clipping.
# PLAYER=xmp picks xmp even when openmpt123 is there.
render() {
    if [ "${PLAYER:-openmpt123}" = openmpt123 ] && command -v openmpt123 >/dev/null; then
        openmpt123 --quiet --render --force --samplerate $RATE --float --dither 0 "$1" >/dev/null 2>&1
    else
        xmp --quiet -f $RATE -o "$1.wav" "$1" >/dev/null 2>&1
    fi
}
render "$OUT/song.xm"
render "$OUT/cal.xm"

# The calibration module holds a full-scale square panned hard left from
# 1.92 s; our mixer puts it at half of full scale on that side.
cal_rms=$(sox "$OUT/cal.xm.wav" -n trim 2.2 0.6 remix 1 stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
gain=$(awk -v r="$cal_rms" 'BEGIN {printf "%.6f", 0.5 / r}')
sox -V1 "$OUT/song.xm.wav" -e floating-point "$OUT/song.wav" vol "$gain"
sox -V1 "$OUT/song.wav" -b 16 "$OUT/song16.wav"

len=$(soxi -D "$OUT/song.wav")
echo "player gain to our mixer's level: x$gain"
echo "length: $len s (expected $(( ORDERS * ROWS * ROW_MS / 1000 )).$(( ORDERS * ROWS * ROW_MS % 1000 )) s)"
sox "$OUT/song.wav" -n stats 2>&1 | awk '/Pk lev dB|RMS lev dB/ {print "whole song: " $0}'

echo "order  start_s  peak_dBFS  rms_dBFS"
for ((o = 0; o < ORDERS; o++)); do
    start=$(awk -v o=$o 'BEGIN {printf "%.2f", o * 7.68}')
    sox "$OUT/song.wav" -n trim "$start" 7.68 stats 2>&1 |
        awk -v o=$o -v s="$start" '/^Pk lev dB/ {pk=$4} /^RMS lev dB/ {rms=$4} END {printf "%5d  %7s  %9s  %8s\n", o, s, pk, rms}'
done | tee "$OUT/levels.txt"

sox "$OUT/song.wav" -n remix - spectrogram -x 1382 -Y 514 -z 90 -t "korvan10.xm" -o "$OUT/spectrogram.png"

# Loudness over time: RMS of both channels in 100 ms windows, drawn as bars
# (dBFS from -36 at the bottom to 0 at the top), a grey line per order and
# marks at -16 and -1 dBFS.
sox "$OUT/song.wav" -t dat - | awk -v rate=$RATE -v out="$OUT/loudness.ppm" '
    /^;/ {next}
    {s += $2 * $2 + $3 * $3; n += 2; if (n >= rate / 5) {v[w++] = s / n; s = 0; n = 0}}
    END {
        H = 240; W = w
        for (x = 0; x < W; x++) {
            db = v[x] > 0 ? 10 * log(v[x]) / log(10) : -36
            if (db < -36) db = -36
            h[x] = int((db + 36) / 36 * H)
        }
        printf "P3\n%d %d\n255\n", W, H > out
        for (y = 0; y < H; y++) {
            line = ""
            for (x = 0; x < W; x++) {
                yy = H - 1 - y
                c = "16 16 24"
                if (x % 77 == 0) c = "70 70 70"
                if (yy == int(20 / 36 * H) || yy == int(35 / 36 * H)) c = "160 40 40"
                if (yy < h[x]) c = "90 170 230"
                line = line c " "
            }
            print line > out
        }
    }'
if command -v pnmtopng >/dev/null; then
    pnmtopng "$OUT/loudness.ppm" > "$OUT/loudness.png" && rm "$OUT/loudness.ppm"
fi
echo "written: $OUT/song16.wav, $OUT/spectrogram.png, $(ls "$OUT"/loudness.* | xargs -n1 basename)"
