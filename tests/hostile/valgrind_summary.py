#!/usr/bin/env python3
"""Sums up a memcheck log of the program (valgrind_session.sh).

    valgrind_summary.py LOG

Prints valgrind's own totals, then every error and every lost block (definitely, indirectly or
possibly) that the suppressions let through, each marked OUR CODE when the innermost frame of its
stack (below the allocator, for a leak) lies in src/, and "library" otherwise, with the first
frame in src/ if any. Still-reachable blocks are only counted. The log must have been written
with --fullpath-after=<source root>/, so that our frames read "(src/...)".
"""

import re
import sys

FRAME = re.compile(r"\s+(at|by) 0x")
ALLOCATOR = re.compile(r": (malloc|calloc|realloc|free|operator new|operator delete|memalign|"
                       r"g_malloc0?|g_realloc|g_slice_alloc0?|strdup|g_strdup|"
                       r"posix_memalign|aligned_alloc)\b")
TOTALS = re.compile(r"(ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:|"
                    r"still reachable:|suppressed:)")


def records(path):
    """The log as blank-line separated records, the "==pid==" prefix taken off."""
    out, cur = [], []
    with open(path, errors="replace") as f:
        for line in f:
            text = re.sub(r"^==\d+== ?", "", line.rstrip("\n"))
            if text.strip():
                cur.append(text)
            elif cur:
                out.append(cur)
                cur = []
    if cur:
        out.append(cur)
    return out


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    recs = records(sys.argv[1])
    for rec in recs:
        for line in rec:
            if TOTALS.search(line):
                print("    " + line.strip())
    reachable = reachable_through_src = 0
    shown = []
    for rec in recs:
        head = rec[0]
        if not any(FRAME.match(l) for l in rec) or re.match(r"(HEAP|LEAK|ERROR) SUMMARY", head):
            continue
        if "still reachable" in head:
            reachable += 1
            reachable_through_src += any("(src/" in l for l in rec)
            continue
        # The stack of the error or allocation itself; a second section (where the address lies,
        # where an uninitialised value came from) may follow.
        own = []
        for line in rec[1:]:
            if not FRAME.match(line):
                break
            own.append(line.strip())
        inner = next((f for f in own if not ALLOCATOR.search(f)), own[0] if own else "?")
        first_src = next((f for f in own if "(src/" in f), "none")
        where = "OUR CODE" if "(src/" in inner else "library"
        shown.append("%s [%s]\n        innermost: %s\n        first frame in src/: %s"
                     % (head, where, inner, first_src))
    print("    still reachable: %d records, %d with a frame of src/ somewhere on their stack"
          % (reachable, reachable_through_src))
    print("    errors and lost blocks let through: %d" % len(shown))
    for item in shown:
        print("    - " + item)
    return 0


if __name__ == "__main__":
    sys.exit(main())
