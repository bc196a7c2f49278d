#!/bin/bash
# compare_players.sh MIXER_BENCH XMRENDER -- renders the crafted behaviour
# songs with our renderer and with the two black-box players of the test
# packages (openmpt123, xmp), and prints each render's level per band of 8
# rows (0.96 s) in dB against its loudest band, and the rate of its rising
# zero crossings in Hz (the pitch of a tone, some kHz for noise). Levels,
# not samples: the players differ in gain, ramps and interpolation.
set -eu
BENCH="$1"
XMRENDER="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
"$BENCH" --write "$WORK" >"$WORK/list"
for name in one_point_envelope low_volume delayed_key_off note_cut_0 tremor_empty_memory padded_pattern_header \
    odd_16bit_length odd_16bit_length_last padded_packed_pattern; do
    xm="$WORK/$name.xm"
    grep "/$name.xm:" "$WORK/list" | sed 's/^[^:]*: /  /' | sed "s/^/$name\n/" | head -2
    "$XMRENDER" "$xm" "$WORK/$name.ours.wav" >/dev/null 2>&1 || echo "  xmrender failed"
    openmpt123 -q --render --samplerate 44000 --no-float --filter 2 --dither 0 --force "$xm" >/dev/null 2>&1 &&
        mv "$xm.wav" "$WORK/$name.openmpt.wav" || echo "  openmpt123 failed"
    xmp -q -f 44000 -i linear -o "$WORK/$name.xmp.wav" "$xm" >/dev/null 2>&1 || echo "  xmp failed"
    python3 - "$WORK/$name" <<'PY'
import array, math, sys, wave
base = sys.argv[1]
band = 0.96
skip = 0.05  # ramps and short delays at a band's start
for player in ("ours", "openmpt", "xmp"):
    try:
        w = wave.open(f"{base}.{player}.wav")
    except (OSError, EOFError, wave.Error):
        print(f"  {player:8s} no render")
        continue
    rate, ch = w.getframerate(), w.getnchannels()
    data = array.array("h", w.readframes(w.getnframes()))
    frames = len(data) // ch
    levels = []
    pitches = []
    b = 0
    while (b + 1) * band * rate <= frames + 0.02 * rate:
        lo = int((b * band + skip) * rate)
        hi = min(frames, int((b + 1) * band * rate))
        acc = sum(float(v) * v for v in data[lo * ch:hi * ch])
        n = max(1, (hi - lo) * ch)
        levels.append(math.sqrt(acc / n))
        left = data[lo * ch:hi * ch:ch]
        rising = sum(1 for i in range(1, len(left)) if left[i - 1] < 0 <= left[i])
        pitches.append(rising * rate / max(1, len(left)))
        b += 1
    top = max(levels) if levels else 0
    cells = []
    for v in levels:
        cells.append("  -inf" if v < 1e-9 or top == 0 else f"{20 * math.log10(v / top):6.1f}")
    print(f"  {player:8s} dB " + " ".join(cells))
    print(f"  {'':8s} Hz " + " ".join(f"{p:6.0f}" for p in pitches))
PY
done
