# The packaging tests' checks, sourced by each: `work` names the test's scratch folder.
# check [--show] WHAT COMMAND...: runs the command and counts it passed or failed; shows what it
# printed when it fails, or always with --show. finish: prints the counts and exits, 0 only if
# every check passed.
# shellcheck shell=bash

passed=0
failed=0
check() {
    local show=0 what
    if [[ "$1" == --show ]]; then
        show=1
        shift
    fi
    what="$1"
    shift
    if "$@" >"$work/out" 2>&1; then
        passed=$((passed + 1))
        echo "ok: $what"
        if ((show)); then sed "s/^/    /" "$work/out"; fi
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
        sed 's/^/    /' "$work/out"
    fi
}
finish() {
    echo "$passed passed, $failed failed"
    ((failed == 0))
    exit
}
