#!/bin/bash
# full_run.sh [BUILD] [OUT] -- runs the whole intro as a user would, on a
# private 640 x 480 X server with a private PulseAudio null sink: answers the
# dialog with Return (full screen), records what the sink plays, takes a
# screenshot every few seconds, and reports the exit code and the run time.
# Needs Xvfb, xdotool, xwininfo, pulseaudio, pactl, pacat, parec, sox and
# ImageMagick's import.
set -u
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
OUT="${2:-$ROOT/out/full_run}"
EVERY="${EVERY:-6}"
mkdir -p "$OUT"
WORK="$(mktemp -d)"
title="Korvan 10 Invtro (Vorlane)"

cleanup() {
    [ -n "${REC_PID:-}" ] && kill "$REC_PID" 2>/dev/null
    stop_pulse
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

source "$ROOT/scripts/xvfb.sh"
source "$ROOT/scripts/pulse.sh"
start_xvfb 640x480 60 89 || { echo "no private X server"; exit 1; }

start_pulse_sink "$WORK" intro || { echo "pulseaudio did not start"; exit 1; }
parec -d intro.monitor --rate=44000 --channels=2 --format=s16le >"$OUT/capture.raw" &
REC_PID=$!
sleep 1

cd "$BUILD" || exit 1
start=$(date +%s.%N)
SDL_AUDIODRIVER=pulseaudio ./invtro >"$OUT/program.log" 2>&1 &
pid=$!
for _ in $(seq 1 200); do
    dialog="$(xwininfo -root -tree | grep -F "\"$title\"" | awk '{print $1}' | head -1)"
    [ -n "$dialog" ] && break
    sleep 0.05
done
sleep 0.5
import -window root "$OUT/shot-dialog.png" 2>/dev/null
xdotool key --window "$dialog" Return
shot=0
while kill -0 "$pid" 2>/dev/null; do
    sleep 0.5
    now=$(date +%s.%N)
    t=$(printf '%.0f' "$(echo "$now - $start" | bc)")
    if [ "$t" -ge $((shot * EVERY)) ]; then
        import -window root "$OUT/$(printf 'shot-%03ds.png' "$t")" 2>/dev/null
        shot=$((shot + 1))
    fi
done
wait "$pid"
code=$?
end=$(date +%s.%N)
sleep 0.5
kill "$REC_PID" 2>/dev/null
REC_PID=""
echo "exit code $code after $(echo "$end - $start" | bc) s"
sox -t raw -r 44000 -e signed -b 16 -c 2 "$OUT/capture.raw" -n stat 2>&1 | grep -E "Length|Maximum amplitude|RMS     amplitude"
echo "screenshots and capture in $OUT"
