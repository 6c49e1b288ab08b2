#!/usr/bin/env python3
"""A mouse and a keyboard for a headless wlroots compositor (sway), kept running for the whole test.

A headless compositor has no input devices, and moving its cursor through its IPC sends no motion
to a client while a button is held, so it cannot drag. This client creates a virtual pointer
(zwlr_virtual_pointer_manager_v1) and a virtual keyboard (zwp_virtual_keyboard_manager_v1): the
compositor treats them as real devices, routes their events to the focused window and matches its
own key bindings (Alt+F4 in the test configuration) on them, as for a person's.

It speaks the Wayland wire protocol over the compositor's socket itself (no bindings needed) and
takes the keyboard map from libxkbcommon, which the compositor and Qt use too. Requests come on
stdin, one per line; each is answered "ok" once the compositor has handled it (a wl_display.sync
round trip), or "error ...":

    move X Y        put the pointer at (X, Y) in the compositor's layout coordinates (logical
                    pixels: at output scale 2 one unit is two pixels of the screen)
    down [BUTTON]   press a mouse button: left (the default), right or middle
    up [BUTTON]     release it
    key COMBO       press and release, e.g. "space" or "alt+F4" (modifiers first, then the key;
                    released in the reverse order)
    keydown NAME    press one key and keep it down
    keyup NAME      release it
    quit            end

Usage: wl_input.py --extent W H   (W x H: the size of the layout, in logical pixels)
       wl_input.py --globals        print the interfaces the compositor offers, one a line, and
                                    end: tells whether a compositor is up and what it has
The socket is WAYLAND_DISPLAY, an absolute path or a name in XDG_RUNTIME_DIR.
"""

import ctypes
import os
import socket
import struct
import sys
import time

# evdev codes (linux/input-event-codes.h) of the keys and buttons a test may send.
KEYS = {
    "escape": 1, "return": 28, "ctrl": 29, "shift": 42, "alt": 56, "space": 57,
    "f1": 59, "f2": 60, "f3": 61, "f4": 62, "f5": 63, "super": 125,
    "left": 105, "right": 106, "up": 103, "down": 108,
}
for _i, _c in enumerate("qwertyuiop"):
    KEYS[_c] = 16 + _i
for _i, _c in enumerate("asdfghjkl"):
    KEYS[_c] = 30 + _i
for _i, _c in enumerate("zxcvbnm"):
    KEYS[_c] = 44 + _i
BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}
MODIFIER_NAMES = {"alt", "ctrl", "shift", "super"}


class ProtocolError(RuntimeError):
    pass


class Keymap:
    """The default keyboard map (the compositor's and Qt's: evdev rules, us layout unless the
    XKB_DEFAULT_* variables say otherwise) as text, and an xkb state that follows the keys
    pressed, so that the modifier masks sent with them are right for that map."""

    XKB_KEYMAP_FORMAT_TEXT_V1 = 1
    XKB_KEY_UP, XKB_KEY_DOWN = 0, 1
    MODS_DEPRESSED, MODS_LATCHED, MODS_LOCKED = 1, 2, 4
    LAYOUT_EFFECTIVE = 0x80

    def __init__(self):
        x = ctypes.CDLL("libxkbcommon.so.0")
        x.xkb_context_new.restype = ctypes.c_void_p
        x.xkb_context_new.argtypes = [ctypes.c_int]
        x.xkb_keymap_new_from_names.restype = ctypes.c_void_p
        x.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
        x.xkb_keymap_get_as_string.restype = ctypes.c_void_p
        x.xkb_keymap_get_as_string.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.xkb_state_new.restype = ctypes.c_void_p
        x.xkb_state_new.argtypes = [ctypes.c_void_p]
        x.xkb_state_update_key.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_int]
        x.xkb_state_serialize_mods.restype = ctypes.c_uint32
        x.xkb_state_serialize_mods.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.xkb_state_serialize_layout.restype = ctypes.c_uint32
        x.xkb_state_serialize_layout.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x = x
        context = x.xkb_context_new(0)
        if not context:
            raise RuntimeError("libxkbcommon cannot make a context")
        keymap = x.xkb_keymap_new_from_names(context, None, 0)
        if not keymap:
            raise RuntimeError("libxkbcommon cannot compile the default keyboard map (xkb-data?)")
        text = x.xkb_keymap_get_as_string(keymap, self.XKB_KEYMAP_FORMAT_TEXT_V1)
        self.text = ctypes.string_at(text) + b"\0"
        libc = ctypes.CDLL(None)
        libc.free.argtypes = [ctypes.c_void_p]
        libc.free(text)
        self.state = x.xkb_state_new(keymap)

    def update(self, code, down):
        # xkb keycodes are evdev codes plus 8.
        self.x.xkb_state_update_key(self.state, code + 8, self.XKB_KEY_DOWN if down else self.XKB_KEY_UP)
        s = self.x
        return (
            s.xkb_state_serialize_mods(self.state, self.MODS_DEPRESSED),
            s.xkb_state_serialize_mods(self.state, self.MODS_LATCHED),
            s.xkb_state_serialize_mods(self.state, self.MODS_LOCKED),
            s.xkb_state_serialize_layout(self.state, self.LAYOUT_EFFECTIVE),
        )


