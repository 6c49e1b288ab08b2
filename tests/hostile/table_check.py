#!/usr/bin/env python3
"""Reads a capture of the billiards window's client area (binary PPM, as screen.py writes it).

    table_check.py balls PPM   exactly three balls on the table, each one disc inside it:
                               prints one line per ball, exit code 1 if any check fails
    table_check.py aim PPM     picks a ball shown whole and prints "PX PY RX RY": a press at its
                               centre and a release 80 pixels away, so that the shot sends it
                               towards the middle of the table (client coordinates)

A ball is found by the exact colour of its fill. A ball sprite is a 30 x 30 disc with a
one-pixel black outline, so a whole ball shows 632 fill pixels in a 28 x 28 box, one pixel in
from the sprite's edge. The cushion keeps every centre at least 15 pixels from the table's edge,
so the fill of a ball on the table never touches the table's outermost pixels: a fill that does
belongs to a ball that has left the table and is cut off by the picture's edge. Balls in
contact may overlap by a little and the ball drawn later covers the other; a fill that has lost
more than half of its pixels, or one spread over more than 28 pixels, is not one ball on its own.
Besides the balls the table shows nothing but its green cloth: any other colour there (a cue line
left behind, a part of a ball's earlier image) is wrong, and so are more black outline pixels
than three whole balls have.
"""

import math
import sys

TABLE_LEFT, TABLE_TOP, TABLE_W, TABLE_H = 16, 16, 960, 480
LOGO = (888, 528, 966, 546)  # the logo has pixels of the ball colours too
BALLS = (("red", (255, 0, 0)), ("blue", (0, 0, 255)), ("white", (254, 254, 254)))
FULL_COUNT = 632
FULL_SIZE = 28
OUTLINE_COUNT = 84  # black pixels of one whole ball
GREEN, BLACK = (0, 144, 0), (0, 0, 0)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("%s: not an 8-bit binary PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = fields[4]
    if len(pixels) != width * height * 3:
        raise ValueError("%s: %d bytes of pixels, expected %d" % (path, len(pixels),
                                                                 width * height * 3))
    return width, height, pixels


def find_colour(width, height, pixels, rgb):
    """All client pixels of exactly this colour, as (x, y)."""
    pattern = bytes(rgb)
    row_bytes = width * 3
    found = []
    for y in range(height):
        row = pixels[y * row_bytes:(y + 1) * row_bytes]
        i = row.find(pattern)
        while i >= 0:
            if i % 3 == 0:
                found.append((i // 3, y))
                i = row.find(pattern, i + 3)
            else:
                i = row.find(pattern, i + 1)
    return found


def in_rect(p, rect):
    return rect[0] <= p[0] <= rect[2] and rect[1] <= p[1] <= rect[3]


def survey(path):
    """For each ball: its name and fill pixels on the table (table coordinates), and the number
    of its fill pixels elsewhere in the client area outside the logo."""
    width, height, pixels = read_ppm(path)
    table = (TABLE_LEFT, TABLE_TOP, TABLE_LEFT + TABLE_W - 1, TABLE_TOP + TABLE_H - 1)
    result = []
    for name, rgb in BALLS:
        on, off = [], 0
        for p in find_colour(width, height, pixels, rgb):
            if in_rect(p, table):
                on.append((p[0] - TABLE_LEFT, p[1] - TABLE_TOP))
            elif not in_rect(p, LOGO):
                off += 1
        result.append((name, on, off))
    return result


def census(path):
    """Pixels of the table that are neither cloth nor ball: (black count, {colour: count},
    bounding box of the strange ones in table coordinates or None)."""
    width, _, pixels = read_ppm(path)
    known = {bytes(GREEN), bytes(BLACK)} | {bytes(rgb) for _, rgb in BALLS}
    black, strange, where = 0, {}, None
    for y in range(TABLE_H):
        start = ((TABLE_TOP + y) * width + TABLE_LEFT) * 3
        row = pixels[start:start + TABLE_W * 3]
        for x in range(0, TABLE_W * 3, 3):
            px = row[x:x + 3]
            if px in known:
                if px == bytes(BLACK):
                    black += 1
                continue
            rgb = tuple(px)
            strange[rgb] = strange.get(rgb, 0) + 1
            p = (x // 3, y)
            where = (p + p) if where is None else (min(where[0], p[0]), min(where[1], p[1]),
                                                   max(where[2], p[0]), max(where[3], p[1]))
    return black, strange, where


def box(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def check_balls(path):
    """(number of failed checks, report lines)."""
    bad = 0
    lines = []
    for name, on, off in survey(path):
        problems = []
        if off:
            problems.append("%d fill pixels outside the table" % off)
        if not on:
            problems.append("not on the table")
            line = "%s: none" % name
        else:
            left, top, right, bottom = box(on)
            w, h = right - left + 1, bottom - top + 1
            line = "%s: %d fill pixels in %dx%d at table (%d,%d)..(%d,%d), centre (%.1f,%.1f)" % (
                name, len(on), w, h, left, top, right, bottom, left + w / 2, top + h / 2)
            if len(on) > FULL_COUNT:
                problems.append("more fill pixels than one ball has (%d)" % FULL_COUNT)
            if len(on) * 2 < FULL_COUNT:
                problems.append("less than half a ball's fill")
            if w > FULL_SIZE or h > FULL_SIZE:
                problems.append("spread wider than one ball (%d)" % FULL_SIZE)
            if left == 0 or top == 0 or right == TABLE_W - 1 or bottom == TABLE_H - 1:
                problems.append("cut off by the table's edge")
        if problems:
            bad += 1
            line += "  WRONG: " + "; ".join(problems)
        lines.append(line)
    black, strange, where = census(path)
    line = "cloth: %d black outline pixels (three whole balls have %d)" % (black,
                                                                           3 * OUTLINE_COUNT)
    problems = []
    if black > 3 * OUTLINE_COUNT:
        problems.append("more black than three balls' outlines")
    if strange:
        colours = sorted(strange.items(), key=lambda kv: -kv[1])[:5]
        problems.append("%d pixels of other colours in table (%d,%d)..(%d,%d): %s" % (
            sum(strange.values()), *where,
            ", ".join("(%d,%d,%d) x %d" % (*rgb, n) for rgb, n in colours)))
    if problems:
        bad += 1
        line += "  WRONG: " + "; ".join(problems)
    lines.append(line)
    return bad, lines


def aim(path):
    for name, on, _ in survey(path):
        if len(on) != FULL_COUNT:
            continue
        left, top, right, bottom = box(on)
        if right - left + 1 != FULL_SIZE or bottom - top + 1 != FULL_SIZE:
            continue
        # The fill starts one pixel in from the sprite, whose corner is 15 left of the centre.
        cx, cy = left + 14, top + 14
        dx, dy = TABLE_W / 2 - cx, TABLE_H / 2 - cy
        d = math.hypot(dx, dy) or 1.0
        # The ball runs from the release point towards the press point.
        rx, ry = cx - round(80 * dx / d), cy - round(80 * dy / d)
        print("%d %d %d %d %s" % (cx + TABLE_LEFT, cy + TABLE_TOP, rx + TABLE_LEFT,
                                  ry + TABLE_TOP, name))
        return 0
    print("none")
    return 1


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("balls", "aim"):
        print(__doc__, file=sys.stderr)
        return 2
    if sys.argv[1] == "aim":
        return aim(sys.argv[2])
    bad, lines = check_balls(sys.argv[2])
    print("\n".join(lines))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
