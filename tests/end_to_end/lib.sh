# Shared by the end-to-end tests; each *_test.sh sources this file.
#
# A test runs the built program the way a user does, on a display of its own, and reads the screen
# back:
#   - X11: an X server (Xvfb) with a real window manager (openbox); pressing, dragging, typing
#     and closing through xdotool.
#   - Wayland: the program on Wayland itself (no X), under sway's headless backend (see
#     compositors.sh); the mouse and the keyboard are virtual devices of the compositor
#     (wl_input.py), the screen is copied through the compositor's screencopy protocol
#     (screen.py) and the window found through swaymsg.
# Everything it starts is stopped by the EXIT trap, also when a check fails or ctest stops the
# script. Screenshots and logs of a failing run stay in the working directory (ctest gives each
# test its own), turned into PNG files; a passing run removes them.
#
# Coordinates given to the helpers below are client coordinates of the main window (the origin at
# the top-left pixel of its client area) in the program's own pixels; table coordinates are client
# coordinates minus 16. At screen scale 2 each of them is a 2 x 2 block on the screen: the helpers
# convert, and the captures they write (NAME.ppm) hold one pixel of each block, so that the checks
# read the same coordinates and colours at every scale.
#
# Environment:
#   E2E_TIME_SCALE    a whole number, default 1: stretches every deadline, for slow builds such as
#                     the sanitizer one.
#   E2E_PLATFORM      x11 (the default) or wayland.
#   E2E_SCREEN_SCALE  1 (the default) or 2. On X11 the X server is twice as large and its
#                     resource database says Xft.dpi 192, as a desktop on a HiDPI screen says it;
#                     Qt takes its scale from there. On Wayland the output has scale 2.

set -u
export LC_ALL=C

E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SCALE="${E2E_TIME_SCALE:-1}"
if ! [[ "$SCALE" =~ ^[1-9][0-9]*$ ]]; then
    echo "E2E_TIME_SCALE must be a positive whole number, not '$SCALE'" >&2
    exit 2
fi

PLATFORM="${E2E_PLATFORM:-x11}"
SCREEN_SCALE="${E2E_SCREEN_SCALE:-1}"
if [[ "$PLATFORM" != x11 && "$PLATFORM" != wayland ]]; then
    echo "E2E_PLATFORM must be x11 or wayland, not '$PLATFORM'" >&2
    exit 2
fi
if [[ "$SCREEN_SCALE" != 1 && "$SCREEN_SCALE" != 2 ]]; then
    echo "E2E_SCREEN_SCALE must be 1 or 2, not '$SCREEN_SCALE'" >&2
    exit 2
fi
# Screen units per client pixel, in which CX, CY, the pointer and the grabs are given: xdotool and
# X11 take the screen's own pixels, the Wayland compositor takes logical ones.
if [[ "$PLATFORM" == x11 ]]; then
    UNIT="$SCREEN_SCALE"
else
    UNIT=1
fi

SKIP_CODE=77
# Shared with the tests that source this file.
# shellcheck disable=SC2034
{
    # The screen in logical pixels: at scale 2 it has twice as many each way.
    SCREEN_W=1280
    SCREEN_H=1024
    CLIENT_W=992
    CLIENT_H=568
    TABLE_GREEN="0,144,0"
    CUSHION="64,0,0"
    RED_FILL="255,0,0"
    BLUE_FILL="0,0,255"
    WHITE_FILL="254,254,254"
    CUE="112,0,0"
}

APP=""
APP_PID=""
APP_EXIT=""
RUNTIME=""
WIN=""
# The client area: CX, CY its top-left pixel on the screen (screen units), CW x CH its size in
# client pixels, SW x SH its size in screen units.
CX=0 CY=0 CW=0 CH=0 SW=0 SH=0
FLOATING=""
INPUT_PID=""
POINTER_X=0 POINTER_Y=0
GRAB_TIME=""
ERRORS=()
T0_US=""
TEST_PID=$$

