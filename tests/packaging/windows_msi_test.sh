#!/usr/bin/env bash
# Installs the Windows installer under Wine as a user would, quietly, and removes it again:
#   tests/packaging/windows_msi_test.sh [PACKAGE.msi PACKAGE.zip]
# Without arguments it runs scripts/package --windows first. In a Wine prefix of its own (a new
# one, in a temporary folder) it checks:
#   - msiexec /i /qn installs billiards.exe (the zip's, byte for byte) and LICENSE.txt into
#     Program Files\billiards, the Start menu shortcut to it, and the uninstall entry with the
#     name, version, publisher, icon and licence; the program carries its resources (version,
#     manifest, icon: wrestool) and is a GUI program (objdump -p);
#   - the installed program starts on an X server (Xvfb + openbox), shows its window and ends with
#     exit code 0 when the window manager closes it;
#   - msiexec /x /qn leaves no file, folder, shortcut or registry entry;
#   - a newer version (the same installer source, its version raised) replaces the installed one,
#     leaving one entry; the older one is then refused; removing the newer leaves nothing.
# Ends with "N passed, N failed" and exits 1 if any check failed.
# The checks are functions that only `check` calls.
# shellcheck disable=SC2317
set -uo pipefail
export LC_ALL=C

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d /tmp/billiards-msi-test.XXXXXX)"
prefix="$work/wine-prefix"
run=("$root/cmake/wine-run.sh" "$prefix")
app_pid=""

