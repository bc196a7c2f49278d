#!/bin/bash
# run_intro.sh SCENARIO INVTRO -- runs the intro under X and answers its
# dialog and boxes the way a user would; exits 0 when it behaved.
#   cancel      Escape in the dialog: exit 0, no window
#   windowed    "Windowed": a 640 x 480 window with the program's title, then
#               Escape (or the show's own end): exit 0
#   fullscreen  Return ("Fullscreen") on a 640 x 480 screen: the window fills
#               the screen; Escape: exit 0
#   no-sound    no audio device: "Could not initialize sound system!", Return
#               dismisses it, exit 1 through the normal teardown
#   escape      "Windowed", the show runs for 10 s, Escape: exit 0
#   close       "Windowed", the show runs for 10 s, the window is closed: exit 0
#   full-show   "Fullscreen" on a 640 x 480 screen; the show plays to its own
#               end (order 17, row 95: about 136 s) and exits 0 by itself
#   fullscreen-yes, fullscreen-no
#               on a screen without a 640 x 480 mode (a private 800 x 600
#               Xvfb), "Fullscreen" asks whether to go on windowed: Yes opens
#               the window; No says "Program Will Now Close." and exits 0
set -u
scenario="$1"
invtro="$2"
close_window="${3:-}"
title="Korvan 10 Invtro (Vorlane)"

if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null || ! command -v xwininfo >/dev/null; then
    echo "needs an X display, xdotool and xwininfo"; exit 77
fi

log="$(mktemp)"
XVFB_PID=""
trap 'rm -f "$log"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null' EXIT

case "$scenario" in
fullscreen-yes|fullscreen-no)
    command -v Xvfb >/dev/null || { echo "needs Xvfb"; exit 77; }
    source "$(dirname "$0")/../../scripts/xvfb.sh"
    start_xvfb 800x600 150 190 || { echo "FAIL ($scenario): no private X server"; exit 1; }
    ;;
esac

# Prints the id and geometry of top-level windows whose caption is $1.
windows_named() {
    xwininfo -root -tree 2>/dev/null | grep -F "\"$1\"" | awk '{print $1, $(NF-1)}'
}

# Waits until a window captioned $1 with a size other than $2 (the dialog's
# or the box's, or "" for any) exists; prints its id.
wait_window() {
    local name="$1" seconds="$2" geometry="${3:-}"
    local end=$((SECONDS + seconds))
    while [ $SECONDS -lt $end ]; do
        local line
        line="$(windows_named "$name" | { if [ -n "$geometry" ]; then grep -F " $geometry"; else cat; fi; } | head -1)"
        if [ -n "$line" ]; then echo "${line%% *}"; return 0; fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}

wait_exit() {
    local seconds="$1" end=$((SECONDS + $1))
    while [ $SECONDS -lt $end ]; do
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; code=$?; pid=""; return 0; }
        sleep 0.05
    done
    return 1
}

fail() { echo "FAIL ($scenario): $*"; echo "--- program output:"; cat "$log"; exit 1; }

case "$scenario" in
    no-sound) env -u SDL_AUDIODRIVER -u PULSE_SERVER XDG_RUNTIME_DIR=/nonexistent "$invtro" >"$log" 2>&1 & ;;
    *) SDL_AUDIODRIVER=dummy "$invtro" >"$log" 2>&1 & ;;
esac
pid=$!

dialog="$(wait_window "$title" 10)" || fail "no display-mode dialog appeared"
dialog_geometry="$(windows_named "$title" | head -1 | awk '{print $2}')"
sleep 0.3  # let the dialog map and take input

case "$scenario" in
cancel)
    xdotool key --window "$dialog" Escape
    wait_exit 10 || fail "still running after Escape in the dialog"
    [ "$code" -eq 0 ] || fail "exit code $code"
    ;;
