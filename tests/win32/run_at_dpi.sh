#!/usr/bin/env bash
# Runs the Win32 window tests under Wine at a given DPI, in a prefix of that DPI, on an X display
# of their own (Xvfb with openbox, large enough for the window at that DPI):
#   run_at_dpi.sh DPI PREFIX TESTS.exe [GTEST-ARGS...]
# The prefix is made on first use and its LogPixels set; the tests check that the window really
# runs at that DPI. Skipped (exit 77) when Wine, Xvfb or openbox is missing.
set -uo pipefail
dpi="$1"
prefix="$2"
shift 2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for tool in wine wineserver Xvfb openbox xprop; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "skipped: $tool is not installed"
        exit 77
    }
done
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=d;mshtml=d}"
# Made and set with no display, then waited for: a program started while a display-less
# wineserver still runs draws its windows nowhere.
if [[ ! -f "$prefix/.billiards-prefix-ready" ]]; then
    mkdir -p "$prefix"
    env -u DISPLAY wine wineboot -i >"$prefix.wineboot.log" 2>&1
    wineserver -w
    touch "$prefix/.billiards-prefix-ready"
fi
for key in 'HKCU\Control Panel\Desktop' \
    'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    env -u DISPLAY wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || {
        wineserver -w
        env -u DISPLAY wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    }
done
wineserver -w

# A screen of 1280 x 1024 at 96 DPI, twice as large each way at 192.
# shellcheck source-path=SCRIPTDIR source=../end_to_end/compositors.sh
source "$here/../end_to_end/compositors.sh"
logs="$(mktemp -d /tmp/billiards-win32-tests.XXXXXX)"
trap 'wineserver -k 2>/dev/null; x11_stop; rm -rf "$logs"' EXIT
X11_LOG_DIR="$logs" x11_start $((dpi >= 192 ? 2 : 1)) || {
    echo "the X server did not start"
    exit 1
}
BILLIARDS_EXPECT_DPI="$dpi" wine "$@"
status=$?
wineserver -w
exit "$status"
