#!/usr/bin/env python3
"""Screen grabber for the end-to-end tests, kept running for the whole test.

Starting python and ImageMagick's `import` costs hundreds of milliseconds on a busy machine,
while a ball crosses the table in about one second: so one process keeps the connection to the
display open and answers requests on stdin, one per line:

    grab X Y W H PATH [FULL]
                        write the screen rectangle as a binary PPM to PATH and answer "ok T",
                        T being the wall-clock time (seconds since the epoch, the same clock as
                        bash's EPOCHREALTIME) right after the pixels were read
    window PID          (with --wayland) find the visible window of the process PID in sway's
                        tree and answer "ok ID X Y W H FLOATING": its client area at (X, Y),
                        W x H logical pixels, FLOATING 1 for a floating window, 0 for a tiled one;
                        "ok none" while there is no such window. A start of python costs more than
                        a start of swaymsg, so this is asked here too.
    quit                end

Anything else is answered with "error ...".

    screen.py [--scale S] [--wayland]

On X11 (the default) the pixels are read with libX11, through ctypes, and the rectangle is in
the screen's pixels. With --wayland they are copied from a wlroots compositor (sway) through its
screencopy protocol (zwlr_screencopy_manager_v1, as grim does), and the rectangle is in the
compositor's logical pixels; T is then the moment the compositor composed the frame that the
pixels come from, as it reports it. (grim itself takes a third of a second for a capture at
scale 2 on a busy machine, and tells nothing of when it copied the pixels.)

At scale S (a whole number; the default is 1) every pixel of the program is an S x S block on
the screen, and a capture has S times the program's pixels each way (on X11 the rectangle says
so; on Wayland it is checked): PATH gets one pixel of each block (its top-left one), so that the
tests see the picture in the program's own pixels. FULL, if given, gets the capture as it was on
the screen, for the checks that every block is uniform.
"""

import ctypes
import ctypes.util
import json
import mmap
import os
import struct
import subprocess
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


def rgb_rows(raw, stride, width, height, order, flip=False):
    """Packed RGB bytes from 32-bit pixels, `stride` bytes a row; `order` gives the bytes of red,
    green and blue within a pixel."""
    rows = [raw[r * stride : r * stride + width * 4] for r in range(height)]
    if flip:
        rows.reverse()
    packed = b"".join(rows)
    rgb = bytearray(width * height * 3)
    rgb[0::3] = packed[order[0] :: 4]
    rgb[1::3] = packed[order[1] :: 4]
    rgb[2::3] = packed[order[2] :: 4]
    return bytes(rgb)


def check_layout(img):
    # A 24-bit TrueColor screen (Xvfb -screen 0 WxHx24) keeps 32 bits per pixel, least
    # significant byte first: blue, green, red, pad.
    if img.bits_per_pixel != 32 or img.red_mask != 0xFF0000 or img.blue_mask != 0xFF:
        raise RuntimeError(
            "unexpected pixel layout: %d bpp, masks %x %x %x"
            % (img.bits_per_pixel, img.red_mask, img.green_mask, img.blue_mask)
        )
    if img.byte_order != 0:  # MSBFirst: pad, red, green, blue
        return (1, 2, 3)
    return (2, 1, 0)


def grab_x11(x, display, root, left, top, width, height):
    """The screen rectangle as packed RGB bytes, and the time right after it was read."""
    ptr = x.XGetImage(display, root, left, top, width, height, ALL_PLANES, Z_PIXMAP)
    taken = time.time()
    if not ptr:
        raise RuntimeError("XGetImage failed for %dx%d+%d+%d" % (width, height, left, top))
    img = ptr.contents
    try:
        order = check_layout(img)
        raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        rgb = rgb_rows(raw, img.bytes_per_line, width, height, order)
    finally:
        x.XFree(img.data)
        x.XFree(ptr)
    return rgb, taken


def grab(x, display, root, left, top, width, height, path):
    """The screen rectangle into a binary PPM at path; the time right after it was read. (The
    hostile user's storm driver reads the screen through this too.)"""
    rgb, taken = grab_x11(x, display, root, left, top, width, height)
    write_ppm(path, rgb, width, height)
    return taken


class XShmSegmentInfo(ctypes.Structure):
    _fields_ = [
        ("shmseg", ctypes.c_ulong),
        ("shmid", ctypes.c_int),
        ("shmaddr", ctypes.c_void_p),
        ("readOnly", ctypes.c_int),
    ]


