#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, making the prefix on first use:
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# The Windows build's emulator (cmake/toolchains/windows-x64.cmake): ctest runs every test
# through it, several at a time, so the prefix is made once, under a lock, by the first run. Wine's
# own messages are off (WINEDEBUG=-all): a test's output is the program's alone. The program's
# exit code is this script's.
#
# Each program starts in about 3 seconds when it is the prefix's only one (Wine starts its
# services for it and ends them after it), in under half a second while another program of the
# prefix runs. A test run keeps one there (scripts/windows-test):
#   exec 8> >(cmake/wine-run.sh PREFIX cmd >/dev/null)    # waits for commands on its input
#   ... ctest ...
#   exec 8>&-                                               # its input ends, and so does it
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: wine-run.sh PREFIX PROGRAM [ARGS...]" >&2
  exit 2
fi
# Wine wants an absolute path.
prefix="$(realpath -m "$1")"
shift

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono and no Gecko: the programs need neither, and without a display the question whether to
# download them would wait for an answer forever. No winemenubuilder: an installer's shortcut must
# not become a menu entry and file associations in the user's own Linux desktop.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=d;mshtml=d;winemenubuilder.exe=d}"

wine_bin="$(command -v wine || command -v wine64 || true)"
if [ -z "$wine_bin" ]; then
  echo "wine-run.sh: wine is not installed (scripts/setup installs it)" >&2
  exit 2
fi

# The prefix is ready once the marker is there: a run that was stopped while making it leaves no
# marker, and the next run makes it again.
marker="$prefix/.billiards-prefix-ready"
if [ ! -f "$marker" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$marker" ]; then
    # Made without a display: wineboot has no window to show.
    if ! env -u DISPLAY -u WAYLAND_DISPLAY "$wine_bin" wineboot -i >"$prefix.wineboot.log" 2>&1; then
      echo "wine-run.sh: wineboot could not make the prefix $prefix:" >&2
      tail -n 20 "$prefix.wineboot.log" >&2
      exit 2
    fi
    # wineboot returns before the prefix's registry is written out: wait for its wineserver.
    wineserver -w
    touch "$marker"
  fi
  flock -u 9
  exec 9>&-
fi

# A Windows program's text output ends its lines with CR LF: they become LF, so that what it
# prints reads as the Linux build's does (ctest's test discovery, the determinism comparison).
#
# Its standard error goes through a file, shown once it has ended. The first program of a
# prefix's session starts the wineserver and Wine's services, which outlive it and keep its
# standard error: were that the caller's pipe (ctest's), the caller would wait for the pipe's end
# as long as the session lasts, and a test run keeps it going until its last test.
set +e
err="$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")"
"$wine_bin" "$@" 2>"$err" | tr -d '\r'
status="${PIPESTATUS[0]}"
cat "$err" >&2
rm -f "$err"
exit "$status"
