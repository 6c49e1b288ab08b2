#!/usr/bin/env python3
"""Checks on the packaged icons, read straight from their PNG files.

  icons.py discs PNG...            each picture shows the window icon's three outlined
                                   discs, drawn sharply at its own size
  icons.py close PNG-A PNG-B       two pictures of one size look alike (the SVG drawn by
                                   a renderer against the PNG of that size)
  icons.py window PNG XPROP-FILE   the picture is, pixel for pixel, the 32 x 32 icon the
                                   window carries (_NET_WM_ICON as xprop prints it)

Prints one line per finding; exits 1 if any check failed.
"""

import re
import struct
import sys
import zlib


def read_png(path):
    """Returns (width, height, rows) with rows[y][x] = (r, g, b, a), for the 8-bit
    RGBA or RGB non-interlaced files that Qt and rsvg write."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {6: 4, 2: 3}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}"
                         " (expected 8-bit RGB or RGBA, not interlaced)")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        px = [tuple(line[x * channels:(x + 1) * channels]) for x in range(width)]
        rows.append([p if channels == 4 else p + (255,) for p in px])
    return width, height, rows


FILLS = {"W": (255, 255, 255), "R": (255, 0, 0), "B": (0, 0, 255)}


def classify(p):
    """T transparent, K the black outline, W/R/B a disc's fill, '.' anything between
    (the smoothed rim of a large icon)."""
    r, g, b, a = p
    if a < 40:
        return "T"
    if a > 215:
        if max(r, g, b) < 70:
            return "K"
        for name, (fr, fg, fb) in FILLS.items():
            if abs(r - fr) < 60 and abs(g - fg) < 60 and abs(b - fb) < 60:
                return name
    return "."


def runs(cells):
    """[(letter, length)] of a line of classified pixels."""
    out = []
    for c in cells:
        if out and out[-1][0] == c:
            out[-1][1] += 1
        else:
            out.append([c, 1])
    return out


def check_line(cells, fill, outline, where):
    """A line through a disc's centre: perhaps some transparency, the outline, the fill,
    the outline again, perhaps transparency. Between them at most two pixels of
    blend, else the edge is blurred; the outline about as wide as the size asks."""
    problems = []
    found = runs(cells)
    letters = "".join(c for c, _ in found if c != ".")
    if not re.fullmatch(f"T?K{fill}KT?", letters):
        problems.append(f"{where}: expected transparent|black|{fill}|black|transparent, "
                        f"found {''.join(c * n for c, n in found)}")
    for c, n in found:
        if c == "." and n > 2:
            problems.append(f"{where}: a blurred edge {n} pixels wide")
        if c == "K" and n > outline + 1:
            problems.append(f"{where}: an outline {n} pixels wide, expected about {outline}")
    return problems


def check_discs(path):
    width, height, rows = read_png(path)
    n = width
    if width != height:
        return [f"{path}: {width} x {height}, not square"]
    problems = []
    for x, y in ((0, 0), (n - 1, 0), (0, n - 1), (n - 1, n - 1)):
        if classify(rows[y][x]) != "T":
            problems.append(f"{path}: corner ({x}, {y}) is {rows[y][x]}, not transparent")
    # The discs' centres in the window icon's 32-unit square: white (8, 16) at the
    # left, red (24, 8) and blue (24, 24) at the right. Each scan stays in the half
    # of the picture that holds only that disc.
    outline = max(1, round(n / 32))
    half = n // 2

    def at(u):
        return max(0, min(n - 1, int(u * n / 32 - 0.5)))

    for fill, cx, cy in (("W", 8, 16), ("R", 24, 8), ("B", 24, 24)):
        x, y = at(cx), at(cy)
        xs = range(0, half) if fill == "W" else range(half, n)
        ys = range(0, n) if fill == "W" else (range(0, half) if fill == "R" else range(half, n))
        row = [classify(rows[y][i]) for i in xs]
        col = [classify(rows[j][x]) for j in ys]
        problems += check_line(row, fill, outline, f"{path}: row {y} through the {fill} disc")
        problems += check_line(col, fill, outline, f"{path}: column {x} through the {fill} disc")
    # A 32 x 32 picture blown up by a whole factor is made of equal square blocks.
    k = n // 32
    if n % 32 == 0 and k > 1:
        blocky = all(rows[y][x] == rows[y - y % k][x - x % k] for y in range(n) for x in range(n))
        if blocky:
            problems.append(f"{path}: made of {k} x {k} blocks, an enlarged 32 x 32 picture")
    return problems


def check_close(path_a, path_b):
    wa, ha, a = read_png(path_a)
    wb, hb, b = read_png(path_b)
    if (wa, ha) != (wb, hb):
        return [f"{path_a} is {wa} x {ha}, {path_b} is {wb} x {hb}"]
    # Premultiplied, so that the colour of a transparent pixel does not count.
    total, worst = 0, 0
    for ra, rb in zip(a, b):
        for pa, pb in zip(ra, rb):
            for i in range(3):
                d = abs(pa[i] * pa[3] - pb[i] * pb[3]) // 255
                total += d
                worst = max(worst, d)
            d = abs(pa[3] - pb[3])
            total += d
    mean = total / (wa * ha * 4)
    # Two renderers smooth a rim differently; a different picture differs everywhere.
    if mean > 3:
        return [f"{path_a} and {path_b} differ by {mean:.2f} per channel on average"]
    print(f"  {path_a} and {path_b}: {mean:.2f} per channel on average")
    return []


def check_window(path, xprop_file):
    with open(xprop_file) as f:
        text = f.read()
    values = [int(v) for v in re.findall(r"\d+", text.split("=", 1)[1])] if "=" in text else []
    icons = {}
    while len(values) >= 2:
        w, h = values[0], values[1]
        icons[(w, h)] = values[2:2 + w * h]
        values = values[2 + w * h:]
    if (32, 32) not in icons:
        return [f"the window carries no 32 x 32 icon (sizes: {sorted(icons)})"]
    width, height, rows = read_png(path)
    if (width, height) != (32, 32):
        return [f"{path} is {width} x {height}, not 32 x 32"]
    window = icons[(32, 32)]
    wrong = []
    for y in range(32):
        for x in range(32):
            r, g, b, a = rows[y][x]
            argb = (a << 24) | (r << 16) | (g << 8) | b if a else 0
            if window[y * 32 + x] != argb:
                wrong.append(f"({x}, {y}): window {window[y * 32 + x]:08x}, file {argb:08x}")
    if wrong:
        return [f"{path} differs from the window's icon at {len(wrong)} pixels: "
                + "; ".join(wrong[:8])]
    return []


def main(argv):
    if len(argv) >= 2 and argv[0] == "discs":
        problems = [p for path in argv[1:] for p in check_discs(path)]
    elif len(argv) == 3 and argv[0] == "close":
        problems = check_close(argv[1], argv[2])
    elif len(argv) == 3 and argv[0] == "window":
        problems = check_window(argv[1], argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for p in problems:
        print(f"  {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