class Wayland:
    """Just enough of the client side of the wire protocol: requests with int, uint, object,
    new_id, string and fd arguments; events parsed into (object, opcode, payload)."""

    DISPLAY = 1

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buf = b""
        self.callbacks_done = set()
        self.handlers = {}

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def request(self, obj, opcode, *args, fds=()):
        payload = b""
        for a in args:
            if isinstance(a, str):
                raw = a.encode() + b"\0"
                payload += struct.pack("=I", len(raw)) + raw + b"\0" * (-len(raw) % 4)
            else:
                payload += struct.pack("=I", a & 0xFFFFFFFF)
        msg = struct.pack("=II", obj, (8 + len(payload)) << 16 | opcode) + payload
        if fds:
            socket.send_fds(self.sock, [msg], list(fds))
        else:
            self.sock.sendall(msg)

    def dispatch(self):
        """Reads what the compositor has sent (blocking for at least one message)."""
        data = self.sock.recv(65536)
        if not data:
            raise ProtocolError("the compositor closed the connection")
        self.buf += data
        while len(self.buf) >= 8:
            obj, word = struct.unpack_from("=II", self.buf)
            size, opcode = word >> 16, word & 0xFFFF
            if len(self.buf) < size:
                break
            payload, self.buf = self.buf[8:size], self.buf[size:]
            if obj == self.DISPLAY and opcode == 0:  # wl_display.error
                bad, code = struct.unpack_from("=II", payload)
                raise ProtocolError("protocol error %d on object %d: %s" % (code, bad, string_at(payload, 8)))
            handler = self.handlers.get(obj)
            if handler:
                handler(opcode, payload)

    def roundtrip(self):
        cb = self.new_id()
        self.handlers[cb] = lambda opcode, payload: self.callbacks_done.add(cb)
        self.request(self.DISPLAY, 0, cb)  # wl_display.sync
        while cb not in self.callbacks_done:
            self.dispatch()
        self.callbacks_done.discard(cb)
        del self.handlers[cb]


def string_at(payload, offset):
    (n,) = struct.unpack_from("=I", payload, offset)
    return payload[offset + 4 : offset + 4 + n - 1].decode(errors="replace")


def now_ms():
    return int(time.monotonic() * 1000) & 0xFFFFFFFF


