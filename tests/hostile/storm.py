#!/usr/bin/env python3
"""A hostile user for the billiards window: a seeded storm of random input sent with xdotool.

    storm.py run    --seed S --seconds N --window WID --origin CX CY --pid PID --log FILE
    storm.py replay --log FILE --window WID --origin CX CY --pid PID [--first I] [--last J]

`run` draws actions from a random generator seeded with S until N seconds have passed, sends
each batch of actions as one xdotool invocation, and writes every invocation to FILE, one JSON
line {"i": index, "t": seconds since the start, "ops": [...]}, in client coordinates. The
sequence of invocations depends on the seed only, never on what the screen shows, so the same
seed gives the same storm (how far it gets in N seconds depends on the machine's speed).
`replay` sends the invocations I..J of such a log again with their original spacing, against a
window that may stand elsewhere on the screen: the way to cut a failing storm down to a few
invocations.

Now and then (a few times a minute) the storm makes a checkpoint: it clicks on the table,
which stops everything without a reset, waits until two captures 0.2 s apart are the same (the
program may first have to work through the input queued before the click; at most 15 s times
E2E_TIME_SCALE), and then the table must show three whole balls and nothing else
(table_check.py). Both modes stop at once, with exit code 3 when the program's process has
ended, and with exit code 4 when a checkpoint fails (its two captures are then left in the
working folder as checkpoint_N_1.ppm and checkpoint_N_2.ppm).
The last lines printed are the counts, ending with "events N", the X input and window requests
sent (a mouse move, press or release, a key press or release, a minimise, a map or an
activation each count one; `key` counts two, its press and its release).

Only the standard library is used.
"""

import argparse
import json
import math
import random
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "end_to_end"))
sys.path.insert(0, HERE)
import screen  # noqa: E402  (the end-to-end tests' screen grabber)
import table_check  # noqa: E402

# Client-area geometry of the main window (inclusive bounds).
CLIENT = (0, 0, 991, 567)
TABLE = (16, 16, 975, 495)
DIAL = (464, 536, 613, 565)
LOGO = (888, 528, 966, 546)
# Ball centres at the start layout, in client coordinates: red, blue, white.
STARTS = ((376, 176), (486, 316), (596, 176))
# Where the pointer may go while a button is held: well past the window on every side (the
# window of 992 x 568 stands centred on a 1280 x 1024 screen). Clamped to the screen on sending.
ROAM = (-140, -240, 1130, 770)
SCREEN = (1280, 1024)
# How long the picture may go on changing after a checkpoint's click (times E2E_TIME_SCALE).
STILL_WITHIN = 15

# Keys that are not the space bar; the window must ignore them all. Alt+F4 is never sent.
OTHER_KEYS = ("a", "x", "1", "Return", "Escape", "Tab", "BackSpace", "Left", "Up", "F1")
EVENT_WEIGHT = {"move": 1, "down": 1, "up": 1, "key": 2, "keydown": 1, "keyup": 1,
                "minimise": 1, "map": 1, "activate": 1, "activate_sync": 1, "sleep": 0,
                "check": 0}


