#!/usr/bin/env bash
# The Windows program under Wine, on an X display of its own (Xvfb with openbox), driven as a user
# drives it: the start-up picture, a shot by a drag, the space bar stopping it and then resetting
# the table, the logo opening the address once (through a stub opener that counts), the keyboard
# (Shift+Tab and Tab between the dial and the logo, the focus ring round the focused one in the
# desktop's highlight colour and nowhere else, Enter on the logo opening the address once), the
# close ending the program with exit code 0, and not a line on its standard output or error.
#
# Usage: windows_e2e_test.sh PATH-TO-billiards.exe
# Environment:
#   E2E_WINE_DPI       96 (the default) or 192: the prefix's LogPixels; at 192 the X screen is
#                      twice as large and every program pixel must be a uniform 2 x 2 block.
#   E2E_WINE_COLOURS   default (the default) or contrast: a high-contrast scheme (white on black,
#                      yellow highlight) written to the prefix's registry before the start.
#   E2E_WINE_PREFIX    the Wine prefix to use (made on first use); default ./prefix-DPI-COLOURS.
#   E2E_SCREENSHOT     where to keep the start-up picture as PNG (the client area as on screen).
#   E2E_FOCUS_SCREENSHOTS  a folder where to keep the pictures with the focus ring round the dial
#                      and round the logo (ring_dial.png, ring_logo.png), as E2E_SCREENSHOT.
#   E2E_TIME_SCALE     stretches every deadline (a whole number, default 1).
# Everything it starts (X server, window manager, the program, the prefix's wineserver) is
# stopped at the end, also when a check fails. Exit 77: a tool is missing (skipped).
set -u
export LC_ALL=C

E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
EXE="${1:-}"
DPI="${E2E_WINE_DPI:-96}"
COLOURS="${E2E_WINE_COLOURS:-default}"
SCALE="${E2E_TIME_SCALE:-1}"
SKIP_CODE=77

if [[ -z "$EXE" || ! -f "$EXE" ]]; then
    echo "usage: $0 PATH-TO-billiards.exe (got '$EXE')" >&2
    exit 2
fi
EXE="$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")"
if [[ "$DPI" != 96 && "$DPI" != 192 ]]; then
    echo "E2E_WINE_DPI must be 96 or 192, not '$DPI'" >&2
    exit 2
fi
if [[ "$COLOURS" != default && "$COLOURS" != contrast ]]; then
    echo "E2E_WINE_COLOURS must be default or contrast, not '$COLOURS'" >&2
    exit 2
fi
UNIT=$((DPI / 96))
for tool in wine wineserver Xvfb openbox xdotool xwininfo xprop import convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit "$SKIP_CODE"
    fi
done

PREFIX="${E2E_WINE_PREFIX:-$PWD/prefix-$DPI-$COLOURS}"
export WINEPREFIX="$PREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"

T0_US="${EPOCHREALTIME//[.,]/}"
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }
log() { printf '[%6d ms] %s\n' $((($(now_us) - T0_US) / 1000)) "$*"; }
deadline_after_ms() { echo $(($(now_us) + $1 * SCALE * 1000)); }
ERRORS=0
note_error() {
    ERRORS=$((ERRORS + 1))
    log "  wrong: $*"
}
fail() {
    log "FAIL: $*"
    exit 1
}

