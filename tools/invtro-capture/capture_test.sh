#!/bin/bash
# capture_test.sh CAPTURE FRAME XMRENDER -- invtro-capture's refusals and exit
# codes, a short capture made twice and read back with ffprobe, its sound
# against xmrender's, and its frames against invtro-frame's.
set -u
CAPTURE="$1"
FRAME="$2"
XMRENDER="$3"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect CODE PATTERN ARGS...: exit code and a line of stderr (of stdout for
# code 0).
expect() {
    local code="$1" pattern="$2"
    shift 2
    "$CAPTURE" "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    [ "$got" -eq "$code" ] || fail "invtro-capture $* exited $got, wanted $code: $(head -n 3 "$WORK/err")"
    grep -q -- "$pattern" "$WORK/out" "$WORK/err" || fail "invtro-capture $*: no '$pattern' in: $(head -n 3 "$WORK/err")"
}

# ---------------------------------------------------------------------------
# Arguments: code, a line of the message, the arguments.
while IFS='|' read -r code pattern args; do
    # shellcheck disable=SC2086
    expect "$code" "$pattern" $args
done <<'EOF'
0|usage: invtro-capture|--help
2|give an output|
2|give an output|--fps 30
2|unknown option --loud|--loud x.mp4
2|give one output file|a.mp4 b.mp4
2|--fps needs|--fps
2|--fps needs|--fps 0 x.mp4
2|--fps needs|--fps 121 x.mp4
2|--fps needs|--fps 29.97 x.mp4
2|--size needs|--size 640 x.mp4
2|--size needs|--size -640x480 x.mp4
2|--size must be 4:3|--size 800x480 x.mp4
2|--size must be 4:3|--size 100x75 x.mp4
2|--size must be 4:3|--size 8192x6144 x.mp4
2|--from needs|--from 18:0 x.mp4
2|--from needs|--from 3:128 x.mp4
2|--from needs|--from soon x.mp4
2|--from needs|--from -1s x.mp4
2|--to needs|--to 3:x x.mp4
2|--from must be before the show's end|--from 17:95 x.mp4
2|--to must be at or before the show's end|--to 17:96 x.mp4
2|--to must come after --from|--from 3:0 --to 2:127 x.mp4
2|--to must come after --from|--from 5s --to 5000ms x.mp4
2|--wav needs a path|--wav
2|--loading is for captures from the song's start|--loading --from 3:0 x.mp4
EOF

# Outputs that cannot be written, checked before any drawing.
mkdir "$WORK/dir"
: >"$WORK/file"
expect 4 "cannot write $WORK/no/such/x.mp4" "$WORK/no/such/x.mp4"
expect 4 "cannot write $WORK/dir" --wav "$WORK/dir"
expect 4 "cannot write into $WORK/file" --frames "$WORK/file"
expect 4 "cannot make $WORK/no/such" --frames "$WORK/no/such"

# Run away from the pictures, a capture would draw the scenes without them.
here="$PWD"
cd "$WORK/dir" || exit 1
expect 6 "cannot read Data/" --hash "$WORK/h"
cd "$here" || exit 1

# The encoder: missing, without H.264, and failing after the first frames
# (the half-written video must not be left as if it were done).
INVTRO_FFMPEG="$WORK/no-ffmpeg" expect 3 "no encoder: cannot run" "$WORK/x.mp4"
cat >"$WORK/ffmpeg-without-x264" <<'EOF'
#!/bin/sh
echo " A..... aac                  AAC (Advanced Audio Coding)"
EOF
cat >"$WORK/ffmpeg-that-quits" <<'EOF'
#!/bin/sh
case "$*" in
*-encoders*) echo " V....D libx264   H.264"; echo " A..... aac   AAC" ;;
*) head -c 1000 >/dev/null; echo "ffmpeg stand-in: giving up" >&2; exit 1 ;;
esac
EOF
chmod +x "$WORK/ffmpeg-without-x264" "$WORK/ffmpeg-that-quits"
INVTRO_FFMPEG="$WORK/ffmpeg-without-x264" expect 3 "no H.264 encoder" "$WORK/x.mp4"
INVTRO_FFMPEG="$WORK/ffmpeg-that-quits" expect 1 "the encoder stopped" --quiet --to 2s --fps 10 --size 160x120 "$WORK/x.mp4"
[ -e "$WORK/x.mp4" ] && fail "a failed capture left $WORK/x.mp4"

