#!/usr/bin/env bash
# The program with a real screen reader, as a blind user hears it: Orca on Xvfb with openbox, on a
# private session bus, its speech written to its debug log (every utterance is a "SPEECH OUTPUT:"
# line there) and the audio sent nowhere. What Orca must say:
#   - when the window opens, the slider's name, role and value ("speed slider 60");
#   - Right, Left, Up, Down, Page Up and End: each new value (61, 60, 61, 60, 70, 100);
#   - Tab: "goto website link"; Shift+Tab: the slider again ("speed slider 100");
# and Enter on the logo hands the maker's page to the browser once.
#
# ctest runs it in the default build (end_to_end.x11.screen_reader; a few seconds, most of them
# Orca's start), not in the sanitizer build, whose accessibility test already drives the same
# paths. By hand:
#   tests/end_to_end/screen_reader_test.sh PATH-TO-BILLIARDS
# Orca runs once per user: where one runs already (a blind developer's own screen reader) the
# test skips itself rather than stop it.
# Every utterance heard is written to orca_speech.txt; Orca's whole log stays in orca-debug.out.
# Needs Debian's orca, speech-dispatcher-espeak-ng and espeak-ng (scripts/setup installs them),
# gdbus (libglib2.0-bin) and script (bsdutils), with the tools of accessibility_test.sh. X11 only.

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ -z "${E2E_IN_SESSION_BUS:-}" ]]; then
    missing=()
    for tool in dbus-run-session orca speech-dispatcher gdbus script; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    [[ -x /usr/libexec/at-spi-bus-launcher ]] || missing+=("at-spi-bus-launcher (at-spi2-core)")
    [[ -d /etc/speech-dispatcher ]] || missing+=("speech-dispatcher's configuration")
    if ((${#missing[@]} > 0)); then
        echo "skipped: missing tools: ${missing[*]}"
        exit 77
    fi
    if [[ "${E2E_PLATFORM:-x11}" != x11 ]]; then
        echo "skipped: the screen reader is tried on X11 only"
        exit 77
    fi
    if pgrep -u "$(id -u)" -x orca >/dev/null 2>&1; then
        echo "skipped: an Orca of this user runs already; Orca allows one per user, and the test does not stop it"
        exit 77
    fi
    E2E_IN_SESSION_BUS=1 exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$HERE/lib.sh"
e2e_setup "$@"

ORCA_PID=""
BUS_LAUNCHER_PID=""
stop_orca() {
    local pid
    # Orca itself runs under script, on its terminal.
    for pid in $([[ -n "$ORCA_PID" ]] && pgrep -P "$ORCA_PID") "$ORCA_PID" "$BUS_LAUNCHER_PID"; do
        [[ -n "$pid" ]] || continue
        kill -TERM "$pid" 2>/dev/null
        # Orca may be stuck in a call that does not return; then it does not end on TERM.
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.2
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    ORCA_PID=""
    BUS_LAUNCHER_PID=""
}
# The program and the display go as in every end-to-end test; Orca and the bus first.
trap 'rc=$?; stop_orca; (exit $rc); cleanup' EXIT
trap 'exit 1' TERM INT USR1

BROWSER_CALLS="$PWD/browser_calls.txt"
rm -f "$BROWSER_CALLS" orca-debug.out orca_speech.txt
cat >"$RUNTIME/browser-stub" <<STUB
#!/bin/sh
printf '%d %s\n' "\$#" "\$*" >>"$BROWSER_CALLS"
STUB
chmod +x "$RUNTIME/browser-stub"
export BROWSER="$RUNTIME/browser-stub"
browser_calls() { [[ -r "$BROWSER_CALLS" ]] && wc -l <"$BROWSER_CALLS" || echo 0; }

# Speech must have somewhere to go: without an audio device speech-dispatcher cannot open its
# output, Orca's speech call never returns and Orca hears no key after its first utterance.
export HOME="$RUNTIME/home"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
cp -r /etc/speech-dispatcher "$XDG_CONFIG_HOME/"
sed -i 's/^#\? *AudioOutputMethod .*/AudioOutputMethod "alsa"/' \
    "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
grep -q '^AudioOutputMethod "alsa"' "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" ||
    echo 'AudioOutputMethod "alsa"' >>"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
# Its log beside Orca's, for a run that goes wrong.
mkdir -p "$PWD/speechd-log"
sed -i -e "s|^LogDir .*|LogDir \"$PWD/speechd-log\"|" -e 's/^LogLevel .*/LogLevel 4/' \
    "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
cat >"$HOME/.asoundrc" <<'ALSA'
pcm.!default { type file; slave.pcm "null"; file "/dev/null" }
ALSA

# The accessibility bus, switched on as a desktop with a screen reader has it.
/usr/libexec/at-spi-bus-launcher --launch-immediately >at-spi.log 2>&1 &
BUS_LAUNCHER_PID=$!
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' \
    >/dev/null || fail "cannot switch the accessibility bus on"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# speech: the utterances in Orca's log so far, one a line.
speech() { tr -d '\r' <orca-debug.out 2>/dev/null | sed -n "s/^.*SPEECH OUTPUT: //p"; }
# heard_since N PATTERN...: waits until the utterances after the first N include one matching
# each extended regular expression, in any order.
heard_since() {
    local from="$1" deadline p all
    shift
    deadline="$(deadline_after_ms 20000)"
    while :; do
        all=1
        for p in "$@"; do
            speech | tail -n +$((from + 1)) | grep -qE -- "$p" || all=0
        done
        ((all)) && return 0
        (($(now_us) < deadline)) || {
            note_error "Orca did not say $* (after utterance $from it said: $(speech | tail -n +$((from + 1)) | tr '\n' '|'))"
            return 1
        }
        sleep 0.1
    done
}
said() { speech | wc -l; }

log "starting Orca"
mkdir -p "$RUNTIME/orca-prefs"
# Orca writes its log through an ordinary buffered file: the last utterances would reach the
# file only with later ones. On a terminal it writes line by line, so it is given one (script's
# pseudo-terminal), which script copies to the log file as it comes.
script -qfe -c "orca -u '$RUNTIME/orca-prefs' --debug-file=/dev/tty" orca-debug.out \
    </dev/null >orca.out 2>&1 &
ORCA_PID=$!
deadline="$(deadline_after_ms 60000)"
until (($(said) > 0)); do
    kill -0 "$ORCA_PID" 2>/dev/null || fail "Orca ended: $(tail -n 5 orca.out)"
    (($(now_us) < deadline)) || fail "Orca said nothing within $((60 * SCALE)) s"
    sleep 0.2
done
log "  Orca is up: $(speech | head -n 1)"

# step WHAT KEY PATTERN...: presses KEY and waits until Orca says what matches the patterns.
step() {
    local what="$1" k="$2" from
    shift 2
    from="$(said)"
    key "$k"
    heard_since "$from" "$@" && log "  $what: $(speech | tail -n +$((from + 1)) | tr '\n' '|')"
}

before="$(said)"
start_app
log "the window opens"
heard_since "$before" "speed slider 60\b" &&
    log "  said: $(speech | tail -n +$((before + 1)) | tr '\n' '|')"
check_errors "the window's opening"

log "the arrows, Page Up and End on the dial"
step Right Right "\b61\b"
step Left Left "\b60\b"
step Up Up "\b61\b"
step Down Down "\b60\b"
step "Page Up" Prior "\b70\b"
step End End "\b100\b"
check_errors "the dial's keys"

log "Tab and Shift+Tab"
step Tab Tab "goto website link"
step Shift+Tab shift+Tab "speed slider 100\b"
step Tab Tab "goto website"
check_errors "Tab"

log "Enter on the logo"
key Return
deadline="$(deadline_after_ms 10000)"
while (($(browser_calls) < 1)) && (($(now_us) < deadline)); do sleep 0.1; done
# A second opening would come at about the same time as the first.
sleep 1
calls="$(browser_calls)"
((calls == 1)) || note_error "the browser was started $calls times: $(tr '\n' ';' <"$BROWSER_CALLS" 2>/dev/null)"
check_errors "Enter on the logo"
log "  ok: the browser got '$(head -n 1 "$BROWSER_CALLS")', once"

speech >orca_speech.txt
log "every utterance is in $PWD/orca_speech.txt"
stop_orca
close_window
wait_exit 1000
log "PASS"
