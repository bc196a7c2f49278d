#!/bin/bash
# capture_test.sh CAPTURE FRAME XMRENDER -- invtro-capture's and invtro-frame's
# refusals and exit codes, a short capture made twice and read back with
# ffprobe, its sound against xmrender's, its frames against invtro-frame's at
# the same position, song time and audio time, MP4 files whose names
# FFmpeg would otherwise read as an option or a protocol, and a capture at
# the release video's size.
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

# run_expecting PROGRAM CODE PATTERN ARGS...: exit code and a line of stderr
# (of stdout for code 0).
run_expecting() {
    local program="$1" code="$2" pattern="$3"
    shift 3
    "$program" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null
    local got=$?
    local name
    name=$(basename "$program")
    [ "$got" -eq "$code" ] || fail "$name $* exited $got, wanted $code: $(head -n 3 "$WORK/err")"
    grep -q -- "$pattern" "$WORK/out" "$WORK/err" || fail "$name $*: no '$pattern' in: $(head -n 3 "$WORK/err")"
}
expect() { run_expecting "$CAPTURE" "$@"; }

# ---------------------------------------------------------------------------
# Arguments: code, a line of the message, the arguments.
while IFS='|' read -r code pattern args; do
    # shellcheck disable=SC2086
    expect "$code" "$pattern" $args
done <<'EOF'
0|usage: invtro-capture|--help
0|song:TIME   song time, the clock the scenes run on|--help
0|audio:TIME  audio time, into the sound and a captured video|--help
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
2|--from: 18:0 is no song position|--from 18:0 x.mp4
2|--from: 3:128 is no song position|--from 3:128 x.mp4
2|--from: soon is neither a song position|--from soon x.mp4
2|--from: -1s is neither|--from -1s x.mp4
2|--from needs a WHEN|--from
2|--to: 3:x is no song position|--to 3:x x.mp4
2|--from: 12.5s names no clock: write song:12.5s|--from 12.5s x.mp4
2|--to: 7300ms names no clock: write song:7300ms (song time, the scenes' clock) or audio:7300ms|--to 7300ms x.mp4
2|--to: 12 names no clock|--to 12 x.mp4
2|--from: audio:12.5 is no time|--from audio:12.5 x.mp4
2|--from must be before the show's end|--from 17:95 x.mp4
2|--to must be at or before the show's end|--to 17:96 x.mp4
2|--to must come after --from|--from 3:0 --to 2:127 x.mp4
2|--to must come after --from|--from audio:5s --to audio:5000ms x.mp4
2|--to must come after --from|--from song:5s --to song:4999ms x.mp4
2|--wav needs a path|--wav
2|--loading is for captures from the song's start|--loading --from 3:0 x.mp4
2|--loading is for captures from the song's start|--loading --from song:0ms x.mp4
2|unknown option -x.mp4 (a file whose name starts with - goes after --)|-x.mp4
2|give one output file|-- a.mp4 b.mp4
EOF

# invtro-frame reads its WHENs with the same parser.
while IFS='|' read -r code pattern args; do
    # shellcheck disable=SC2086
    run_expecting "$FRAME" "$code" "$pattern" $args
done <<'EOF'
0|usage: invtro-frame|--help
0|song:TIME   song time, the clock the scenes run on|--help
2|7300ms names no clock: write song:7300ms|7300ms
2|18:0 is no song position|18:0
2|give at least one WHEN|--out .
2|--step needs a whole number of ms of song time|--step 1.5 1:0
2|--step must be at least 1 ms|--step 0 1:0
2|unknown option --at|--at 1:0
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
INVTRO_FFMPEG="$WORK/ffmpeg-that-quits" expect 1 "the encoder stopped" --quiet --to audio:2s --fps 10 --size 160x120 "$WORK/x.mp4"
[ -e "$WORK/x.mp4" ] && fail "a failed capture left $WORK/x.mp4"

# No GL: a video driver that does not exist; no empty output is left.
SDL_VIDEODRIVER=none-such expect 5 "no GL" --hash "$WORK/h" --wav "$WORK/w.wav" "$WORK/g.mp4"
for f in h w.wav g.mp4; do [ -e "$WORK/$f" ] && fail "no GL, yet $f was left"; done

# A span that holds no frame: 1:0 sounds before 10 s.
expect 2 "holds no frame" --from audio:10s --to 1:0 --hash "$WORK/h"

# ---------------------------------------------------------------------------
# A short capture, twice: the same frames; what ffprobe reads of the file.
for run in 1 2; do
    "$CAPTURE" --quiet --to audio:2s --fps 10 --size 160x120 --hash "$WORK/hash$run" --wav "$WORK/sound$run.wav" \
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

# Names that FFmpeg would read as an option or a protocol are still the
# files the user named (the capture runs where Data/ is: here by a link).
mkdir -p "$WORK/names/tcp:"
ln -s "$here/Data" "$WORK/names/Data"
cd "$WORK/names" || exit 1
for name in -x.mp4 pipe:1 tcp://x.mp4; do
    "$CAPTURE" --quiet --to audio:0.5s --fps 10 --size 160x120 -- "$name" >"$WORK/stdout" 2>"$WORK/err" </dev/null ||
        fail "capture to $name: $(head -n 3 "$WORK/err")"
    [ -s "$WORK/stdout" ] && fail "capture to $name wrote $(stat -c %s "$WORK/stdout") bytes to stdout"
    got=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=codec_name,nb_read_frames \
        -of csv=p=0 "file:$name" 2>&1)
    [ "$got" = "h264,5" ] || fail "$name is not the capture's 5-frame video: ${got:-nothing}"