class X11SharedGrab:
    """XGetImage through shared memory (MIT-SHM): at scale 2 a capture of the window has four
    times the pixels, and sending them through the X connection takes a fifth of a second on a
    busy machine; the server's read would then lie anywhere in that time."""

    IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0

    def __init__(self, x, display):
        xext = ctypes.CDLL("libXext.so.6")
        xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        xext.XShmCreateImage.restype = ctypes.POINTER(XImage)
        xext.XShmCreateImage.argtypes = [
            ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_void_p,
            ctypes.POINTER(XShmSegmentInfo), ctypes.c_uint, ctypes.c_uint,
        ]
        xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(XShmSegmentInfo)]
        xext.XShmDetach.argtypes = [ctypes.c_void_p, ctypes.POINTER(XShmSegmentInfo)]
        xext.XShmGetImage.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XImage), ctypes.c_int, ctypes.c_int, ctypes.c_ulong,
        ]
        libc = ctypes.CDLL(None, use_errno=True)
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmdt.argtypes = [ctypes.c_void_p]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        x.XDefaultScreen.argtypes = [ctypes.c_void_p]
        x.XDefaultVisual.restype = ctypes.c_void_p
        x.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        if not xext.XShmQueryExtension(display):
            raise RuntimeError("the X server has no MIT-SHM")
        self.x, self.xext, self.libc, self.display = x, xext, libc, display
        self.size = None

    def _image(self, width, height):
        if self.size == (width, height):
            return self.img
        if self.size:
            self._release()
        screen = self.x.XDefaultScreen(self.display)
        self.info = XShmSegmentInfo()
        img = self.xext.XShmCreateImage(
            self.display, self.x.XDefaultVisual(self.display, screen), self.x.XDefaultDepth(self.display, screen),
            Z_PIXMAP, None, ctypes.byref(self.info), width, height,
        )
        if not img:
            raise RuntimeError("XShmCreateImage failed")
        shmid = self.libc.shmget(self.IPC_PRIVATE, img.contents.bytes_per_line * height, self.IPC_CREAT | 0o600)
        if shmid < 0:
            raise RuntimeError("shmget failed: %s" % os.strerror(ctypes.get_errno()))
        addr = self.libc.shmat(shmid, None, 0)
        # Marked for removal now: it goes once both this process and the server have let go.
        self.libc.shmctl(shmid, self.IPC_RMID, None)
        if addr in (None, ctypes.c_void_p(-1).value):
            raise RuntimeError("shmat failed: %s" % os.strerror(ctypes.get_errno()))
        self.info.shmid, self.info.shmaddr, self.info.readOnly = shmid, addr, 0
        img.contents.data = ctypes.cast(addr, ctypes.POINTER(ctypes.c_ubyte))
        if not self.xext.XShmAttach(self.display, ctypes.byref(self.info)):
            raise RuntimeError("XShmAttach failed")
        self.x.XSync(self.display, 0)
        self.img, self.size = img, (width, height)
        return img

    def _release(self):
        self.xext.XShmDetach(self.display, ctypes.byref(self.info))
        self.x.XSync(self.display, 0)
        self.libc.shmdt(self.info.shmaddr)
        self.img.contents.data = None
        self.x.XFree(self.img)
        self.size = None

    def grab(self, root, left, top, width, height):
        img = self._image(width, height)
        if not self.xext.XShmGetImage(self.display, root, img, left, top, ALL_PLANES):
            raise RuntimeError("XShmGetImage failed for %dx%d+%d+%d" % (width, height, left, top))
        taken = time.time()
        order = check_layout(img.contents)
        stride = img.contents.bytes_per_line
        raw = ctypes.string_at(self.info.shmaddr, stride * height)
        return rgb_rows(raw, stride, width, height, order), taken


