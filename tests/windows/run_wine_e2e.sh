#!/bin/bash
# run_wine_e2e.sh SCENARIO INVTRO.EXE SHOTS_DIR [TIMELINE.json]
#
# One end-to-end run of the Windows program under Wine, on the X display in
# DISPLAY (a private Xvfb) with the Wine prefix in WINEPREFIX, driven with
# xdotool. Wine's exit code is checked together with the program's own
# evidence: its windows, its stderr, the sound it sent to the sink.
#   dialog        the display-mode dialog shows its picture; Escape exits 0
#   windowed      "Windowed" + "GO!": the 640 x 480 window, 10 s of show with
#                 sound reaching a PulseAudio null sink, Escape exits 0
#   alt-f4        the show window closed with Alt+F4 exits 0
#   fullscreen-yes, fullscreen-no
#                 "Fullscreen" + "GO!" where the mode cannot change (Xvfb
#                 has one screen size): the "Tesk GL" question; Yes shows
#                 the show in a window, No says the program will close and
#                 it exits 0
#   no-sound      no audio server: "Could not initialize sound system!"
#   full-show     the whole show to its own end, exit 0: the sound lasts the
#                 song's length (TIMELINE.json, from invtro-timeline) and the
#                 program ends soon after the song reaches its end
set -u
scenario="$1"
exe="$2"
shots="$3"
here="$(cd "$(dirname "$0")" && pwd)"
shots="$(mkdir -p "$shots" && cd "$shots" && pwd)"
src="$here/../../src"
title="Korvan 10 Invtro (Vorlane)"
work="$(mktemp -d)"
log="$work/stderr.txt"
# The program reads Data/ from the current directory: the build folder's.
cd "$(dirname "$exe")" || exit 2
exe="./$(basename "$exe")"
pid=""
rec_pid=""
pulse_up=""

cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null
    [ -n "$pulse_up" ] && stop_pulse
    rm -rf "$work"
}
trap cleanup EXIT

source "$here/../../scripts/x11_windows.sh"
source "$here/../../scripts/pulse.sh"

# To stderr: fail may run inside $(...).
fail() {
    {
        echo "FAIL (wine $scenario): $*"
        echo "--- program output:"
        grep -v '^ALSA lib' "$log"
    } >&2
    exit 1
}

# wait_for CAPTION SIZE|any SECONDS: prints the id of a viewable window
# captioned CAPTION (of size SIZE, or not 640x480 for "dialog").
wait_for() {
    local name="$1" want="$2" end=$((SECONDS + $3)) id size
    while [ $SECONDS -lt $end ]; do
        while read -r id size; do
            [ -n "$id" ] || continue
            case "$want" in
                dialog) [ "$size" != 640x480 ] || continue ;;
                any) ;;
                *) [ "$size" = "$want" ] || continue ;;
            esac
            is_viewable "$id" || continue
            echo "$id"
            return 0
        done < <(windows_named "$name")
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Real input (XTEST) to a window given the X input focus first: Wine
# ignores the focus that merely follows the pointer, which is all a display
# without a window manager gives. The key is held for a while: the show
# looks at the keys once per frame, and a software-rendered frame is slow.
send_key() {
    xdotool windowfocus "$1" && sleep 0.3 && xdotool mousemove --window "$1" 20 20 || return 1
    xdotool keydown "$2"
    sleep 1
    xdotool keyup "$2" 2>/dev/null
    return 0
}

# click WINDOW X Y: a left click at a point of the window.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

shot() { import -window "$1" -depth 8 "ppm:$work/$2.ppm" && convert "$work/$2.ppm" "$shots/$2.png"; }

start_pulse() {
    pulse_up=1
    start_pulse_sink "$work" invtro_wine || fail "pulseaudio did not start: $(cat "$work/pulse.log")"
    parec -d invtro_wine.monitor --rate=44000 --channels=2 --format=s16le >"$work/capture.raw" &
    rec_pid=$!
    # The recording's first sample, on the wall clock: sound and exit times
    # are read against it.
    recording_started=$(now)
}

