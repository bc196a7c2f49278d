#!/bin/bash
# run_intro.sh SCENARIO INVTRO CLOSE_WINDOW WINDOW_SHOT TIMELINE [SHOT_FOLDER] -- runs
# the intro under X, answers its dialog and boxes the way a person would, and
# exits 0 when it behaved as the scenario's row of the table below says.
#
# The display-mode dialog and the message boxes are told from the show
# window (which has the same caption as the dialog) by what only they have:
# the window type _NET_WM_DIALOG and their own size; the show window is the
# 640 x 480 window of normal type. So no scenario passes without the dialog.
set -u
scenario="$1"
invtro="$2"
close_window="$3"
window_shot="$4"
timeline="$5"
shots="${6:-.}"
title="Korvan 10 Invtro (Vorlane)"
question_text=$'The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?'

# scenario | screen | what is done in the dialog | what follows | exit code
#   screen: "any" (the test display), 640x480, or 800x600 (a private Xvfb
#   without a 640 x 480 mode, where full screen is refused: there a show
#   window without the "Tesk GL" question proves the answer was windowed)
#   dialog: key:KEY (xdotool names), click:CONTROL (its caption), shot (the
#   dialog's pixels checked against what the program paints, and saved)
#   follows: show:windowed / show:fullscreen (the show window appears so),
#   box:CAPTION:KEY (a message box appears and gets KEY; "_" stands for a
#   space in the caption), shot:question,
#   shot:no-sound (the box's pixels checked and saved), key:KEY (tapped in the
#   show window), run:SECONDS (the show keeps running), close (the close box of
#   the show window), end (the show ends by itself when the song reaches the
#   end of the timeline)
table() {
    cat <<'EOF'
cancel         | any     | shot key:Escape                                                | -                                                    | 0
cancel-click   | any     | click:Cancel                                                   | -                                                    | 0
windowed       | 800x600 | click:Windowed click:GO!                                       | show:windowed key:Escape                             | 0
keyboard       | 800x600 | key:Tab key:Tab key:Down key:shift+Tab key:shift+Tab key:space | show:windowed key:Escape                             | 0
fullscreen     | 640x480 | key:Return                                                     | show:fullscreen key:Escape                           | 0
fullscreen-yes | 800x600 | key:Return                                                     | shot:question box:Tesk_GL:Return key:Escape          | 0
fullscreen-no  | 800x600 | key:Return                                                     | box:Tesk_GL:Escape box:ERROR:Return                  | 0
no-sound       | 800x600 | click:Windowed click:GO!                                       | shot:no-sound box:Initialization_Error:Return        | 1
escape         | 800x600 | click:Windowed click:GO!                                       | show:windowed run:10 key:Escape                      | 0
close          | 800x600 | click:Windowed click:GO!                                       | show:windowed run:10 close                           | 0
full-show      | 640x480 | key:Return                                                     | show:fullscreen end                                  | 0
EOF
}

row="$(table | awk -F'|' -v s="$scenario" '{n = $1; gsub(/ /, "", n); if (n == s) print}')"
[ -n "$row" ] || { echo "unknown scenario $scenario"; exit 2; }
field() { echo "$row" | awk -F'|' -v k="$1" '{v = $k; sub(/^ +/, "", v); sub(/ +$/, "", v); print v}'; }
screen_needed="$(field 2)"
dialog_steps="$(field 3)"
follow_steps="$(field 4)"
expected_code="$(field 5)"

for tool in xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "needs an X display"; exit 77; }

log="$(mktemp)"
pid=""
XVFB_PID=""
# The private X server is waited for: the next scenario must not find it
# still answering on a number it gave up.
trap 'rm -f "$log"; [ -n "$pid" ] && kill "$pid" 2>/dev/null
      [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null' EXIT

case "$screen_needed" in
800x600)
    command -v Xvfb >/dev/null || { echo "needs Xvfb"; exit 77; }
    source "$(dirname "$0")/../../scripts/xvfb.sh"
    start_xvfb 800x600 150 190 || { echo "FAIL ($scenario): no private X server"; exit 1; }
    ;;
640x480)
    screen="$(xwininfo -root | awk '/geometry/ {print $2}')"
    [ "${screen%%+*}" = 640x480 ] || { echo "needs a 640x480 screen (have $screen)"; exit 77; }
    ;;
esac

fail() { echo "FAIL ($scenario): $*"; echo "--- program output:"; cat "$log"; exit 1; }

source "$(dirname "$0")/../../scripts/x11_windows.sh"

is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }

# wait_for KIND CAPTION SECONDS: waits until a viewable window of KIND
# (dialog, or show: the 640 x 480 window of normal type) captioned CAPTION
# exists; prints its id.
wait_for() {
    local kind="$1" name="$2" end=$((SECONDS + $3)) id size
    while [ $SECONDS -lt $end ]; do
        while read -r id size; do
            [ -n "$id" ] || continue
            if [ "$kind" = dialog ]; then is_dialog "$id" || continue
            else { [ "$size" = 640x480 ] && ! is_dialog "$id"; } || continue; fi
            is_viewable "$id" || continue
            echo "$id"
            return 0
        done < <(windows_named "$name")
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# Types a key into window $1 as a person would: real input (XTEST) with the
# pointer over the window, which has the keyboard while no window manager
# runs. (Events sent to a window directly lose their key release when the
# key closes it, and SDL then holds the key down for ever.)
send_key() {
    xdotool mousemove --window "$1" 4 4 2>/dev/null || return 0
    xdotool key "$2"
}

case "$scenario" in
    no-sound) env -u SDL_AUDIODRIVER -u PULSE_SERVER XDG_RUNTIME_DIR=/nonexistent "$invtro" >"$log" 2>&1 & ;;
    *) SDL_AUDIODRIVER=dummy "$invtro" >"$log" 2>&1 & ;;
