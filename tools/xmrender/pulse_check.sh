#!/bin/bash
# pulse_check.sh [BUILD_DIR] [SONG.xm] [-- XMRENDER_OPTIONS...]
#
# Plays a song through the real audio device, ring and output thread
# (xmrender --play) into a private PulseAudio server with a null sink at
# 44 000 Hz, records the sink's monitor with parec, and compares the
# recording's level and length with the WAV that xmrender renders of the
# same song. Without SONG.xm it plays the program's embedded song, or a
# generated one when the embedded song cannot be loaded.
set -u
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
SONG="${2:-}"
shift $(($# < 2 ? $# : 2))
[ "${1:-}" = "--" ] && shift
EXTRA=("$@")
XMRENDER="$BUILD/tools/xmrender/xmrender"
XMGEN="$BUILD/tools/xmgen/xmgen"
SINK=invtro_check

for tool in pulseaudio pactl pacat parec python3; do
    command -v "$tool" >/dev/null || { echo "pulse_check: $tool is missing (apt-get install pulseaudio pulseaudio-utils)"; exit 2; }
done
[ -x "$XMRENDER" ] || { echo "pulse_check: build xmrender first ($XMRENDER)"; exit 2; }

source "$(dirname "$0")/../../scripts/pulse.sh"
WORK="$(mktemp -d)"
REC_PID=""
cleanup() {
    # PULSE_CHECK_KEEP=DIR keeps the render and the capture for a closer look.
    [ -n "${PULSE_CHECK_KEEP:-}" ] && cp "$WORK"/render.wav "$WORK"/capture.raw "$PULSE_CHECK_KEEP"/ 2>/dev/null
    [ -n "$REC_PID" ] && kill "$REC_PID" 2>/dev/null
    stop_pulse
    rm -rf "$WORK"
}
trap cleanup EXIT

# The song: as given, else the embedded one, else a generated one.
if [ -n "$SONG" ]; then
    SOURCE=("$SONG")
elif "$XMRENDER" --seconds 0.1 --embedded "$WORK/probe.wav" 2>/dev/null; then
    SOURCE=(--embedded)
else
    "$XMGEN" "$WORK/song.xm" 8 4 32 3 125 || exit 1
    SOURCE=("$WORK/song.xm")
    echo "pulse_check: the embedded song does not load; playing a generated one"
fi

"$XMRENDER" "${EXTRA[@]}" "${SOURCE[@]}" "$WORK/render.wav" 2>"$WORK/render.log" || { cat "$WORK/render.log"; exit 1; }

start_pulse_sink "$WORK" "$SINK" || {
    echo "pulse_check: pulseaudio did not start"; cat "$WORK/pulse.log"; exit 1; }
parec -d "$SINK.monitor" --rate=44000 --channels=2 --format=s16le >"$WORK/capture.raw" &
REC_PID=$!
sleep 1

SDL_AUDIODRIVER=pulseaudio "$XMRENDER" --play "${EXTRA[@]}" "${SOURCE[@]}" >"$WORK/play.log" 2>&1
PLAY_STATUS=$?
sleep 1
kill "$REC_PID" 2>/dev/null
wait "$REC_PID" 2>/dev/null
REC_PID=""
tail -n 1 "$WORK/play.log"
[ "$PLAY_STATUS" -eq 0 ] || { echo "pulse_check: xmrender --play failed"; cat "$WORK/play.log"; exit 1; }

python3 - "$WORK/render.wav" "$WORK/capture.raw" <<'EOF'
import array, math, sys, wave

def load_wav(path):
    w = wave.open(path)
    return array.array('h', w.readframes(w.getnframes()))

def load_raw(path):
    a = array.array('h')
    with open(path, 'rb') as f:
        data = f.read()
    a.frombytes(data[: len(data) // 4 * 4])
    return a

def loud(a, i, threshold=64):
    return abs(a[2 * i]) > threshold or abs(a[2 * i + 1]) > threshold

def first_loud(a):
    return next((i for i in range(len(a) // 2) if loud(a, i)), None)

def last_loud(a):
    return next((i for i in range(len(a) // 2 - 1, -1, -1) if loud(a, i)), None)

def rms(a):
    return math.sqrt(sum(v * v for v in a) / len(a)) if len(a) else 0.0

rate = 44000.0
wav = load_wav(sys.argv[1])
cap = load_raw(sys.argv[2])
w0 = first_loud(wav)
c0 = first_loud(cap)
if w0 is None:
    print("pulse_check: FAIL, the render is silent")
    sys.exit(1)
if c0 is None:
    print("pulse_check: FAIL, the capture is silent")
    sys.exit(1)
# The song runs from its first sound to the end of the render (a quiet end
# is part of it); the capture from its first sound to its last, which may be
# the first milliseconds of the song starting over as playback stops.
wav_song = wav[2 * w0:]
wav_frames = len(wav_song) // 2
cap_frames = last_loud(cap) - c0 + 1
cap_song = cap[2 * c0: 2 * c0 + len(wav_song)]
same = sum(1 for x, y in zip(cap_song, wav_song) if x == y)
print("render : %.3f s from the first sound, peak %5d, rms %8.1f"
      % (wav_frames / rate, max(map(abs, wav_song)), rms(wav_song)))
print("capture: %.3f s from the first sound to the last, peak %5d, rms %8.1f over the render's length"
      % (cap_frames / rate, max(map(abs, cap_song)), rms(cap_song)))
length_diff = (cap_frames - wav_frames) / rate
level_db = 20 * math.log10(rms(cap_song) / rms(wav_song)) if rms(cap_song) > 0 else -999.0
print("difference: length %+.3f s, level %+.2f dB, %.1f %% of the samples identical once aligned"
      % (length_diff, level_db, 100.0 * same / len(wav_song)))
if abs(length_diff) > 0.25 or abs(level_db) > 1.0:
    print("pulse_check: FAIL, the capture does not match the render")
    sys.exit(1)
print("pulse_check: the capture matches the render")
EOF
