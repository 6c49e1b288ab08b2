# shellcheck shell=bash
# Headless Wayland compositors, started and stopped for one run of the program: the end-to-end
# tests (lib.sh) and the benchmark script source this file.
#
#   source tests/end_to_end/compositors.sh
#   compositor_start sway 2 || exit 1        # KIND and SCALE, see below
#   QT_QPA_PLATFORM=wayland build/default/src/app/billiards    # WAYLAND_DISPLAY is exported
#   ...
#   compositor_stop
#
# compositor_start KIND SCALE
#   KIND   sway             sway 1.7 on the wlroots headless backend with the pixman renderer, no
#                           input devices (wl_input.py gives it a virtual mouse and keyboard), no
#                           Xwayland. Alt+F4 closes the focused window. It draws the title bar
#                           itself for windows that ask for that through xdg-decoration, as Qt
#                           does. swaymsg reaches it through SWAYSOCK, which is exported.
#          weston-pixman    weston 10, headless backend, pixman renderer, its desktop shell: a
#                           fast compositor that composes every frame. It has no xdg-decoration,
#                           so Qt draws its own title bar.
#          weston-norender  the same without any renderer (the headless backend's default): it
#                           composes nothing; the benchmarks' slow compositor. Nothing can be
#                           read back from it.
#   SCALE  1 or 2: the output's scale. The output is COMPOSITOR_WIDTH x COMPOSITOR_HEIGHT
#          logical pixels (default 1280 x 1024, which may be set before the call), SCALE times
#          as many pixels each way on the screen.
#
# COMPOSITOR_CURSOR=none (set before the call): the pointer is drawn as nothing, over the clients
# and over the desktop, so that screenshots do not show it (X11 screenshots never do). It
# exports XCURSOR_PATH and XCURSOR_THEME for the clients (Qt takes its cursors from there), and
# compositor_stop unsets them. Otherwise the compositor and the clients draw their usual arrows.
#
# COMPOSITOR_SCREENSHOTS=1 (set before the call): weston runs with --debug, without which its
# screenshooter (weston-screenshooter) answers no client. sway answers grim and the like anyway.
#
# On success it exports WAYLAND_DISPLAY (the socket's absolute path: a client finds it whatever
# its own XDG_RUNTIME_DIR is) and sets COMPOSITOR_PID, COMPOSITOR_KIND, COMPOSITOR_DIR (the
# compositor's runtime folder) and COMPOSITOR_LOG (its log, kept in COMPOSITOR_DIR unless
# COMPOSITOR_LOG was set before the call); on failure it prints why on standard error, leaves
# nothing running and returns 1. It waits until the compositor listens (at most
# COMPOSITOR_TIMEOUT seconds, default 10) and checks that it offers an output and xdg_wm_base.
#
# compositor_stop ends the compositor started last and removes its runtime folder (its log too,
# if it was kept there); it does nothing if none runs. It does not touch the program: stop that
# first, as a Wayland client whose compositor ends is ended by the broken connection.
#
# sway refuses to run as root: for root it runs as the user COMPOSITOR_USER (default nobody),
# in a runtime folder that user owns. A client running as root still connects to its socket.
# Works under `set -euo pipefail`; sets no traps and changes no other variables of the caller.

COMPOSITORS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
COMPOSITOR_PID=""
COMPOSITOR_KIND=""
COMPOSITOR_DIR=""