# --- time -------------------------------------------------------------------------------------

now_us() { echo "${EPOCHREALTIME//[.,]/}"; }

# Milliseconds since the test started, for the log.
elapsed_ms() { echo $((($(now_us) - T0_US) / 1000)); }

# Prints a microsecond count as seconds with three decimals.
fmt_s() { printf '%d.%03d' $(($1 / 1000000)) $((($1 % 1000000) / 1000)); }

# The log goes to descriptor 3, the test's own output, so that helpers whose output is captured
# with $(...) can log too.
exec 3>&1
log() { printf '[%6d ms] %s\n' "$(elapsed_ms)" "$*" >&3; }

# A deadline in microseconds from now: scaled milliseconds. A deadline only stops a wait for
# something that never comes: the waits below end as soon as what they wait for is there, so their
# bounds are many times what a busy or slow machine needs, and a passing test never reaches them.
deadline_after_ms() { echo $(($(now_us) + $1 * SCALE * 1000)); }

# --- failure reporting ------------------------------------------------------------------------

# Ends the test as failed, also from inside a $(...) subshell, which has no EXIT trap of its own:
# the test's shell is told to end, which runs the clean-up.
fail() {
    log "FAIL: $*"
    if ((BASH_SUBSHELL > 0)); then
        kill -USR1 "$TEST_PID"
    fi
    exit 1
}

# Records a failed check; `check_errors` ends the test if any were recorded, so that one run
# reports every pixel that was wrong, not only the first.
note_error() {
    ERRORS+=("$*")
    log "  wrong: $*"
}

