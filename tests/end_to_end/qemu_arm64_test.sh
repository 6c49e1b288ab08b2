#!/usr/bin/env bash
# The arm64 program, run by qemu-aarch64 on this machine, on Xvfb with openbox: the start-up
# picture (cushion frame, table, the three balls at their start layout), a shot that moves the
# white ball, the space bar stopping it, and the window manager's close ending the program with
# exit code 0. scripts/cross-test runs it in a folder of its own:
#   tests/end_to_end/qemu_arm64_test.sh PATH-TO-ARM64-BILLIARDS
# Emulation makes the program many times slower, so every deadline is stretched
# (E2E_TIME_SCALE, 10 unless set): they are watchdogs, not speed limits.
# shellcheck source-path=SCRIPTDIR source=lib.sh
export E2E_PLATFORM=x11 E2E_SCREEN_SCALE=1
export E2E_TIME_SCALE="${E2E_TIME_SCALE:-10}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

program="${1:-}"
if [[ -z "$program" || ! -x "$program" ]]; then
    echo "usage: $0 PATH-TO-ARM64-BILLIARDS (got '$program')" >&2
    exit 2
fi
e2e_need qemu-aarch64
# The ELF header's machine field: 183 is AArch64.
if [[ "$(od -An -t u2 -j 18 -N 2 "$program" 2>/dev/null | tr -d ' ')" != 183 ]]; then
    echo "$0: $program is not an arm64 program" >&2
    exit 2
fi
# The helpers start the program by its path: a launcher that hands it to the emulator. qemu finds
# the arm64 loader and libraries under / (multiarch), as the cross builds' tests do.
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
cat >billiards-qemu <<LAUNCHER
#!/bin/sh
exec qemu-aarch64 -L / -E BILLIARDS_EMULATOR=qemu-aarch64 "$program" "\$@"
LAUNCHER
chmod +x billiards-qemu

e2e_setup "$PWD/billiards-qemu"
start_app
grab startup
log "start-up picture"
check_pixels startup <<PIXELS
10 250 $CUSHION cushion frame
100 100 $TABLE_GREEN table
376 176 $RED_FILL red ball at its start
486 316 $BLUE_FILL blue ball at its start
596 176 $WHITE_FILL white ball at its start
PIXELS
check_errors "start-up picture"

log "a shot: cue pulled down from the white ball, then let go"
aim_white_down
release
wait_running shot
log "space: stop the run"
key space
# The stop takes effect at the program's next frame: look until two captures agree.
deadline="$(deadline_after_ms 2000)"
while :; do
    grab stopped_1
    sleep 0.3
    grab stopped_2
    moved="$(diff_pixels stopped_1 stopped_2 960x480+16+16)"
    ((moved == 0)) && break
    (($(now_us) < deadline)) || fail "the table still changes after the space bar: $moved pixels differ"
done
read -r wx wy _ <<<"$(find_ball stopped_2 "$WHITE_FILL")"
log "  white ball stopped at table ($wx,$wy)"
[[ "$wx" != none ]] || fail "no white ball on the table after the stop"
if near "$wx" 580 1 && near "$wy" 160 1; then
    fail "the white ball is still at its start (table ($wx,$wy)) after the shot"
fi

close_window
wait_exit 5000
log "PASS"
