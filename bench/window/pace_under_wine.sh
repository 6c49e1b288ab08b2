#!/usr/bin/env bash
# The pace of a shot at dials 0, 60 and 100, the Linux program (Qt on X11) and the Windows one
# (Win32 under Wine) in the same run, on one X display of their own (Xvfb with openbox), one
# after the other so that neither measures the other:
#   pace_under_wine.sh LINUX-shot_pace WINDOWS-shot_pace.exe [SECONDS] [ROUNDS]
# Prints the lines shot_pace prints, each prefixed with "linux" or "wine". A pace is steps per
# second against what the frame pause allows; see shot_pace.cpp. Figures are timings: they
# depend on the machine and on what else runs on it.
set -euo pipefail
linux="$1"
windows="$2"
seconds="${3:-3}"
rounds="${4:-2}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d /tmp/billiards-pace.XXXXXX)"
export WINEPREFIX="${WINEPREFIX:-$work/prefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
# shellcheck source-path=SCRIPTDIR source=../../tests/end_to_end/compositors.sh
source "$here/../../tests/end_to_end/compositors.sh"
cleanup() {
    wineserver -k 2>/dev/null || true
    x11_stop
    rm -rf "$work"
}
trap cleanup EXIT
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    env -u DISPLAY wine wineboot -i >/dev/null 2>&1
    wineserver -w
fi
X11_LOG_DIR="$work" x11_start 1
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
for ((r = 1; r <= rounds; r++)); do
    QT_QPA_PLATFORM=xcb "$linux" "$seconds" 0 60 100 | sed "s/^/linux round $r: /"
    wine "$windows" "$seconds" 0 60 100 | tr -d '\r' | sed "s/^/wine  round $r: /"
    wineserver -w
done
