#!/usr/bin/env bash
# Builds the Debian package as a packager would and checks it: its control fields and
# files, lintian, the desktop-entry and AppStream validators, the program's hardening,
# the icons. Then extracts it into a temporary folder, without installing it, starts
# the extracted program under Xvfb, waits for its window and closes it.
#   tests/packaging/package_test.sh [PACKAGE.deb]
# Without an argument it runs scripts/package first. Then it cross-builds the arm64
# package (scripts/package --arch arm64) and checks its fields, its files, lintian, its
# dependencies and its program's processor and hardening (set PACKAGE_TEST_CROSS= to leave
# that out; PACKAGE_TEST_CROSS="arm64 armhf" checks more). Ends with "N passed, N failed"
# and exits 1 if any check failed.
# The checks are functions that only `check` calls.
# shellcheck disable=SC2317
set -uo pipefail
export LC_ALL=C

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d /tmp/billiards-package-test.XXXXXX)"
pids=()

cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill -TERM "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# shellcheck source-path=SCRIPTDIR source=checks.sh
source "$here/checks.sh"

# --- the package ------------------------------------------------------------------------

if (($# > 0)); then
    deb="$1"
else
    echo "building the package"
    if ! "$root/scripts/package" "$work/out-deb" >"$work/package.log" 2>&1; then
        tail -n 40 "$work/package.log"
        failed=1
        echo "FAILED: scripts/package"
        finish
    fi
    deb="$(tail -n 1 "$work/package.log")"
fi

# What the package must agree with: the one version and the desktop id in CMakeLists.txt.
version="$(sed -n 's/^project(billiards VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
app_id="$(sed -n 's/^set(BILLIARDS_APP_ID \([^)]*\))/\1/p' "$root/CMakeLists.txt")"
arch="$(dpkg --print-architecture)"
echo "package $deb; expecting version '$version', desktop id '$app_id', architecture $arch"

field() { dpkg-deb --field "$deb" "$1"; }

# Exact equality, printing both sides when they differ.
same() {
    [[ "$1" == "$2" ]] && return 0
    printf 'expected: %s\n   found: %s\n' "$2" "$1"
    return 1
}

check "the file is named billiards_${version}_${arch}.deb" same "$(basename "$deb")" "billiards_${version}_${arch}.deb"
check "Package, Version, Architecture, Section" same \
    "$(field Package) $(field Version) $(field Architecture) $(field Section)" \
    "billiards $version $arch games"
check "qt6-wayland and xdg-utils are recommended" same "$(field Recommends)" "qt6-wayland, xdg-utils"

# Every file the package holds, and no other.
expected_files() {
    local size
    echo "./usr/games/billiards"
    echo "./usr/share/applications/$app_id.desktop"
    echo "./usr/share/doc/billiards/changelog.gz"
    echo "./usr/share/doc/billiards/copyright"
    for size in 16 22 24 32 48 64 128 256; do
        echo "./usr/share/icons/hicolor/${size}x${size}/apps/billiards.png"
    done
    echo "./usr/share/icons/hicolor/scalable/apps/billiards.svg"
    echo "./usr/share/man/man6/billiards.6.gz"
    echo "./usr/share/metainfo/$app_id.metainfo.xml"
}
dpkg-deb --contents "$deb" >"$work/contents"
check "the package holds exactly the expected files" \
    diff <(expected_files | sort) <(awk '$1 !~ /^d/ {print $6}' "$work/contents" | sort)

# Owned by root; the program 0755, the other files 0644, folders 0755.
modes_ok() {
    awk '$2 != "root/root" { print "owner " $2 ": " $6; bad = 1 }
         $1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1 " " $6; bad = 1 }
         $1 ~ /^-/ && $6 == "./usr/games/billiards" && $1 != "-rwxr-xr-x" { print $1 " " $6; bad = 1 }
         $1 ~ /^-/ && $6 != "./usr/games/billiards" && $1 != "-rw-r--r--" { print $1 " " $6; bad = 1 }
         END { exit bad }' "$work/contents"
}
check "owners and permissions" modes_ok

# lintian's own exit status fails on an error or a warning; its informational notes are
# shown but do not count.
lintian_clean() {
    lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1 |
        { grep -v '^running with root privileges is not recommended!$' || true; }
}
check --show "lintian reports no error and no warning" lintian_clean

# --- the extracted files ----------------------------------------------------------------

tree="$work/root"
dpkg-deb --extract "$deb" "$tree"
desktop="$tree/usr/share/applications/$app_id.desktop"
metainfo="$tree/usr/share/metainfo/$app_id.metainfo.xml"
program="$tree/usr/games/billiards"

desktop_ok() {
    desktop-file-validate "$desktop" || return 1
    # desktop-file-validate also passes hints (about categories, say) with exit status 0.
    [[ -z "$(desktop-file-validate "$desktop")" ]] || return 1
    grep -Eq '^Categories=(.*;)?Game;' "$desktop" || { echo "not in the Game category"; return 1; }
    same "$(sed -n 's/^Exec=//p' "$desktop")" "billiards" || return 1
    same "$(sed -n 's/^Icon=//p' "$desktop")" "billiards"
}
check "desktop entry: desktop-file-validate, Game category, Exec and Icon" desktop_ok
check "AppStream metadata: appstreamcli validate" appstreamcli validate --no-net "$metainfo"

# The metainfo names the desktop entry it describes and the release the package is.
metainfo_ok() {
    python3 - "$metainfo" "$app_id" "$version" <<'EOF'
import sys
import xml.etree.ElementTree as ET
path, app_id, version = sys.argv[1:]
c = ET.parse(path).getroot()
def text(tag):
    e = c.find(tag)
    return None if e is None else (e.text or "").strip()
found = {
    "id": text("id"),
    "launchable": text("launchable[@type='desktop-id']"),
    "project licence": text("project_license"),
    "content rating": (c.find("content_rating") is not None
                       and c.find("content_rating").get("type")),
    "newest release": c.find("releases/release").get("version"),
}
want = {"id": app_id, "launchable": app_id + ".desktop", "project licence": "MIT",
        "content rating": "oars-1.1", "newest release": version}
bad = [f"{k}: expected {want[k]!r}, found {found[k]!r}" for k in want if found[k] != want[k]]
if c.find(".//url") is not None or c.find(".//screenshots") is not None:
    bad.append("holds a web address or screenshots")
print("\n".join(bad))
sys.exit(1 if bad else 0)
EOF
}
check "AppStream metadata: id, launchable, licence, content rating, release $version" metainfo_ok

versions_ok() {
    same "$(zcat "$tree/usr/share/doc/billiards/changelog.gz" | head -n 1 | cut -d ' ' -f 1-2)" \
        "billiards ($version)" || return 1
    same "$(zcat "$tree/usr/share/man/man6/billiards.6.gz" | sed -n 's/^\.TH .*"billiards \([^"]*\)".*/\1/p')" \
        "$version"
}
check "the changelog and the manual page carry version $version" versions_ok

# The dependencies are what dpkg-shlibdeps reads off the packaged program itself.
shlibdeps_ok() {
    local dir="$work/shlibdeps" computed
    mkdir -p "$dir/debian"
    printf 'Source: billiards\n\nPackage: billiards\nArchitecture: any\n' >"$dir/debian/control"
    computed="$(cd "$dir" && dpkg-shlibdeps -O "$program" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
    [[ -n "$computed" ]] || { echo "dpkg-shlibdeps computed nothing"; return 1; }
    same "$(field Depends)" "$computed"
}
check "Depends is what dpkg-shlibdeps computes from the program" shlibdeps_ok

# What the distribution's flags give: PIE, the stack protector, full RELRO, bind-now.
# Control-flow protection is not among Debian 12's flags. Fortify is: every compile had
# -D_FORTIFY_SOURCE=2 (scripts/package checks that), but hardening-check can only see it
# in a call the compiler could guard, and the program has none: its memcpy, memmove and
# memset all write into heap buffers whose size is not known where they are called. So
# it is told not to require it; its report is printed.
check --show "the program is PIE, with the stack protector, full RELRO and bind-now" \
    hardening-check --nofortify --nocfprotection "$program"

# Wayland matches a window to its desktop entry by the name the program gives itself; it
# is in the program as a UTF-16 string.
app_id_in_program() {
    local utf16
    utf16="$(printf '%s' "$app_id" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n')"
    od -An -tx1 -v "$program" | tr -d ' \n' | grep -q "$utf16" ||
        { echo "'$app_id' is not in the program"; return 1; }
}
check "the program names itself $app_id, as its desktop entry is named" app_id_in_program

icons="$tree/usr/share/icons/hicolor"
check "every PNG icon shows the three outlined discs, drawn sharply at its size" \
    python3 "$here/icons.py" discs "$icons"/*x*/apps/billiards.png
svg_ok() {
    local size
    for size in 48 256; do
        rsvg-convert -w "$size" -h "$size" -o "$work/svg-$size.png" "$icons/scalable/apps/billiards.svg" ||
            return 1
        python3 "$here/icons.py" discs "$work/svg-$size.png" || return 1
    done
    # Where the sizes are whole multiples of 32 the PNG has the SVG's geometry exactly.
    for size in 64 128 256; do
        rsvg-convert -w "$size" -h "$size" -o "$work/svg-$size.png" "$icons/scalable/apps/billiards.svg" &&
            python3 "$here/icons.py" close "$work/svg-$size.png" "$icons/${size}x${size}/apps/billiards.png" ||
            return 1
    done
}
check "the SVG icon shows the same discs as the PNG icons" svg_ok

# --- the extracted program on a real X server --------------------------------------------

runtime="$work/runtime"
mkdir -m 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime/config"
# Xvfb picks a free display itself and says which.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.05
done
DISPLAY=":$(tr -dc '0-9' <"$work/display")"
export DISPLAY
display_ok() {
    [[ "$DISPLAY" != ":" ]] || { cat "$work/xvfb.log"; return 1; }
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    echo "openbox did not take over the screen"
    cat "$work/openbox.log"
    return 1
}
check "Xvfb and openbox start" display_ok

QT_QPA_PLATFORM=xcb "$program" >"$work/app.out" 2>"$work/app.err" &
app=$!
pids+=("$app")
window=""
window_shown() {
    local deadline=$((SECONDS + 15))
    while ((SECONDS < deadline)); do
        kill -0 "$app" 2>/dev/null || { echo "the program ended at start"; cat "$work/app.err"; return 1; }
        window="$(xdotool search --onlyvisible --name '^billiards$' 2>/dev/null | head -n 1)"
        # Shown, and taken over by the window manager, which then passes it Alt+F4.
        if [[ -n "$window" ]] && xprop -id "$window" WM_STATE 2>/dev/null | grep -q 'Normal'; then
            return 0
        fi
        sleep 0.1
    done
    echo "no visible window named 'billiards' within 15 s"
    return 1
}
check "the extracted program shows its window 'billiards' (display $DISPLAY)" window_shown

if [[ -n "$window" ]]; then
    wm_class_ok() {
        local class wanted
        class="$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')"
        wanted="$(sed -n 's/^StartupWMClass=//p' "$desktop")"
        same "$class" "$wanted"
    }
    check "the window's class is the desktop entry's StartupWMClass" wm_class_ok
    xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON >"$work/window-icon"
    check "the 32 x 32 icon is the window's icon, pixel for pixel" \
        python3 "$here/icons.py" window "$icons/32x32/apps/billiards.png" "$work/window-icon"

    # Alt+F4 goes to the active window, so the window is made active first; the close
    # request then has to end the program. On a loaded machine an Alt+F4 has now and then
    # ended nothing, with the window active (as in the end-to-end tests, lib.sh's wait_exit):
    # one that has ended nothing after 15 s is pressed once more and said so, and a program
    # that answers neither fails.
    closed_ok() {
        local status deadline=$((SECONDS + 10))
        until [[ "$(xdotool getactivewindow 2>/dev/null)" == "$window" ]]; do
            ((SECONDS < deadline)) || { echo "the window did not become active"; return 1; }
            timeout 5 xdotool windowactivate --sync "$window" >/dev/null 2>&1
            sleep 0.1
        done
        xdotool key --clearmodifiers alt+F4
        deadline=$((SECONDS + 15))
        while kill -0 "$app" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
        if kill -0 "$app" 2>/dev/null; then
            echo "note: still running 15 s after Alt+F4 (active window $(xdotool getactivewindow 2>/dev/null), ours $window); pressing it once more"
            timeout 5 xdotool windowactivate --sync "$window" >/dev/null 2>&1
            xdotool key --clearmodifiers alt+F4
            deadline=$((SECONDS + 45))
            while kill -0 "$app" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
        fi
        if kill -0 "$app" 2>/dev/null; then
            echo "still running 60 s after the first of two presses of Alt+F4"
            return 1
        fi
        wait "$app"
        status=$?
        same "exit code $status" "exit code 0" || { cat "$work/app.err"; return 1; }
    }
    check --show "closed with Alt+F4, it ends with exit code 0" closed_ok
fi

# --- packages for other processors ---------------------------------------------------------

# The same package cross-built for another processor: what can be checked without running it.
# The checks above read $deb, $arch, $program and $work/contents: they are pointed at it.
for arch in ${PACKAGE_TEST_CROSS-arm64}; do
    echo "building the $arch package"
    if ! "$root/scripts/package" --arch "$arch" "$work/out-$arch" >"$work/package-$arch.log" 2>&1; then
        tail -n 40 "$work/package-$arch.log"
        failed=$((failed + 1))
        echo "FAILED: scripts/package --arch $arch"
        continue
    fi
    deb="$(tail -n 1 "$work/package-$arch.log")"
    echo "package $deb"
    check "$arch: the file is named billiards_${version}_${arch}.deb" \
        same "$(basename "$deb")" "billiards_${version}_${arch}.deb"
    check "$arch: Package, Version, Architecture, Section" same \
        "$(field Package) $(field Version) $(field Architecture) $(field Section)" \
        "billiards $version $arch games"
    dpkg-deb --contents "$deb" >"$work/contents"
    check "$arch: the package holds exactly the expected files" \
        diff <(expected_files | sort) <(awk '$1 !~ /^d/ {print $6}' "$work/contents" | sort)
    check "$arch: owners and permissions" modes_ok
    check --show "$arch: lintian reports no error and no warning" lintian_clean
    tree="$work/root-$arch"
    dpkg-deb --extract "$deb" "$tree"
    program="$tree/usr/games/billiards"
    # The ELF header's machine field.
    machine_ok() {
        local want got
        case "$arch" in
            arm64) want=183 ;;
            armhf) want=40 ;;
            i386) want=3 ;;
            *) echo "no ELF machine known for $arch"; return 1 ;;
        esac
        got="$(od -An -t u2 -j 18 -N 2 "$program" | tr -d ' ')"
        same "ELF machine $got" "ELF machine $want"
    }
    check "$arch: the program is built for $arch" machine_ok
    # dpkg-shlibdeps reads the libraries of the processor it is told of.
    export DEB_HOST_ARCH="$arch"
    check "$arch: Depends is what dpkg-shlibdeps computes from the program" shlibdeps_ok
    unset DEB_HOST_ARCH
    check --show "$arch: the program is PIE, with the stack protector, full RELRO and bind-now" \
        hardening-check --nofortify --nocfprotection "$program"
done

finish