class Storm:
    """Draws actions; each is a list of ops in client coordinates."""

    def __init__(self, seed):
        self.rng = random.Random(seed)

    def point_in(self, rect):
        r = self.rng
        return (r.randint(rect[0], rect[2]), r.randint(rect[1], rect[3]))

    def button(self):
        # Every button aims and shoots alike; the left one is what users use.
        return self.rng.choices((1, 3, 2), weights=(80, 15, 5))[0]

    def path(self, start, end, moves, jitter, pause):
        """Moves from start to end in `moves` steps, each off the straight line by up to
        `jitter` pixels, with `pause` seconds (or none) between them."""
        r = self.rng
        ops = []
        for k in range(1, moves + 1):
            x = start[0] + (end[0] - start[0]) * k // moves
            y = start[1] + (end[1] - start[1]) * k // moves
            if k < moves and jitter:
                x += r.randint(-jitter, jitter)
                y += r.randint(-jitter, jitter)
            ops.append(("move", x, y))
            if pause:
                ops.append(("sleep", round(r.uniform(0.002, pause), 3)))
        return ops

    def aim_point(self):
        r = self.rng
        if r.random() < 0.6:
            x, y = STARTS[r.randrange(3)]
            # Inside the hit square of a ball at its start (9 pixels at most) or just off it.
            return (x + r.randint(-12, 12), y + r.randint(-12, 12))
        return self.point_in(TABLE)

    def cue(self, quick=None, target=None, shoot=False):
        """A press, a drag and a release: on a ball or not, short or long, fast or slow. With
        `shoot`, the cue is long enough to shoot (more than 40 pixels)."""
        r = self.rng
        start = target or self.aim_point()
        if shoot:
            length = r.randint(45, 250)
        else:
            length = r.choice((r.randint(0, 40), r.randint(41, 250), r.randint(41, 900)))
        angle = r.uniform(0, 2 * math.pi)
        end = (start[0] + round(length * math.cos(angle)),
               start[1] + round(length * math.sin(angle)))
        end = (min(max(end[0], ROAM[0]), ROAM[2]), min(max(end[1], ROAM[1]), ROAM[3]))
        if quick is None:
            quick = r.random() < 0.6
        if quick:
            moves = r.choice((1, 2, 3, 5, 8) if shoot else (0, 1, 2, 3, 5, 8))
        else:
            moves = r.randint(2, 12)
        b = self.button()
        ops = [("move", *start), ("down", b)]
        if moves:
            ops += self.path(start, end, moves, r.choice((0, 0, 6, 30)), 0 if quick else 0.015)
        ops.append(("up", b))
        return ops

    def nest(self):
        """Shots on a ball at its start, back to back, each press and release inside one frame:
        each release starts a run inside the run that its press has just stopped."""
        r = self.rng
        ops = []
        for _ in range(r.randint(3, 25)):
            x, y = STARTS[r.randrange(3)]
            target = (x + r.randint(-6, 6), y + r.randint(-6, 6))
            ops += self.cue(quick=True, target=target, shoot=True)
        return ops

    def click(self):
        r = self.rng
        p = self.point_in(CLIENT)
        b = self.button()
        ops = [("move", *p), ("down", b), ("up", b)]
        if r.random() < 0.2:  # a double click
            ops += [("down", b), ("up", b)]
        return ops

    def space(self):
        r = self.rng
        name = r.choices(("space", "shift+space", "ctrl+space"), weights=(85, 8, 7))[0]
        ops = [("key", name)]
        if r.random() < 0.3:  # stop and reset in one go
            ops.append(("key", "space"))
        return ops

    def hold_space(self):
        # Held long enough for the server's key repeat to send more key-downs.
        return [("keydown", "space"), ("sleep", round(self.rng.uniform(0.3, 1.2), 3)),
                ("keyup", "space")]

    def stop_and_reset(self):
        """A click on the table stops everything, the space bar then resets: afterwards the
        balls stand at their start layout whatever ran before."""
        p = self.point_in(TABLE)
        return [("move", *p), ("down", 1), ("up", 1), ("key", "space")]

    def other_key(self):
        return [("key", self.rng.choice(OTHER_KEYS))]

    def dial(self):
        r = self.rng
        start = self.point_in(DIAL)
        end = (start[0] + r.randint(-350, 350), start[1] + r.randint(-40, 40))
        quick = r.random() < 0.4
        moves = r.randint(1, 4) if quick else r.randint(3, 15)
        b = self.button()
        return ([("move", *start), ("down", b)]
                + self.path(start, end, moves, 3, 0 if quick else 0.01) + [("up", b)])

    def logo(self):
        r = self.rng
        p = self.point_in(LOGO)
        if r.random() < 0.8:
            return [("move", *p), ("down", 1), ("up", 1)]
        # Pressed on the logo, released elsewhere: not a click.
        return [("move", *p), ("down", 1), ("move", *self.point_in(CLIENT)), ("up", 1)]

    def moves(self):
        r = self.rng
        return [("move", *self.point_in(CLIENT)) for _ in range(r.randint(1, 10))]

    def pause(self):
        return [("sleep", round(self.rng.uniform(0.02, 0.25), 3))]

    def minimise(self):
        r = self.rng
        ops = [("minimise",), ("sleep", round(r.uniform(0.1, 1.0), 3))]
        if r.random() < 0.5:
            ops.append(("map",))
        ops.append(("activate",))
        # Give the window manager time to bring it back before the next batch aims at it.
        ops.append(("sleep", 0.15))
        return ops

    def checkpoint(self):
        """Stop everything with a click on the table (no reset) and look at the table: three
        whole balls and nothing else, and the picture stands still."""
        return [("activate_sync",), ("move", *self.point_in(TABLE)), ("down", 1), ("up", 1),
                ("check",)]

    ACTIONS = (  # name, weight
        ("cue", 30), ("nest", 3), ("click", 12), ("space", 14), ("hold_space", 1),
        ("stop_and_reset", 6), ("other_key", 3), ("dial", 8), ("logo", 1), ("moves", 6),
        ("pause", 3), ("minimise", 1), ("checkpoint", 1.5))
    ALONE = ("minimise", "checkpoint")  # actions sent in an invocation of their own

    def invocation(self):
        """One batch: a few actions sent in one go (a minimise or a checkpoint alone)."""
        r = self.rng
        names = [a[0] for a in self.ACTIONS]
        weights = [a[1] for a in self.ACTIONS]
        batch, kinds = [], []
        for _ in range(r.randint(1, 6)):
            name = r.choices(names, weights=weights)[0]
            if name in self.ALONE and kinds:
                continue
            batch += getattr(self, name)()
            kinds.append(name)
            if name in self.ALONE:
                break
        return kinds, batch


