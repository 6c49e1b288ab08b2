#!/usr/bin/env bash
# The title bar on a compositor that leaves it to the program: weston has no xdg-decoration, so
# Qt draws the title bar itself. The window is fixed in size, so the buttons at the right end of
# that bar must be minimise and close only: no maximise between them.
#
# weston's headless backend has no input devices, so the test only looks: it starts weston (the
# pixman renderer, its desktop shell), starts the program on it, takes a screenshot with
# weston's screenshooter, finds the client area by its table and counts the button glyphs at the
# right end of the bar above it. Uses E2E_SCREEN_SCALE as the output's scale.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[[ "$PLATFORM" == wayland ]] || {
    echo "decorations_test.sh runs on weston: set E2E_PLATFORM=wayland" >&2
    exit 2
}
e2e_need weston weston-screenshooter convert python3
e2e_begin "$@"
log "time scale $SCALE, weston at screen scale $SCREEN_SCALE, program $APP"
s=$SCREEN_SCALE

# shellcheck source=compositors.sh
source "$E2E_DIR/compositors.sh"
unset DISPLAY
COMPOSITOR_LOG="$PWD/weston.log" COMPOSITOR_CURSOR=none COMPOSITOR_SCREENSHOTS=1 \
    COMPOSITOR_TIMEOUT=$((60 * SCALE)) compositor_start weston-pixman "$s" 2>compositor.err ||
    fail "weston did not start: $(cat compositor.err)"
rm -f compositor.err
log "weston ready (pid $COMPOSITOR_PID), WAYLAND_DISPLAY=$WAYLAND_DISPLAY"

QT_QPA_PLATFORM=wayland "$APP" >app.out 2>app.err &
APP_PID=$!
log "program started (pid $APP_PID)"

# screenshot NAME: the whole output into NAME.png. The screenshooter names its file by the time
# and writes it where it runs.
screenshot() {
    local shots="$RUNTIME/shots" file
    rm -rf "$shots"
    mkdir -p "$shots"
    (cd "$shots" && timeout $((60 * SCALE)) weston-screenshooter) >>screenshooter.log 2>&1 ||
        fail "weston-screenshooter failed: $(tail -n 3 screenshooter.log)"
    file="$(find "$shots" -name '*.png' -print -quit)"
    [[ -n "$file" ]] || fail "weston-screenshooter wrote no file: $(tail -n 3 screenshooter.log)"
    mv "$file" "$1.png"
}

# The client area: the table is the top-left of what has its green (the logo below it has a
# green line too), 960 x 480 pixels of the program, 16 from the client's left and top.
deadline="$(deadline_after_ms 60000)"
while :; do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended during start-up"
    screenshot screen
    box="$(convert screen.png -fill black +opaque "rgb($TABLE_GREEN)" -fill white \
        -opaque "rgb($TABLE_GREEN)" -format '%@' info: 2>/dev/null)"
    IFS='x+' read -r bw bh tx ty <<<"$box"
    if ((bw == 960 * s && bh >= 480 * s)); then
        # The table's last row and the cushion below it.
        read -r last below < <(convert screen.png -format \
            "%[fx:round(p{$tx,$((ty + 480 * s - 1))}.g*255)] %[fx:round(p{$tx,$((ty + 480 * s))}.g*255)]" info:)
        ((last == 144 && below != 144)) && break
    fi
    (($(now_us) < deadline)) ||
        fail "no table of $((960 * s))x$((480 * s)) screen pixels within $((60 * SCALE)) s (green box '$box')"
    sleep 0.2
done
cx=$((tx - 16 * s))
cy=$((ty - 16 * s))
log "client area at screen ($cx,$cy), ${CLIENT_W}x$CLIENT_H at scale $s"

# The band of the bar from 24 to 4 pixels above the client, over the last 120 pixels of the
# client's width: wide enough for three buttons, clear of the title, and short of the frame's
# edge and the desktop behind it.
band="$((120 * s))x$((20 * s))+$((cx + (CLIENT_W - 120) * s))+$((cy - 24 * s))"
convert screen.png -crop "$band" +repage -depth 8 title_buttons.ppm
read -r count spans < <(python3 -S - "$s" title_buttons.ppm <<'EOF'
import collections, sys
scale, path = int(sys.argv[1]), sys.argv[2]
data = open(path, "rb").read()
magic, w, h, _, pixels = data.split(maxsplit=4)
w, h = int(w), int(h)
px = [tuple(pixels[i : i + 3]) for i in range(0, w * h * 3, 3)]
background = collections.Counter(px).most_common(1)[0][0]
# A column has ink where a pixel stands out from the bar's own colour.
ink = [any(max(abs(a - b) for a, b in zip(px[y * w + x], background)) > 40 for y in range(h)) for x in range(w)]
spans, start, gap = [], None, 0
for x, on in enumerate(ink + [False] * (3 * scale)):
    if on:
        if start is None:
            start = x
        gap, end = 0, x
    elif start is not None:
        gap += 1
        if gap >= 3 * scale:  # glyphs further apart than this are separate buttons
            spans.append("%d-%d" % (start, end))
            start = None
print(len(spans), " ".join(spans))
EOF
)
log "  $count glyph(s) at the right end of the title bar, at columns ${spans:-none} of the band $band"
if ((count == 0)); then
    note_error "no button at the right end of the title bar above the client (band $band of screen.png)"
elif ((count != 2)); then
    note_error "$count buttons at the right end of the title bar (band $band of screen.png):" \
        "a fixed-size window has two, minimise and close"
fi
check_errors "title bar buttons"
log "PASS"