compositor_start() {
    local kind="${1:-}" scale="${2:-1}"
    local w="${COMPOSITOR_WIDTH:-1280}" h="${COMPOSITOR_HEIGHT:-1024}"
    local user="" tool
    if [[ -n "$COMPOSITOR_PID" ]]; then
        echo "compositor_start: a $COMPOSITOR_KIND compositor runs already (pid $COMPOSITOR_PID)" >&2
        return 1
    fi
    if ! [[ "$scale" =~ ^[12]$ ]]; then
        echo "compositor_start: scale must be 1 or 2, not '$scale'" >&2
        return 1
    fi
    case "$kind" in
        sway) tool=sway ;;
        weston-pixman | weston-norender) tool=weston ;;
        *)
            echo "compositor_start: unknown compositor '$kind' (sway, weston-pixman, weston-norender)" >&2
            return 1
            ;;
    esac
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "compositor_start: $tool is not installed" >&2
        return 1
    fi
    COMPOSITOR_DIR="$(mktemp -d /tmp/billiards-wayland.XXXXXX)" || return 1
    chmod 700 "$COMPOSITOR_DIR"
    if [[ "$kind" == sway && "$(id -u)" == 0 ]]; then
        user="${COMPOSITOR_USER:-nobody}"
        chown "$user:$(id -gn "$user")" "$COMPOSITOR_DIR" || {
            rm -rf "$COMPOSITOR_DIR"
            COMPOSITOR_DIR=""
            return 1
        }
    fi
    local log="${COMPOSITOR_LOG:-$COMPOSITOR_DIR/compositor.log}"
    local cursor_env=()
    if [[ "${COMPOSITOR_CURSOR:-}" == none ]]; then
        compositor_make_invisible_cursors "$COMPOSITOR_DIR/cursors/invisible/cursors"
        cursor_env=(XCURSOR_PATH="$COMPOSITOR_DIR/cursors" XCURSOR_THEME=invisible XCURSOR_SIZE=24)
        [[ -n "$user" ]] && chown -R "$user" "$COMPOSITOR_DIR/cursors"
    fi
    local socket=wayland-billiards
    case "$kind" in
        sway)
            {
                echo "output HEADLESS-1 mode $((w * scale))x$((h * scale)) position 0 0 scale $scale"
                ((${#cursor_env[@]} == 0)) || echo "seat * xcursor_theme invisible 24"
                cat "$COMPOSITORS_DIR/sway.conf"
            } >"$COMPOSITOR_DIR/sway.conf"
            [[ -n "$user" ]] && chown "$user" "$COMPOSITOR_DIR/sway.conf"
            # sway names its socket wayland-N itself; env -i keeps the caller's display and
            # session out of it, so that it cannot pick a nested backend.
            local run=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$COMPOSITOR_DIR"
                XDG_RUNTIME_DIR="$COMPOSITOR_DIR" WLR_BACKENDS=headless WLR_RENDERER=pixman
                WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 "${cursor_env[@]}"
                sway --config "$COMPOSITOR_DIR/sway.conf")
            if [[ -n "$user" ]]; then
                run=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups "${run[@]}")
            fi
            "${run[@]}" >"$log" 2>&1 &
            ;;
        weston-*)
            local options=()
            [[ "$kind" == weston-pixman ]] && options=(--use-pixman)
            [[ "${COMPOSITOR_SCREENSHOTS:-}" == 1 ]] && options+=(--debug)
            env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET XDG_RUNTIME_DIR="$COMPOSITOR_DIR" "${cursor_env[@]}" \
                weston --backend=headless-backend.so "${options[@]}" \
                --width="$w" --height="$h" --scale="$scale" \
                --socket="$socket" --idle-time=0 --no-config >"$log" 2>&1 &
            ;;
    esac
    COMPOSITOR_PID=$!
    COMPOSITOR_KIND="$kind"
    COMPOSITOR_LOG="$log"
    # The compositor listens once its backend, output and shell are set up, and it handles no
    # request before: a client that finds the socket finds the output and the shell too.
    local deadline=$((${EPOCHREALTIME/[.,]/} + ${COMPOSITOR_TIMEOUT:-10} * 1000000)) found=""
    while [[ -z "$found" ]]; do
        if ! kill -0 "$COMPOSITOR_PID" 2>/dev/null; then
            echo "compositor_start: $kind ended at start; its log ends with:" >&2
            tail -n 15 "$log" >&2
            COMPOSITOR_PID=""
            compositor_stop
            return 1
        fi
        if [[ "$kind" == sway ]]; then
            # And its IPC socket, for swaymsg.
            if [[ -n "$(find "$COMPOSITOR_DIR" -maxdepth 1 -type s -name 'sway-ipc.*' -print -quit)" ]]; then
                found="$(find "$COMPOSITOR_DIR" -maxdepth 1 -type s -name 'wayland-*' -print -quit)"
            fi
        elif [[ -S "$COMPOSITOR_DIR/$socket" ]]; then
            found="$COMPOSITOR_DIR/$socket"
        fi
        if [[ -z "$found" ]] && ((${EPOCHREALTIME/[.,]/} > deadline)); then
            echo "compositor_start: $kind made no socket within ${COMPOSITOR_TIMEOUT:-10} s;" \
                "its log ends with:" >&2
            tail -n 15 "$log" >&2
            compositor_stop
            return 1
        fi
        [[ -n "$found" ]] || sleep 0.05
    done
    local globals
    globals="$(WAYLAND_DISPLAY="$found" timeout "${COMPOSITOR_TIMEOUT:-10}" \
        python3 -S "$COMPOSITORS_DIR/wl_input.py" --globals 2>&1)"
    if ! grep -qx wl_output <<<"$globals" || ! grep -qx xdg_wm_base <<<"$globals"; then
        echo "compositor_start: $kind offers no wl_output or no xdg_wm_base: $globals" >&2
        compositor_stop
        return 1
    fi
    export WAYLAND_DISPLAY="$found"
    if ((${#cursor_env[@]} > 0)); then
        export "${cursor_env[@]}"
    fi
    if [[ "$kind" == sway ]]; then
        SWAYSOCK="$(find "$COMPOSITOR_DIR" -maxdepth 1 -type s -name 'sway-ipc.*' -print -quit)"
        export SWAYSOCK
        # The output's scale is what the runs at scale 2 are about: make sure it took.
        local got
        got="$(swaymsg -t get_outputs -r 2>/dev/null | python3 -S -c '
import json, sys
for o in json.load(sys.stdin):
    r = o["rect"]
    print("%s %d %d" % (o["scale"], r["width"], r["height"]))' 2>/dev/null)"
        if [[ "$got" != "$scale.0 $w $h" ]]; then
            echo "compositor_start: sway's output is '$got' (scale, logical size), expected" \
                "'$scale.0 $w $h'" >&2
            compositor_stop
            return 1
        fi
    fi
    return 0
}

compositor_stop() {
    if [[ -n "$COMPOSITOR_PID" ]]; then
        kill -TERM "$COMPOSITOR_PID" 2>/dev/null || true
        local i
        for ((i = 0; i < 50; i++)); do
            kill -0 "$COMPOSITOR_PID" 2>/dev/null || break
            sleep 0.05
        done
        kill -KILL "$COMPOSITOR_PID" 2>/dev/null || true
        wait "$COMPOSITOR_PID" 2>/dev/null || true
    fi
    if [[ -n "$COMPOSITOR_DIR" ]]; then
        [[ "${COMPOSITOR_LOG:-}" == "$COMPOSITOR_DIR"/* ]] && COMPOSITOR_LOG=""
        rm -rf "$COMPOSITOR_DIR"
        unset WAYLAND_DISPLAY SWAYSOCK
        [[ "${XCURSOR_PATH:-}" == "$COMPOSITOR_DIR"/* ]] && unset XCURSOR_PATH XCURSOR_THEME XCURSOR_SIZE
    fi
    COMPOSITOR_PID=""
    COMPOSITOR_KIND=""
    COMPOSITOR_DIR=""
    return 0
}

# compositor_make_invisible_cursors DIR: an Xcursor theme's cursors/ folder whose arrow (under
# each of the names that Qt and the compositors ask for) is one transparent pixel.
compositor_make_invisible_cursors() {
    local dir="$1" name words
    mkdir -p "$dir" || return 1
    # Little-endian 32-bit words: the file header (magic "Xcur", header size 16, version 1.0, one
    # table entry), the table entry (an image, nominal size 24, at byte 28) and the image (header
    # size 36, type, nominal size, version 1, 1 x 1 pixels, hot spot (0, 0), no delay) with its
    # one pixel, all zero: transparent.
    words="58637572 10000000 00000100 01000000
           0200fdff 18000000 1c000000
           24000000 0200fdff 18000000 01000000 01000000 01000000 00000000 00000000 00000000
           00000000"
    words="$(tr -d ' \n' <<<"$words" | sed 's/../\\x&/g')"
    # shellcheck disable=SC2059 # the format is the bytes
    printf "$words" >"$dir/left_ptr" || return 1
    for name in default top_left_arrow left_arrow arrow; do
        ln -sf left_ptr "$dir/$name"
    done
}
