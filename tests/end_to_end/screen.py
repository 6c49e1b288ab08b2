#!/usr/bin/env python3
"""Screen grabber for the end-to-end tests, kept running for the whole test.

Starting python and ImageMagick's `import` costs hundreds of milliseconds on a busy machine,
while a ball crosses the table in about one second: so one process keeps the X connection open
and answers requests on stdin, one per line:

    grab X Y W H PATH   write the screen rectangle as a binary PPM to PATH and answer
                        "ok T", T being the wall-clock time (seconds since the epoch, the same
                        clock as bash's EPOCHREALTIME) right after the pixels were read
    quit                end

Anything else is answered with "error ...". Only libX11 is used, through ctypes.
"""

import ctypes
import ctypes.util
import sys
import time

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to the colour masks.
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong),
    ]


def load_xlib():
    # find_library runs ldconfig or a compiler: try the usual soname first.
    try:
        x = ctypes.CDLL("libX11.so.6")
    except OSError:
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [
        ctypes.c_void_p,
        ctypes.c_ulong,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.c_uint,
        ctypes.c_uint,
        ctypes.c_ulong,
        ctypes.c_int,
    ]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def grab(x, display, root, left, top, width, height, path):
    ptr = x.XGetImage(display, root, left, top, width, height, ALL_PLANES, Z_PIXMAP)
    taken = time.time()
    if not ptr:
        raise RuntimeError("XGetImage failed for %dx%d+%d+%d" % (width, height, left, top))
    img = ptr.contents
    try:
        # A 24-bit TrueColor screen (Xvfb -screen 0 WxHx24) keeps 32 bits per pixel, least
        # significant byte first: blue, green, red, pad.
        if img.bits_per_pixel != 32 or img.red_mask != 0xFF0000 or img.blue_mask != 0xFF:
            raise RuntimeError(
                "unexpected pixel layout: %d bpp, masks %x %x %x"
                % (img.bits_per_pixel, img.red_mask, img.green_mask, img.blue_mask)
            )
        raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        if img.byte_order != 0:  # MSBFirst: pad, red, green, blue
            order = (1, 2, 3)
        else:
            order = (2, 1, 0)
        rgb = bytearray(width * height * 3)
        row_bytes = width * 4
        rows = b"".join(
            raw[r * img.bytes_per_line : r * img.bytes_per_line + row_bytes] for r in range(height)
        )
        rgb[0::3] = rows[order[0] :: 4]
        rgb[1::3] = rows[order[1] :: 4]
        rgb[2::3] = rows[order[2] :: 4]
    finally:
        x.XFree(img.data)
        x.XFree(ptr)
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        out.write(rgb)
    return taken


def main():
    x = load_xlib()
    display = x.XOpenDisplay(None)
    if not display:
        print("error cannot open the display", flush=True)
        return 1
    root = x.XDefaultRootWindow(display)
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "quit":
            break
        if words[0] == "grab" and len(words) == 6:
            try:
                left, top, width, height = (int(w) for w in words[1:5])
                taken = grab(x, display, root, left, top, width, height, words[5])
                print("ok %.6f" % taken, flush=True)
            except (RuntimeError, ValueError, OSError) as err:
                print("error %s" % err, flush=True)
            continue
        print("error unknown request: %s" % line.strip(), flush=True)
    x.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
