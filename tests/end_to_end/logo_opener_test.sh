#!/usr/bin/env bash
# The logo link with the real opener (xdg-open): the first "browser" it is given does not exist,
# so xdg-open complains on its stderr, as it does when no browser is installed; the second one
# is a stub that prints too and records the address. The address arrives exactly once, and not
# a line of what they print reaches the program's stdout or stderr: the program reports and logs
# nothing. The program goes on and ends normally.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_need xdg-open
e2e_setup "$@"

stub="$RUNTIME/stub-browser"
opened="$PWD/opened.txt"
rm -f "$opened"
cat >"$stub" <<STUB
#!/bin/sh
echo "stub browser on stdout: \$1"
echo "stub browser on stderr: \$1" >&2
printf '%s\n' "\$1" >>"$opened"
STUB
chmod +x "$stub"
# What the program's opener would print, run by hand: the test is worthless if it is nothing.
said="$(BROWSER="no-such-browser-for-billiards:$stub" xdg-open http://www.example.com/math/ 2>&1 | wc -l)"
((said > 0)) || fail "xdg-open printed nothing by hand; nothing to keep from the terminal"
rm -f "$opened"
log "xdg-open by hand prints $said line(s)"

export BROWSER="no-such-browser-for-billiards:$stub"
start_app
mouse_to 927 537 # the middle of the logo
click
deadline="$(deadline_after_ms 10000)"
until [[ -s "$opened" ]]; do
    (($(now_us) < deadline)) || fail "the browser did not get the address within $((10 * SCALE)) s"
    sleep 0.1
done
# The opener and the browser end on their own; wait for them before reading the program's output.
deadline="$(deadline_after_ms 10000)"
while pgrep -f "$stub|xdg-open http://www.example.com" >/dev/null; do
    (($(now_us) < deadline)) || fail "the opener still runs $((10 * SCALE)) s after the click"
    sleep 0.1
done
log "the browser got: $(cat "$opened")"
[[ "$(cat "$opened")" == "http://www.example.com/math/" ]] ||
    note_error "the browser got '$(cat "$opened")', expected http://www.example.com/math/ once"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after the click"
[[ -s app.out ]] && note_error "the program's stdout has: $(head -n 5 app.out)"
[[ -s app.err ]] && note_error "the program's stderr has: $(head -n 5 app.err)"
close_window
wait_exit 5000
check_errors "logo link"
log "PASS"
