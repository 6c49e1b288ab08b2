#!/usr/bin/env bash
# Pictures of the keyboard focus, for the documentation: the whole screen (import -window root)
# on X11 with openbox, at start-up (no focus ring: what a mouse user sees), after Tab (the ring
# round the logo) and after Shift+Tab (the ring round the dial), each also cut to the window's
# lower part. Not a test: it checks nothing beyond the window showing up.
#
# Usage: focus_screenshots.sh PATH-TO-BILLIARDS OUTPUT-FOLDER
#   E2E_SCREEN_SCALE=1|2 as for the tests.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
OUT="${2:-}"
[[ -n "$OUT" ]] || {
    echo "usage: $0 PATH-TO-BILLIARDS OUTPUT-FOLDER" >&2
    exit 2
}
mkdir -p "$OUT" && OUT="$(cd "$OUT" && pwd)"
export E2E_PLATFORM=x11
e2e_setup "$1"
start_app

# shot NAME: the screen, and the window's lower part (the captions, the dial and the logo).
shot() {
    import -window root "$OUT/$1.png"
    convert "$OUT/$1.png" -crop "$((CLIENT_W * UNIT))x$((80 * UNIT))+$CX+$((CY + 490 * UNIT))" \
        +repage "$OUT/$1_controls.png"
    log "  $OUT/$1.png, $OUT/$1_controls.png"
}

# The pointer away from the window: its hint must not show in a picture.
mouse_to -$((CX / UNIT)) -$((CY / UNIT))
sleep 0.3
log "at start-up"
shot startup
log "Tab: the logo"
key Tab
sleep 0.3
shot ring_logo
log "Shift+Tab: the dial"
key shift+Tab
sleep 0.3
shot ring_dial
close_window
wait_exit 1000