cleanup() {
    if [[ -n "$app_pid" ]]; then
        kill -TERM "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    fi
    if [[ -d "$prefix" ]]; then
        WINEPREFIX="$prefix" wineserver -k 2>/dev/null
        WINEPREFIX="$prefix" wineserver -w 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# shellcheck source-path=SCRIPTDIR source=checks.sh
source "$here/checks.sh"

for tool in wine wineserver winepath wixl wrestool icotool x86_64-w64-mingw32-objdump unzip strings; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "windows_msi_test.sh: $tool is missing; scripts/setup installs it" >&2
        exit 2
    fi
done

if [[ $# -eq 2 ]]; then
    msi="$(realpath "$1")"
    zip="$(realpath "$2")"
elif [[ $# -eq 0 ]]; then
    if ! "$root/scripts/package" --windows "$work/package" >"$work/package.log" 2>&1; then
        echo "windows_msi_test.sh: scripts/package --windows failed:" >&2
        tail -n 30 "$work/package.log" >&2
        exit 1
    fi
    msi="$(grep '\.msi$' "$work/package.log" | tail -n 1)"
    zip="$(grep '\.zip$' "$work/package.log" | tail -n 1)"
else
    echo "usage: windows_msi_test.sh [PACKAGE.msi PACKAGE.zip]" >&2
    exit 2
fi
# billiards-VERSION-windows-x64.msi
version="$(basename "$msi" | sed -n 's/^billiards-\([0-9.]*\)-windows-x64.*\.msi$/\1/p')"
publisher="$(sed -n 's/^Copyright ([cC]) [0-9, -]* //p' "$root/LICENSE" | head -n 1)"
echo "installer: $msi (version $version)"
if [[ -z "$version" ]]; then
    echo "windows_msi_test.sh: no version in the installer's name" >&2
    exit 2
fi

unzip -q "$zip" -d "$work/zip"
# The prefix is made by the first wine run (wine-run.sh), without a display.
if ! "${run[@]}" cmd /c exit 0 >"$work/boot.log" 2>&1; then
    echo "windows_msi_test.sh: no Wine prefix could be made:" >&2
    cat "$work/boot.log" >&2
    exit 2
fi
c="$prefix/drive_c"
folder="$c/Program Files/billiards"
# The installer puts the shortcut into ProgramMenuFolder. For a per-machine install Windows takes
# that to be the common Start menu; Wine 8's msi takes the installing user's.
shortcuts=("$c/ProgramData/Microsoft/Windows/Start Menu/Programs/billiards.lnk"
    "$c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/billiards.lnk")
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# msiexec ACTION MSI [PROPERTIES...]: quiet, with a verbose log beside the others; the exit code
# is msiexec's.
msiexec() {
    local action="$1" file="$2" rc=0
    shift 2
    "${run[@]}" msiexec "$action" "$(WINEPREFIX="$prefix" winepath -w "$file")" /qn \
        /l*v "$(WINEPREFIX="$prefix" winepath -w "$work/msiexec.log")" "$@" || rc=$?
    WINEPREFIX="$prefix" wineserver -w
    echo "msiexec $action $(basename "$file"): exit code $rc"
    return "$rc"
}

# The uninstall entries whose DisplayName is billiards, as "KEY|VERSION|PUBLISHER|ICON|COMMENTS".
entries() {
    local key
    "${run[@]}" reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | grep -i '^HKEY.*\\Uninstall\\' |
        while read -r key; do
            "${run[@]}" reg query "$key" 2>/dev/null | tr -d '\r' >"$work/entry"
            value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" "$work/entry" | head -n 1; }
            if [[ "$(value DisplayName)" == billiards ]]; then
                echo "$key|$(value DisplayVersion)|$(value Publisher)|$(value DisplayIcon)|$(value Comments)"
            fi
        done
}

installed_files() {
    msiexec /i "$msi" || return 1
    [[ -f "$folder/billiards.exe" ]] || { echo "no $folder/billiards.exe"; return 1; }
    cmp "$folder/billiards.exe" "$work/zip/billiards.exe" || return 1
    cmp "$folder/LICENSE.txt" "$work/zip/LICENSE.txt" || return 1
    find "$folder" | sed "s|^$c/||"
}

the_shortcut() {
    local shortcut="" candidate
    for candidate in "${shortcuts[@]}"; do
        [[ -f "$candidate" ]] && shortcut="$candidate"
    done
    [[ -n "$shortcut" ]] || { echo "no shortcut at ${shortcuts[*]}"; return 1; }
    echo "${shortcut#"$c/"}"
    # A shell link names its target in the link's own strings: the installed program.
    if ! strings -a "$shortcut" | grep -qi 'billiards\\billiards\.exe'; then
        echo "the shortcut does not point at billiards\\billiards.exe:"
        strings -a "$shortcut"
        return 1
    fi
    strings -a "$shortcut" | grep -i 'billiards'
}

the_entry() {
    local list key entry_version entry_publisher icon comments
    list="$(entries)"
    echo "$list"
    [[ "$(grep -c . <<<"$list")" -eq 1 ]] || { echo "expected one uninstall entry"; return 1; }
    IFS='|' read -r key entry_version entry_publisher icon comments <<<"$list"
    [[ "$entry_version" == "$version"* ]] || { echo "version $entry_version, not $version"; return 1; }
    [[ "$entry_publisher" == "$publisher" ]] || { echo "publisher '$entry_publisher'"; return 1; }
    [[ "$comments" == "$(head -n 1 "$root/LICENSE")"* ]] || { echo "no licence in '$comments'"; return 1; }
    # The entry's icon: Windows Installer keeps the product's icon in its own folder, under the
    # product code, and names it in DisplayIcon. Wine 8's msi keeps the file but writes no
    # DisplayIcon; where there is one, it has to name that file.
    local code cached
    code="${key##*\\}"
    cached="$c/windows/Installer/$code/billiards.ico"
    [[ -f "$cached" ]] || { echo "no icon kept for the entry at $cached"; return 1; }
    echo "icon: ${cached#"$c/"}: $(icotool -l "$cached" | grep -c -- --icon) images"
    [[ "$(icotool -l "$cached" | grep -c -- --icon)" -eq 8 ]] || { echo "not the program's icon"; return 1; }
    if [[ -n "$icon" && "$icon" != *"$code"*billiards.ico* ]]; then
        echo "DisplayIcon names $icon"
        return 1
    fi
}

# The shipped program: a GUI program (subsystem 2) importing only Windows' own DLLs, with its
# version, manifest and icon resources.
the_program() {
    local exe="$work/zip/billiards.exe" dlls
    x86_64-w64-mingw32-objdump -p "$exe" >"$work/objdump"
    grep -q '^Subsystem[[:space:]]*00000002' "$work/objdump" || { echo "not the GUI subsystem"; grep '^Subsystem' "$work/objdump"; return 1; }
    dlls="$(sed -n 's/^[[:space:]]*DLL Name: //p' "$work/objdump" | sort -u)"
    echo "imports: $(tr '\n' ' ' <<<"$dlls")"
    if grep -viE '^(kernel32|user32|gdi32|shell32|ole32|oleaut32|oleacc|uxtheme|dwmapi|comctl32|advapi32|shcore|imm32|uuid|msvcrt|ws2_32|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dlls"; then
        echo "imports a DLL that is not Windows' own (above)"
        return 1
    fi
    wrestool -l "$exe"
    wrestool -l "$exe" | grep -q 'type=version' || { echo "no version resource"; return 1; }
    wrestool -l "$exe" | grep -q 'type=24' || wrestool -l "$exe" | grep -q 'type=manifest' ||
        { echo "no manifest"; return 1; }
    wrestool -l "$exe" | grep -q 'type=group_icon' || { echo "no icon"; return 1; }
}

# Starts the installed program on its own X server and closes it with the window manager's close.
starts_and_closes() {
    X11_SCALE=1 "$root/tests/end_to_end/with_x11.sh" bash -c '
        set -u
        WINEPREFIX="$1" wineserver -w
        "$2" "$1" "$3" &
        pid=$!
        for _ in $(seq 1 600); do
            window="$(xdotool search --onlyvisible --name "^billiards$" 2>/dev/null | head -n 1)"
            [[ -n "$window" ]] && break
            kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window"; wait "$pid"; exit 1; }
            sleep 0.1
        done
        [[ -n "$window" ]] || { echo "no window titled billiards within a minute"; kill "$pid"; exit 1; }
        echo "window $window: $(xwininfo -id "$window" | grep -E "Width|Height" | tr -s " " | tr "\n" " ")"
        xdotool windowactivate --sync "$window" key alt+F4
        rc=0
        for _ in $(seq 1 600); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then echo "still running a minute after the close"; kill "$pid"; exit 1; fi
        wait "$pid" || rc=$?
        echo "exit code $rc"
        exit "$rc"
    ' _ "$prefix" "$root/cmake/wine-run.sh" "C:\\Program Files\\billiards\\billiards.exe"
}

nothing_left() {
    local left=0 candidate
    [[ -e "$folder" ]] && { echo "left: $folder"; find "$folder"; left=1; }
    for candidate in "${shortcuts[@]}"; do
        [[ -e "$candidate" ]] && { echo "left: $candidate"; left=1; }
    done
    [[ -n "$(entries)" ]] && { echo "left: the uninstall entry"; entries; left=1; }
    if [[ -n "$(find "$c/windows/Installer" -name billiards.ico 2>/dev/null)" ]]; then
        echo "left: the entry's icon"
        find "$c/windows/Installer" -name billiards.ico
        left=1
    fi
    if "${run[@]}" reg query 'HKLM\Software\billiards' >/dev/null 2>&1; then
        echo "left: HKLM\\Software\\billiards"
        left=1
    fi
    ((left == 0)) && echo "no file, folder, shortcut or entry left"
    ((left == 0))
}

uninstalled() {
    msiexec /x "$1" || return 1
    nothing_left
}

# The same installer with its version's last number raised by one: a newer release.
newer_msi() {
    local newer_version args=(-D "Icon=") major minor build
    # Windows Installer compares the first three numbers.
    IFS=. read -r major minor build _ <<<"$version"
    newer_version="${major:-0}.${minor:-0}.$((${build:-0} + 1))"
    if wrestool -x -t 14 -o "$work/icon.ico" "$work/zip/billiards.exe" 2>/dev/null && [[ -s "$work/icon.ico" ]]; then
        args=(-D "Icon=icon.ico")
    fi
    # wixl takes the files by paths relative to the folder it runs in.
    (cd "$work" && wixl -a x64 -o newer.msi -D "Version=$newer_version" -D "Manufacturer=$publisher" \
        -D "LicenseName=$(head -n 1 "$root/LICENSE")" -D "Exe=zip/billiards.exe" \
        -D "License=zip/LICENSE.txt" "${args[@]}" "$root/packaging/windows/billiards.wxs") 2>&1 |
        grep -v Platform
    [[ -f "$work/newer.msi" ]] && echo "$newer_version" >"$work/newer_version"
}

newer_replaces_older() {
    local list
    msiexec /i "$msi" || return 1
    msiexec /i "$work/newer.msi" || return 1
    list="$(entries)"
    echo "$list"
    [[ "$(grep -c . <<<"$list")" -eq 1 ]] || { echo "expected one uninstall entry"; return 1; }
    grep -q "|$(cat "$work/newer_version")|" <<<"$list" || { echo "not the newer version"; return 1; }
    [[ -f "$folder/billiards.exe" ]]
}

older_refused() {
    if msiexec /i "$msi"; then
        echo "the older version was installed over the newer one"
        return 1
    fi
    grep -q "|$(cat "$work/newer_version")|" <<<"$(entries)" || { echo "the newer version is gone"; return 1; }
}

check --show "the program: GUI subsystem, Windows' DLLs only, its resources" the_program
check --show "msiexec /i /qn installs the files into Program Files\\billiards" installed_files
check --show "a Start menu shortcut to the program" the_shortcut
check --show "an uninstall entry with name, version, publisher, icon and licence" the_entry
check --show "the installed program starts, shows its window and ends with 0 when closed" starts_and_closes
check --show "msiexec /x /qn leaves nothing" uninstalled "$msi"
check "a newer installer from the same source" newer_msi
check --show "the newer version replaces the older: one entry" newer_replaces_older
check --show "the older version is refused over the newer" older_refused
check --show "removing the newer version leaves nothing" uninstalled "$work/newer.msi"
finish
