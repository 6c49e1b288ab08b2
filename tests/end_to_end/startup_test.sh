#!/usr/bin/env bash
# Start-up and close while idle: the window comes up centred, fixed at 992 x 568, showing the
# cushion frame, the green table, the three balls at their start layout and the speed dial; the
# window manager's close ends the program at once with exit code 0. At screen scale 2 the window
# is twice as large on the screen, and each pixel of the table is a uniform 2 x 2 block.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$@"
start_app
if ((SCREEN_SCALE > 1)); then
    grab startup full
else
    grab startup
fi

log "window size and place"
((SW == CLIENT_W * UNIT && SH == CLIENT_H * UNIT)) ||
    note_error "client area is ${SW}x${SH} screen units, expected $((CLIENT_W * UNIT))x$((CLIENT_H * UNIT))" \
        "(${CLIENT_W}x${CLIENT_H} at scale $SCREEN_SCALE)"
if [[ "$PLATFORM" == wayland ]]; then
    # sway floats a window whose smallest and largest sizes are the same, and tiles any other,
    # stretching it over the output; where it is placed is sway's choice, not the program's.
    [[ "$FLOATING" == 1 ]] ||
        note_error "sway tiles the window: it has no fixed size (min and max) of ${CLIENT_W}x${CLIENT_H}"
    log "  client area ${CW}x${CH} at ($CX,$CY), placed by sway; floating: $FLOATING"
    # The program never draws with OpenGL, so it must not carry the Mesa stack (and its LLVM):
    # that is most of a Wayland client's memory and start-up otherwise.
    gl="$(grep -oE '[^/ ]*(libEGL_mesa|libLLVM|libgallium|_dri)[^/ ]*\.so[^ ]*' "/proc/$APP_PID/maps" | sort -u | tr '\n' ' ')"
    if [[ -n "$gl" ]]; then
        note_error "the program has the OpenGL stack loaded: $gl"
    else
        log "  ok: no OpenGL driver loaded"
    fi
fi
if [[ "$PLATFORM" == x11 ]]; then
    # The frame's decoration (title bar, borders) shifts the client from the screen's centre by at
    # most the decoration's own size, whichever way the centring counts it. All in the screen's own
    # pixels.
    extents="$(xprop -id "$WIN" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')"
    IFS=, read -r left right top bottom <<<"$extents"
    if [[ -z "${bottom:-}" ]]; then
        note_error "the window manager gives no frame extents for the window ('$extents')"
    else
        want_x=$(((SCREEN_W - CLIENT_W) * UNIT / 2))
        want_y=$(((SCREEN_H - CLIENT_H) * UNIT / 2))
        dx=$((CX - want_x))
        dy=$((CY - want_y))
        log "  client at ($CX,$CY), centred would be ($want_x,$want_y); frame extents" \
            "left $left right $right top $top bottom $bottom"
        ((${dx#-} <= left + right)) ||
            note_error "client x $CX is $dx px from the centred $want_x (decoration allows $((left + right)))"
        ((${dy#-} <= top + bottom)) ||
            note_error "client y $CY is $dy px from the centred $want_y (decoration allows $((top + bottom)))"
    fi
    # Fixed size: the program tells the window manager that the smallest and the largest size are
    # both the client size.
    hints="$(xprop -id "$WIN" WM_NORMAL_HINTS)"
    grep -q "minimum size: $SW by $SH" <<<"$hints" ||
        note_error "no minimum size of ${SW}x${SH} in WM_NORMAL_HINTS: $hints"
    grep -q "maximum size: $SW by $SH" <<<"$hints" ||
        note_error "no maximum size of ${SW}x${SH} in WM_NORMAL_HINTS: $hints"

    # What the window manager makes of it: the window can be closed and minimised, not resized or
    # maximised.
    actions="$(xprop -id "$WIN" _NET_WM_ALLOWED_ACTIONS)"
    for action in CLOSE MINIMIZE; do
        grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" ||
            note_error "the window manager does not offer $action: $actions"
    done
    for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
        ! grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" ||
            note_error "the window manager offers $action for a fixed-size window: $actions"
    done
fi

log "cushion frame, table and balls"
# One point on each side of the frame, between its outer edge (6) and the table (16); the
# table's corners; ball centres at table (360,160), (470,300), (580,160), the client being 16
# pixels further.
check_pixels startup <<EOF
10 250 $CUSHION left cushion
980 250 $CUSHION right cushion
500 10 $CUSHION top cushion
500 500 $CUSHION bottom cushion
6 6 $CUSHION cushion's top-left pixel
985 6 $CUSHION cushion's top-right pixel
6 505 $CUSHION cushion's bottom-left pixel
985 505 $CUSHION cushion's bottom-right pixel
15 250 $CUSHION cushion's innermost left column
976 250 $CUSHION cushion's innermost right column
16 16 $TABLE_GREEN table's top-left pixel
975 495 $TABLE_GREEN table's bottom-right pixel
100 400 $TABLE_GREEN table
800 300 $TABLE_GREEN table
376 176 $RED_FILL red ball's centre
486 316 $BLUE_FILL blue ball's centre
596 176 $WHITE_FILL white ball's centre
EOF
read -r outside corner < <(pixels startup 5 250 2 2 | tr '\n' ' ')
[[ "$outside" != "$CUSHION" && "$outside" == "$corner" ]] ||
    note_error "left of the cushion, client (5,250) is ($outside), expected the window's background ($corner)"
expect_start_layout startup

log "speed dial"
# The dial's middle row crosses the ribs: some pixels black, some the dial's grey.
row="$(convert startup.ppm -crop 150x1+464+551 +repage -depth 8 txt:-)"
black=$(grep -c '#000000' <<<"$row")
grey=$(grep -c '#C0C0C0' <<<"$row")
log "  middle row of the dial: $black black, $grey grey (192,192,192) of 150 pixels"
((black > 0)) || note_error "no black rib pixel along the dial's middle row (client y 551, x 464..613)"
((grey > 0)) || note_error "no (192,192,192) pixel along the dial's middle row (client y 551, x 464..613)"

check_errors "start-up picture"

if ((SCREEN_SCALE > 1)); then
    log "every pixel of the table and the cushion frame a uniform ${SCREEN_SCALE}x$SCREEN_SCALE block"
    # The capture as on the screen against itself sampled down to one pixel a block and blown
    # back up: they are the same exactly where every block is of one colour. With the checks
    # above, which read one pixel of each block, each block is then of the exact colour.
    s=$SCREEN_SCALE
    for area in "table 960x480+16+16" "cushion 980x500+6+6"; do
        read -r what geometry <<<"$area"
        IFS='x+' read -r w h x y <<<"$geometry"
        region="$((w * s))x$((h * s))+$((x * s))+$((y * s))"
        convert startup_full.ppm -crop "$region" +repage "blocks_$what.ppm"
        convert "blocks_$what.ppm" -sample "$((100 / s))%" -sample "$((100 * s))%" "blocks_${what}_sampled.ppm"
        uneven="$(diff_pixels "blocks_$what" "blocks_${what}_sampled")"
        if ((uneven == 0)); then
            log "  ok: the $what (client $geometry) is made of uniform blocks"
        else
            note_error "$uneven screen pixels of the $what (client $geometry) differ from the" \
                "first pixel of their ${s}x$s block (compare blocks_$what with blocks_${what}_sampled)"
        fi
    done
    check_errors "picture at scale $SCREEN_SCALE"
fi

log "closing the idle window with Alt+F4"
close_window
wait_exit 1000
log "PASS"
