#!/usr/bin/env bash
# The program through the accessibility bus (AT-SPI), as a screen reader, a switch-access tool or
# a test robot meets it: the window named "billiards", the captions as labels, the table as a
# named image, the speed dial as a slider (value 60, range 0 to 100) and the logo as a link named
# by its hint. Setting the slider's value over the bus turns the dial on screen exactly as a drag
# to that position does, and clamps to the range; the link's action hands the maker's page to the
# browser once. From the keyboard, as a screen reader's user works it: the focus is on the dial
# from the start (a focus event and the focused state), Tab and Shift+Tab move it between the dial
# and the logo, an arrow's change of the dial is announced once, Enter on the logo opens the page
# once and the space bar only resets the table.
#
# Runs itself again inside a private session bus (dbus-run-session), on which the AT-SPI bus
# starts on demand; the program's bridge is switched on with QT_LINUX_ACCESSIBILITY_ALWAYS_ON, as
# a desktop with a screen reader switches it on. The tree read from the bus is written to
# atspi_tree.txt and to the log. X11 only: the Wayland setups report themselves as skipped.
#   tests/end_to_end/accessibility_test.sh PATH-TO-BILLIARDS

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Debian's own Python, which has pyatspi; another python3 earlier on the PATH may not.
ATSPI_PYTHON=/usr/bin/python3

