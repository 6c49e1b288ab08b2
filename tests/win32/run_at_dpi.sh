#!/usr/bin/env bash
# Runs the Win32 window tests under Wine at a given DPI, in a prefix of that DPI:
#   run_at_dpi.sh DPI PREFIX TESTS.exe [GTEST-ARGS...]
# The prefix is made on first use and its LogPixels set; the tests check that
# the window really runs at that DPI. Needs the X display of the test run
# (DISPLAY); without one the run is skipped (exit 77).
set -euo pipefail
dpi="$1"
prefix="$2"
shift 2
if [[ -z "${DISPLAY:-}" ]]; then
    echo "skipped: the Win32 window tests need an X display (DISPLAY is unset)"
    exit 77
fi
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=d;mshtml=d}"
for tool in wine wineserver; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
# Made and set without the display, then waited for: a program started while a
# display-less wineserver still runs draws its windows nowhere.
if [[ ! -f "$prefix/.billiards-prefix-ready" ]]; then
    mkdir -p "$prefix"
    DISPLAY= wine wineboot -i >"$prefix.wineboot.log" 2>&1
    wineserver -w
    touch "$prefix/.billiards-prefix-ready"
fi
for key in 'HKCU\Control Panel\Desktop' \
    'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    DISPLAY= wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || {
        wineserver -w
        DISPLAY= wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    }
done
wineserver -w
BILLIARDS_EXPECT_DPI="$dpi" wine "$@"
status=$?
wineserver -w
exit "$status"