def to_argv(ops, window, origin):
    argv = ["xdotool"]
    for op in ops:
        kind = op[0]
        if kind == "move":
            x = min(max(op[1] + origin[0], 0), SCREEN[0] - 1)
            y = min(max(op[2] + origin[1], 0), SCREEN[1] - 1)
            argv += ["mousemove", str(x), str(y)]
        elif kind == "down":
            argv += ["mousedown", str(op[1])]
        elif kind == "up":
            argv += ["mouseup", str(op[1])]
        elif kind in ("key", "keydown", "keyup"):
            argv += [kind, op[1]]
        elif kind == "sleep":
            argv += ["sleep", "%.3f" % op[1]]
        elif kind == "minimise":
            argv += ["windowminimize", window]
        elif kind == "map":
            argv += ["windowmap", window]
        elif kind == "activate":
            argv += ["windowactivate", window]
        elif kind == "activate_sync":
            argv += ["windowactivate", "--sync", window]
        elif kind == "check":
            pass  # done by the sender once the invocation has been sent
        else:
            raise ValueError("unknown op %r" % (op,))
    return argv


def in_rect(p, rect):
    return rect[0] <= p[0] <= rect[2] and rect[1] <= p[1] <= rect[3]


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        return state != "Z"
    except OSError:
        return False


class Sender:
    def __init__(self, args):
        self.window = args.window
        self.origin = tuple(args.origin)
        self.pid = args.pid
        self.events = {}
        self.invocations = 0
        self.failed = 0
        # Left-button press and release both on the logo: each should open the web page once.
        self.logo_clicks = 0
        self.pointer = (-1, -1)
        self.pressed_on_logo = False
        self.checkpoints = 0
        self.failed_check = False
        self.slowest = 0.0  # longest wait for the picture to stand still at a checkpoint
        self.scale = int(os.environ.get("E2E_TIME_SCALE", "1"))
        self.xlib = None

    def send(self, ops):
        argv = to_argv(ops, self.window, self.origin)
        done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=60, check=False)
        self.invocations += 1
        if done.returncode != 0:
            self.failed += 1
            if self.failed <= 5:
                print("xdotool failed (%d): %s" % (done.returncode,
                                                   done.stderr.decode(errors="replace").strip()),
                      file=sys.stderr)
        for op in ops:
            self.events[op[0]] = self.events.get(op[0], 0) + 1
            if op[0] == "move":
                self.pointer = (op[1], op[2])
            elif op[0] == "down" and op[1] == 1:
                self.pressed_on_logo = in_rect(self.pointer, LOGO)
            elif op[0] == "up" and op[1] == 1:
                if self.pressed_on_logo and in_rect(self.pointer, LOGO):
                    self.logo_clicks += 1
                self.pressed_on_logo = False
        if not alive(self.pid):
            return "the program ended"
        if ops and ops[-1][0] == "check":
            return self.check()
        return None

    def grab(self, path):
        if self.xlib is None:
            x = screen.load_xlib()
            display = x.XOpenDisplay(None)
            if not display:
                raise RuntimeError("cannot open the display")
            self.xlib = (x, display, x.XDefaultRootWindow(display))
        screen.grab(*self.xlib, self.origin[0], self.origin[1], 992, 568, path)

    def check(self):
        """The checkpoint's look at the table; the captures stay only when it fails.

        The click that stops everything is queued behind whatever the storm sent before it, and
        working through that can take a while: every move while aiming redraws the whole table,
        and each shot of a burst runs a frame of its own. So the picture is read again every
        0.2 s until two captures in a row are the same, for up to STILL_WITHIN seconds."""
        n = self.checkpoints
        self.checkpoints += 1
        first, second = "checkpoint_%d_1.ppm" % n, "checkpoint_%d_2.ppm" % n
        clicked = time.monotonic()
        self.grab(first)
        while True:
            time.sleep(0.2)
            self.grab(second)
            with open(first, "rb") as a, open(second, "rb") as b:
                still = a.read() == b.read()
            waited = time.monotonic() - clicked
            if still or waited > STILL_WITHIN * self.scale:
                break
            os.replace(second, first)
        self.slowest = max(self.slowest, waited)
        bad, lines = table_check.check_balls(second)
        if still and not bad:
            os.remove(first)
            os.remove(second)
            return None
        problem = "checkpoint %d after invocation %d: " % (n, self.invocations - 1)
        if not still:
            problem += "the window still changes %.1f s after a click on the table; " % waited
        return problem + "\n  ".join(["the table:"] + lines)

    def total(self):
        return sum(EVENT_WEIGHT[k] * n for k, n in self.events.items())

    def report(self, elapsed):
        print("invocations %d (%d failed) in %.1f s" % (self.invocations, self.failed, elapsed))
        print("by kind: " + ", ".join("%s %d" % kv for kv in sorted(self.events.items())))
        print("checkpoints passed %d, the slowest stood still %.1f s after its click"
              % (self.checkpoints - (1 if self.failed_check else 0), self.slowest))
        print("logo clicks %d" % self.logo_clicks)
        print("events %d" % self.total())