class Devices:
    # Request opcodes, in the order of the protocol files.
    BIND = 0
    CREATE_VIRTUAL_POINTER = 0
    MOTION_ABSOLUTE, BUTTON, FRAME = 1, 2, 4
    CREATE_VIRTUAL_KEYBOARD = 0
    KEYMAP, KEY, MODIFIERS = 0, 1, 2

    def __init__(self, wl, extent):
        self.wl = wl
        self.extent = extent
        self.keymap = Keymap()
        self.mods = (0, 0, 0, 0)
        globals_ = {}

        def on_global(opcode, payload):
            if opcode == 0:
                (name,) = struct.unpack_from("=I", payload)
                interface = string_at(payload, 4)
                off = 4 + 4 + (len(interface) + 1 + 3) // 4 * 4
                (version,) = struct.unpack_from("=I", payload, off)
                globals_.setdefault(interface, (name, version))

        registry = wl.new_id()
        wl.handlers[registry] = on_global
        wl.request(Wayland.DISPLAY, 1, registry)  # wl_display.get_registry
        wl.roundtrip()
        need = ["wl_seat", "zwlr_virtual_pointer_manager_v1", "zwp_virtual_keyboard_manager_v1"]
        missing = [n for n in need if n not in globals_]
        if missing:
            raise ProtocolError("the compositor does not offer %s" % ", ".join(missing))

        def bind(interface):
            new = wl.new_id()
            wl.request(registry, self.BIND, globals_[interface][0], interface, 1, new)
            return new

        seat = bind("wl_seat")
        pointer_manager = bind("zwlr_virtual_pointer_manager_v1")
        keyboard_manager = bind("zwp_virtual_keyboard_manager_v1")
        self.pointer = wl.new_id()
        wl.request(pointer_manager, self.CREATE_VIRTUAL_POINTER, seat, self.pointer)
        self.keyboard = wl.new_id()
        wl.request(keyboard_manager, self.CREATE_VIRTUAL_KEYBOARD, seat, self.keyboard)
        fd = os.memfd_create("keymap", os.MFD_CLOEXEC)
        try:
            os.write(fd, self.keymap.text)
            # wl_keyboard.keymap_format.xkb_v1
            wl.request(self.keyboard, self.KEYMAP, 1, len(self.keymap.text), fds=[fd])
            wl.roundtrip()
        finally:
            os.close(fd)

    def move(self, x, y):
        w, h = self.extent
        if not (0 <= x < w and 0 <= y < h):
            raise ValueError("(%d,%d) lies outside the layout %dx%d" % (x, y, w, h))
        self.wl.request(self.pointer, self.MOTION_ABSOLUTE, now_ms(), x, y, w, h)
        self.wl.request(self.pointer, self.FRAME)

    def button(self, name, down):
        if name not in BUTTONS:
            raise ValueError("unknown button %r" % name)
        self.wl.request(self.pointer, self.BUTTON, now_ms(), BUTTONS[name], 1 if down else 0)
        self.wl.request(self.pointer, self.FRAME)

    def key(self, name, down):
        code = KEYS.get(name.lower())
        if code is None:
            raise ValueError("unknown key %r" % name)
        # The compositor takes the modifier state from the virtual keyboard as it is told, not
        # from the keys: send it after each key that changes it.
        self.wl.request(self.keyboard, self.KEY, now_ms(), code, 1 if down else 0)
        mods = self.keymap.update(code, down)
        if mods != self.mods:
            self.mods = mods
            self.wl.request(self.keyboard, self.MODIFIERS, *mods)

    def combo(self, text):
        names = text.split("+")
        for name in names[:-1]:
            if name.lower() not in MODIFIER_NAMES:
                raise ValueError("%r is not a modifier in %r" % (name, text))
        for name in names:
            self.key(name, True)
        for name in reversed(names):
            self.key(name, False)


def list_globals(wl):
    names = []

    def on_global(opcode, payload):
        if opcode == 0:
            names.append(string_at(payload, 4))

    registry = wl.new_id()
    wl.handlers[registry] = on_global
    wl.request(Wayland.DISPLAY, 1, registry)
    wl.roundtrip()
    return names


def main(argv):
    display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    if not display.startswith("/"):
        display = os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), display)
    if argv[1:] == ["--globals"]:
        try:
            print("\n".join(list_globals(Wayland(display))))
        except (OSError, ProtocolError) as err:
            print("cannot list the globals of %s: %s" % (display, err), file=sys.stderr)
            return 1
        return 0
    if len(argv) != 4 or argv[1] != "--extent":
        print("usage: wl_input.py --extent W H | --globals", file=sys.stderr)
        return 2
    extent = (int(argv[2]), int(argv[3]))
    try:
        wl = Wayland(display)
        devices = Devices(wl, extent)
    except (OSError, RuntimeError) as err:
        print("error %s" % err, flush=True)
        return 1
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        cmd, args = words[0], words[1:]
        try:
            if cmd == "quit":
                break
            if cmd == "move" and len(args) == 2:
                devices.move(int(args[0]), int(args[1]))
            elif cmd in ("down", "up") and len(args) <= 1:
                devices.button(args[0] if args else "left", cmd == "down")
            elif cmd == "key" and len(args) == 1:
                devices.combo(args[0])
            elif cmd in ("keydown", "keyup") and len(args) == 1:
                devices.key(args[0], cmd == "keydown")
            else:
                raise ValueError("unknown request: %s" % line.strip())
            wl.roundtrip()
            print("ok", flush=True)
        except ValueError as err:
            print("error %s" % err, flush=True)
        except (OSError, ProtocolError) as err:
            print("error %s" % err, flush=True)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
