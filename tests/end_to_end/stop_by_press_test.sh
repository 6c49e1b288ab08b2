#!/usr/bin/env bash
# A press on the table stops a running shot: the picture freezes with each ball drawn whole where
# the run left it, and as nothing runs any more the space bar then resets the layout.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$@"
start_app
grab start

log "shot: cue pulled 80 px down from the white ball, dial at its start position"
aim_white_down
release
wait_running before_press

# The white ball runs up and down its own column (x 580), clear of the others; this spot near the
# bottom-left corner of the table is never under a ball.
log "press on the table at client (100,450)"
mouse_to 100 450
click
# The program stops in the frame after the press arrives, within milliseconds; the wait leaves a
# busy machine ample time for it. A table that stands still then shows no change at all.
sleep "$SCALE"
grab stopped_1
sleep 0.3
grab stopped_2
moved="$(diff_pixels stopped_1 stopped_2)"
log "  $moved pixels differ between two captures 0.3 s apart after the press"
((moved == 0)) || fail "the table still changes after a press on it: $moved pixels differ between stopped_1 and stopped_2"

# The last frame shows the balls exactly where they stopped: one whole disc each, no remnant of
# an earlier place.
for ball in "red $RED_FILL" "blue $BLUE_FILL" "white $WHITE_FILL"; do
    read -r name fill <<<"$ball"
    read -r fx fy count w h <<<"$(find_ball stopped_2 "$fill")"
    if [[ "$fx" == none ]]; then
        note_error "no $name ball on the table after the stop"
    elif ((w != 28 || h != 28 || count != 632)); then
        note_error "the $name ball's fill covers ${w}x${h} (${count} pixels) around table ($fx,$fy)" \
            "after the stop, expected one 28x28 disc of 632 pixels"
    else
        log "  ok: $name ball drawn whole at table ($fx,$fy)"
    fi
done
check_errors "picture after the stop"

log "space after the stop: nothing runs, so it resets the layout"
reset_to_start start reset

close_window
wait_exit 1000
log "PASS"
