#!/usr/bin/env bash
# A shot from start to reset: a cue pulled down from the white ball sends it straight up (away
# from the release point); the space bar stops the run where it is; a second space brings back
# the start-up picture: balls at their start layout, dial as it was.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$@"
start_app
grab start
DIAL=150x30+464+536
TABLE=960x480+16+16

# Turn the dial fully down first (a drag of 200 pixels to the left from its middle), so that the
# ball crawls at no more than 200.5 pixels per second, 2 pixels per frame of at least 9974 us
# (the first frame of a shot comes at once): it then needs more than 0.71 s to run the 145
# pixels from its start up to the top cushion, time enough to catch it on the way. The ribs repeat every 10 pixels of travel and 60 steps of 3
# pixels are 180 of them, so the dial looks the same at 0 as at 60; a first move of 5 pixels
# shows that the drag reaches it.
log "turning the speed dial down"
press_at 539 551
drag_to 534 551 1
# The screen shows a move once the program has drawn it and, on Wayland, once the compositor has
# composed the program's next frame: look again for a moment before calling it unseen.
deadline="$(deadline_after_ms 10000)"
while :; do
    grab dial_turning
    changed="$(diff_pixels start dial_turning "$DIAL")"
    ((changed > 0)) && break
    (($(now_us) < deadline)) || break
    sleep 0.05
done
log "  $changed dial pixels changed after the first 5 px of the drag"
((changed > 0)) || fail "the dial's ribs did not move when it was dragged 5 px to the left"
drag_to 339 551 10
release

log "aiming: cue from the white ball's centre 80 px straight down"
aim_white_down
# As for the dial: the last move may take a moment to reach the screen.
deadline="$(deadline_after_ms 10000)"
while :; do
    grab aiming
    [[ "$(pixels aiming 596 226 596 250 | tr '\n' ' ')" == "$CUE $CUE " ]] && break
    (($(now_us) < deadline)) || break
    sleep 0.05
done
check_pixels aiming <<EOF
596 226 $CUE cue line below the white ball
596 250 $CUE cue line near the pointer
EOF
check_errors "cue line while aiming"

# Screen captures are cheap, reading them is not on a busy machine: capture first, every 0.1 s
# or as fast as the grabber goes, then look at them.
release_us="$(now_us)"
release
log "released; capturing the run"
FIRST_LEG_US=700000 # less than the 0.71 s to the cushion, see above
shots=()
times=()
for k in $(seq 1 6); do
    grab "run_$k"
    shots+=("run_$k")
    times+=($((GRAB_TIME - release_us)))
    sleep 0.1
done

# A: the first capture in which the white ball has left its start.
a=""
for k in "${!shots[@]}"; do
    read -r x y count w h <<<"$(find_ball "${shots[$k]}" "$WHITE_FILL")"
    [[ "$x" == none ]] && fail "no white ball on the table in ${shots[$k]} after the release"
    log "  ${shots[$k]}: white ball at table ($x,$y), ${w}x${h}, taken at most $(fmt_s "${times[$k]}") s after the release"
    if ! near "$y" 160 0; then
        a="$k" ax="$x" ay="$y" aw="$w" ah="$h"
        break
    fi
done
[[ -n "$a" ]] || fail "the white ball did not leave its start within $(fmt_s "${times[-1]}") s of the release"
a_t="${times[$a]}"
((a_t < FIRST_LEG_US)) ||
    fail "the first capture showing the white ball moved came $(fmt_s "$a_t") s after the release," \
        "too late to tell its direction (the ball may have reached the cushion after 0.7 s)"
((aw <= 30 && ah <= 30)) || fail "white pixels span ${aw}x${ah} in ${shots[$a]}: more than one ball's worth"
# With the dial down the ball cannot have run further than 200.5 px/s allow (2 px for the frame
# that was being drawn); further means the dial did not slow it and the direction test below
# would have nothing to stand on.
awk -v y="$ay" -v t="$a_t" 'BEGIN { d = y - 160; if (d < 0) d = -d; exit !(d <= 200.5 * t / 1e6 + 2) }' ||
    fail "the white ball ran to table y $ay within $(fmt_s "$a_t") s: faster than the dial's lowest" \
        "speed allows (200.5 px/s); the dial drag did not take effect"
near "$ax" 580 1 || note_error "the white ball left its column: table x $ax, expected 580 for a shot straight up"
awk -v y="$ay" 'BEGIN { exit !(y < 160) }' ||
    note_error "the white ball moved down to table y $ay; pulled down, it must run up (y below 160)"

# B: the last capture still taken before the ball can have reached the cushion.
b=""
for ((k = a + 1; k < ${#shots[@]}; k++)); do
    ((times[k] < FIRST_LEG_US)) && b="$k"
done
if [[ -n "$b" ]]; then
    read -r bx by _ <<<"$(find_ball "${shots[$b]}" "$WHITE_FILL")"
    dt=$((times[b] - times[a]))
    log "  ${shots[$b]}: white ball at table ($bx,$by), $(fmt_s "$dt") s after ${shots[$a]}"
    awk -v a="$ay" -v b="$by" 'BEGIN { exit !(b < a) }' ||
        note_error "the white ball did not go on up: table y $ay in ${shots[$a]}, then $by in ${shots[$b]}," \
            "before it can reach the cushion"
    near "$bx" 580 1 || note_error "the white ball left its column: table x $bx in ${shots[$b]}"
    log "  observed speed $(awk -v a="$ay" -v b="$by" -v dt="$dt" 'BEGIN { printf "%.0f", (a - b) / (dt / 1e6) }')" \
        "px/s with the dial down (200.5 at most)"
else
    log "  no second capture before the ball may have reached the cushion: direction judged on ${shots[$a]} only"
fi
check_errors "direction of the shot"

log "space: stop the run"
key space
# The program stops in the frame after the key arrives, within milliseconds; the wait leaves a
# busy machine ample time for it. A table that stands still then shows no change at all.
sleep "$SCALE"
grab stopped_1
sleep 0.3
grab stopped_2
moved="$(diff_pixels stopped_1 stopped_2)"
log "  $moved pixels differ between two captures 0.3 s apart after the stop"
((moved == 0)) || fail "the table still changes after the space bar: $moved pixels differ between stopped_1 and stopped_2"
read -r sx sy _ <<<"$(find_ball stopped_2 "$WHITE_FILL")"
log "  white ball stopped at table ($sx,$sy)"
off_start="$(diff_pixels start stopped_2 "$TABLE")"
((off_start > 0)) || fail "after the stop the table looks exactly as at start-up; the shot moved nothing"
if [[ "$sx" != none ]] && near "$sx" 580 1 && near "$sy" 160 1; then
    fail "the white ball stopped at its start position (table ($sx,$sy)) after running"
fi

log "space again: reset"
reset_to_start start reset
# Table, balls and dial alike: the picture is the start-up one again, the balls where they began.
expect_start_layout reset
check_errors "reset"

close_window
wait_exit 1000
log "PASS"