APP_PID=""
WORK="$(mktemp -d /tmp/billiards-wine-e2e.XXXXXX)"
cleanup() {
    local rc=$?
    trap - EXIT
    if [[ -n "$APP_PID" ]] && kill -0 "$APP_PID" 2>/dev/null; then
        log "stopping the program, which still runs"
        kill -TERM "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
    # The prefix's wineserver, and with it every Windows process of this run.
    wineserver -k 2>/dev/null
    [[ -n "${X11_PID:-}" ]] && x11_stop
    if ((rc != 0)) && ((rc != SKIP_CODE)); then
        local f
        for f in "$WORK"/*.ppm; do
            [[ -e "$f" ]] && convert "$f" "$PWD/$(basename "${f%.ppm}").png" 2>/dev/null
        done
        log "captures of the failed run are in $PWD"
    fi
    rm -rf "$WORK"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# --- the prefix -------------------------------------------------------------------------------

# Made and set up without a display, then its wineserver is waited for: a program started while
# it still runs from a display-less start draws its windows nowhere.
if [[ ! -f "$PREFIX/.billiards-e2e-ready" ]]; then
    log "making the Wine prefix $PREFIX"
    mkdir -p "$PREFIX"
    env -u DISPLAY wine wineboot -i >"$WORK/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -n 5 "$WORK/wineboot.log")"
    wineserver -w
    touch "$PREFIX/.billiards-e2e-ready"
fi
# One retry: a wine started while the previous one's wineserver is still going away may fail.
reg() {
    env -u DISPLAY wine reg add "$@" /f >/dev/null 2>&1 && return
    wineserver -w
    env -u DISPLAY wine reg add "$@" /f >/dev/null 2>&1 || fail "wine reg add $* failed"
}
reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DPI"
reg 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD /d "$DPI"
if [[ "$COLOURS" == contrast ]]; then
    for pair in "ButtonFace:0 0 0" "Window:0 0 0" "WindowText:255 255 255" "ButtonText:255 255 255" \
        "Hilight:255 255 0" "HilightText:0 0 0" "GrayText:0 255 0" "ButtonShadow:128 128 128" \
        "ButtonHilight:255 255 255"; do
        reg 'HKCU\Control Panel\Colors' /v "${pair%%:*}" /d "${pair#*:}"
    done
else
    for pair in "ButtonFace:240 240 240" "Window:255 255 255" "WindowText:0 0 0" \
        "ButtonText:0 0 0" "Hilight:0 120 215" "HilightText:255 255 255" \
        "GrayText:109 109 109" "ButtonShadow:160 160 160" "ButtonHilight:255 255 255"; do
        reg 'HKCU\Control Panel\Colors' /v "${pair%%:*}" /d "${pair#*:}"
    done
fi
wineserver -w
FACE="$(env -u DISPLAY wine reg query 'HKCU\Control Panel\Colors' /v ButtonFace 2>/dev/null |
    awk '/ButtonFace/ {print $3","$4","$5}' | tr -d '\r')"
TEXT="$(env -u DISPLAY wine reg query 'HKCU\Control Panel\Colors' /v WindowText 2>/dev/null |
    awk '/WindowText/ {print $3","$4","$5}' | tr -d '\r')"
HILIGHT="$(env -u DISPLAY wine reg query 'HKCU\Control Panel\Colors' /v Hilight 2>/dev/null |
    awk '/Hilight/ {print $3","$4","$5}' | tr -d '\r')"
wineserver -w
log "prefix ready: $DPI DPI, colours $COLOURS (button face $FACE, window text $TEXT)"

# The address goes through the system shell to Wine's browser launcher, which asks xdg-open: a
# stub of that name first on the PATH records each address it is given.
OPENED="$WORK/opened.txt"
mkdir -p "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$1" >>"$OPENED"
STUB
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"

# --- the display ------------------------------------------------------------------------------

# shellcheck source-path=SCRIPTDIR source=compositors.sh
source "$E2E_DIR/compositors.sh"
X11_LOG_DIR="$WORK" X11_WIDTH=1280 X11_HEIGHT=1024 COMPOSITOR_TIMEOUT=$((30 * SCALE)) \
    x11_start "$UNIT" 2>"$WORK/x11.err" || fail "the X server did not start: $(cat "$WORK/x11.err")"
log "Xvfb on $DISPLAY ($((1280 * UNIT))x$((1024 * UNIT))) with openbox"

# --- helpers ----------------------------------------------------------------------------------

CX=0 CY=0 SW=0 SH=0 WIN=""
read_geometry() {
    local info
    info="$(xwininfo -id "$WIN")" || fail "xwininfo failed for window $WIN"
    CX="$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")"
    CY="$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")"
    SW="$(awk '/^ *Width:/ {print $2}' <<<"$info")"
    SH="$(awk '/^ *Height:/ {print $2}' <<<"$info")"
}
# grab NAME: the client area as on the screen (NAME_full.ppm) and one pixel of each block
# (NAME.ppm), so that the checks read program pixels at every DPI.
grab() {
    import -window root -crop "${SW}x${SH}+${CX}+${CY}" +repage "$WORK/$1_full.ppm" 2>/dev/null ||
        fail "cannot read the screen"
    if ((UNIT > 1)); then
        convert "$WORK/$1_full.ppm" -sample "$((100 / UNIT))%" "$WORK/$1.ppm"
    else
        cp "$WORK/$1_full.ppm" "$WORK/$1.ppm"
    fi
}
pixels() {
    local name="$1" fmt=""
    shift
    while (($# >= 2)); do
        fmt+="%[fx:round(255*p{$1,$2}.r)],%[fx:round(255*p{$1,$2}.g)],%[fx:round(255*p{$1,$2}.b)]\n"
        shift 2
    done
    convert "$WORK/$name.ppm" -format "$fmt" info:
}
check_pixels() {
    local name="$1" x y want what got
    while read -r x y want what; do
        [[ -z "$x" ]] && continue
        got="$(pixels "$name" "$x" "$y")"
        if [[ "$got" == "$want" ]]; then
            log "  ok: $what at client ($x,$y) is ($want)"
        else
            note_error "$what at client ($x,$y) in $name is ($got), expected ($want)"
        fi
    done
}
diff_pixels() {
    local region="${3:+[$3]}" n
    n="$(compare -metric AE "$WORK/$1.ppm$region" "$WORK/$2.ppm$region" null: 2>&1)"
    [[ "${n%% *}" =~ ^[0-9]+$ ]] || fail "cannot compare $1 with $2: $n"
    echo "${n%% *}"
}
mouse_to() { xdotool mousemove --sync $(($1 * UNIT + CX)) $(($2 * UNIT + CY)); }
drag_to() {
    local x0=$1 y0=$2 x1=$3 y1=$4 steps=$5 i
    for ((i = 1; i <= steps; i++)); do
        mouse_to $((x0 + (x1 - x0) * i / steps)) $((y0 + (y1 - y0) * i / steps))
        sleep 0.02
    done
}

# --- start-up ---------------------------------------------------------------------------------

wine "$EXE" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!
log "program started (pid $APP_PID)"
deadline="$(deadline_after_ms 60000)"
while :; do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended during start-up"
    WIN="$(xdotool search --onlyvisible --name '^billiards$' 2>/dev/null | head -n 1)"
    [[ -n "$WIN" ]] && break
    (($(now_us) < deadline)) || fail "no visible window named 'billiards' within $((60 * SCALE)) s"
    sleep 0.1
done
read_geometry
log "window $WIN: client area ${SW}x${SH} at screen ($CX,$CY)"
xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 || log "note: could not activate the window"
deadline="$(deadline_after_ms 30000)"
while :; do
    grab painted
    seen="$(pixels painted 10 250 100 100 | tr '\n' ' ')"
    [[ "$seen" == "64,0,0 0,144,0 " ]] && break
    (($(now_us) < deadline)) || fail "no cushion and table within $((30 * SCALE)) s: $seen"
    sleep 0.2
done
sleep 0.5
read_geometry
grab startup

log "size and place"
((SW == 992 * UNIT && SH == 568 * UNIT)) ||
    note_error "client area ${SW}x${SH}, expected $((992 * UNIT))x$((568 * UNIT))"
extents="$(xprop -id "$WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')"
if [[ -z "$extents" ]]; then
    # Wine's client window sits inside its frame window: ask the frame.
    parent="$(xwininfo -id "$WIN" -children | awk '/Parent window id:/ {print $4}')"
    extents="$(xprop -id "$parent" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')"
fi
IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
want_x=$(((1280 * UNIT - SW) / 2))
want_y=$(((1024 * UNIT - SH) / 2))
dx=$((CX - want_x))
dy=$((CY - want_y))
log "  client at ($CX,$CY), centred would be ($want_x,$want_y); frame extents $extents"
# The window with its frame is centred: the client lies off the screen's centre by at most the
# frame's own size, whichever frame (Wine's or openbox's) is counted.
((${dx#-} <= left + right + 16 * UNIT)) || note_error "client x $CX is $dx px from the centred $want_x"
((${dy#-} <= top + bottom + 40 * UNIT)) || note_error "client y $CY is $dy px from the centred $want_y"

log "start-up picture"
check_pixels startup <<EOF
10 250 64,0,0 left cushion
980 250 64,0,0 right cushion
500 10 64,0,0 top cushion
500 500 64,0,0 bottom cushion
6 6 64,0,0 cushion's top-left pixel
985 505 64,0,0 cushion's bottom-right pixel
15 250 64,0,0 cushion's innermost left column
16 16 0,144,0 table's top-left pixel
975 495 0,144,0 table's bottom-right pixel
100 400 0,144,0 table
376 176 255,0,0 red ball's centre (table 360,160)
486 316 0,0,255 blue ball's centre (table 470,300)
596 176 254,254,254 white ball's centre (table 580,160)
3 530 $FACE the window's background (button face)
EOF
IFS=, read -r tr tg tb <<<"$TEXT"
text_hex="$(printf '#%02X%02X%02X' "$tr" "$tg" "$tb")"
label_text="$(convert "$WORK/startup.ppm" -crop 94x13+16+520 +repage -depth 8 txt:- | grep -c "$text_hex" || true)"
log "  \"mouse down on ball\": $label_text pixels in the window-text colour $text_hex"
((label_text > 20)) || note_error "the first caption shows $label_text pixels of the window-text colour"
row="$(convert "$WORK/startup.ppm" -crop 150x1+464+551 +repage -depth 8 txt:-)"
black=$(grep -c '#000000' <<<"$row")
grey=$(grep -c '#C0C0C0' <<<"$row")
log "  middle row of the dial: $black black, $grey grey of 150"
((black > 0 && grey > 0)) || note_error "the dial's middle row has no ribs ($black black, $grey grey)"
logo="$(convert "$WORK/startup.ppm" -crop 79x19+888+528 +repage -depth 8 txt:- | grep -c '#FDFDFD' || true)"
((logo == 0)) || note_error "the logo shows $logo pixels of its key colour (253,253,253)"
if ((UNIT > 1)); then
    for area in "table 960x480+16+16" "cushion 980x500+6+6"; do
        read -r what geometry <<<"$area"
        IFS='x+' read -r w h x y <<<"$geometry"
        convert "$WORK/startup_full.ppm" -crop "$((w * UNIT))x$((h * UNIT))+$((x * UNIT))+$((y * UNIT))" +repage "$WORK/b_$what.ppm"
        convert "$WORK/b_$what.ppm" -sample "$((100 / UNIT))%" -sample "$((100 * UNIT))%" "$WORK/b_${what}_s.ppm"
        uneven="$(diff_pixels "b_$what" "b_${what}_s")"
        if ((uneven == 0)); then
            log "  ok: every pixel of the $what is a uniform ${UNIT}x$UNIT block"
        else
            note_error "$uneven screen pixels of the $what differ from their block"
        fi
    done
fi
if [[ -n "${E2E_SCREENSHOT:-}" ]]; then
    convert "$WORK/startup_full.ppm" "$E2E_SCREENSHOT" && log "  screenshot: $E2E_SCREENSHOT"
fi

# --- a shot, stopped, then reset ----------------------------------------------------------------

log "a shot: the white ball pulled down 80 pixels and let go"
mouse_to 596 176
xdotool mousedown 1
drag_to 596 176 596 256 8
sleep 0.3
grab aiming
cue="$(pixels aiming 596 230)"
[[ "$cue" == "112,0,0" ]] || note_error "no cue line below the white ball while aiming: ($cue)"
xdotool mouseup 1
deadline="$(deadline_after_ms 30000)"
while :; do
    grab run1
    sleep 0.2
    grab run2
    changed="$(diff_pixels run1 run2 960x480+16+16)"
    ((changed > 0)) && break
    (($(now_us) < deadline)) || fail "nothing moves on the table after the shot"
done
log "  running: $changed table pixels changed within 0.2 s"

log "space stops the shot"
xdotool key --clearmodifiers space
sleep 0.5
grab stop1
sleep 0.4
grab stop2
still="$(diff_pixels stop1 stop2 960x480+16+16)"
((still == 0)) || note_error "after the space bar $still table pixels still change"
log "  stopped: the table stands still"

log "space again resets the table"
xdotool key --clearmodifiers space
deadline="$(deadline_after_ms 10000)"
while :; do
    sleep 0.3
    grab reset
    differ="$(diff_pixels startup reset)"
    ((differ == 0)) && break
    if (($(now_us) >= deadline)); then
        note_error "after the second space bar the window differs from the start-up picture in $differ pixels"
        break
    fi
done
((differ == 0)) && log "  ok: the window shows the start-up picture again"

# --- the logo ---------------------------------------------------------------------------------

# await_opened WHAT: waits until the opener got an address (failing, naming WHAT, after 20 s
# scaled), then long enough for a second opening to come too.
await_opened() {
    local deadline
    deadline="$(deadline_after_ms 20000)"
    until [[ -s "$OPENED" ]]; do
        (($(now_us) < deadline)) || fail "$1 did not reach the opener within $((20 * SCALE)) s"
        sleep 0.2
    done
    sleep 2 # a second opening would come by now
}

log "the logo opens the address once"
rm -f "$OPENED"
mouse_to 927 537
sleep 0.2
xdotool click 1
await_opened "the click on the logo"
log "  the opener got: $(tr '\n' ' ' <"$OPENED")"
[[ "$(cat "$OPENED")" == "http://www.example.com/math/" ]] ||
    note_error "the opener got '$(cat "$OPENED")', expected http://www.example.com/math/ once"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after the click on the logo"

# --- the keyboard -----------------------------------------------------------------------------

# ring_check NAME LEFT TOP RIGHT BOTTOM: in NAME, the ring round the control with those bounds is
# there (one pixel wide, a pixel out from the control, in the highlight colour) and the gap
# between is the window's background.
ring_check() {
    local name="$1" l=$(($2 - 2)) t=$(($3 - 2)) r=$(($4 + 1)) b=$(($5 + 1))
    check_pixels "$name" <<RING
$l $t $HILIGHT ring's top-left corner
$r $b $HILIGHT ring's bottom-right corner
$(((l + r) / 2)) $t $HILIGHT ring's top edge
$(((l + r) / 2)) $b $HILIGHT ring's bottom edge
$l $(((t + b) / 2)) $HILIGHT ring's left edge
$r $(((t + b) / 2)) $HILIGHT ring's right edge
$((l + 1)) $((t + 1)) $FACE gap inside the ring
RING
}
log "the keyboard: Shift+Tab to the dial, Tab to the logo, Enter opens it once"
# No ring yet: a click focuses the logo, but only a key shows where the focus is. The pointer
# goes off the logo first, which takes its hint away.
mouse_to 500 300
sleep 0.5
grab clicked
differ="$(diff_pixels startup clicked)"
((differ == 0)) || note_error "after a click on the logo the window differs from start-up in $differ pixels"
xdotool key --clearmodifiers shift+Tab
sleep 0.5
grab ring_dial
ring_check ring_dial 464 536 614 566
# Everything but the ring as at start-up: the dial, the table, the captions.
for region in 150x30+464+536 960x480+16+16 440x60+0+505; do
    differ="$(diff_pixels startup ring_dial "$region")"
    ((differ == 0)) || note_error "with the ring round the dial, $region differs from start-up in $differ pixels"
done
xdotool key --clearmodifiers Tab
sleep 0.5
grab ring_logo
ring_check ring_logo 888 528 967 547
differ="$(diff_pixels startup ring_logo 160x40+460+532)"
((differ == 0)) || note_error "the ring left the dial: the dial's area differs from start-up in $differ pixels"
if [[ -n "${E2E_FOCUS_SCREENSHOTS:-}" ]]; then
    mkdir -p "$E2E_FOCUS_SCREENSHOTS"
    for shot in ring_dial ring_logo; do
        convert "$WORK/${shot}_full.ppm" "$E2E_FOCUS_SCREENSHOTS/$shot.png" &&
            log "  screenshot: $E2E_FOCUS_SCREENSHOTS/$shot.png"
    done
fi
rm -f "$OPENED"
# The space bar is the table's: it opens nothing, also with the logo focused.
xdotool key --clearmodifiers space
xdotool key --clearmodifiers Return
await_opened "Enter on the logo"
[[ "$(cat "$OPENED")" == "http://www.example.com/math/" ]] ||
    note_error "after space and Enter on the logo the opener got '$(tr '\n' ' ' <"$OPENED")', expected the address once"
log "  the opener got: $(tr '\n' ' ' <"$OPENED")"

# --- close ------------------------------------------------------------------------------------

log "closing with Alt+F4"
xdotool windowactivate --sync "$WIN" >/dev/null 2>&1
CLOSE_US="$(now_us)"
xdotool key --clearmodifiers alt+F4
deadline="$(deadline_after_ms 60000)"
while kill -0 "$APP_PID" 2>/dev/null; do
    (($(now_us) < deadline)) || fail "the program still runs $((60 * SCALE)) s after the close"
    sleep 0.05
done
wait "$APP_PID"
code=$?
APP_PID=""
log "program ended $((($(now_us) - CLOSE_US) / 1000)) ms after the close, exit code $code"
((code == 0)) || note_error "exit code $code after the close, expected 0"
[[ -s "$WORK/app.out" ]] && note_error "the program's stdout has: $(head -n 5 "$WORK/app.out")"
[[ -s "$WORK/app.err" ]] && note_error "the program's stderr has: $(head -n 5 "$WORK/app.err")"

if ((ERRORS > 0)); then
    fail "$ERRORS check(s) failed (listed above)"
fi
log "PASS"