esac
pid=$!
start=$SECONDS

dialog="$(wait_for dialog "$title" 10)" || fail "no display-mode dialog appeared"
expected_size="$("$window_shot" --layout | awk '$1 == "size" {print $2}')"
size="$(windows_named "$title" | awk -v id="$dialog" '$1 == id {print $2}')"
[ "$size" = "$expected_size" ] || fail "the dialog is $size, not $expected_size"
for step in $dialog_steps; do
    case "$step" in
    shot)
        "$window_shot" "$dialog" "$shots/dialog.png" dialog || fail "the dialog does not show its picture and controls" ;;
    key:*) send_key "$dialog" "${step#key:}" ;;
    click:*)
        at="$("$window_shot" --layout | awk -v c="${step#click:}" '$1 == c {print $2, $3}')"
        [ -n "$at" ] || fail "no control ${step#click:}"
        # shellcheck disable=SC2086
        xdotool mousemove --window "$dialog" $at click 1 2>/dev/null || true ;;
    esac
done

show=""
for step in $follow_steps; do
    step="${step//_/ }"  # captions with spaces are written with underscores
    case "$step" in
    -) ;;
    show:*)
        show="$(wait_for show "$title" 20)" || { wait_exit 1; fail "no 640 x 480 show window (exit code ${code:-none})"; }
        if [ "${step#show:}" = fullscreen ]; then
            xwininfo -id "$show" | grep -q 'Absolute upper-left X:  0' || fail "the show window does not cover the screen"
        else
            # On a screen without a 640 x 480 mode, a full-screen answer
            # would have brought the "Tesk GL" question instead.
            [ -z "$(windows_named "Tesk GL")" ] || fail "full screen was asked for, not windowed"
        fi ;;
    shot:question|shot:no-sound)
        if [ "$step" = shot:question ]; then
            box="$(wait_for dialog "Tesk GL" 20)" || fail "no 'Tesk GL' question"
            "$window_shot" "$box" "$shots/question.png" box "Tesk GL" "$question_text" exclamation question ||
                fail "the question box does not show what the program paints"
        else
            box="$(wait_for dialog "Initialization Error" 20)" || fail "no 'Initialization Error' box"
            "$window_shot" "$box" "$shots/no-sound.png" box "Initialization Error" \
                "Could not initialize sound system!" exclamation message || fail "the box does not show what the program paints"
        fi ;;
    box:*)
        rest="${step#box:}"
        caption="${rest%:*}"
        box="$(wait_for dialog "$caption" 20)" || fail "no '$caption' box"
        send_key "$box" "${rest##*:}"
        if [ "$scenario" = fullscreen-yes ]; then
            show="$(wait_for show "$title" 20)" || fail "no show window after Yes"
        fi ;;
    key:*)
        # A tap: the program latches a press until its loop has looked at
        # it, even when the release comes within the same busy pass.
        [ -n "$show" ] || fail "no show window for ${step}"
        if kill -0 "$pid" 2>/dev/null; then
            xdotool mousemove --window "$show" 4 4 2>/dev/null
            xdotool key "${step#key:}"
            wait_exit 20 || fail "still running 20 s after the ${step#key:} tap"
        fi ;;
    run:*)
        sleep "${step#run:}"
        kill -0 "$pid" 2>/dev/null || fail "ended before it was asked to" ;;
    close)
        "$close_window" "$show" || fail "could not send the close request" ;;
    end)
        # The song reaches the show's end after its audio time; the dummy
        # audio device runs roughly, not exactly, at real time (up to 14 %
        # fast), and loading takes a while on a busy machine.
        show_s=$(( $("$timeline" | python3 -c 'import json, sys; print(json.load(sys.stdin)["showEnd"]["audioMs"])') / 1000 ))
        wait_exit $((show_s * 2)) || fail "still running after $((show_s * 2)) s"
        [ $((SECONDS - start)) -ge $((show_s * 85 / 100)) ] || fail "ended after only $((SECONDS - start)) s"
        echo "the show ended by itself after $((SECONDS - start)) s (the song: $show_s s)" ;;
    *) fail "unknown step $step" ;;
    esac
done

if [ -n "$pid" ]; then wait_exit 20 || fail "still running 20 s after the last step"; fi
[ "$code" -eq "$expected_code" ] || fail "exit code $code (expected $expected_code)"
case "$scenario" in
no-sound) grep -q "Could not initialize sound system!" "$log" || fail "the message is missing on stderr" ;;
fullscreen-yes|fullscreen-no)
    grep -q "The Requested Fullscreen Mode Is Not Supported By" "$log" || fail "the question is missing on stderr" ;;
esac
[ "$scenario" = fullscreen-no ] && { grep -q "Program Will Now Close." "$log" || fail "no 'Program Will Now Close.'"; }
[ -s "$log" ] && { echo "--- program output:"; cat "$log"; }
echo "ok: $scenario"