check_errors() {
    if ((${#ERRORS[@]} > 0)); then
        fail "$1: ${#ERRORS[@]} check(s) failed (listed above)"
    fi
}

cleanup() {
    local rc=$?
    trap - EXIT TERM INT USR1
    if [[ -n "$APP_PID" ]] && kill -0 "$APP_PID" 2>/dev/null; then
        log "stopping the program (pid $APP_PID), which is still running"
        kill -TERM "$APP_PID" 2>/dev/null
        sleep 0.5
        kill -KILL "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
    if [[ -n "${GRABBER_PID:-}" ]]; then
        [[ -n "${GRABBER[1]:-}" ]] && { echo quit >&"${GRABBER[1]}"; } 2>/dev/null
        kill -TERM "$GRABBER_PID" 2>/dev/null
        wait "$GRABBER_PID" 2>/dev/null
    fi
    if [[ -n "$INPUT_PID" ]]; then
        [[ -n "${INPUT_W:-}" ]] && { echo quit >&"$INPUT_W"; } 2>/dev/null
        kill -TERM "$INPUT_PID" 2>/dev/null
        wait "$INPUT_PID" 2>/dev/null
    fi
    [[ -n "${COMPOSITOR_PID:-}" ]] && compositor_stop
    rm -f ./*.fifo
    [[ -n "${X11_PID:-}" ]] && x11_stop
    [[ -n "$RUNTIME" ]] && rm -rf "$RUNTIME"
    if [[ -s app.err ]]; then
        echo "---- program's standard error (last 80 lines) ----"
        tail -n 80 app.err
        echo "----"
    fi
    local f
    if ((rc == 0)); then
        rm -f ./*.ppm ./*.png
    elif ((rc != SKIP_CODE)); then
        for f in ./*.ppm; do
            [[ -e "$f" ]] || continue
            convert "$f" "${f%.ppm}.png" 2>/dev/null && rm -f "$f"
        done
        echo "screenshots and logs of this run are kept in $PWD:"
        for f in ./*; do echo "  ${f#./}"; done
    fi
    exit "$rc"
}

# --- set-up -----------------------------------------------------------------------------------

# Usage: e2e_setup PATH-TO-PROGRAM. Checks the tools, starts the display (X server and window
# manager, or compositor and input devices) and the screen grabber.
e2e_setup() {
    local tools=(convert compare python3)
    if [[ "$PLATFORM" == x11 ]]; then
        tools+=(Xvfb openbox xdotool xwininfo xprop)
        ((SCREEN_SCALE > 1)) && tools+=(xrdb)
    else
        tools+=(sway swaymsg)
    fi
    e2e_need "${tools[@]}"
    e2e_begin "$@"
    log "time scale $SCALE, $PLATFORM at screen scale $SCREEN_SCALE, program $APP"
    if [[ "$PLATFORM" == x11 ]]; then
        start_x11
    else
        start_compositor
        start_input
    fi
    # Its start overlaps the program's.
    start_grabber
}

# e2e_need TOOL...: ends the test as skipped when a tool is missing; a Wayland test also needs
# Qt's Wayland plugin and, run as root, setpriv (sway runs as another user).
e2e_need() {
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if [[ "$PLATFORM" == wayland ]]; then
        [[ "$(id -u)" == 0 ]] && ! command -v setpriv >/dev/null 2>&1 && missing+=(setpriv)
        compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-*.so" >/dev/null ||
            missing+=("Qt's Wayland platform plugin (qt6-wayland)")
    fi
    if ((${#missing[@]} > 0)); then
        echo "skipped: missing tools: ${missing[*]}"
        exit "$SKIP_CODE"
    fi
}

# Usage: e2e_begin PATH-TO-PROGRAM. Takes the program, clears what an earlier run left, sets the
# clean-up and a private runtime folder; starts nothing.
e2e_begin() {
    T0_US="$(now_us)"
    APP="${1:-}"
    if [[ -z "$APP" || ! -x "$APP" ]]; then
        echo "usage: $0 PATH-TO-BILLIARDS (got '${APP}')" >&2
        exit 2
    fi
    rm -f ./*.ppm ./*.png ./*.fifo xvfb.log openbox.log sway.log weston.log grabber.log input.log \
        app.out app.err
    trap cleanup EXIT
    trap 'exit 1' USR1
    trap 'exit 143' TERM
    trap 'exit 130' INT
    RUNTIME="$(mktemp -d /tmp/billiards-e2e.XXXXXX)" || fail "cannot make a runtime folder"
    chmod 700 "$RUNTIME"
    export XDG_RUNTIME_DIR="$RUNTIME"
    export XDG_CONFIG_HOME="$RUNTIME/config"
    mkdir -p "$XDG_CONFIG_HOME"
}

# Xvfb with openbox, the screen SCREEN_W x SCREEN_H logical pixels at the screen scale (see
# compositors.sh, which the benchmark script starts its X servers with too).
start_x11() {
    # shellcheck source=compositors.sh
    source "$E2E_DIR/compositors.sh"
    X11_LOG_DIR="$PWD" X11_WIDTH="$SCREEN_W" X11_HEIGHT="$SCREEN_H" COMPOSITOR_TIMEOUT=$((30 * SCALE)) \
        x11_start "$SCREEN_SCALE" 2>x11.err || fail "the X server did not start: $(cat x11.err)"
    rm -f x11.err display
    log "Xvfb ready on $DISPLAY (pid $X11_PID, screen scale $SCREEN_SCALE), openbox ready (pid $X11_WM_PID)"
}

# sway on its headless backend, its one output SCREEN_W x SCREEN_H logical pixels at the scale.
start_compositor() {
    # shellcheck source=compositors.sh
    source "$E2E_DIR/compositors.sh"
    # The program must find no X server to fall back to.
    unset DISPLAY
    # No pointer in the screenshots, as on X11.
    COMPOSITOR_LOG="$PWD/sway.log" COMPOSITOR_WIDTH="$SCREEN_W" COMPOSITOR_HEIGHT="$SCREEN_H" \
        COMPOSITOR_CURSOR=none COMPOSITOR_TIMEOUT=$((60 * SCALE)) \
        compositor_start sway "$SCREEN_SCALE" 2>compositor.err ||
        fail "sway did not start: $(cat compositor.err)"
    rm -f compositor.err
    log "sway ready (pid $COMPOSITOR_PID), WAYLAND_DISPLAY=$WAYLAND_DISPLAY"
}

# The virtual mouse and keyboard, there before the program starts, as a person's are. It answers
# each request once the compositor has handled it.
start_input() {
    local reply=""
    rm -f input_in.fifo input_out.fifo
    mkfifo input_in.fifo input_out.fifo || fail "cannot make the input client's pipes"
    python3 -u -S "$E2E_DIR/wl_input.py" --extent "$SCREEN_W" "$SCREEN_H" \
        <input_in.fifo >input_out.fifo 2>input.log &
    INPUT_PID=$!
    # Opened for reading and writing, which does not wait for the other end: a client that fails
    # to start shows as a timeout below, with its log, not as a test that hangs.
    exec {INPUT_W}<>input_in.fifo {INPUT_R}<>input_out.fifo
    read -r -t $((60 * SCALE)) -u "$INPUT_R" reply
    [[ "$reply" == ready ]] || fail "the input client did not start: '$reply' $(cat input.log)"
    log "virtual pointer and keyboard ready (pid $INPUT_PID)"
}

# input REQUEST: one request to the input client (see wl_input.py), waiting until it is done.
input() {
    local reply=""
    echo "$*" >&"$INPUT_W" || fail "the input client is gone: $(cat input.log)"
    read -r -t $((60 * SCALE)) -u "$INPUT_R" reply
    [[ "$reply" == ok ]] || fail "input '$*' failed: '$reply' $(cat input.log)"
}

# Sets SWAY_WINDOW to "ID X Y W H FLOATING" for the program's window in sway's tree: the client
# area at (X, Y), W x H logical pixels; FLOATING is 1 for a floating window. Empty while the
# program has no visible window. The grabber asks sway (not from a subshell: the grabber's pipes
# are the test shell's own).
sway_window() {
    grabber_ask "reading sway's tree" window "$APP_PID"
    SWAY_WINDOW="$GRABBER_REPLY"
    [[ "$SWAY_WINDOW" != none ]] || SWAY_WINDOW=""
}

# Gives the program's window the keyboard focus, as a click on its title would.
focus_window() {
    if [[ "$PLATFORM" == x11 ]]; then
        timeout $((30 * SCALE)) xdotool windowactivate --sync "$WIN" >/dev/null 2>&1
    else
        swaymsg "[con_id=$WIN] focus" >/dev/null 2>&1
    fi
}

# Starts the program and waits until its window is shown, placed and painted. Sets WIN and the
# client rectangle CX, CY (screen position of the client's top-left pixel), CW, CH.
start_app() {
    local start deadline ids seen
    start="$(now_us)"
    # Only read by a sanitizer build; what it suppresses, and why, is in lsan.supp.
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_DIR/lsan.supp:print_suppressions=1"
    if [[ "$PLATFORM" == x11 ]]; then
        QT_QPA_PLATFORM=xcb "$APP" >app.out 2>app.err &
    else
        # Without the input client's pipes: they are the test's.
        QT_QPA_PLATFORM=wayland "$APP" >app.out 2>app.err {INPUT_W}>&- {INPUT_R}<&- &
    fi
    APP_PID=$!
    log "program started (pid $APP_PID)"
    deadline="$(deadline_after_ms 60000)"
    while :; do
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            wait "$APP_PID"
            APP_EXIT=$?
            APP_PID=""
            fail "the program ended during start-up with exit code $APP_EXIT"
        fi
        if [[ "$PLATFORM" == x11 ]]; then
            ids="$(xdotool search --onlyvisible --name '^billiards$' 2>/dev/null)"
        else
            sway_window
            ids="${SWAY_WINDOW%% *}"
        fi
        if [[ -n "$ids" ]]; then
            WIN="$(head -n 1 <<<"$ids")"
            break
        fi
        (($(now_us) < deadline)) || fail "no visible window named 'billiards' within $((60 * SCALE)) s"
        sleep 0.05
    done
    log "window $WIN visible $(fmt_s $(($(now_us) - start))) s after the start"
    read_geometry
    focus_window || log "note: could not activate the window through the window manager"
    # The first paint may follow the map by a little: wait for the cushion and the table.
    deadline="$(deadline_after_ms 30000)"
    while :; do
        grab painted
        seen="$(pixels painted 10 250 100 100 | tr '\n' ' ')"
        [[ "$seen" == "$CUSHION $TABLE_GREEN " ]] && break
        (($(now_us) < deadline)) ||
            fail "the window shows no cushion frame and table within $((30 * SCALE)) s:" \
                "client (10,250) and (100,100) are $seen"
        sleep 0.1
    done
    log "window painted $(fmt_s $(($(now_us) - start))) s after the start;" \
        "client area ${SW}x${SH} at screen ($CX,$CY)"
    settle_window
}

# The program shows its window centred by its client area first and moves it once the window
# manager has framed it, so that the whole frame is centred. On a slow run (a sanitizer build,
# valgrind) that move can come after start_app has read the window's place: wait until the
# place has stayed the same for a second, then read it again.
settle_window() {
    local first="$CX,$CY" last="" now same=0 deadline
    deadline="$(deadline_after_ms 10000)"
    while ((same < 4)) && (($(now_us) < deadline)); do
        read_geometry
        now="$CX,$CY"
        if [[ "$now" == "$last" ]]; then
            same=$((same + 1))
        else
            same=0
        fi
        last="$now"
        sleep 0.25
    done
    if [[ "$now" != "$first" ]]; then
        log "the window moved after it was first shown: client area now at screen ($now), was ($first)"
    fi
}

# Sets CX, CY, SW, SH, CW, CH (and FLOATING on Wayland) from the window system.
# shellcheck disable=SC2034 # CW, CH and FLOATING are for the tests
read_geometry() {
    local info
    if [[ "$PLATFORM" == x11 ]]; then
        info="$(xwininfo -id "$WIN")" || fail "xwininfo failed for window $WIN"
        CX="$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")"
        CY="$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")"
        SW="$(awk '/^ *Width:/ {print $2}' <<<"$info")"
        SH="$(awk '/^ *Height:/ {print $2}' <<<"$info")"
    else
        sway_window
        info="$SWAY_WINDOW"
        read -r _ CX CY SW SH FLOATING <<<"$info"
    fi
    [[ -n "$CX" && -n "$CY" && -n "$SW" && -n "$SH" ]] || fail "cannot read the window geometry: $info"
    CW=$((SW / UNIT))
    CH=$((SH / UNIT))
}

# --- screen -----------------------------------------------------------------------------------

# The grabber starts in the background; the first grab waits for it to be ready.
start_grabber() {
    local args=(--scale "$SCREEN_SCALE")
    [[ "$PLATFORM" == wayland ]] && args+=(--wayland)
    coproc GRABBER { exec python3 -u -S -B "$E2E_DIR/screen.py" "${args[@]}" 2>grabber.log; }
    GRABBER_READY=0
}

# grabber_ask WHAT REQUEST...: one request to the grabber; its answer, which must begin with "ok",
# goes into GRABBER_REPLY without the "ok ". WHAT names the request in the failure message. Not
# from a subshell: the grabber's pipes are the test shell's own.
grabber_ask() {
    local what="$1" reply=""
    shift
    grabber_ready
    echo "$*" >&"${GRABBER[1]}"
    read -r -t $((60 * SCALE)) -u "${GRABBER[0]}" reply
    [[ "$reply" == ok* ]] || fail "$what failed: '$reply' $(cat grabber.log)"
    GRABBER_REPLY="${reply#ok}"
    GRABBER_REPLY="${GRABBER_REPLY# }"
}

# Waits for the grabber's first word, once.
grabber_ready() {
    local reply=""
    if ((GRABBER_READY == 0)); then
        read -r -t $((60 * SCALE)) -u "${GRABBER[0]}" reply
        [[ "$reply" == "ready" ]] || fail "the screen grabber did not start: '$reply' $(cat grabber.log)"
        GRABBER_READY=1
    fi
}

# grab NAME [full]: the client area into NAME.ppm, in client pixels; with "full" also as it is on
# the screen into NAME_full.ppm. GRAB_TIME is the moment of the capture in microseconds since the
# epoch (on Wayland that of the compositor's frame it comes from: see screen.py).
grab() {
    grabber_ask "screen grab '$1'" grab "$CX" "$CY" "$SW" "$SH" "$PWD/$1.ppm" ${2:+"$PWD/$1_full.ppm"}
    GRAB_TIME="${GRABBER_REPLY//./}"
}

# pixels NAME X Y [X Y ...]: one line "r,g,b" for each client pixel (X, Y) of NAME.ppm, read
# in one go.
pixels() {
    local name="$1" fmt=""
    shift
    while (($# >= 2)); do
        fmt+="%[fx:round(255*p{$1,$2}.r)],%[fx:round(255*p{$1,$2}.g)],%[fx:round(255*p{$1,$2}.b)]\n"
        shift 2
    done
    convert "$name.ppm" -format "$fmt" info:
}

# check_pixels NAME: reads lines "X Y r,g,b WHAT" from standard input and checks that each
# client pixel (X, Y) of NAME.ppm has that colour; records an error for each one that has not,
# naming the place, what was expected there and what was found.
check_pixels() {
    local name="$1" x y want what coords=() checks=() got=() i
    while read -r x y want what; do
        [[ -z "$x" ]] && continue
        coords+=("$x" "$y")
        checks+=("$x $y $want $what")
    done
    mapfile -t got < <(pixels "$name" "${coords[@]}")
    for i in "${!checks[@]}"; do
        read -r x y want what <<<"${checks[$i]}"
        if [[ "${got[$i]:-}" == "$want" ]]; then
            log "  ok: $what at client ($x,$y) is ($want)"
        else
            note_error "$what at client ($x,$y) (screen ($((x * UNIT + CX)),$((y * UNIT + CY))))" \
                "in $name is (${got[$i]:-unreadable}), expected ($want)"
        fi
    done
}

# find_ball NAME "r,g,b": scans the table area of NAME.ppm for pixels of exactly this colour and
# prints "X Y COUNT W H": the ball centre that their bounding box gives, in table coordinates,
# how many there are and the box size; prints "none" when there is no such pixel. A ball at
# centre X is drawn in the 30 columns X-15 .. X+14, so the middle of its disc lies half a pixel
# left of X: X is the box's left edge plus half its width (likewise for Y).
find_ball() {
    local out count box
    out="$(convert "$1.ppm" -crop 960x480+16+16 +repage \
        -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" \
        -format '%[fx:round(mean*w*h)] %@' info:)" || fail "cannot scan $1.ppm"
    count="${out%% *}"
    box="${out#* }"
    if ((count == 0)); then
        echo none
        return
    fi
    # box is WxH+X+Y
    awk -v c="$count" -v b="$box" 'BEGIN {
        split(b, p, /[x+]/); w = p[1]; h = p[2]; x = p[3]; y = p[4];
        printf "%g %g %d %d %d\n", x + w / 2, y + h / 2, c, w, h }'
}

# diff_pixels A B [WxH+X+Y]: the number of differing pixels between two captures, over the
# whole client area or within the given rectangle.
diff_pixels() {
    local region="${3:+[$3]}" n
    n="$(compare -metric AE "$1.ppm$region" "$2.ppm$region" null: 2>&1)"
    [[ "${n%% *}" =~ ^[0-9]+$ ]] || fail "cannot compare $1 with $2: $n"
    echo "${n%% *}"
}

# near A B TOLERANCE: true when the numbers A and B differ by at most TOLERANCE.
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && -d <= t) }'; }

# --- input ------------------------------------------------------------------------------------

mouse_to() {
    if [[ "$PLATFORM" == x11 ]]; then
        xdotool mousemove --sync $(($1 * UNIT + CX)) $(($2 * UNIT + CY))
    else
        input move $(($1 + CX)) $(($2 + CY))
    fi
    POINTER_X=$1 POINTER_Y=$2
}
press() {
    if [[ "$PLATFORM" == x11 ]]; then
        xdotool mousedown 1
    else
        input down
    fi
}
release() {
    if [[ "$PLATFORM" == x11 ]]; then
        xdotool mouseup 1
    else
        input up
    fi
}
press_at() {
    mouse_to "$1" "$2"
    press
}
# A click where the pointer is.
click() {
    if [[ "$PLATFORM" == x11 ]]; then
        xdotool click 1
    else
        input down
        input up
    fi
}

# drag_to X Y STEPS: moves the pointer in STEPS equal moves from where it is to (X, Y), so that
# the program sees intermediate positions, as from a hand.
drag_to() {
    local x0=$POINTER_X y0=$POINTER_Y i
    if [[ "$PLATFORM" == x11 ]]; then
        eval "$(xdotool getmouselocation --shell)"
        x0=$(((X - CX) / UNIT))
        y0=$(((Y - CY) / UNIT))
    fi
    for ((i = 1; i <= $3; i++)); do
        mouse_to $((x0 + ($1 - x0) * i / $3)) $((y0 + ($2 - y0) * i / $3))
        sleep 0.02
    done
}

key() {
    if [[ "$PLATFORM" == x11 ]]; then
        xdotool key --clearmodifiers "$1"
    else
        input key "$1"
    fi
}

# Pulls a cue from the white ball's centre straight down by 80 pixels and holds it there.
# The ball will run straight up when the button is released.
aim_white_down() {
    press_at 596 176
    drag_to 596 256 8
}

# wait_running NAME: waits until two captures 0.2 s apart differ on the table, which shows that a
# shot is running; keeps them as NAME_1 and NAME_2.
wait_running() {
    local deadline changed
    deadline="$(deadline_after_ms 30000)"
    while :; do
        grab "$1_1"
        sleep 0.2
        grab "$1_2"
        changed="$(diff_pixels "$1_1" "$1_2" 960x480+16+16)"
        if ((changed > 0)); then
            log "  running: $changed table pixels changed within 0.2 s"
            return
        fi
        (($(now_us) < deadline)) || fail "nothing moves on the table $((30 * SCALE)) s after the shot"
    done
}

# expect_start_layout NAME: the three balls, each one disc at its start spot, in capture NAME. A
# wrong ball is noted (see check_errors).
expect_start_layout() {
    local ball name fill bx by fx fy count w h
    for ball in "red $RED_FILL 360 160" "blue $BLUE_FILL 470 300" "white $WHITE_FILL 580 160"; do
        read -r name fill bx by <<<"$ball"
        read -r fx fy count w h <<<"$(find_ball "$1" "$fill")"
        if [[ "$fx" == none ]]; then
            note_error "no $name ($fill) pixel on the table in $1"
        elif ! near "$fx" "$bx" 1 || ! near "$fy" "$by" 1 || ((w > 30 || h > 30)); then
            note_error "in $1 the $name pixels span ${w}x${h} around table ($fx,$fy); expected one disc at ($bx,$by)"
        else
            log "  ok: $name disc ${w}x${h}, $count pixels, centred at table ($fx,$fy)"
        fi
    done
}

# reset_to_start START NAME: presses the space bar and waits until the window shows the capture
# START again, captured as NAME. If it never does, the balls in the last capture are reported and
# the test fails.
reset_to_start() {
    local deadline differ
    key space
    deadline="$(deadline_after_ms 30000)"
    while :; do
        grab "$2"
        differ="$(diff_pixels "$1" "$2")"
        ((differ == 0)) && break
        if (($(now_us) >= deadline)); then
            expect_start_layout "$2"
            fail "after the space bar the window differs from $1 in $differ pixels"
        fi
        sleep 0.2
    done
    log "  ok: the window shows the start-up picture again"
}

# The window manager's close, as a user gives it with Alt+F4.
close_window() {
    focus_window || log "note: could not activate the window before closing it"
    CLOSE_US="$(now_us)"
    CLOSE_PRESSES=1
    press_close
}

press_close() {
    if [[ "$PLATFORM" == x11 ]]; then
        xdotool key alt+F4
    else
        input key alt+F4
    fi
}

# What the window system says of the window while a close is awaited: which window is active, and
# whether ours is still there and mapped.
close_diagnosis() {
    if [[ "$PLATFORM" == x11 ]]; then
        local active state
        active="$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed 's/.*# //')"
        state="$(xwininfo -id "$WIN" 2>/dev/null | sed -n 's/^ *Map State: //p')"
        echo "active window $active, ours $(printf '0x%x' "$WIN") ${state:-gone}"
    else
        echo "focused: $(swaymsg -t get_tree 2>/dev/null | grep -c '"focused": true') container(s)"
    fi
}

# wait_exit USUAL_MS: waits for the program to end after close_window and checks that it ended
# with exit code 0. USUAL_MS (scaled) is how long that takes on an idle machine: a later end is
# logged, not failed, as a busy or emulated machine may take longer; a program that still runs a
# minute (scaled) after the close is taken to hang.
#
# Once in a few hundred runs on a machine that compiled beside the tests, the first Alt+F4 on X11
# ended nothing: the window was active, idle and painted, and the program still ran a minute later.
# Whether the key or the close got lost on its way could not be told afterwards. So a close that
# has ended nothing after 15 s (scaled) is pressed once more, with what the window system says of
# the window logged before and after: a program that answers no close at all still fails.
wait_exit() {
    local usual_us=$(($1 * SCALE * 1000)) ended_us state
    local give_up=$((CLOSE_US + 60000000 * SCALE)) again=$((CLOSE_US + 15000000 * SCALE))
    while :; do
        state=""
        [[ -r "/proc/$APP_PID/stat" ]] && read -r _ _ state _ <"/proc/$APP_PID/stat"
        if [[ -z "$state" || "$state" == "Z" ]]; then
            ended_us="$(now_us)"
            break
        fi
        if ((CLOSE_PRESSES == 1 && $(now_us) > again)); then
            log "note: the program still runs $(fmt_s $(($(now_us) - CLOSE_US))) s after Alt+F4 ($(close_diagnosis)); pressing it once more"
            CLOSE_PRESSES=2
            focus_window || log "note: could not activate the window"
            press_close
        fi
        if (($(now_us) > give_up)); then
            fail "the program still runs $(fmt_s $(($(now_us) - CLOSE_US))) s after the close ($CLOSE_PRESSES presses of Alt+F4; $(close_diagnosis))"
        fi
        sleep 0.01
    done
    wait "$APP_PID"
    APP_EXIT=$?
    APP_PID=""
    local took=$((ended_us - CLOSE_US))
    log "program ended $(fmt_s "$took") s after the close, exit code $APP_EXIT"
    ((APP_EXIT == 0)) || fail "exit code $APP_EXIT after the close, expected 0"
    ((took <= usual_us)) ||
        log "note: the program took $(fmt_s "$took") s to end after the close (usually within $(fmt_s "$usual_us") s)"
}