# click_control DIALOG ID: clicks the dialog's control ID (its name in
# src/platform/ui/dialog_model.h) at the same place of it in the dialog's
# own pixels, whatever the system's dialog font: from the template in dialog
# units (cmake/win32_resources.py --controls).
click_control() {
    local dialog="$1" id="$2" w h units_w units_h kind x y cw ch
    read -r w h < <(xwininfo -id "$dialog" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
    read -r units_w units_h < <(python3 "$here/../../cmake/win32_resources.py" --controls "$src" |
        awk '$1 == "dialog" {print $2, $3}')
    read -r kind x y cw ch < <(python3 "$here/../../cmake/win32_resources.py" --controls "$src" |
        awk -v id="$id" '$1 == id {print $2, $3, $4, $5, $6}')
    [ -n "$kind" ] || fail "the dialog template has no control $id"
    # A radio button is clicked on its circle, a push button in its middle.
    local px=$((x + cw / 2))
    [ "$kind" = Radio ] && px=$((x + 5))
    click "$dialog" $((w * px / units_w)) $((h * (y + ch / 2) / units_h))
}

# choose_mode ID: the radio button ID (kIdWindowed, kIdFullscreen), then GO!.
choose_mode() {
    local dialog
    dialog="$(wait_for "$title" dialog 60)" || fail "no display-mode dialog appeared"
    click_control "$dialog" "$1"
    sleep 0.5
    click_control "$dialog" kIdOk
    # Loading is timed from here: the window opens at once, then loads.
    now >"$work/go-clicked"
}

# Windowed + GO! in the dialog, then the show window's id.
start_windowed() {
    choose_mode kIdWindowed
    wait_for "$title" 640x480 60 || fail "no 640 x 480 window titled \"$title\" appeared"
}

now() { date +%s.%N; }

case "$scenario" in
    no-sound) env -u PULSE_SERVER XDG_RUNTIME_DIR=/nonexistent wine "$exe" >"$work/stdout.txt" 2>"$log" & ;;
    dialog) wine "$exe" >"$work/stdout.txt" 2>"$log" & ;;
    windowed|alt-f4|fullscreen-yes|fullscreen-no)
        start_pulse; wine "$exe" >"$work/stdout.txt" 2>"$log" & ;;
    full-show)
        # The show's length is measured against the sound the sink played,
        # and Wine's position is what the sink took. On a machine that other
        # jobs keep busy, Wine's thread that feeds the sound server runs
        # late, the server's stream runs dry and waits, and the show
        # stretches (measured at a load of 7 to 13 on two cores: 189 to
        # 257 s of sound, 40 to 68 s of it silence, for 136 s of song). A
        # deeper buffer at the server (300 ms instead of libpulse's default)
        # and, as root, both ahead of the other jobs keep most of the sound
        # path's delays out of the measurement (139 s with 3.6 s of silence
        # at a load of 5; wine_checks.py counts the sound without them).
        start_pulse
        [ "$(id -u)" -eq 0 ] && renice -n -10 -p "$(cat "$PULSE_RUNTIME_PATH/pid")" >/dev/null
        PULSE_LATENCY_MSEC=300 nice -n "$([ "$(id -u)" -eq 0 ] && echo -10 || echo 0)" \
            wine "$exe" >"$work/stdout.txt" 2>"$log" & ;;
    *) echo "unknown scenario $scenario"; exit 2 ;;
esac
pid=$!
start=$SECONDS
code=""