# No GL: a video driver that does not exist; no empty output is left.
SDL_VIDEODRIVER=none-such expect 5 "no GL" --hash "$WORK/h" --wav "$WORK/w.wav" "$WORK/g.mp4"
for f in h w.wav g.mp4; do [ -e "$WORK/$f" ] && fail "no GL, yet $f was left"; done

# A span that holds no frame: 1:0 sounds before 10 s.
expect 2 "holds no frame" --from 10s --to 1:0 --hash "$WORK/h"

# ---------------------------------------------------------------------------
# A short capture, twice: the same frames; what ffprobe reads of the file.
for run in 1 2; do
    "$CAPTURE" --quiet --to 2s --fps 10 --size 160x120 --hash "$WORK/hash$run" --wav "$WORK/sound$run.wav" \
        "$WORK/show$run.mp4" 2>"$WORK/err" || fail "short capture $run: $(cat "$WORK/err")"
done
[ "$(wc -l <"$WORK/hash1")" -eq 20 ] || fail "the checksum list has $(wc -l <"$WORK/hash1") lines, wanted 20"
cmp -s "$WORK/hash1" "$WORK/hash2" || fail "two captures of the same span differ: $(diff "$WORK/hash1" "$WORK/hash2" | head -n 4)"
[ "$(cut -d' ' -f4 "$WORK/hash1" | sort -u | wc -l)" -gt 1 ] || fail "every frame of the opening is the same picture"

probe() { ffprobe -v error -select_streams "$1" -show_entries "stream=$2" -of csv=p=0 "$WORK/show1.mp4"; }
[ "$(probe v codec_name,pix_fmt,width,height,r_frame_rate)" = "h264,160,120,yuv420p,10/1" ] ||
    fail "video stream: $(probe v codec_name,pix_fmt,width,height,r_frame_rate)"
frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$WORK/show1.mp4")
[ "$frames" = "20" ] || fail "the video holds $frames frames, wanted 20"
[ "$(probe a codec_name,channels)" = "aac,2" ] || fail "audio stream: $(probe a codec_name,channels)"
video=$(probe v duration)
audio=$(probe a duration)
python3 - "$video" "$audio" <<'EOF' || fail "durations: video $video s, audio $audio s"
import sys
video, audio = map(float, sys.argv[1:])
# 2 s of picture; the sound as long within one frame.
sys.exit(0 if abs(video - 2.0) < 1e-3 and abs(audio - video) <= 0.1 else 1)
EOF

# The sound: exactly the renderer's samples for the span, and the MP4's AAC
# close to them (decoded back to 44 000 Hz).
"$XMRENDER" --embedded --seconds 2 "$WORK/render.wav" 2>/dev/null || fail "xmrender"
cmp -s "$WORK/sound1.wav" "$WORK/render.wav" || fail "--wav differs from xmrender's samples"
ffmpeg -v error -i "$WORK/show1.mp4" -vn -ar 44000 -ac 2 -f s16le "$WORK/decoded.raw" || fail "decoding the AAC"
python3 - "$WORK/render.wav" "$WORK/decoded.raw" <<'EOF' || fail "the MP4's sound is not the renderer's"
import array, math, sys
ref = array.array('h', open(sys.argv[1], 'rb').read()[44:])
got = array.array('h', open(sys.argv[2], 'rb').read())
n = min(len(ref), len(got))
# The length agrees to a frame's worth (0.1 s); the samples within AAC's error.
if abs(len(ref) - len(got)) > 2 * 4400 or n == 0:
    sys.exit("lengths %d and %d" % (len(ref), len(got)))
signal = sum(x * x for x in ref[:n])
noise = sum((a - b) ** 2 for a, b in zip(ref[:n], got[:n]))
snr = 10 * math.log10(signal / max(noise, 1))
print("AAC round trip: %.1f dB" % snr)
sys.exit(0 if snr > 20 else "signal to noise %.1f dB" % snr)
EOF

