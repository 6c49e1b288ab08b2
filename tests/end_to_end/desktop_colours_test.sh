#!/usr/bin/env bash
# The window in the desktop's colours under a real theme: GNOME's Adwaita through Qt's GTK 3
# platform theme, first light, then dark (GTK_THEME=Adwaita:dark, as GNOME's dark style sets it).
# The window's background and its captions follow the theme: light grey with dark text, then dark
# grey with light text. The table, its cushion, the balls and the dial are the same pixels in both,
# and so is the logo wherever it is not see-through; where it is, it shows each run's background.
# X11 only: the theme is the desktop's, not the display's.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[[ "$PLATFORM" == x11 ]] || {
    echo "desktop_colours_test.sh runs on X11: set E2E_PLATFORM=x11" >&2
    exit 2
}
compgen -G "/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so" >/dev/null || {
    echo "skipped: Qt's GTK 3 platform theme (qt6-gtk-platformtheme) is not installed"
    exit "$SKIP_CODE"
}
e2e_setup "$@"
export QT_QPA_PLATFORMTHEME=gtk3

for theme in Adwaita Adwaita:dark; do
    name="${theme/:/_}"
    log "theme $theme"
    GTK_THEME="$theme" start_app
    grab "$name"
    close_window
    wait_exit 5000
done

python3 -S - Adwaita.ppm Adwaita_dark.ppm <<'PY' >colours.txt || fail "the colour check could not run"
import sys

def load(path):
    data = open(path, "rb").read()
    magic, w, h, _, pixels = data.split(maxsplit=4)
    assert magic == b"P6", path
    w, h = int(w), int(h)
    return w, [tuple(pixels[i : i + 3]) for i in range(0, w * h * 3, 3)]

def lum(p):
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) // 1000

runs = {"light": load(sys.argv[1]), "dark": load(sys.argv[2])}
at = lambda run, x, y: runs[run][1][y * runs[run][0] + x]
errors = []
background = {}
for run in runs:
    spots = [at(run, x, y) for x, y in ((2, 2), (180, 540), (700, 540), (989, 300), (500, 509))]
    background[run] = spots[0]
    if len(set(spots)) != 1:
        errors.append("%s: the background is not one colour: %s" % (run, spots))
    print("%s background %s" % (run, spots[0]))
if not lum(background["light"]) > 160:
    errors.append("light: the background %s is not light" % (background["light"],))
if not lum(background["dark"]) < 96:
    errors.append("dark: the background %s is not dark" % (background["dark"],))

# Captions and signs: the text stands out from the background, dark on light, light on dark.
for what, (x0, y0, w, h) in (("Label1", (16, 520, 94, 13)), ("Label4", (200, 520, 132, 13)),
                             ("Label6 +", (624, 536, 16, 32)), ("Label7 -", (448, 536, 9, 32))):
    for run in runs:
        ls = [lum(at(run, x, y)) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]
        text = min(ls) if run == "light" else max(ls)
        print("%s %s: text luminance %d, background %d" % (run, what, text, lum(background[run])))
        if abs(text - lum(background[run])) < 100:
            errors.append("%s: %s has no text that stands out (luminance %d on %d)"
                          % (run, what, text, lum(background[run])))

# What has colours of its own: the cushion band with the table inside, and the dial.
for what, (x0, y0, w, h) in (("table and cushion", (6, 6, 980, 500)), ("dial", (464, 536, 150, 30))):
    differ = [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)
              if at("light", x, y) != at("dark", x, y)]
    print("%s: %d pixels differ" % (what, len(differ)))
    if differ:
        errors.append("%s: %d pixels differ between the themes, first at %s"
                      % (what, len(differ), differ[0]))
# The logo: the same pixels, except where each run shows its own background through it.
see_through = drawn = 0
for y in range(528, 547):
    for x in range(888, 967):
        a, b = at("light", x, y), at("dark", x, y)
        if a == b:
            drawn += 1
        elif a == background["light"] and b == background["dark"]:
            see_through += 1
        else:
            errors.append("logo (%d,%d): %s in light, %s in dark" % (x, y, a, b))
print("logo: %d pixels drawn alike, %d see-through" % (drawn, see_through))
if see_through == 0 or drawn == 0:
    errors.append("logo: %d drawn, %d see-through" % (drawn, see_through))
for e in errors[:20]:
    print("ERROR " + e)
PY
while read -r line; do
    if [[ "$line" == ERROR* ]]; then
        note_error "${line#ERROR }"
    else
        log "  $line"
    fi
done <colours.txt
check_errors "desktop colours"
log "PASS"
