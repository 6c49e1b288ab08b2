#!/usr/bin/env bash
# Replay of a fault the storm found: input that is already queued is not dispatched while shots
# run nested, until some further X event arrives.
#
# Each trial puts the balls at their start layout, then sends in one xdotool invocation SHOTS
# quick shots (press on a ball at its start place, two moves 60 px sideways, release: each
# release lands inside the frame of the run the press has just stopped, so the runs nest) and,
# right behind them, a click on an empty part of the table, which must stop everything. Then
# it sends nothing and watches the table for up to 10 s. A trial in which the picture still
# changes after 10 s is "stuck"; the script then counts the nested RunShot calls with gdb (if
# installed), moves the pointer by one pixel and looks again.
#
# Usage: queued_click_repro.sh PATH-TO-BILLIARDS [TRIALS (10)] [SHOTS (5)]
# Exit code: 1 if any trial got stuck, 0 otherwise. Not in ctest.
# shellcheck source-path=SCRIPTDIR source=../end_to_end/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../end_to_end/lib.sh"

TRIALS="${2:-10}"
SHOTS="${3:-5}"
e2e_setup "$1"
start_app

changing() {
    grab changing_1
    sleep 0.2
    grab changing_2
    diff_pixels changing_1 changing_2
}

stuck=0
for t in $(seq 1 "$TRIALS"); do
    # Start layout: a click on the table stops everything, the space bar resets.
    mouse_to 120 440
    mouse_to 100 450
    xdotool mousedown 1 mouseup 1
    sleep 0.3
    key space
    sleep 0.3
    args=()
    for ((i = 0; i < SHOTS; i++)); do
        case $((i % 3)) in
        0) x=376 y=176 ;; # red
        1) x=486 y=316 ;; # blue
        *) x=596 y=176 ;; # white
        esac
        # Each ball is struck alternately to the left and to the right, so it stays within
        # reach of the next press on it.
        if (((i / 3) % 2 == 0)); then d=60; else d=-60; fi
        args+=(mousemove $((x + CX)) $((y + CY)) mousedown 1
            mousemove $((x + d / 2 + CX)) $((y + CY)) mousemove $((x + d + CX)) $((y + CY)) mouseup 1)
    done
    args+=(mousemove $((100 + CX)) $((450 + CY)) mousedown 1 mouseup 1)
    xdotool "${args[@]}"
    sent="$(now_us)"
    still_after=""
    while (($(now_us) - sent < 10000000)); do
        if (($(changing) == 0)); then
            still_after=$(($(now_us) - sent))
            break
        fi
    done
    if [[ -n "$still_after" ]]; then
        log "trial $t: the picture stood still $(fmt_s "$still_after") s after the click"
        continue
    fi
    stuck=$((stuck + 1))
    depth="?"
    if command -v gdb >/dev/null 2>&1; then
        depth="$(timeout 60 gdb -p "$APP_PID" -batch -ex "thread 1" -ex bt 2>/dev/null | grep -c RunShot)"
    fi
    xdotool mousemove_relative 1 0
    sleep 0.5
    log "trial $t: STUCK: the picture still changes 10 s after the click, $depth nested RunShot" \
        "call(s) on the stack; 0.5 s after one more pointer move $(changing) pixels change in 0.2 s"
done
log "stuck in $stuck of $TRIALS trials ($SHOTS quick shots before the click)"
close_window
wait_exit 3000
((stuck == 0)) || exit 1