def run(args):
    storm = Storm(args.seed)
    sender = Sender(args)
    counts = {}
    t0 = time.monotonic()
    rc = 0
    with open(args.log, "w") as log:
        i = 0
        while time.monotonic() - t0 < args.seconds:
            kinds, ops = storm.invocation()
            log.write(json.dumps({"i": i, "t": round(time.monotonic() - t0, 3), "kinds": kinds,
                                  "ops": ops}) + "\n")
            log.flush()
            for k in kinds:
                counts[k] = counts.get(k, 0) + 1
            problem = sender.send(ops)
            if problem:
                print("STOPPED after invocation %d: %s" % (i, problem))
                rc = 3 if problem == "the program ended" else 4
                sender.failed_check = rc == 4
                break
            i += 1
    print("actions: " + ", ".join("%s %d" % kv for kv in sorted(counts.items())))
    sender.report(time.monotonic() - t0)
    return rc


def replay(args):
    sender = Sender(args)
    with open(args.log) as f:
        lines = [json.loads(line) for line in f if line.strip()]
    chosen = [e for e in lines if args.first <= e["i"] <= (args.last if args.last >= 0 else 1e18)]
    if not chosen:
        print("no invocation in %d..%d of %s" % (args.first, args.last, args.log))
        return 2
    t0 = time.monotonic()
    base = chosen[0]["t"]
    for e in chosen:
        wait = (e["t"] - base) - (time.monotonic() - t0)
        if wait > 0:
            time.sleep(wait)
        problem = sender.send([tuple(op) for op in e["ops"]])
        if problem:
            print("STOPPED after invocation %d: %s" % (e["i"], problem))
            sender.failed_check = problem != "the program ended"
            sender.report(time.monotonic() - t0)
            return 4 if sender.failed_check else 3
    sender.report(time.monotonic() - t0)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="mode", required=True)
    for name in ("run", "replay"):
        p = sub.add_parser(name)
        p.add_argument("--window", required=True)
        p.add_argument("--origin", type=int, nargs=2, required=True)
        p.add_argument("--pid", type=int, required=True)
        p.add_argument("--log", required=True)
        if name == "run":
            p.add_argument("--seed", type=int, required=True)
            p.add_argument("--seconds", type=float, required=True)
        else:
            p.add_argument("--first", type=int, default=0)
            p.add_argument("--last", type=int, default=-1)
    args = parser.parse_args()
    return run(args) if args.mode == "run" else replay(args)


if __name__ == "__main__":
    sys.exit(main())