if [[ -z "${E2E_IN_SESSION_BUS:-}" ]]; then
    missing=()
    command -v dbus-run-session >/dev/null 2>&1 || missing+=(dbus-run-session)
    [[ -x /usr/libexec/at-spi-bus-launcher ]] || missing+=("at-spi-bus-launcher (at-spi2-core)")
    "$ATSPI_PYTHON" -c 'import pyatspi' >/dev/null 2>&1 || missing+=("pyatspi (python3-pyatspi)")
    if ((${#missing[@]} > 0)); then
        echo "skipped: missing tools: ${missing[*]}"
        exit 77
    fi
    if [[ "${E2E_PLATFORM:-x11}" != x11 ]]; then
        echo "skipped: the accessibility bus is read on X11 only"
        exit 77
    fi
    E2E_IN_SESSION_BUS=1 exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$HERE/lib.sh"
e2e_setup "$@"

# The browser: Qt hands the address to xdg-open, which, outside a desktop session, runs $BROWSER
# with it. The stub writes one line per call: the number of arguments, then them.
BROWSER_CALLS="$PWD/browser_calls.txt"
rm -f "$BROWSER_CALLS" atspi_tree.txt
cat >"$RUNTIME/browser-stub" <<EOF
#!/bin/sh
printf '%d %s\n' "\$#" "\$*" >>"$BROWSER_CALLS"
EOF
chmod +x "$RUNTIME/browser-stub"
export BROWSER="$RUNTIME/browser-stub"
browser_calls() { [[ -r "$BROWSER_CALLS" ]] && wc -l <"$BROWSER_CALLS" || echo 0; }

# await_ready PID OUT ERR WHAT: waits until a watcher started in the background (PID) says
# "ready" on the first line of OUT; fails with what it wrote to ERR if it ends or does not start.
await_ready() {
    local deadline
    deadline="$(deadline_after_ms 10000)"
    until [[ "$(head -n 1 "$2" 2>/dev/null)" == ready ]]; do
        kill -0 "$1" 2>/dev/null || fail "the $4 ended: $(cat "$3")"
        (($(now_us) < deadline)) || fail "the $4 did not start: $(cat "$3")"
        sleep 0.05
    done
}

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Listening for focus events before the program starts: its first one comes when its window is
# activated, during start-up.
"$ATSPI_PYTHON" -B "$HERE/atspi_probe.py" watch-focus 0 $((120 * SCALE)) $$ >focus_events.txt \
    2>focus_watch.err &
FOCUS_WATCH_PID=$!
await_ready "$FOCUS_WATCH_PID" focus_events.txt focus_watch.err "focus watcher"

start_app

probe() { "$ATSPI_PYTHON" -B "$HERE/atspi_probe.py" "$1" "$APP_PID" "${@:2}"; }

log "the program on the accessibility bus"
probe wait $((10 * SCALE)) || fail "the program's window did not appear on the accessibility bus"
probe dump >atspi_tree.txt || fail "cannot read the program's tree from the accessibility bus"
while IFS= read -r line; do log "  $line"; done <atspi_tree.txt

# Each line that must be in the tree: role | name [| value ...] [| actions=...], indented by depth
# (the application, its window, the window's children).
expected=(
    "  frame | 'billiards'"
    "    image | 'billiards table'"
    "    label | 'mouse down on ball'"
    "    label | 'move mouse to draw  cue'"
    "    label | 'mouse up to move ball'"
    "    label | '<space> to STOP / RESET'"
    "    label | 'speed'"
    "    link | 'goto website' | actions=Press"
    "    slider | 'speed' | value=60 min=0 max=100"
)
for want in "${expected[@]}"; do
    if grep -qF -- "$want" atspi_tree.txt; then
        log "  ok: $want"
    else
        note_error "the tree has no line beginning '$want'"
    fi
done
# The signs beside the dial only say which way is faster: left out for a listener.
for sign in "+" "-"; do
    ! grep -qF -- "label | '$sign'" atspi_tree.txt || note_error "the tree has the label '$sign'"
done
check_errors "accessibility tree"

# value_is V: waits until the slider reports V.
value_is() {
    local deadline got
    deadline="$(deadline_after_ms 3000)"
    while :; do
        got="$(probe value slider speed)" || fail "cannot read the slider's value"
        [[ "${got%% *}" == "$1" ]] && return 0
        (($(now_us) < deadline)) || {
            note_error "the slider reports '$got', expected value $1"
            return 1
        }
        sleep 0.05
    done
}

# set_value V: sets the slider's value over the bus and waits until it is read back as AFTER.
set_value() {
    probe set-value slider speed "$1" || fail "cannot set the slider's value to $1"
    value_is "$2"
}

DIAL=150x30+464+536
TABLE=960x480+16+16

log "the dial dragged from 60 to 71 by hand (33 pixels to the right), as a reference"
grab at60
press_at 500 551
drag_to 533 551 3
release
value_is 71 || fail "the slider does not follow a drag"
grab dragged71
changed="$(diff_pixels at60 dragged71 "$DIAL")"
((changed > 0)) || fail "the dial looks the same at 71 as at 60: no reference to compare with"
log "  $changed dial pixels changed"

log "the dial set over the bus: to 60, then to 71"
set_value 60 60
grab set60
changed="$(diff_pixels at60 set60 "$DIAL")"
((changed == 0)) || note_error "set to 60 over the bus, the dial differs from its look at 60 in $changed pixels"
set_value 71 71
grab set71
changed="$(diff_pixels dragged71 set71 "$DIAL")"
((changed == 0)) || note_error "set to 71 over the bus, the dial differs from its look dragged to 71 in $changed pixels"
changed="$(diff_pixels at60 set71 "$TABLE")"
((changed == 0)) || note_error "setting the dial changed $changed pixels of the table"
check_errors "the dial set over the bus"
log "  ok: the dial shows exactly what a drag to the same position shows"

log "values out of range are clamped"
set_value 250 100
set_value -5 0
set_value 100 100
# The bridge's own step actions go the same way.
probe action slider speed Increase || fail "cannot do the slider's Increase"
value_is 100
probe action slider speed Decrease || fail "cannot do the slider's Decrease"
value_is 99
check_errors "clamping"
log "  ok: 250 gives 100, -5 gives 0, Increase at 100 stays there, Decrease gives 99"

log "each new value of the dial is announced once, however it came"
probe watch slider speed 0 $((30 * SCALE)) >announced.txt 2>watch.err &
WATCH_PID=$!
await_ready "$WATCH_PID" announced.txt watch.err "event watcher"
set_value 50 50
# Nine pixels to the right: three steps, each announced unless the window system merged moves.
press_at 500 551
drag_to 509 551 9
release
value_is 53
# The same value again is no news; 0 ends the watch.
set_value 53 53
set_value 0 0
wait "$WATCH_PID" || fail "the event watcher failed: $(cat watch.err)"
WATCH_PID=""
mapfile -t announced < <(tail -n +2 announced.txt)
log "  announced: ${announced[*]}"
if [[ "${announced[0]:-}" != 50 || "${announced[-1]:-}" != 0 || "${announced[-2]:-}" != 53 ]]; then
    note_error "announced '${announced[*]}': expected 50, then the drag's steps up to 53, then 0"
fi
for ((i = 1; i < ${#announced[@]} - 1; i++)); do
    ((announced[i] > announced[i - 1] && announced[i] <= 53)) ||
        note_error "announced '${announced[*]}': ${announced[i]} after ${announced[i - 1]} is no step of the drag"
done
check_errors "value announcements"

log "the link's action opens the maker's page once"
probe action link "goto website" Press || fail "cannot do the link's action"
deadline="$(deadline_after_ms 10000)"
while (($(browser_calls) < 1)) && (($(now_us) < deadline)); do sleep 0.1; done
(($(browser_calls) >= 1)) || fail "the link's action did not reach the browser stub within $((10 * SCALE)) s"
# A second opening would come at about the same time as the first.
sleep 1
calls="$(browser_calls)"
first="$(head -n 1 "$BROWSER_CALLS")"
((calls == 1)) || note_error "the browser was started $calls times: $(tr '\n' ';' <"$BROWSER_CALLS")"
[[ "$first" == "1 http://www.example.com/math/" ]] ||
    note_error "the browser got '$first', expected one argument, the maker's page"
check_errors "the link's action"
log "  ok: the browser got '$first', once"

log "the keyboard: the focus from the start, the dial's arrows, Tab, the logo's Enter"
# focus_events: the focus events heard so far, one "role | name" a line.
focus_events() { tail -n +2 focus_events.txt; }
# focused_is WHAT: waits until the node that says it has the focus is WHAT, and the last focus
# event was about it.
focused_is() {
    local deadline got last
    deadline="$(deadline_after_ms 5000)"
    while :; do
        got="$(probe focused)" || fail "cannot read the focus"
        last="$(focus_events | tail -n 1)"
        [[ "$got" == "$1" && "$last" == "$1" ]] && return 0
        (($(now_us) < deadline)) || {
            note_error "the focus is on '$got', the last focus event on '$last'; expected '$1'"
            return 1
        }
        sleep 0.05
    done
}
SLIDER="slider | speed"
LINK="link | goto website"
[[ "$(focus_events | head -n 1)" == "$SLIDER" ]] ||
    note_error "the first focus event was '$(focus_events | head -n 1)', expected '$SLIDER'"
focused_is "$SLIDER"
probe watch slider speed 2 $((30 * SCALE)) >arrow_values.txt 2>arrow_watch.err &
WATCH_PID=$!
await_ready "$WATCH_PID" arrow_values.txt arrow_watch.err "event watcher"
value_is 0
key Right
value_is 1
key Right
value_is 2
wait "$WATCH_PID" || fail "the event watcher failed: $(cat arrow_watch.err)"
WATCH_PID=""
arrow_announced="$(tail -n +2 arrow_values.txt | tr '\n' ' ')"
log "  announced after Right, Right: $arrow_announced"
[[ "$arrow_announced" == "1 2 " ]] || note_error "announced '$arrow_announced' for two arrows, expected '1 2'"
key Tab
focused_is "$LINK"
rm -f "$BROWSER_CALLS"
key space
value_is 60
key Return
deadline="$(deadline_after_ms 10000)"
while (($(browser_calls) < 1)) && (($(now_us) < deadline)); do sleep 0.1; done
sleep 1
(($(browser_calls) == 1)) ||
    note_error "Enter on the logo (after a space) started the browser $(browser_calls) times"
key shift+Tab
focused_is "$SLIDER"
key Tab
focused_is "$LINK"
key Tab
focused_is "$SLIDER"
log "  focus events: $(focus_events | tr '\n' ';')"
check_errors "the keyboard"
log "  ok: the focus starts on the dial and moves with Tab and Shift+Tab, each arrow is announced once, Enter opens once, space only resets"
kill "$FOCUS_WATCH_PID" 2>/dev/null
wait "$FOCUS_WATCH_PID" 2>/dev/null

log "closing the window with Alt+F4"
close_window
wait_exit 1000
log "PASS"