# A span starting between blocks: its sound is the renderer's, cut at the
# same sample (1.23 s = sample 54 120; 0.5 s = 22 000 samples).
"$CAPTURE" --quiet --from 1.23s --to 1730ms --wav "$WORK/part.wav" 2>"$WORK/err" || fail "part capture: $(cat "$WORK/err")"
[ "$(stat -c %s "$WORK/part.wav")" -eq $((44 + 22000 * 4)) ] || fail "part.wav is $(stat -c %s "$WORK/part.wav") bytes"
cmp -s <(tail -c +45 "$WORK/part.wav") <(tail -c +$((45 + 54120 * 4)) "$WORK/render.wav" | head -c $((22000 * 4))) ||
    fail "the part's sound is not the renderer's from sample 54 120"

# The loading screen first: its frames lead the list, the bar grows over
# them, and the sound under them is silence, then the renderer's samples.
"$CAPTURE" --quiet --loading --to 1s --fps 30 --size 160x120 --hash "$WORK/loading" --wav "$WORK/loading.wav" \
    2>"$WORK/err" || fail "capture with --loading: $(cat "$WORK/err")"
loading=$(grep -c ' - loading ' "$WORK/loading")
total=$(wc -l <"$WORK/loading")
[ "$loading" -ge 2 ] && [ "$total" -eq $((loading + 30)) ] || fail "--loading: $loading loading frames of $total"
grep -n ' - loading ' "$WORK/loading" | tail -n 1 | grep -q "^$loading:" || fail "--loading: loading frames after the song's"
[ "$(grep ' - loading ' "$WORK/loading" | cut -d' ' -f4 | sort -u | wc -l)" -gt 1 ] ||
    fail "--loading: the loading bar never moves"
silence=$((loading * 44000 / 30))
[ "$(stat -c %s "$WORK/loading.wav")" -eq $((44 + (silence + 44000) * 4)) ] ||
    fail "--loading: WAV of $(stat -c %s "$WORK/loading.wav") bytes, wanted $((44 + (silence + 44000) * 4))"
cmp -s <(tail -c +45 "$WORK/loading.wav" | head -c $((silence * 4))) <(head -c $((silence * 4)) /dev/zero) ||
    fail "--loading: sound under the loading screen"
cmp -s <(tail -c +$((45 + silence * 4)) "$WORK/loading.wav") <(tail -c +45 "$WORK/render.wav" | head -c $((44000 * 4))) ||
    fail "--loading: the song's sound after the loading screen is not the renderer's"

# Interrupted (SIGTERM here; Ctrl+C arrives the same way): the capture stops
# at once and ends its outputs with the frames made so far.
"$CAPTURE" --quiet --fps 10 --size 160x120 --hash "$WORK/cut" --wav "$WORK/cut.wav" "$WORK/cut.mp4" 2>"$WORK/err" &
pid=$!
for _ in $(seq 300); do [ -s "$WORK/cut" ] && break; sleep 0.1; done
kill -TERM "$pid"
wait "$pid"
code=$?
cut=$(wc -l <"$WORK/cut")
if [ "$code" -ne 7 ] || ! grep -q "interrupted at frame $cut " "$WORK/err"; then
    fail "interrupted capture: exit $code after $cut frames: $(head -n 3 "$WORK/err")"
elif [ "$cut" -ge 1380 ]; then
    fail "the interrupted capture ran on to the show's end ($cut frames)"
else
    frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$WORK/cut.mp4")
    [ "$frames" = "$cut" ] || fail "the interrupted capture's video holds ${frames:-no} frames, its list $cut"
    [ "$(stat -c %s "$WORK/cut.wav")" -eq $((44 + cut * 4400 * 4)) ] ||
        fail "the interrupted capture's WAV is $(stat -c %s "$WORK/cut.wav") bytes for $cut frames"
fi

