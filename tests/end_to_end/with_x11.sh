#!/usr/bin/env bash
# Runs one command with an X server and a window manager of its own, as the Windows programs under
# Wine need them to show windows (Wine draws them through X11):
#   tests/end_to_end/with_x11.sh COMMAND [ARGS...]
# Starts Xvfb with openbox (compositors.sh's x11_start, scale 1; X11_SCALE=2 for a screen twice as
# large whose resource database says 192 dpi), exports DISPLAY to the command, stops both when the
# command ends, and exits with the command's exit code (or 2 when no display could be started).
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: with_x11.sh COMMAND [ARGS...]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=compositors.sh
source "$here/compositors.sh"

unset WAYLAND_DISPLAY WAYLAND_SOCKET
if ! x11_start "${X11_SCALE:-1}"; then
  exit 2
fi
trap 'x11_stop' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
rc=0
"$@" || rc=$?
exit "$rc"