windowed|no-sound)
    # The buttons are laid out left to right: Fullscreen, Windowed, Cancel.
    width="${dialog_geometry%%x*}"
    height="${dialog_geometry#*x}"; height="${height%%+*}"
    xdotool mousemove --window "$dialog" $((width / 2)) $((height - 27)) click 1
    if [ "$scenario" = no-sound ]; then
        box="$(wait_window "Initialization Error" 20)" || fail "no sound-system message box"
        grep -q "Could not initialize sound system!" "$log" || fail "wrong message"
        sleep 0.3
        xdotool key --window "$box" Return
        wait_exit 20 || fail "still running after the box was dismissed"
        [ "$code" -eq 1 ] || fail "exit code $code (expected 1 after a failed stage)"
    else
        window="$(wait_window "$title" 20 640x480)" || {
            wait_exit 1; fail "no 640 x 480 window titled '$title' (exit code ${code:-none})"; }
        sleep 1
        if kill -0 "$pid" 2>/dev/null; then xdotool key --window "$window" Escape; fi
        wait_exit 20 || fail "still running after Escape"
        [ "$code" -eq 0 ] || fail "exit code $code"
    fi
    ;;
escape|close)
    width="${dialog_geometry%%x*}"
    height="${dialog_geometry#*x}"; height="${height%%+*}"
    xdotool mousemove --window "$dialog" $((width / 2)) $((height - 27)) click 1
    window="$(wait_window "$title" 20 640x480)" || {
        wait_exit 1; fail "no 640 x 480 window (exit code ${code:-none})"; }
    sleep 10
    kill -0 "$pid" 2>/dev/null || fail "ended before it was asked to"
    if [ "$scenario" = escape ]; then
        xdotool key --window "$window" Escape
    else
        "$close_window" "$window" || fail "could not send the close request"
    fi
    wait_exit 20 || fail "still running 20 s after it was asked to end"
    [ "$code" -eq 0 ] || fail "exit code $code"
    ;;
full-show)
    screen="$(xwininfo -root | awk '/geometry/ {print $2}')"
    [ "${screen%%+*}" = 640x480 ] || { echo "needs a 640x480 screen (have $screen)"; exit 77; }
    start=$SECONDS
    xdotool key --window "$dialog" Return
    wait_window "$title" 20 640x480+0+0 >/dev/null || { wait_exit 1; fail "no full-screen window (exit code ${code:-none})"; }
    # The song reaches order 17, row 95 after 136.3 s; the dummy audio
    # device runs roughly, not exactly, at real time.
    wait_exit 280 || fail "still running after 280 s"
    elapsed=$((SECONDS - start))
    [ "$code" -eq 0 ] || fail "exit code $code"
    [ "$elapsed" -ge 120 ] || fail "ended after only $elapsed s"
    echo "the show ended by itself after $elapsed s"
    ;;
fullscreen)
    screen="$(xwininfo -root | awk '/geometry/ {print $2}')"
    [ "${screen%%+*}" = 640x480 ] || { echo "needs a 640x480 screen (have $screen)"; exit 77; }
    xdotool key --window "$dialog" Return
    window="$(wait_window "$title" 20 640x480+0+0)" || {
        wait_exit 1; fail "no full-screen window (exit code ${code:-none})"; }
    sleep 1
    if kill -0 "$pid" 2>/dev/null; then xdotool key --window "$window" Escape; fi
    wait_exit 20 || fail "still running after Escape"
    [ "$code" -eq 0 ] || fail "exit code $code"
    ;;
fullscreen-yes|fullscreen-no)
    xdotool key --window "$dialog" Return
    question="$(wait_window "Tesk GL" 20)" || fail "no question about the refused full-screen mode"
    grep -q "The Requested Fullscreen Mode Is Not Supported By" "$log" || fail "wrong question"
    sleep 0.3
    if [ "$scenario" = fullscreen-yes ]; then
        xdotool key --window "$question" Return
        window="$(wait_window "$title" 20 640x480)" || {
            wait_exit 1; fail "no windowed window after Yes (exit code ${code:-none})"; }
        sleep 1
        if kill -0 "$pid" 2>/dev/null; then xdotool key --window "$window" Escape; fi
    else
        xdotool key --window "$question" Escape
        box="$(wait_window "ERROR" 20)" || fail "no 'Program Will Now Close.' box"
        grep -q "Program Will Now Close." "$log" || fail "wrong message"
        sleep 0.3
        xdotool key --window "$box" Return
    fi
    wait_exit 20 || fail "still running at the end"
    [ "$code" -eq 0 ] || fail "exit code $code"
    ;;
*) echo "unknown scenario $scenario"; exit 2 ;;
esac
[ -s "$log" ] && { echo "--- program output:"; cat "$log"; }
echo "ok: $scenario"
