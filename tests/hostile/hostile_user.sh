#!/usr/bin/env bash
# A hostile user in the real window: after the speed dial is turned fully up, a seeded storm of
# random input for SECONDS (default 60): presses, drags and releases on and off the balls,
# quick cues whose press and release land in one frame (each shot then starts inside the run
# it has just stopped, and such runs nest), long cues, single and held space bars, other keys,
# dial drags, clicks on the logo and minimising and restoring the window. A few times a minute
# the storm stops everything with a click on the table and checks the picture as below (three
# whole balls, nothing else on the table, standing still). After the storm:
#   - the program still runs and answers: a click on the table stops everything, a fresh shot
#     runs, the space bar stops it, and the picture then stands still;
#   - after the storm and again after the fresh shot, the table shows exactly three balls,
#     each one whole disc inside the table;
#   - every click on the logo asked the browser for the program's web page and nothing else
#     (BROWSER points at a stub that only writes down its arguments);
#   - Alt+F4 ends the program within 3 s with exit code 0, and a sanitizer build reports no
#     error.
#
# Usage: hostile_user.sh PATH-TO-BILLIARDS [SECONDS] [SEED]
# A run prints its seed; the same seed sends the same storm again. Every invocation of xdotool
# is written to storm.log in the working directory; to send a part of it again (to cut a
# failing storm down), set HOSTILE_REPLAY=path/to/storm.log and optionally HOSTILE_FIRST and
# HOSTILE_LAST (invocation numbers), and SECONDS and SEED are not used.
# E2E_TIME_SCALE stretches the deadlines of the checks (not the storm), as in the end-to-end
# tests.
# shellcheck source-path=SCRIPTDIR source=../end_to_end/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../end_to_end/lib.sh"

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SECONDS_OF_STORM="${2:-60}"
SEED="${3:-${HOSTILE_SEED:-$(((RANDOM << 15) | RANDOM))}}"
REPLAY="${HOSTILE_REPLAY:-}"
if ! [[ "$SECONDS_OF_STORM" =~ ^[0-9]+$ && "$SEED" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 PATH-TO-BILLIARDS [SECONDS] [SEED] (whole numbers)" >&2
    exit 2
fi
if [[ -n "$REPLAY" ]]; then
    REPLAY="$(realpath "$REPLAY")" || exit 2
    [[ -r "$REPLAY" ]] || { echo "cannot read $REPLAY" >&2; exit 2; }
fi
command -v xset >/dev/null 2>&1 || { echo "skipped: missing tools: xset"; exit "$SKIP_CODE"; }

e2e_setup "$1"
WEB_PAGE="http://www.example.com/math/"
DIAL=150x30+464+536

# The storm holds the space bar for 0.3 to 1.2 s: make the server repeat a held key after
# 250 ms (its default is 660 ms), 25 times a second.
xset r rate 250 25

# The browser: Qt hands the address to xdg-open, which, outside a desktop session, runs
# $BROWSER with it. The stub writes one line per call: the number of arguments, then them.
BROWSER_CALLS="$PWD/browser_calls.txt"
rm -f "$BROWSER_CALLS"
cat >"$RUNTIME/browser-stub" <<EOF
#!/bin/sh
printf '%d %s\n' "\$#" "\$*" >>"$BROWSER_CALLS"
EOF
chmod +x "$RUNTIME/browser-stub"
export BROWSER="$RUNTIME/browser-stub"

# balls NAME: exactly three whole balls on the table in NAME.ppm.
balls() {
    local out rc
    out="$(python3 -S "$HERE/table_check.py" balls "$1.ppm")"
    rc=$?
    while read -r line; do log "  $line"; done <<<"$out"
    ((rc == 0)) || note_error "$1: the table does not show three whole balls (see above)"
}

# still NAME: two captures 0.2 s apart are the same (NAME_1, NAME_2).
still() {
    local moved
    grab "$1_1"
    sleep 0.2
    grab "$1_2"
    moved="$(diff_pixels "$1_1" "$1_2")"
    log "  $moved pixels differ between two captures 0.2 s apart"
    ((moved == 0)) || note_error "the window still changes in $1: $moved pixels differ within 0.2 s"
}

browser_calls() { [[ -r "$BROWSER_CALLS" ]] && wc -l <"$BROWSER_CALLS" || echo 0; }

start_app
grab start
log "start-up picture:"
balls start
check_errors "start-up"

# --- what the storm relies on -------------------------------------------------------------

log "held space bar during a shot: the first key-down stops it, the repeats reset the table"
aim_white_down
release
wait_running held
xdotool keydown space
sleep 0.5
xdotool keyup space
sleep 0.3
grab held_reset
reset_diff="$(diff_pixels start held_reset)"
log "  $reset_diff pixels differ from start-up"
((reset_diff == 0)) || fail "after holding the space bar the window differs from start-up in" \
    "$reset_diff pixels: the key did not repeat, or the repeats did not reset the table"

log "logo: one click opens the web page"
mouse_to 927 537
xdotool click 1
deadline="$(deadline_after_ms 60000)"
while (($(browser_calls) < 1)) && (($(now_us) < deadline)); do sleep 0.1; done
if (($(browser_calls) < 1)); then
    log "  nothing reached the stub; what xdg-open would use instead:"
    log "    xdg-open: $(command -v xdg-open || echo "not installed (Qt then runs \$BROWSER itself)")"
    log "    handler for http: '$(xdg-mime query default x-scheme-handler/http 2>&1)'"
    log "    XDG_CURRENT_DESKTOP='${XDG_CURRENT_DESKTOP:-}' DESKTOP_SESSION='${DESKTOP_SESSION:-}'"
    fail "a click on the logo did not reach the browser stub within $((60 * SCALE)) s"
fi
log "  the stub got: $(head -n 1 "$BROWSER_CALLS")"

log "speed dial fully up"
press_at 539 551
drag_to 789 551 10
release
grab dial_up
press_at 539 551
drag_to 589 551 5
grab dial_further
release
turned="$(diff_pixels start dial_up "$DIAL")"
further="$(diff_pixels dial_up dial_further "$DIAL")"
log "  $turned dial pixels changed by the drag, $further by a further 50 px to the right"
((turned > 0)) || fail "the dial did not turn when dragged 250 px to the right"
((further == 0)) || fail "the dial still turned 50 px further right: it was not at its end (100)"

# --- the storm ----------------------------------------------------------------------------

mouse_to 496 540
if [[ -n "$REPLAY" ]]; then
    log "replaying $REPLAY, invocations ${HOSTILE_FIRST:-0}..${HOSTILE_LAST:-end}"
    storm_args=(replay --log "$REPLAY" --first "${HOSTILE_FIRST:-0}" --last "${HOSTILE_LAST:--1}")
else
    log "storm: seed $SEED, $SECONDS_OF_STORM s (replay with: $0 $APP $SECONDS_OF_STORM $SEED)"
    storm_args=(run --seed "$SEED" --seconds "$SECONDS_OF_STORM" --log "$PWD/storm.log")
fi
python3 -S "$HERE/storm.py" "${storm_args[@]}" --window "$WIN" --origin "$CX" "$CY" \
    --pid "$APP_PID" >storm.out 2>storm.err
storm_rc=$?
while read -r line; do log "  $line"; done <storm.out
[[ -s storm.err ]] && log "  storm errors: $(head -c 2000 storm.err)"
if ((storm_rc == 4)); then
    # Where the program stands: the stack of its main thread (how deep runs are nested).
    if command -v gdb >/dev/null 2>&1; then
        timeout 60 gdb -p "$APP_PID" -batch -ex "thread 1" -ex "bt" >gdb_backtrace.txt 2>&1
        log "  main thread: $(grep -c 'RunShot' gdb_backtrace.txt) RunShot frame(s) on the stack" \
            "($PWD/gdb_backtrace.txt)"
    fi
    fail "a checkpoint of the storm found a fault (above; seed $SEED, log in $PWD/storm.log)"
fi
if ((storm_rc == 3)); then
    wait "$APP_PID"
    APP_EXIT=$?
    APP_PID=""
    fail "the program ended during the storm with exit code $APP_EXIT (seed $SEED, log in" \
        "$PWD/storm.log)"
fi
((storm_rc == 0)) || fail "the storm driver failed (exit code $storm_rc)"
EVENTS="$(awk '/^events / {print $2}' storm.out)"
LOGO_CLICKS="$(awk '/^logo clicks / {print $3}' storm.out)"

# --- after the storm ----------------------------------------------------------------------

kill -0 "$APP_PID" 2>/dev/null || fail "the program is gone after the storm"
timeout $((60 * SCALE)) xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 ||
    fail "the window could not be brought back after the storm"
read_geometry
((CW == CLIENT_W && CH == CLIENT_H)) ||
    note_error "the client area is ${CW}x${CH} after the storm, expected ${CLIENT_W}x${CLIENT_H}"
xwininfo -id "$WIN" | grep -q 'Map State: IsViewable' || note_error "the window is not shown"

log "a click on the table stops whatever still runs"
mouse_to 40 480
xdotool mousedown 1 mouseup 1
# The click is queued behind the storm's last input, which the program may still be working
# through: wait until two captures 0.2 s apart are the same.
clicked_us="$(now_us)"
deadline="$(deadline_after_ms 120000)"
grab after_storm_1
while :; do
    sleep 0.2
    grab after_storm_2
    moved="$(diff_pixels after_storm_1 after_storm_2)"
    ((moved == 0)) && break
    (($(now_us) < deadline)) || break
    mv after_storm_2.ppm after_storm_1.ppm
done
log "  the picture stood still $(fmt_s $(($(now_us) - clicked_us))) s after the click"
((moved == 0)) || fail "the window still changes $(fmt_s $(($(now_us) - clicked_us))) s after" \
    "a click on the table: $moved pixels differ within 0.2 s"
log "after the storm:"
balls after_storm_2
check_errors "after the storm"

log "a fresh shot"
read -r px py rx ry ball <<<"$(python3 -S "$HERE/table_check.py" aim after_storm_2.ppm)"
[[ "$px" != none ]] || fail "no ball is shown whole after the storm: nothing to aim at"
log "  cue on the $ball ball: press at client ($px,$py), release at ($rx,$ry)"
press_at "$px" "$py"
drag_to "$rx" "$ry" 8
release
wait_running fresh
log "space: stop"
key space
# The program stops in the frame after the key arrives; the wait leaves a busy machine ample time.
sleep "$SCALE"
still stopped
balls stopped_2
check_errors "after the fresh shot"

log "logo: what the browser was asked for"
# A click opens the page through a process of its own: let the last ones arrive.
deadline="$(deadline_after_ms 30000)"
while (($(browser_calls) < 1 + LOGO_CLICKS)) && (($(now_us) < deadline)); do sleep 0.2; done
calls="$(browser_calls)"
log "  $calls call(s) of the browser for $((1 + LOGO_CLICKS)) click(s) on the logo"
wrong="$(grep -c -v -x -F "1 $WEB_PAGE" "$BROWSER_CALLS")"
((wrong == 0)) || note_error "$wrong browser call(s) with other arguments than the web page:" \
    "$(grep -v -x -F "1 $WEB_PAGE" "$BROWSER_CALLS" | sort | uniq -c | head -n 5)"
((calls <= 1 + LOGO_CLICKS)) || note_error "more browser calls ($calls) than clicks on the logo"
((calls == 1 + LOGO_CLICKS)) ||
    log "  note: $((1 + LOGO_CLICKS - calls)) click(s) opened nothing (sent while the window was" \
        "still minimised?)"
check_errors "logo"

close_window
wait_exit 3000
if grep -E -q 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' app.err 2>/dev/null; then
    fail "the sanitizers reported an error (see the program's standard error below)"
fi
if [[ -n "$REPLAY" ]]; then
    log "PASS: replay of $REPLAY, ${EVENTS:-?} events"
else
    log "PASS: seed $SEED, ${EVENTS:-?} events in $SECONDS_OF_STORM s"
fi