# ---------------------------------------------------------------------------
# Frames: the capture's first frame from a position equals invtro-frame's
# frame there (the same PNG writer, so the same bytes); a 2D scene, the
# title and the blocks. Some scenes carry state from frame to frame, so both
# draw that frame first: invtro-frame finds the song time of the position's
# first block, then draws that time without a warm-up. Both draw off screen,
# as the capture always does: GL on a display may round differently.
export SDL_VIDEODRIVER=offscreen
for at in 1:64 3:0 7:40; do
    rm -rf "$WORK/frames" "$WORK/single"
    mkdir "$WORK/single"
    ms=$("$FRAME" --out "$WORK/single" "$at" 2>/dev/null | awk '{ print $(NF - 1) }')
    rm -f "$WORK/single"/*
    "$FRAME" --warmup 0 --out "$WORK/single" "${ms}ms" >/dev/null 2>&1 || fail "invtro-frame ${ms}ms for $at"
    "$CAPTURE" --quiet --from "$at" --to "${at%%:*}:$((${at##*:} + 1))" --fps 10 --frames "$WORK/frames" \
        2>"$WORK/err" || fail "capture at $at: $(cat "$WORK/err")"
    cmp -s "$WORK/frames/frame-000000.png" "$WORK/single"/frame-*.png ||
        fail "the capture's frame at $at differs from invtro-frame's"
done

# The MP4's picture is the drawn frame within the codec's error: the planes
# in their places, U and V not swapped, the colour range the one tagged (the
# blocks at 7:40 are saturated colours; a swap differs by about 27 per
# channel, the codec by about 1.4).
"$CAPTURE" --quiet --from 7:40 --to 7:41 --fps 10 --frames "$WORK/blocks" "$WORK/blocks.mp4" 2>"$WORK/err" ||
    fail "capture of the blocks: $(cat "$WORK/err")"
ffmpeg -v error -i "$WORK/blocks.mp4" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$WORK/decoded.rgb" &&
    ffmpeg -v error -i "$WORK/blocks/frame-000000.png" -f rawvideo -pix_fmt rgb24 "$WORK/drawn.rgb" ||
    fail "decoding the blocks' frame"
python3 - "$WORK/decoded.rgb" "$WORK/drawn.rgb" <<'EOF' || fail "the MP4's frame is not the drawn frame"
import sys
decoded, drawn = (open(path, 'rb').read() for path in sys.argv[1:])
if len(decoded) != len(drawn) or not drawn:
    sys.exit("sizes %d and %d" % (len(decoded), len(drawn)))
diff = sum(abs(a - b) for a, b in zip(decoded, drawn)) / len(drawn)
print("MP4 against the drawn frame: mean difference per channel %.2f" % diff)
sys.exit(0 if diff < 4 else 1)
EOF

# A larger size draws the same picture, not a corner of it: 1280 x 960
# halved is close to 640 x 480 (only edges differ).
"$CAPTURE" --quiet --from 7:40 --to 7:41 --fps 10 --size 1280x960 --frames "$WORK/large" 2>"$WORK/err" ||
    fail "large capture: $(cat "$WORK/err")"
python3 - "$WORK/large/frame-000000.png" "$WORK/frames/frame-000000.png" <<'EOF' || fail "1280 x 960 is not the 640 x 480 picture"
import struct, sys, zlib
def load(path):
    data = open(path, 'rb').read()
    w, h = struct.unpack('>II', data[16:24])
    pos, idat = 8, b''
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        if kind == b'IDAT':
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw = zlib.decompress(idat)
    rows = [raw[y * (w * 3 + 1) + 1:(y + 1) * (w * 3 + 1)] for y in range(h)]  # filter 0 only
    return w, h, rows
lw, lh, large = load(sys.argv[1])
sw, sh, small = load(sys.argv[2])
assert (lw, lh, sw, sh) == (1280, 960, 640, 480), (lw, lh, sw, sh)
total = 0
for y in range(sh):
    a, b, s = large[2 * y], large[2 * y + 1], small[y]
    for x in range(0, sw * 3, 3):
        for c in range(3):
            i = 2 * x + c
            mean = (a[i] + a[i + 3] + b[i] + b[i + 3]) / 4
            total += abs(mean - s[x + c])
diff = total / (sw * sh * 3)
print("mean difference per channel: %.2f" % diff)
sys.exit(0 if diff < 8 else 1)
EOF

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all invtro-capture checks passed"