case "$scenario" in
    dialog)
        dialog="$(wait_for "$title" dialog 60)" || fail "no display-mode dialog appeared"
        sleep 1
        shot "$dialog" dialog
        python3 "$here/wine_checks.py" picture "$src" "$work/dialog.ppm" || fail "the dialog does not show its picture"
        send_key "$dialog" Escape
        wait_exit 30 || fail "the program did not end after Escape"
        [ "$code" = 0 ] || fail "exit code $code after Escape"
        [ -z "$(windows_named "$title")" ] || fail "a window is left after Escape"
        ! grep -q ':' <(grep -v '^ALSA lib' "$log") || fail "the program reported something"
        ;;
    windowed)
        show="$(start_windowed)" || exit 1
        sleep 10
        shot "$show" windowed-10s
        python3 "$here/wine_checks.py" scene "$work/windowed-10s.ppm" || fail "the window shows no drawn frame"
        send_key "$show" Escape
        wait_exit 30 || fail "the program did not end after Escape"
        kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=""
        [ "$code" = 0 ] || fail "exit code $code after Escape"
        [ -z "$(windows_named "$title")" ] || fail "a window is left after Escape"
        python3 "$here/wine_checks.py" level "$work/capture.raw" || fail "no sound reached the sink"
        grep -q 'Could not' "$log" && fail "the program reported an error"
        ;;
    no-sound)
        start_windowed >/dev/null || exit 1
        box="$(wait_for "Initialization Error" any 90)" || fail "no \"Initialization Error\" box appeared"
        grep -q 'Initialization Error: Could not initialize sound system!' "$log" ||
            fail "the box does not say \"Could not initialize sound system!\""
        shot "$box" no-sound
        send_key "$box" Return
        wait_exit 30 || fail "the program did not end after the box"
        [ -z "$(windows_named "$title")" ] || fail "a window is left after the box"
        echo "exit code after the sound failure: $code"
        ;;
    alt-f4)
        show="$(start_windowed)" || exit 1
        sleep 3
        xdotool windowfocus "$show" && sleep 0.3 && xdotool mousemove --window "$show" 20 20
        xdotool keydown alt && xdotool key F4 && xdotool keyup alt
        wait_exit 30 || fail "the program did not end after Alt+F4"
        [ "$code" = 0 ] || fail "exit code $code after Alt+F4"
        [ -z "$(windows_named "$title")" ] || fail "a window is left after Alt+F4"
        ;;
    fullscreen-yes|fullscreen-no)
        choose_mode kIdFullscreen
        box="$(wait_for "Tesk GL" any 60)" || fail "no \"Tesk GL\" question appeared"
        shot "$box" "$scenario-question"
        if [ "$scenario" = fullscreen-yes ]; then
            send_key "$box" Return
            show="$(wait_for "$title" 640x480 60)" || fail "no 640 x 480 window after Yes"
            # The opening fades in from one colour, which the check does not
            # take for a drawn frame; on a busy machine the fade can still be
            # on 8 s after Yes (seen: 15 colours), so it looks again later.
            for wait_s in 8 4 4 4; do
                sleep "$wait_s"
                shot "$show" fullscreen-yes-show
                python3 "$here/wine_checks.py" scene "$work/fullscreen-yes-show.ppm" && break
            done || fail "the window shows no drawn frame"
            send_key "$show" Escape
        else
            send_key "$box" n
            box="$(wait_for ERROR any 30)" || fail "no \"ERROR\" box after No"
            grep -q 'Program Will Now Close.' "$log" || fail "the box does not say \"Program Will Now Close.\""
            send_key "$box" Return
        fi
        wait_exit 30 || fail "the program did not end"
        [ "$code" = 0 ] || fail "exit code $code"
        [ -z "$(windows_named "$title")" ] || fail "a window is left"
        ;;
    full-show)
        timeline="${4:-}"
        [ -f "$timeline" ] || fail "full-show needs the timeline (invtro-timeline's JSON)"
        show="$(start_windowed)" || exit 1
        sleep 40
        shot "$show" full-show-40s
        python3 "$here/wine_checks.py" scene "$work/full-show-40s.ppm" || fail "the window shows no drawn frame at 40 s"
        wait_exit 400 || fail "the show did not end by itself"
        ended=$(now)
        sleep 1
        kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=""
        [ "$code" = 0 ] || fail "exit code $code at the end of the show"
        grep -q 'Could not' "$log" && fail "the program reported an error"
        python3 "$here/wine_checks.py" show "$work/capture.raw" "$timeline" "$recording_started" "$(cat "$work/go-clicked")" "$ended" ||
            fail "the sound does not match the show"
        ;;
esac
echo "PASS (wine $scenario) in $((SECONDS - start)) s"
