# shellcheck shell=bash
# The display servers the program runs on, started and stopped for one run of it: an X server with
# a window manager, and headless Wayland compositors. The end-to-end tests (lib.sh) and the
# benchmark script (scripts/bench) source this file, so that both see the same displays.
#
#   source tests/end_to_end/compositors.sh
#   display_start x11 2 || exit 1            # x11 or a compositor's KIND (below), and SCALE
#   build/default/src/app/billiards          # DISPLAY or WAYLAND_DISPLAY, and QT_QPA_PLATFORM
#   display_stop
#
# x11_start SCALE
#   Xvfb on a display number it picks itself, X11_WIDTH x X11_HEIGHT (default 1280 x 1024) times
#   SCALE each way, and openbox (with openbox-rc.xml beside this file) as its window manager, so
#   that windows are mapped, framed and exposed as on a desktop. At scale 2 the server's resource
#   database says Xft.dpi 192, as a desktop on a HiDPI screen says it, and Qt takes its scale from
#   there (QT_SCALE_FACTOR would force the scale past the program instead). Exports DISPLAY and
#   sets X11_PID and X11_WM_PID; the logs go to X11_LOG_DIR (xvfb.log, openbox.log; default a
#   folder of its own, removed by x11_stop). Waits at most COMPOSITOR_TIMEOUT seconds (default
#   10) for each; on failure it prints why on standard error, leaves nothing running and returns 1.
# x11_stop ends both; it does nothing if none runs.
#
# display_start KIND SCALE and display_stop: x11_start or compositor_start, and the matching stop;
# display_start also exports QT_QPA_PLATFORM (xcb or wayland) and unsets the other kind's display
# variable, so that the program finds no other display server to fall back to.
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
X11_PID=""
X11_WM_PID=""
X11_OWN_LOG_DIR=""
DISPLAY_KIND=""

x11_start() {
    local scale="${1:-1}" w="${X11_WIDTH:-1280}" h="${X11_HEIGHT:-1024}"
    local limit="${COMPOSITOR_TIMEOUT:-10}" dir deadline number="" tool
    if [[ -n "$X11_PID" ]]; then
        echo "x11_start: an X server runs already (pid $X11_PID)" >&2
        return 1
    fi
    if ! [[ "$scale" =~ ^[12]$ ]]; then
        echo "x11_start: scale must be 1 or 2, not '$scale'" >&2
        return 1
    fi
    for tool in Xvfb openbox xprop xrdb; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "x11_start: $tool is not installed" >&2
            return 1
        fi
    done
    dir="${X11_LOG_DIR:-}"
    if [[ -z "$dir" ]]; then
        X11_OWN_LOG_DIR="$(mktemp -d /tmp/billiards-x11.XXXXXX)" || return 1
        dir="$X11_OWN_LOG_DIR"
    fi
    # The server writes its display number to the pipe once it listens: no race with other
    # servers started at the same time, which pick other numbers.
    Xvfb -displayfd 9 -screen 0 "$((w * scale))x$((h * scale))x24" -nolisten tcp -noreset \
        9>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    X11_PID=$!
    deadline=$((${EPOCHREALTIME/[.,]/} + limit * 1000000))
    while :; do
        number="$(head -n 1 "$dir/display" 2>/dev/null)"
        [[ "$number" =~ ^[0-9]+$ ]] && break
        if ! kill -0 "$X11_PID" 2>/dev/null || ((${EPOCHREALTIME/[.,]/} > deadline)); then
            echo "x11_start: Xvfb did not start within $limit s; its log ends with:" >&2
            tail -n 5 "$dir/xvfb.log" >&2
            x11_stop
            return 1
        fi
        sleep 0.05
    done
    export DISPLAY=":$number"
    if ((scale > 1)) && ! echo "Xft.dpi: $((96 * scale))" | xrdb -nocpp -merge; then
        echo "x11_start: cannot set Xft.dpi in the X server's resource database" >&2
        x11_stop
        return 1
    fi
    openbox --sm-disable --config-file "$COMPOSITORS_DIR/openbox-rc.xml" >"$dir/openbox.log" 2>&1 &
    X11_WM_PID=$!
    while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        if ! kill -0 "$X11_WM_PID" 2>/dev/null || ((${EPOCHREALTIME/[.,]/} > deadline)); then
            echo "x11_start: openbox did not take over $DISPLAY within $limit s; its log ends with:" >&2
            tail -n 5 "$dir/openbox.log" >&2
            x11_stop
            return 1
        fi
        sleep 0.05
    done
    return 0
}

x11_stop() {
    local pid
    for pid in "$X11_WM_PID" "$X11_PID"; do
        [[ -n "$pid" ]] || continue
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [[ -n "$X11_PID" ]]; then
        unset DISPLAY
    fi
    [[ -n "$X11_OWN_LOG_DIR" ]] && rm -rf "$X11_OWN_LOG_DIR"
    X11_PID=""
    X11_WM_PID=""
    X11_OWN_LOG_DIR=""
    return 0
}

display_start() {
    local kind="${1:-}" scale="${2:-1}"
    if [[ "$kind" == x11 ]]; then
        unset WAYLAND_DISPLAY WAYLAND_SOCKET
        x11_start "$scale" || return 1
        export QT_QPA_PLATFORM=xcb
    else
        unset DISPLAY
        compositor_start "$kind" "$scale" || return 1
        export QT_QPA_PLATFORM=wayland
    fi
    DISPLAY_KIND="$kind"
    return 0
}

display_stop() {
    if [[ "$DISPLAY_KIND" == x11 ]]; then
        x11_stop
    else
        compositor_stop
    fi
    unset QT_QPA_PLATFORM
    DISPLAY_KIND=""
    return 0
}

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