class WaylandScreen:
    """Copies rectangles of the compositor's one output into shared memory."""

    # Request opcodes, in the order of the protocol files.
    BIND = 0
    CREATE_POOL = 0  # wl_shm
    CREATE_BUFFER = 0  # wl_shm_pool
    DESTROY_POOL = 1
    DESTROY_BUFFER = 0  # wl_buffer
    CAPTURE_OUTPUT_REGION = 1  # zwlr_screencopy_manager_v1
    COPY, DESTROY_FRAME = 0, 1  # zwlr_screencopy_frame_v1
    # Frame events.
    BUFFER, FLAGS, READY, FAILED = 0, 1, 2, 3
    Y_INVERT = 1
    # wl_shm formats: byte order in memory (little-endian words) of red, green and blue.
    FORMATS = {0: (2, 1, 0), 1: (2, 1, 0), 0x34324241: (0, 1, 2), 0x34324258: (0, 1, 2)}

    def __init__(self, path):
        # Imported here, so that the X11 grabs (and the storm driver, which imports this file)
        # need nothing of Wayland.
        import wl_input  # pylint: disable=import-outside-toplevel

        self.wl = wl_input.Wayland(path)
        globals_ = {}

        def on_global(opcode, payload):
            if opcode == 0:
                (name,) = struct.unpack_from("=I", payload)
                globals_.setdefault(wl_input.string_at(payload, 4), name)

        registry = self.wl.new_id()
        self.wl.handlers[registry] = on_global
        self.wl.request(wl_input.Wayland.DISPLAY, 1, registry)
        self.wl.roundtrip()
        need = ["wl_shm", "wl_output", "zwlr_screencopy_manager_v1"]
        missing = [n for n in need if n not in globals_]
        if missing:
            raise RuntimeError("the compositor does not offer %s" % ", ".join(missing))
        ids = {}
        for interface in need:
            ids[interface] = self.wl.new_id()
            self.wl.request(registry, self.BIND, globals_[interface], interface, 1, ids[interface])
        self.shm = ids["wl_shm"]
        self.output = ids["wl_output"]
        self.manager = ids["zwlr_screencopy_manager_v1"]
        self.buffer_key = None
        self.wl.roundtrip()

    def _buffer(self, fmt, width, height, stride):
        """A wl_buffer of this shape, kept for the next capture of the same one."""
        key = (fmt, width, height, stride)
        if key != self.buffer_key:
            if self.buffer_key:
                self.wl.request(self.buffer, self.DESTROY_BUFFER)
                self.wl.request(self.pool, self.DESTROY_POOL)
                self.map.close()
                os.close(self.fd)
            size = stride * height
            self.fd = os.memfd_create("screen", os.MFD_CLOEXEC)
            os.ftruncate(self.fd, size)
            self.map = mmap.mmap(self.fd, size)
            self.pool = self.wl.new_id()
            self.wl.request(self.shm, self.CREATE_POOL, self.pool, size, fds=[self.fd])
            self.buffer = self.wl.new_id()
            self.wl.request(self.pool, self.CREATE_BUFFER, self.buffer, 0, width, height, stride, fmt)
            self.buffer_key = key
        return self.buffer

    def grab(self, left, top, width, height, scale):
        """The rectangle (logical pixels) as packed RGB bytes at the output's scale, and the
        wall-clock time of the frame they were copied from."""
        frame = self.wl.new_id()
        events = {}

        def on_frame(opcode, payload):
            events[opcode] = payload

        self.wl.handlers[frame] = on_frame
        self.wl.request(self.manager, self.CAPTURE_OUTPUT_REGION, frame, 0, self.output, left, top, width, height)
        try:
            while self.BUFFER not in events and self.FAILED not in events:
                self.wl.dispatch()
            if self.FAILED in events:
                raise RuntimeError("the compositor cannot capture %dx%d+%d+%d" % (width, height, left, top))
            fmt, w, h, stride = struct.unpack_from("=IIII", events[self.BUFFER])
            if fmt not in self.FORMATS:
                raise RuntimeError("the compositor offers the capture in format %#x only" % fmt)
            if (w, h) != (width * scale, height * scale):
                raise RuntimeError(
                    "the capture of %dx%d logical pixels has %dx%d: the output's scale is not %d"
                    % (width, height, w, h, scale)
                )
            self.wl.request(frame, self.COPY, self._buffer(fmt, w, h, stride))
            while self.READY not in events and self.FAILED not in events:
                self.wl.dispatch()
            if self.FAILED in events:
                raise RuntimeError("the compositor failed to copy %dx%d+%d+%d" % (width, height, left, top))
        finally:
            self.wl.request(frame, self.DESTROY_FRAME)
            del self.wl.handlers[frame]
        hi, lo, nsec = struct.unpack_from("=III", events[self.READY])
        # The compositor's clock is CLOCK_MONOTONIC.
        frame_time = (hi << 32 | lo) + nsec / 1e9
        taken = time.time() - (time.clock_gettime(time.CLOCK_MONOTONIC) - frame_time)
        flags = struct.unpack_from("=I", events[self.FLAGS])[0] if self.FLAGS in events else 0
        rgb = rgb_rows(self.map[: stride * h], stride, w, h, self.FORMATS[fmt], flags & self.Y_INVERT)
        return rgb, taken


