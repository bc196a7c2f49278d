#!/bin/bash
# xmrender_test.sh XMRENDER XMGEN -- xmrender's arguments, its refusals of
# files it cannot load, and what it renders from a small generated song.
set -u
XMRENDER="$1"
XMGEN="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect CODE PATTERN ARGS...: exit code and a line of stderr.
expect() {
    local code="$1" pattern="$2"
    shift 2
    "$XMRENDER" "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    [ "$got" -eq "$code" ] || fail "xmrender $* exited $got, wanted $code"
    grep -q -- "$pattern" "$WORK/err" || fail "xmrender $*: no '$pattern' in: $(cat "$WORK/err")"
}

# Arguments.
expect 2 "give a song and an output file"
expect 2 "give a song and an output file" only-one.xm
expect 2 "unknown option --loud" --loud a.xm b.wav
expect 2 "needs a number" --seconds
expect 2 "needs a number" --seconds -3 a.xm b.wav
expect 2 "needs a number" --seconds 2x a.xm b.wav
expect 2 "takes one song" --play a.xm b.wav
expect 2 "is for rendering" --play --positions a.xm

# Files it cannot load: a clear message and exit code 1, no WAV left over
# as a success.
expect 1 "cannot open" "$WORK/missing.xm" "$WORK/o.wav"
: >"$WORK/empty.xm"
expect 1 "not an XM song" "$WORK/empty.xm" "$WORK/o.wav"
head -c 5000 /dev/urandom >"$WORK/noise.xm"
expect 1 "not an XM song" "$WORK/noise.xm" "$WORK/o.wav"
printf 'Extended Module: but nothing after it' >"$WORK/stub.xm"
"$XMRENDER" "$WORK/stub.xm" "$WORK/o.wav" >/dev/null 2>&1
code=$?
[ "$code" -eq 0 ] || [ "$code" -eq 1 ] || fail "a truncated header ended with code $code (crash?)"

# A song of 4 orders x 16 rows at speed 3, 125 BPM: 192 ticks of one 20 ms
# block each, then it returns to order 0.
"$XMGEN" "$WORK/song.xm" 6 4 16 3 125 || fail "xmgen"
if "$XMRENDER" --positions "$WORK/song.xm" "$WORK/song.wav" >"$WORK/pos" 2>"$WORK/err"; then
    lines=$(wc -l <"$WORK/pos")
    [ "$lines" -eq 192 ] || fail "--positions printed $lines lines, wanted 192"
    [ "$(head -n 1 "$WORK/pos")" = "0 0 0 19" ] || fail "first block: $(head -n 1 "$WORK/pos")"
    [ "$(tail -n 1 "$WORK/pos")" = "191 3 15 3648" ] || fail "last block: $(tail -n 1 "$WORK/pos")"
    # Row r of order o lasts blocks 3r..3r+2 of that order; its record is
    # the row after each block.
    [ "$(sed -n 4p "$WORK/pos")" = "3 0 1 76" ] || fail "block 3: $(sed -n 4p "$WORK/pos")"
    size=$(stat -c %s "$WORK/song.wav")
    [ "$size" -eq $((44 + 192 * 880 * 4)) ] || fail "WAV of $size bytes, wanted $((44 + 192 * 880 * 4))"
    python3 - "$WORK/song.wav" <<'EOF' || fail "the WAV is not 44 kHz 16-bit stereo with sound in it"
import sys, wave, array
w = wave.open(sys.argv[1])
assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 44000), w.getparams()
a = array.array('h', w.readframes(w.getnframes()))
peak = max(abs(v) for v in a)
assert 1000 < peak <= 32767, peak
EOF
else
    fail "rendering a generated song: $(cat "$WORK/err")"
fi

# --seconds renders that much even past the loop.
if "$XMRENDER" --seconds 5 "$WORK/song.xm" "$WORK/five.wav" 2>"$WORK/err"; then
    size=$(stat -c %s "$WORK/five.wav")
    [ "$size" -eq $((44 + 250 * 880 * 4)) ] || fail "5 s WAV of $size bytes"
else
    fail "--seconds 5: $(cat "$WORK/err")"
fi

# Rendering links no audio system; --play hands the song to xmplay beside it
# (SDL's dummy driver: no sound card needed).
if ldd "$XMRENDER" | grep -qi sdl; then
    fail "xmrender links SDL: $(ldd "$XMRENDER" | grep -i sdl)"
fi
if SDL_AUDIODRIVER=dummy "$XMRENDER" --play --seconds 0.2 "$WORK/song.xm" >"$WORK/out" 2>"$WORK/err"; then
    grep -q "xmplay: played" "$WORK/err" || fail "--play: no 'xmplay: played' in: $(cat "$WORK/err")"
else
    fail "--play: $(cat "$WORK/err")"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "xmrender: all checks passed"
