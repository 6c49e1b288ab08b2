#!/usr/bin/env bash
# Pictures of the window in three real desktop themes, for the documentation: GNOME's Adwaita
# light and dark (Qt's GTK 3 platform theme) and a high-contrast KDE colour scheme (Qt's KDE
# theme reading kdeglobals), on X11 with openbox's frame and on weston, where the program draws
# its own title bar. Not a test: it checks nothing beyond the window showing up.
#
# Usage: desktop_screenshots.sh PATH-TO-BILLIARDS OUTPUT-FOLDER
#   E2E_PLATFORM=x11|wayland (weston), E2E_SCREEN_SCALE=1|2 as for the tests.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
OUT="${2:-}"
[[ -n "$OUT" ]] || {
    echo "usage: $0 PATH-TO-BILLIARDS OUTPUT-FOLDER" >&2
    exit 2
}
mkdir -p "$OUT" && OUT="$(cd "$OUT" && pwd)"
s=$SCREEN_SCALE

# theme_env NAME: the environment that puts the desktop in that theme.
theme_env() {
    case "$1" in
        light) echo QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita ;;
        dark) echo QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark ;;
        high-contrast) echo XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true \
            XDG_CONFIG_HOME="$RUNTIME/kde" ;;
    esac
}

# A high-contrast scheme as KDE's colour settings write it.
kde_high_contrast() {
    mkdir -p "$RUNTIME/kde"
    cat >"$RUNTIME/kde/kdeglobals" <<'KDE'
[Colors:Button]
BackgroundNormal=0,0,0
ForegroundNormal=255,255,0
[Colors:Selection]
BackgroundNormal=0,255,255
ForegroundNormal=0,0,0
[Colors:Tooltip]
BackgroundNormal=0,0,0
ForegroundNormal=255,255,255
[Colors:View]
BackgroundNormal=0,0,0
ForegroundNormal=255,255,255
[Colors:Window]
BackgroundNormal=0,0,0
ForegroundNormal=255,255,255
KDE
}

if [[ "$PLATFORM" == x11 ]]; then
    e2e_setup "$1"
    kde_high_contrast
    for theme in light dark high-contrast; do
        # shellcheck disable=SC2046 # one word per variable
        export $(theme_env "$theme")
        start_app
        # The window with openbox's frame around it.
        import -frame -window "$WIN" "$OUT/x11_${theme}_scale$s.png" || fail "import failed"
        log "wrote $OUT/x11_${theme}_scale$s.png"
        close_window
        wait_exit 5000
        unset QT_QPA_PLATFORMTHEME GTK_THEME XDG_CURRENT_DESKTOP KDE_SESSION_VERSION KDE_FULL_SESSION
        export XDG_CONFIG_HOME="$RUNTIME/config"
    done
    log "done"
    exit 0
fi

e2e_need weston weston-screenshooter convert
e2e_begin "$1"
kde_high_contrast
# shellcheck source=compositors.sh
source "$E2E_DIR/compositors.sh"
unset DISPLAY
COMPOSITOR_LOG="$PWD/weston.log" COMPOSITOR_CURSOR=none COMPOSITOR_SCREENSHOTS=1 \
    COMPOSITOR_TIMEOUT=$((10 * SCALE)) compositor_start weston-pixman "$s" 2>compositor.err ||
    fail "weston did not start: $(cat compositor.err)"
for theme in light dark high-contrast; do
    # shellcheck disable=SC2046
    env $(theme_env "$theme") QT_QPA_PLATFORM=wayland "$1" >app.out 2>app.err &
    APP_PID=$!
    deadline="$(deadline_after_ms 10000)"
    while :; do
        shots="$RUNTIME/shots"
        rm -rf "$shots"
        mkdir -p "$shots"
        (cd "$shots" && timeout $((10 * SCALE)) weston-screenshooter) >>screenshooter.log 2>&1
        file="$(find "$shots" -name '*.png' -print -quit)"
        if [[ -n "$file" ]]; then
            box="$(convert "$file" -fill black +opaque "rgb($TABLE_GREEN)" -fill white \
                -opaque "rgb($TABLE_GREEN)" -format '%@' info: 2>/dev/null)"
            IFS='x+' read -r bw _ tx ty <<<"$box"
            ((bw == 960 * s)) && break
        fi
        (($(now_us) < deadline)) || fail "no window on weston within $((10 * SCALE)) s"
        sleep 0.3
    done
    sleep 0.5 # the first frame may still be coming
    (cd "$shots" && rm -f ./*.png && timeout $((10 * SCALE)) weston-screenshooter) >>screenshooter.log 2>&1
    file="$(find "$shots" -name '*.png' -print -quit)"
    # The client area and the title bar above it, with a margin of the desktop.
    convert "$file" -crop "$(((992 + 24) * s))x$(((568 + 28 + 24) * s))+$((tx - 28 * s))+$((ty - 56 * s))" \
        +repage "$OUT/weston_${theme}_scale$s.png"
    log "wrote $OUT/weston_${theme}_scale$s.png"
    kill -TERM "$APP_PID"
    wait "$APP_PID" 2>/dev/null
    APP_PID=""
done
log "done"
