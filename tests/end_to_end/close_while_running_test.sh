#!/usr/bin/env bash
# Closing the window with the window manager while a shot runs ends the program promptly, with
# exit code 0.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$@"
start_app

log "shot: cue pulled 80 px down from the white ball"
aim_white_down
release
wait_running before_close

log "closing the window with Alt+F4 during the run"
close_window
wait_exit 1000
log "PASS"