def sway_window(pid):
    done = subprocess.run(
        ["swaymsg", "-t", "get_tree", "-r"], stdin=subprocess.DEVNULL, capture_output=True, check=False
    )
    if done.returncode != 0:
        raise RuntimeError("swaymsg failed (%d): %s" % (done.returncode, done.stderr.decode().strip()))

    def walk(node, floating):
        if node.get("pid") == pid and node.get("visible"):
            r, w = node["rect"], node["window_rect"]
            return "%d %d %d %d %d %d" % (
                node["id"], r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"], floating
            )
        for child in node.get("nodes", []):
            found = walk(child, floating)
            if found:
                return found
        for child in node.get("floating_nodes", []):
            found = walk(child, 1)
            if found:
                return found
        return None

    return walk(json.loads(done.stdout), 0) or "none"


def sample(rgb, width, height, scale):
    """Every scale-th pixel of every scale-th row of a width x height picture."""
    if scale == 1:
        return rgb
    w, h = width // scale, height // scale
    out = bytearray(w * h * 3)
    row_bytes = width * 3
    for y in range(h):
        row = rgb[y * scale * row_bytes : (y * scale + 1) * row_bytes]
        o = y * w * 3
        for c in range(3):
            out[o + c : o + w * 3 : 3] = row[c : c + w * scale * 3 : 3 * scale]
    return bytes(out)


def write_ppm(path, rgb, width, height):
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        out.write(rgb)


def main(argv):
    scale = 1
    wayland = False
    args = argv[1:]
    while args:
        if args[0] == "--scale" and len(args) > 1 and args[1].isdigit() and int(args[1]) > 0:
            scale = int(args[1])
            args = args[2:]
        elif args[0] == "--wayland":
            wayland = True
            args = args[1:]
        else:
            print("error usage: screen.py [--scale S] [--wayland]", flush=True)
            return 2
    if wayland:
        display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        if not display.startswith("/"):
            display = os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), display)
        try:
            screen = WaylandScreen(display)
        except (OSError, RuntimeError) as err:
            print("error cannot read the screen of %s: %s" % (display, err), flush=True)
            return 1
    else:
        x = load_xlib()
        display = x.XOpenDisplay(None)
        if not display:
            print("error cannot open the display", flush=True)
            return 1
        root = x.XDefaultRootWindow(display)
        shared = None
        if scale > 1:
            try:
                shared = X11SharedGrab(x, display)
            except (OSError, RuntimeError) as err:
                print("no shared-memory grabs (%s): reading through the connection" % err, file=sys.stderr)
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "quit":
            break
        if words[0] == "grab" and len(words) in (6, 7):
            try:
                left, top, width, height = (int(w) for w in words[1:5])
                if wayland:
                    full, taken = screen.grab(left, top, width, height, scale)
                    fw, fh = width * scale, height * scale
                else:
                    if width % scale or height % scale:
                        raise ValueError("%dx%d is no whole number of %d x %d blocks" % (width, height, scale, scale))
                    if shared:
                        full, taken = shared.grab(root, left, top, width, height)
                    else:
                        full, taken = grab_x11(x, display, root, left, top, width, height)
                    fw, fh = width, height
                write_ppm(words[5], sample(full, fw, fh, scale), fw // scale, fh // scale)
                if len(words) == 7:
                    write_ppm(words[6], full, fw, fh)
                print("ok %.6f" % taken, flush=True)
            except (RuntimeError, ValueError, OSError) as err:
                print("error %s" % err, flush=True)
            continue
        if words[0] == "window" and len(words) == 2 and wayland:
            try:
                print("ok %s" % sway_window(int(words[1])), flush=True)
            except (RuntimeError, ValueError, OSError, KeyError) as err:
                print("error %s" % err, flush=True)
            continue
        print("error unknown request: %s" % line.strip(), flush=True)
    if not wayland:
        x.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