done
cd "$here" || exit 1

# A span starting between blocks: its sound is the renderer's, cut at the
# same sample (1.23 s = sample 54 120; 0.5 s = 22 000 samples).
"$CAPTURE" --quiet --from audio:1.23s --to audio:1730ms --wav "$WORK/part.wav" 2>"$WORK/err" || fail "part capture: $(cat "$WORK/err")"
[ "$(stat -c %s "$WORK/part.wav")" -eq $((44 + 22000 * 4)) ] || fail "part.wav is $(stat -c %s "$WORK/part.wav") bytes"
cmp -s <(tail -c +45 "$WORK/part.wav") <(tail -c +$((45 + 54120 * 4)) "$WORK/render.wav" | head -c $((22000 * 4))) ||
    fail "the part's sound is not the renderer's from sample 54 120"

# The loading screen first: its frames lead the list, the bar grows over
# them, and the sound under them is silence, then the renderer's samples.
"$CAPTURE" --quiet --loading --to audio:1s --fps 30 --size 160x120 --hash "$WORK/loading" --wav "$WORK/loading.wav" \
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
# Frames: the capture's first frame equals invtro-frame's frame at the same
# WHEN (the same PNG writer, so the same bytes); a 2D scene, the title, the
# logos (they move every 20 ms block, so a clock read a block off shows)
# and the blocks. Some scenes carry state from frame to frame, so both draw
# that frame first, without a warm-up; for a position, invtro-frame finds the
# song time of its first block (its output line), then draws that time. Both
# draw off screen, as the capture always does: GL on a display may round
# differently. The last row's frames are compared again below.
export SDL_VIDEODRIVER=offscreen
while read -r from to at; do
    rm -rf "$WORK/frames" "$WORK/single"
    mkdir "$WORK/single"
    if [ "$at" = - ]; then
        ms=$("$FRAME" --out "$WORK/single" "$from" 2>/dev/null </dev/null | awk '{ print $(NF - 1) }')
        rm -f "$WORK/single"/*
        at="song:${ms}ms"
    fi
    "$FRAME" --warmup 0 --out "$WORK/single" "$at" >/dev/null 2>&1 </dev/null || fail "invtro-frame $at for $from"
    "$CAPTURE" --quiet --from "$from" --to "$to" --fps 10 --frames "$WORK/frames" 2>"$WORK/err" </dev/null ||
        fail "capture from $from: $(cat "$WORK/err")"
    cmp -s "$WORK/frames/frame-000000.png" "$WORK/single"/frame-*.png ||
        fail "the capture's frame from $from differs from invtro-frame's at $at"
done <<'EOF'
1:64 1:65 -
3:0 3:1 -
audio:40.33s audio:40.4s audio:40.33s
song:38310ms song:38400ms song:38310ms
7:40 7:41 -
EOF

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

# The release's size: 1440 x 1080 frames are larger than the pipe, and
# FFmpeg reads sound for many frames before it takes the next picture; a
# writer that waited on one pipe at a time stalled here for ever.
if timeout 300 "$CAPTURE" --quiet --to audio:1s --fps 60 --size 1440x1080 "$WORK/release.mp4" 2>"$WORK/err"; then
    got="$(ffprobe -v error -show_entries stream=codec_type,width,height,duration -of csv=p=0 "$WORK/release.mp4" | tr '\n' ' ')"
    [ "$got" = "video,1440,1080,1.000000 audio,1.000000 " ] || fail "1440 x 1080 capture: $got"
else
    fail "1440 x 1080 capture (exit $?): $(cat "$WORK/err")"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all invtro-capture checks passed"
