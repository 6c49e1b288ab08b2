#!/usr/bin/env bash
# The program under valgrind's memcheck for a short session in the real window: start, one shot,
# stop with the space bar, reset with the space bar, close with Alt+F4. Prints valgrind's summary
# (errors; definitely, indirectly and possibly lost; still reachable) and every error or leak
# record whose stack passes through the program's own sources (src/). Run by hand, not in ctest:
# it takes minutes.
#
# Usage: valgrind_session.sh PATH-TO-BILLIARDS (a build with debug information: the default
# preset's RelWithDebInfo). Works in the current folder; valgrind's full report is left in
# valgrind.log there. E2E_TIME_SCALE (default 40 here) stretches every deadline.
# VALGRIND_SUPPRESSIONS=none runs without valgrind.supp, to see whether it is still needed.
#
# Exit code: 0 when valgrind found no error and no definite leak, apart from what
# valgrind.supp suppresses (and the program ended with 0); 1 otherwise.
# shellcheck source-path=SCRIPTDIR source=../end_to_end/lib.sh
export E2E_TIME_SCALE="${E2E_TIME_SCALE:-40}"
source "$(dirname "${BASH_SOURCE[0]}")/../end_to_end/lib.sh"

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SOURCE_ROOT="$(cd "$HERE/../.." && pwd)"
REAL_APP="$(realpath "${1:-}" 2>/dev/null)"
if [[ -z "$REAL_APP" || ! -x "$REAL_APP" ]]; then
    echo "usage: $0 PATH-TO-BILLIARDS" >&2
    exit 2
fi
command -v valgrind >/dev/null 2>&1 || { echo "skipped: valgrind is not installed"; exit 77; }

# lib.sh starts "the program" as one command: let that be valgrind with it. exec keeps the pid,
# so the exit code seen is valgrind's.
SUPPRESSIONS="--suppressions=$HERE/valgrind.supp"
[[ "${VALGRIND_SUPPRESSIONS:-}" == none ]] && SUPPRESSIONS=""
WRAPPER="$PWD/billiards-under-valgrind"
cat >"$WRAPPER" <<EOF
#!/bin/sh
exec valgrind --tool=memcheck --leak-check=full --show-leak-kinds=all \\
    --errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=40 \\
    --child-silent-after-fork=yes --track-origins=yes --fullpath-after="$SOURCE_ROOT/" \\
    $SUPPRESSIONS --log-file="$PWD/valgrind.log" "$REAL_APP"
EOF
chmod +x "$WRAPPER"
rm -f valgrind.log

e2e_setup "$WRAPPER"
start_app
grab start

log "shot: cue pulled 80 px down from the white ball"
aim_white_down
release
wait_running shot

log "space: stop"
key space
sleep 2
grab stopped_1
sleep 0.5
grab stopped_2
moved="$(diff_pixels stopped_1 stopped_2)"
((moved == 0)) || fail "the table still changes after the space bar ($moved pixels)"
off_start="$(diff_pixels start stopped_2 960x480+16+16)"
((off_start > 0)) || fail "after the shot the table looks as at start-up: nothing ran"

log "space: reset"
key space
deadline="$(deadline_after_ms 2000)"
while :; do
    grab reset
    reset_diff="$(diff_pixels start reset)"
    ((reset_diff == 0)) && break
    (($(now_us) < deadline)) || fail "after the reset the window differs from start-up in $reset_diff pixels"
    sleep 0.5
done
log "  the window is as at start-up again"

close_window
# The leak check at exit alone takes a while under memcheck; a non-zero exit code is reported
# after the summary, not here.
deadline="$(deadline_after_ms 10000)"
while kill -0 "$APP_PID" 2>/dev/null && [[ "$(awk '{print $3}' "/proc/$APP_PID/stat" 2>/dev/null)" != Z ]]; do
    (($(now_us) < deadline)) || fail "the program still runs $((10 * SCALE)) s after the close"
    sleep 0.2
done
wait "$APP_PID"
APP_EXIT=$?
APP_PID=""
log "program ended $(fmt_s $(($(now_us) - CLOSE_US))) s after the close, exit code $APP_EXIT"

log "valgrind's summary:"
python3 -S "$HERE/valgrind_summary.py" valgrind.log >&3
log "full report: $PWD/valgrind.log"
rm -f "$WRAPPER"
if ((APP_EXIT != 0)); then
    fail "valgrind ended with exit code $APP_EXIT: errors or definite leaks (see valgrind.log)"
fi
log "PASS: no memcheck error, no definite leak"
