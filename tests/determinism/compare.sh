#!/usr/bin/env bash
# Runs the reference build of determinism_trajectories and another build of it (on another
# processor, usually under an emulator) and compares what they print, shot by shot:
#   compare.sh REFERENCE-PROGRAM -- [EMULATOR ARGS...] PROGRAM [ARGS...]
# Both are given the options in DETERMINISM_ARGS (the number of shots and their length). For the
# first shots that differ, both trace the shot step by step, and the first step whose stored
# floats differ is named with the floats on each side. Exits 0 when every shot agrees bit for
# bit, 1 when one differs, 2 when a program cannot be run.
set -euo pipefail

if [ $# -lt 3 ] || [ "$2" != "--" ]; then
  echo "usage: compare.sh REFERENCE-PROGRAM -- [EMULATOR ARGS...] PROGRAM [ARGS...]" >&2
  exit 2
fi
reference=("$1")
shift 2
candidate=("$@")
read -r -a options <<<"${DETERMINISM_ARGS:-}"
# How many differing shots are traced to their first differing step.
traced=3

work="$(mktemp -d /tmp/billiards-determinism.XXXXXX)"
trap 'rm -rf "$work"' EXIT

if ! "${reference[@]}" "${options[@]}" >"$work/reference" 2>"$work/reference.err"; then
  echo "compare.sh: the reference program failed: ${reference[*]}" >&2
  cat "$work/reference.err" >&2
  exit 2
fi
if ! "${candidate[@]}" "${options[@]}" >"$work/candidate" 2>"$work/candidate.err"; then
  echo "compare.sh: the program failed: ${candidate[*]}" >&2
  cat "$work/candidate.err" >&2
  exit 2
fi

shots="$(wc -l <"$work/reference")"
if [ "$shots" -eq 0 ]; then
  echo "compare.sh: the reference printed no shots" >&2
  exit 2
fi
if cmp -s "$work/reference" "$work/candidate"; then
  steps="$(awk '{ n += $5 } END { print n }' "$work/reference")"
  echo "all $shots shots ($steps steps) agree bit for bit"
  exit 0
fi

# Shot numbers whose lines differ (a missing line counts as a difference).
mapfile -t differing < <(awk 'NR == FNR { want[FNR] = $0; next }
  { if ($0 != want[FNR]) print FNR - 1; seen = FNR }
  END { for (i = seen + 1; i <= length(want); i++) print i - 1 }' \
  "$work/reference" "$work/candidate")
kinds="$(for s in "${differing[@]}"; do awk -v n="$((s + 1))" 'NR == n { print $3 }' "$work/reference"; done |
  sort | uniq -c | awk '{ printf "%s%s %s", sep, $1, $2; sep = ", " }')"
echo "${#differing[@]} of $shots shots differ ($kinds): shots ${differing[*]:0:40}"

for s in "${differing[@]:0:$traced}"; do
  kind="$(awk -v n="$((s + 1))" 'NR == n { print $3 }' "$work/reference")"
  "${reference[@]}" "${options[@]}" --trace "$s" >"$work/reference.trace"
  "${candidate[@]}" "${options[@]}" --trace "$s" >"$work/candidate.trace" || true
  # The first line that differs, field by field: "| ball I X BITS VALUE Y BITS VALUE ...".
  awk -v shot="$s" -v kind="$kind" '
    NR == FNR { want[FNR] = $0; next }
    $0 != want[FNR] {
      split($0, got_balls, / \| /); split(want[FNR], want_balls, / \| /)
      print "shot " shot " (" kind ") first differs at step " FNR - 1 ":"
      for (b = 2; b in got_balls || b in want_balls; b++) {
        ng = split(got_balls[b], g, " "); split(want_balls[b], w, " ")
        for (f = 3; f <= ng; f += 3)
          if (g[f + 1] != w[f + 1])
            print "  ball " g[2] " " g[f] ": reference " w[f + 1] " " w[f + 2] ", this build " g[f + 1] " " g[f + 2]
      }
      found = 1; exit
    }
    END { if (!found) print "shot " shot " (" kind "): the step-by-step traces agree; only the summary differs" }
  ' "$work/reference.trace" "$work/candidate.trace"
done
exit 1
