#!/usr/bin/env python3
"""Renders docs/PERFORMANCE.md from the plain data one scripts/bench run wrote.

    bench/render.py WORK_DIR OUT_FILE
    bench/render.py --dials            the dial positions the window bench is to run shots at
    bench/render.py --work-limit-us    the limit a frame's work is held against, microseconds

WORK_DIR holds, as scripts/bench leaves it:
  run.json                    the run: machine, commits, setups, loads, options
  SETUP.BUILD.status.json     per setup and build ("after", and "before" when an earlier
                              revision was measured too): status, why, loads, seconds taken
  SETUP.BUILD.json            the window bench's figures (bench/window/)
  SETUP.BUILD.err             its standard error
  core.BUILD.N.json           Google Benchmark's JSON, one file per round
Every verdict is computed here from those figures, against the targets in TARGETS. The section
of OUT_FILE from the line "<!-- notes -->" on is kept: it holds the hand-written reading of the
figures.
"""

import glob
import json
import os
import statistics
import sys

NOTES_MARK = "<!-- notes -->"

# The dial positions the shots run at on every setup, and the limit a frame's work is held
# against (microseconds). scripts/bench passes both to the window bench, and the targets below
# name them: this is their one definition.
DIALS = (0, 30, 60, 100)
WORK_LIMIT_US = 250

# A one-minute load average above this many runnable processes per core, before a run or during
# it, means other work shared the processor with the benches.
BUSY_LOAD_PER_CORE = 0.5


def load_json(path):
    with open(path) as f:
        return json.load(f)


def headline(data):
    """The headline figures of one window bench's data, by name: what the targets and the
    comparisons read. The data of an older bench has the same shape where these come from."""
    h = {}
    startup = data.get("startup") or {}
    if "without_calibration_ms" in startup:
        h["startup_main_ms"] = startup["without_calibration_ms"]
        if startup.get("from_launch") and startup.get("to_main_ms") is not None:
            h["startup_launch_ms"] = startup["to_main_ms"] + startup["without_calibration_ms"]
    h["rss_startup_mib"] = startup.get("rss_mib")
    h["rss_peak_mib"] = data.get("peak_rss_mib")
    idle = data.get("idle")
    if idle and idle.get("wall_s"):
        h["idle_cpu_percent"] = 100.0 * idle["cpu_s"] / idle["wall_s"]
    aim = data.get("aiming")
    if aim and aim.get("measured") and aim.get("moves"):
        h.update(aim_p50_us=aim["all_us"]["p50"], aim_p99_us=aim["all_us"]["p99"],
                 aim_max_us=aim["all_us"]["max"], aim_held_percent=100.0 * aim["held"] / aim["moves"])
    for shot in data.get("program") or []:
        if not shot.get("frames") or not shot.get("table_steps_per_s"):
            continue
        k = "dial.%d." % shot["position"]
        h[k + "pace"] = shot["achieved_steps_per_s"] / shot["table_steps_per_s"]
        h[k + "work_p50_us"] = shot["work_us"]["p50"]
        h[k + "work_p99_us"] = shot["work_us"]["p99"]
        h[k + "show_p50_us"] = shot["show_us"]["p50"]
        h[k + "show_p99_us"] = shot["show_us"]["p99"]
        h[k + "held_percent"] = shot["held_share"] * 100.0
        if shot.get("frames_with_repaint"):
            h[k + "repaint_p50_us"] = shot["repaint_us"]["p50"]
            h[k + "repaint_p99_us"] = shot["repaint_us"]["p99"]
    return {k: v for k, v in h.items() if isinstance(v, (int, float)) and not isinstance(v, bool)}


class Side:
    """One build's run on one setup: its status and figures."""

    def __init__(self, work, setup, build):
        base = os.path.join(work, "%s.%s" % (setup, build))
        self.status = load_json(base + ".status.json") if os.path.exists(base + ".status.json") else {}
        self.data = None
        self.figures = {}
        self.err = ""
        if os.path.exists(base + ".err"):
            with open(base + ".err", errors="replace") as f:
                self.err = f.read()
        if self.ok and os.path.exists(base + ".json"):
            self.data = load_json(base + ".json")
            self.figures = headline(self.data)
        if self.ok and not self.figures:
            self.status = dict(self.status, status="failed", why="the window bench wrote no figures")

    @property
    def ok(self):
        return self.status.get("status") == "ok"

    def has(self, key):
        return self.ok and key in self.figures

    def get(self, key):
        return self.figures.get(key)


def fmt(value, pattern):
    return "-" if value is None else pattern % value


# --- the load -----------------------------------------------------------------------------------


def load1(text):
    """The one-minute figure of a "1 5 15" load average, or None."""
    try:
        return float(str(text).split()[0])
    except (IndexError, ValueError):
        return None


def cores(run):
    if isinstance(run.get("cpus"), int) and run["cpus"] > 0:
        return run["cpus"]
    try:  # "N logical, ..."
        return max(1, int(str(run.get("cores", "")).split()[0]))
    except (IndexError, ValueError):
        return 1


class Load:
    """Whether the machine was busy: before the run, on each setup, during the core benchmarks."""

    def __init__(self, run, setups, builds):
        self.cores = cores(run)
        self.limit = BUSY_LOAD_PER_CORE * self.cores
        self.run = run
        # Each busy setup with the highest load seen while it ran.
        self.busy_setups = []
        for s in setups:
            loads = [load1(side.status.get(k)) for side in (b[s["name"]] for b in builds)
                     for k in ("load_before", "load_after")]
            if self.busy(*loads):
                self.busy_setups.append((s, max(v for v in loads if v is not None)))
        # The window benches end where the core benchmarks begin.
        self.core_busy = self.busy(load1(run.get("load_mid")), load1(run.get("load_after")))
        self.before_busy = self.busy(load1(run.get("load_before")))

    def busy(self, *loads):
        return any(v is not None and v > self.limit for v in loads)

    def setup_busy(self, name):
        return any(s["name"] == name for s, _ in self.busy_setups)

    @property
    def any_busy(self):
        return self.before_busy or self.core_busy or bool(self.busy_setups)

    def words(self):
        """The page's opening paragraph about the load."""
        r = self.run
        loads = ("%s before the run, %s after the window benches and %s after the core benchmarks"
                 % tuple(fmt(load1(r.get(k)), "%.2f") for k in ("load_before", "load_mid", "load_after")))
        per = "%g per core (%g on these %d cores)" % (BUSY_LOAD_PER_CORE, self.limit, self.cores)
        if not self.any_busy:
            return ["The machine was quiet: the one-minute load average stayed at or below %s: %s."
                    % (per, loads), ""]
        unreliable = []
        if self.busy_setups:
            unreliable.append(
                "the window figures (start-up times, frame work, show, aiming and repaint times, the "
                "achieved pace, idle CPU) of %s, and the targets that rest on them, marked \"busy\" below"
                % "; of ".join("%s, where the load average reached %.2f" % (s["label"], peak)
                               for s, peak in self.busy_setups))
        if self.core_busy:
            unreliable.append("the core benchmarks' times (their CPU times less so)")
        if not unreliable:
            unreliable.append("the first setups' window figures, taken while that load was still ebbing")
        return ["**The machine was busy during this run.** The one-minute load average rose above %s: "
                "%s. Other work shared the processor with the benches, so their timings came out longer "
                "and more scattered than the program's own. That makes these figures unreliable: %s. "
                "The memory figures do not depend on the load. Compare these figures with no other "
                "run's; measure again on a quiet machine." % (per, loads, "; ".join(unreliable)), ""]


# --- targets ------------------------------------------------------------------------------------


def at_dial(key, dial, pattern):
    """A reader: one figure of the shot at `dial`."""
    return one("dial.%d.%s" % (dial, key), pattern)


def pace_off(side, setup, sides):
    """How far the achieved pace is off the table's at each dial, in per cent."""
    found = [(abs(side.get("dial.%d.pace" % d) - 1) * 100, d, side.get("dial.%d.pace" % d))
             for d in DIALS if side.has("dial.%d.pace" % d)]
    if not found:
        return [], None, False
    worst = max(found)
    complete = len(found) == len(DIALS)
    return ([v for v, _, _ in found], "worst %.4f at dial %d%s" % (worst[2], worst[1], "" if complete
                                                                  else " (a dial position missing)"),
            complete)


def show_and_repaint(side, setup, sides):
    """The show's p99 at every dial and, where the show held pictures back, the repaint that put
    them into the window in a later dispatch: that is part of showing too."""
    values, parts = [], []
    for key, what in (("show_p99_us", "ShowTable"), ("repaint_p99_us", "repaint in the dispatch")):
        found = [(side.get("dial.%d.%s" % (d, key)), d) for d in DIALS if side.has("dial.%d.%s" % (d, key))]
        if found:
            values += [v for v, _ in found]
            parts.append("%s: worst %.0f us at dial %d" % ((what,) + max(found)))
    shows = sum(side.has("dial.%d.show_p99_us" % d) for d in DIALS)
    return (values, "; ".join(parts), shows == len(DIALS)) if shows else ([], None, False)


def one(key, pattern):
    def read(side, setup, sides):
        return ([side.get(key)], pattern % side.get(key), True) if side.has(key) else ([], None, False)
    return read


def launch_start_up(side, setup, sides):
    if not side.has("startup_launch_ms"):
        return [], None, False
    v = side.get("startup_launch_ms")
    return [v], "%.0f ms (%.1f ms from main())" % (v, side.get("startup_main_ms")), True


def x11_at_scale(setup):
    return "x11-%d" % setup["scale"]


def against_x11(key, unit):
    """The figure's excess over X11's at the same scale, in per cent."""
    def read(side, setup, sides):
        x = sides.get(x11_at_scale(setup))
        if x is None or not side.has(key) or not x.has(key) or x.get(key) <= 0:
            return [], None, False
        change = (side.get(key) / x.get(key) - 1) * 100
        return [change], "%.1f %s against %.1f %s (%+.1f %%)" % (side.get(key), unit, x.get(key), unit,
                                                                 change), True
    return read


def every(s):
    return True


def named(name):
    return lambda s: s["name"] == name


def wayland(s):
    return s["kind"] != "x11"


class Target:
    """A target: what it says ({limit} and {unit} filled in), the setups it is held on, how its
    figures are read from a setup, the limit every one of them must keep (below it, if strict), the
    setup it is compared with if any, and whether it is a timing (a busy machine makes it
    unreliable)."""

    def __init__(self, wording, setups, read, limit, unit, strict=False, timed=True, reference=None):
        self.wording, self.setups, self.read = wording, setups, read
        self.limit, self.unit, self.strict, self.timed = limit, unit, strict, timed
        self.reference = reference

    def text(self, setup):
        return self.wording.format(limit="%g" % self.limit, unit=self.unit) + ", " + setup["label"]

    def within(self, value):
        return value < self.limit if self.strict else value <= self.limit


DIAL_LIST = ", ".join(str(d) for d in DIALS[:-1]) + " and %d" % DIALS[-1]

TARGETS = [
    Target("pace within {limit} {unit} of the table at dials " + DIAL_LIST, every, pace_off, 1, "%"),
    Target("frame work p99 <= {limit} {unit} at dial 100", lambda s: "norender" not in s["kind"],
           at_dial("work_p99_us", 100, "%.0f us"), WORK_LIMIT_US, "us"),
    Target("frame work p99 <= {limit} {unit} at dial 0", named("x11-1"),
           at_dial("work_p99_us", 0, "%.0f us"), WORK_LIMIT_US, "us"),
    Target("show p99 <= {limit} {unit} at every dial position", lambda s: s["scale"] == 2,
           show_and_repaint, WORK_LIMIT_US, "us"),
    Target("aiming move to picture shown p99 <= {limit} {unit}", named("x11-1"),
           one("aim_p99_us", "%.0f us"), WORK_LIMIT_US, "us"),
    Target("start-up from main() (without the calibration) within {limit} {unit} of X11 at the same scale",
           wayland, against_x11("startup_main_ms", "ms"), 10, "%", reference=x11_at_scale),
    Target("start-up from the launch (without the calibration) within {limit} {unit} of X11 at the same "
           "scale", wayland, against_x11("startup_launch_ms", "ms"), 10, "%", reference=x11_at_scale),
    Target("peak resident memory within {limit} {unit} of X11 at the same scale", wayland,
           against_x11("rss_peak_mib", "MiB"), 10, "%", timed=False, reference=x11_at_scale),
    # A tenth of a percent is what the timer and the loop of the measuring cost; anything that
    # polls or animates shows far above it.
    Target("idle CPU 0 % (below {limit} {unit})", every, one("idle_cpu_percent", "%.2f %%"), 0.1, "%",
           strict=True),
    Target("start-up to the first painted window <= {limit} {unit} beyond the calibration, from the "
           "launch", named("x11-1"), launch_start_up, 150, "ms"),
]


def evaluate(target, setup, sides, load):
    """(row text, figure or None, met, busy) for one target on one setup."""
    values, figure, complete = target.read(sides[setup["name"]], setup, sides)
    busy = target.timed and load is not None and (
        load.setup_busy(setup["name"]) or
        (target.reference is not None and load.setup_busy(target.reference(setup))))
    if not values:
        return target.text(setup), None, False, busy
    return target.text(setup), figure, complete and all(target.within(v) for v in values), busy


def targets(setups, sides, load=None):
    """Every target on every setup it is held on, from one build's figures. `sides` maps a setup
    name to its Side."""
    return [evaluate(t, s, sides, load) for t in TARGETS for s in setups if t.setups(s)]


def verdict(figure, met, busy):
    if figure is None:
        return "**not measured**"
    return ("met" if met else "**missed**") + (" (busy)" if busy else "")


def targets_section(run, setups, after, before, load):
    out = ["## Targets", ""]
    rows = targets(setups, after, load)
    if before is None:
        out += ["| target | figure | |", "|---|---|---|"]
        for t, figure, met, busy in rows:
            out.append("| %s | %s | %s |" % (t, figure or "not measured", verdict(figure, met, busy)))
    else:
        earlier = {t: (figure, met, busy) for t, figure, met, busy in targets(setups, before, load)}
        out += ["| target | before (`%s`) | | after (`%s`) | |" % (run["before_commit"], run["commit"]),
                "|---|---|---|---|---|"]
        for t, figure, met, busy in rows:
            bf, bm, bb = earlier.get(t, (None, False, False))
            out.append("| %s | %s | %s | %s | %s |" % (t, bf or "not measured", verdict(bf, bm, bb),
                                                       figure or "not measured", verdict(figure, met, busy)))
    return out


# --- side by side -----------------------------------------------------------------------------


def each_setup_tables(setups, sides):
    out = ["### Each setup", "",
           "| setup | start-up from main(), without the calibration (ms) | from the launch (ms) | "
           "memory after start-up (MiB) | peak memory (MiB) | idle CPU | aiming p50 / p99 / max (us) | "
           "aiming pictures held back |",
           "|---|---:|---:|---:|---:|---:|---:|---:|"]
    for s in setups:
        side = sides[s["name"]]
        if not side.ok:
            out.append("| %s | not measured: %s | | | | | | |" % (s["label"], side.status.get("why", "").replace("|", "/")))
            continue
        g = side.get
        aim = ("%.0f / %.0f / %.0f" % (g("aim_p50_us"), g("aim_p99_us"), g("aim_max_us"))
               if side.has("aim_p99_us") else "-")
        out.append("| %s | %s | %s | %s | %s | %s | %s | %s |" % (
            s["label"], fmt(g("startup_main_ms"), "%.1f"), fmt(g("startup_launch_ms"), "%.0f"),
            fmt(g("rss_startup_mib"), "%.1f"), fmt(g("rss_peak_mib"), "%.1f"),
            fmt(g("idle_cpu_percent"), "%.2f %%"), aim, fmt(g("aim_held_percent"), "%.1f %%")))
    out += ["", "### Each setup and dial position", "",
            "| setup | dial | achieved / table | frame work p50 / p99 (us) | show p50 / p99 (us) | "
            "shows held back | repaint in the dispatch p50 / p99 (us) |",
            "|---|---:|---:|---:|---:|---:|---:|"]
    for s in setups:
        side = sides[s["name"]]
        if not side.ok:
            continue
        for d in DIALS:
            k = "dial.%d." % d
            if not side.has(k + "pace"):
                continue
            g = lambda key: side.get(k + key)  # noqa: E731
            repaint = ("%.0f / %.0f" % (g("repaint_p50_us"), g("repaint_p99_us"))
                       if side.has(k + "repaint_p99_us") else "-")
            out.append("| %s | %d | %.4f (%+.2f %%) | %.0f / %.0f | %.0f / %.0f | %.1f %% | %s |" % (
                s["label"], d, g("pace"), (g("pace") - 1) * 100, g("work_p50_us"), g("work_p99_us"),
                g("show_p50_us"), g("show_p99_us"), g("held_percent"), repaint))
    return out


# The figures set before and after, and whether a larger figure is the better one.
COMPARED = [("startup_main_ms", "start-up from main(), without the calibration (ms)", "%.1f", False),
            ("startup_launch_ms", "start-up from the launch (ms)", "%.0f", False),
            ("rss_startup_mib", "memory after start-up (MiB)", "%.1f", False),
            ("rss_peak_mib", "peak memory (MiB)", "%.1f", False),
            ("idle_cpu_percent", "idle CPU (%)", "%.2f", False),
            ("aim_p50_us", "aiming p50 (us)", "%.0f", False),
            ("aim_p99_us", "aiming p99 (us)", "%.0f", False)]
for _d in DIALS:
    COMPARED += [("dial.%d.pace" % _d, "dial %d: achieved / table" % _d, "%.4f", None),
                 ("dial.%d.work_p50_us" % _d, "dial %d: frame work p50 (us)" % _d, "%.0f", False),
                 ("dial.%d.work_p99_us" % _d, "dial %d: frame work p99 (us)" % _d, "%.0f", False),
                 ("dial.%d.show_p50_us" % _d, "dial %d: show p50 (us)" % _d, "%.0f", False),
                 ("dial.%d.show_p99_us" % _d, "dial %d: show p99 (us)" % _d, "%.0f", False),
                 ("dial.%d.repaint_p99_us" % _d, "dial %d: repaint in the dispatch p99 (us)" % _d, "%.0f", False)]


def before_after_table(run, setups, after, before):
    out = ["### Before and after", "",
           "The same figures from both builds, measured in this run: on each setup the two builds' "
           "window benches ran one right after the other, each on a display server of its own, the "
           "order alternating from setup to setup. \"Change\" is after against before; for the pace "
           "the distance from 1 is what counts.", "",
           "| setup | figure | before (`%s`) | after (`%s`) | change |" % (run["before_commit"], run["commit"]),
           "|---|---|---:|---:|---:|"]
    for s in setups:
        a, b = after[s["name"]], before[s["name"]]
        if not a.ok or not b.ok:
            why = "; ".join("%s: %s" % (n, x.status.get("why", "")) for n, x in (("before", b), ("after", a)) if not x.ok)
            out.append("| %s | not measured | | | %s |" % (s["label"], why.replace("|", "/")))
            continue
        for key, what, pattern, _ in COMPARED:
            if not a.has(key) and not b.has(key):
                continue
            av, bv = a.get(key) if a.has(key) else None, b.get(key) if b.has(key) else None
            if av is None or bv is None:
                change = ""
            elif key.endswith(".pace"):
                change = "%+.2f %% -> %+.2f %%" % ((bv - 1) * 100, (av - 1) * 100)
            elif bv == 0:
                change = ""
            else:
                change = "%+.1f %%" % ((av / bv - 1) * 100)
            out.append("| %s | %s | %s | %s | %s |" % (s["label"], what, fmt(bv, pattern), fmt(av, pattern), change))
    return out


# --- one setup in detail ----------------------------------------------------------------------


def shot_tables(all_shots, work_limit_us):
    shots = [s for s in all_shots if s.get("frames")]
    out = ["Dial %d: not measured (%s)." % (s["position"], s.get("error", "no frames")) for s in all_shots
           if not s.get("frames")]
    out += [""] if out else []
    out += ["| dial | pause (us) | table steps/s | achieved steps/s | achieved / table | frames "
           "| work p50 (us) | p90 | p99 | max | frames over the pause | time lost to them "
           "| time lost to late wait ends |",
           "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for s in shots:
        ratio = s["achieved_steps_per_s"] / s["table_steps_per_s"] if s["table_steps_per_s"] else 0
        w = s["work_us"]
        out.append("| %d | %d | %.1f | %.1f | %.4f (%+.2f %%) | %d | %.0f | %.0f | %.0f | %.0f "
                   "| %.2f %% | %.2f %% | %.2f %% |" % (
                       s["position"], s["pause_us"], s["table_steps_per_s"], s["achieved_steps_per_s"],
                       ratio, (ratio - 1) * 100, s["frames"], w["p50"], w["p90"], w["p99"], w["max"],
                       s["overrun_share"] * 100, s["lost_share"] * 100, s["late_share"] * 100))
    out += ["", "The frame's work, piece by piece (us, p50 / p99; max):", "",
            "| dial | 8 steps | dispatch + dial | PaintBalls | ShowTable | work without ShowTable | "
            "ShowTable share of work | frames over %g us | ShowTable share of those | shows held back | "
            "repaint in the dispatch |" % work_limit_us,
            "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for s in shots:
        r = s["repaint_us"]
        repaint = ("-" if s["frames_with_repaint"] == 0 else
                   "%.0f / %.0f; %.0f (%d frames)" % (r["p50"], r["p99"], r["max"], s["frames_with_repaint"]))
        st, d, p, sh, rest = (s["steps_us"], s["dispatch_us"], s["paint_balls_us"], s["show_us"],
                              s["work_without_show_us"])
        over = 100.0 * s["frames_over_limit"] / s["frames"] if s["frames"] else 0.0
        out.append("| %d | %.1f / %.1f | %.0f / %.0f; %.0f | %.1f / %.1f | %.0f / %.0f; %.0f | %.0f / %.0f "
                   "| %.0f %% | %d (%.1f %%) | %.0f %% | %.1f %% | %s |" % (
                       s["position"], st["p50"], st["p99"], d["p50"], d["p99"], d["max"], p["p50"], p["p99"],
                       sh["p50"], sh["p99"], sh["max"], rest["p50"], rest["p99"],
                       s["show_share_of_work"] * 100, s["frames_over_limit"], over,
                       s["over_limit_show_share"] * 100, s["held_share"] * 100, repaint))
    if any(s["held_share"] > 0 for s in shots):
        out += ["", "Shows held back: the show only copied into the paint box's own buffer, because the "
                "window was still waiting for the window system's next frame; the window got the picture "
                "with that frame, from an event handled in a later frame's dispatch, so that repaint is "
                "counted in \"dispatch + dial\", not in ShowTable. \"Repaint in the dispatch\": from the "
                "start of the paint box's repaint to the end of that dispatch (us, p50 / p99; max), over "
                "the frames whose dispatch had one: an upper bound of what putting the held picture into "
                "the window cost."]
    return out


def aiming_section(a):
    out = ["#### Aiming", ""]
    if not a["measured"]:
        return out + ["Not measured: %s." % a["error"], ""]
    out += ["A press on the white ball at (%d, %d) of the paint box, %d mouse moves (%d rounds of one "
            "path: a curl of small moves around the ball, a slow pull of the cue, quick sweeps across "
            "the table and past its edges, back to the ball), %.0f ms of event loop between two moves, "
            "and a release at the press point, which does not shoot. Each event is sent to the paint "
            "box's widget; the time runs from just before the send to its return, in which the move "
            "handler redraws the table with the cue and shows it. Short moves: at most %d pixels from "
            "the previous position." % (a["press"][0], a["press"][1], a["moves"], a["rounds"],
                                        a["interval_ms"], a["short_move_px"]), "",
            "| moves | count | p50 (us) | p90 | p99 | max | shows held back |",
            "|---|---:|---:|---:|---:|---:|---:|"]

    def share(part, whole):
        return 100.0 * part / whole if whole else 0.0

    longs = a["moves"] - a["short_moves"]
    for name, count, p, held in (("all", a["moves"], a["all_us"], share(a["held"], a["moves"])),
                                 ("short", a["short_moves"], a["short_us"], share(a["held_short"], a["short_moves"])),
                                 ("long", longs, a["long_us"], share(a["held"] - a["held_short"], longs))):
        out.append("| %s | %d | %.0f | %.0f | %.0f | %.0f | %.1f %% |" % (name, count, p["p50"], p["p90"],
                                                                       p["p99"], p["max"], held))
    out += ["", "The press took %.0f us, the release (the table redrawn without the cue, and shown) %.0f us."
            % (a["press_us"], a["release_us"]), ""]
    if a["held"] > 0:
        h = a["held_to_repaint_us"]
        never = (" (%d never reached the window within 0.2 s of the release)" % a["held_never_shown"]
                 if a["held_never_shown"] else "")
        out += ["%d of the moves' pictures were held back: the handler's show only updated the paint box's "
                "own buffer, and the window got the picture with the window system's next frame. For those "
                "the handler's time above is not the time to the picture on screen. From the handler's "
                "return to the start of the paint box's next repaint (which puts that move's picture, or a "
                "later one, into the window): p50 %.0f us, p90 %.0f, p99 %.0f, max %.0f%s."
                % (a["held"], h["p50"], h["p90"], h["p99"], h["max"], never), ""]
    return out


def setup_detail(data):
    out = ["#### The window", ""]
    w, h = data["client_size"]
    dpr = data["device_pixel_ratio"]
    out += ["Qt platform `%s`; the window's device pixel ratio %.2f (client area %dx%d, %dx%d pixels on the "
            "screen); screen %dx%d." % (data["platform"], dpr, w, h, round(w * dpr), round(h * dpr),
                                        data["screen_size"][0], data["screen_size"][1]), ""]
    s = data["startup"]
    out += ["#### Start-up", "", "| stage | ms |", "|---|---:|"]
    if s["to_main_ms"] is not None:
        if s["from_launch"]:
            out.append("| launch (the caller's clock) -> main() | %.1f |" % s["to_main_ms"])
        else:
            out.append("| process created -> main() (kernel start time, 10 ms grain) | %.0f |" % s["to_main_ms"])
    out.append("| main() -> application initialised | %.1f |" % s["main_to_initialised_ms"])
    out.append("| -> main window created (FormCreate included) | %.1f |" % s["to_form_created_ms"])
    if s["calibration_ms"] > 0 and "layout_ms" in s:
        out.append("| of which the layout, up to the calibration (TForm1's constructor) | %.1f |" % s["layout_ms"])
        out.append("| of which the clock calibration | %.1f |" % s["calibration_ms"])
        out.append("| of which FormCreate after the calibration | %.1f |" % s["form_create_after_calibration_ms"])
    if s["to_exposed_ms"] is not None:
        out.append("| -> window exposed | %.1f |" % s["to_exposed_ms"])
    r = s["first_paint_rect"]
    out.append("| -> first paint done (paint of %dx%d at (%d, %d), children, flush) | %.1f |"
               % (r[0], r[1], r[2], r[3], s["to_first_paint_ms"]))
    out.append("| **main() -> first painted window** | **%.1f** |" % s["main_to_painted_ms"])
    out.append("| **the same without the calibration** | **%.1f** |" % s["without_calibration_ms"])
    if s["to_main_ms"] is not None:
        out.append("| %s -> first painted window, without the calibration | %.0f |"
                   % ("launch" if s["from_launch"] else "process created",
                      s["to_main_ms"] + s["without_calibration_ms"]))
    out += ["", "Peak resident memory after start-up: %.1f MiB." % s["rss_mib"], "", "#### Idle", ""]
    idle = data["idle"]
    if idle is None:
        out += ["Not measured (--idle 0).", ""]
    else:
        share = idle["cpu_s"] / idle["wall_s"] * 100 if idle["wall_s"] else 0
        events = " ".join("%s %d" % kv for kv in idle["events"].items())
        out += ["No shot, event loop waiting for %.1f s: %.3f s of CPU (user + system, all threads), "
                "**%.2f %%** of one core." % (idle["wall_s"], idle["cpu_s"], share), "",
                "Taken after %.0f s of settling after the first paint. Events delivered meanwhile (type "
                "count): %s (a Timer ends the measuring)." % (idle["settle_s"], events), ""]
    if data["aiming"] is not None:
        out += aiming_section(data["aiming"])
    out += ["#### Shot loop, the program's ShowTable", "",
            "Each dial position: one shot, %.1f s measured after %.1f s left out. `TicksPerMicrosecond` = "
            "%d from the calibration." % (data["seconds_per_position"], data["warmup_seconds"],
                                          data["ticks_per_microsecond"]), ""]
    work_limit_us = data.get("work_limit_us", WORK_LIMIT_US)
    if data["program"]:
        out += shot_tables(data["program"], work_limit_us)
        parts = []
        for s in data["program"]:
            m = s.get("measured_ticks_per_us", 0)
            off = (data["ticks_per_microsecond"] / m - 1) * 100 if m else 0
            parts.append("%d: %.2f ticks/us (%+.3f %% off the calibration)" % (s["position"], m, off))
        out += ["", "Time-stamp counter against steady_clock over each shot: %s." % "; ".join(parts), ""]
    if data["whole_trial"]:
        out += ["#### Trial: showing the whole picture every frame", "",
                "Not the program's behaviour: the bench's view replaces ShowTable with a copy of the whole "
                "table picture onto the paint box and one synchronous repaint of all of it, for "
                "comparison with showing only what changed.", ""]
        out += shot_tables(data["whole_trial"], work_limit_us) + [""]
    out.append("Peak resident memory at the end: **%.1f MiB**." % data["peak_rss_mib"])
    return out


# --- core -------------------------------------------------------------------------------------


def core_runs(work, build):
    """name -> (real times in ns, CPU times in ns, the last counters line) over every round."""
    runs = {}
    order = []
    for path in sorted(glob.glob(os.path.join(work, "core.%s.*.json" % build))):
        for b in load_json(path).get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration":
                continue
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            name = b["name"]
            if name not in runs:
                order.append(name)
                runs[name] = ([], [], "")
            real, cpu, _ = runs[name]
            real.append(b["real_time"] * scale)
            cpu.append(b["cpu_time"] * scale)
            rate = ""
            if "items_per_second" in b:
                rate = "items_per_second=%s/s" % si(b["items_per_second"])
            elif "bytes_per_second" in b:
                rate = "bytes_per_second=%s/s" % si(b["bytes_per_second"], 1024)
            runs[name] = (real, cpu, rate)
    return order, runs


def si(value, base=1000):
    for unit in ("", "k", "M", "G", "T"):
        if value < base:
            return "%.6g%s" % (value, unit)
        value /= base
    return "%.6g%s" % (value, "P")


def ns(value):
    return ("%.3g ns" % value) if value < 10 else "%.0f ns" % value


def cv(values):
    if len(values) < 2:
        return "-"
    return "%.2f %%" % (statistics.stdev(values) / statistics.mean(values) * 100)


def core_section(run, work):
    order, after = core_runs(work, "after")
    out = ["## Core (bench/core_bench: Google Benchmark, %d rounds%s)" % (
        run["core_rounds"], ", the two builds alternating" if run.get("before_commit") else ""), ""]
    if not order:
        return out + ["Not measured: %s." % run.get("core_why", "core_bench wrote no figures"), ""]
    if not run.get("before_commit"):
        out += ["| benchmark | median time | median CPU | CV (time) | items or bytes per second |",
                "|---|---:|---:|---:|---|"]
        for name in order:
            real, cpu, rate = after[name]
            out.append("| %s | %s | %s | %s | %s |" % (name, ns(statistics.median(real)),
                                                       ns(statistics.median(cpu)), cv(real), rate))
        return out + [""]
    border, before = core_runs(work, "before")
    out += ["On a busy machine the time (wall clock) waits for the processor; the CPU time does not, "
            "and is the fairer comparison then.", "",
            "| benchmark | before: median time | median CPU | CV (time) | after: median time | median CPU | "
            "CV (time) | change (time / CPU) | after: items or bytes per second |",
            "|---|---:|---:|---:|---:|---:|---:|---:|---|"]
    for name in order + [n for n in border if n not in after]:
        a = after.get(name)
        b = before.get(name)
        am, ac = (statistics.median(a[0]), statistics.median(a[1])) if a else (None, None)
        bm, bc = (statistics.median(b[0]), statistics.median(b[1])) if b else (None, None)
        change = "%+.1f %% / %+.1f %%" % ((am / bm - 1) * 100, (ac / bc - 1) * 100) if a and b else ""
        out.append("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            name, ns(bm) if b else "-", ns(bc) if b else "-", cv(b[0]) if b else "-",
            ns(am) if a else "-", ns(ac) if a else "-", cv(a[0]) if a else "-", change, a[2] if a else ""))
    return out + [""]


# --- the report -------------------------------------------------------------------------------


def render(work, notes=""):
    """The page, from the figures in `work`; `notes` is the kept hand-written section."""
    run = load_json(os.path.join(work, "run.json"))
    setups = run["setups"]
    after = {s["name"]: Side(work, s["name"], "after") for s in setups}
    before = ({s["name"]: Side(work, s["name"], "before") for s in setups}
              if run.get("before_commit") else None)
    load = Load(run, setups, [after] + ([before] if before else []))

    lines = ["# Performance", ""] + load.words()
    lines += ["Written by `scripts/bench` (the figures) and `bench/render.py` (this page); rerun it to "
              "compare (`scripts/bench %s`). Everything above the notes is regenerated on each run."
              % run["args"], ""]
    lines += targets_section(run, setups, after, before, load) + [""]
    lines += ["## The run", "", "| | |", "|---|---|",
              "| date (UTC) | %s |" % run["date"],
              "| commit | `%s`%s |" % (run["commit"], "; before: `%s` (%s), built in a worktree of its own"
                                      % (run["before_commit"], run["before_rev"]) if before else ""),
              "| processor | %s |" % run["processor"],
              "| cores | %s |" % run["cores"],
              "| system | %s |" % run["system"]]
    for s in setups:
        lines.append("| %s | %s |" % (s["label"], s["detail"]))
    lines += ["| load average (1, 5, 15 min) | before %s; after the window benches %s; after the core bench %s |"
              % (run["load_before"], run["load_mid"], run["load_after"]),
              "| busy processes before (> 5 % CPU) | " + (run["busy_before"] or "none") + " |",
              "| window benches | %s s for %d setups%s |" % (run["window_took_s"], len(setups),
                                                           ", each with both builds" if before else ""),
              "", "The machine is shared: other builds and tests running at the same time show up as longer "
              "tails (p99, max) and as a higher idle CPU figure. Compare runs at a similar load; the top of "
              "the page says when the load made the figures unreliable.", "",
              "## Side by side", "",
              "Every setup runs the same window bench (below) in a display server of its own, one after the "
              "other. Start-up leaves out the clock calibration (about 0.5 s, the same everywhere); peak "
              "memory is the process's peak resident set at the end. Frame work is everything a frame of the "
              "shot does but the busy wait; show is the frame's ShowTable. On Wayland the window paces its "
              "pictures to the compositor's frames: a show or an aiming move that finds the window still "
              "waiting for the compositor only updates the paint box's own buffer (held back), and the "
              "picture goes out with the compositor's next frame, from an event handled in a later dispatch "
              "(\"repaint in the dispatch\": from the start of that repaint to the end of the dispatch). There "
              "the show and aiming figures are the handler's time as measured, not the time until the "
              "picture is in the window; each setup's section gives that wait as well. Wayland's start-up "
              "and memory are compared with X11's at the same scale.", ""]
    if before:
        lines += before_after_table(run, setups, after, before) + [""]
    lines += each_setup_tables(setups, after) + [""]
    lines += ["## Window (bench/window/, the real TForm1%s)" % (", the build after" if before else ""), "",
              "Measured with steady_clock, not with the time-stamp counter the program paces with. Frame "
              "work: from the end of a frame's wait to the end of the next frame's event dispatch and dial "
              "read, i.e. PaintBalls + ShowTable + 8 steps + dispatch: everything but the busy wait. The loop "
              "never makes up lost time, so achieved/table falls short of 1 by about the two \"time lost\" "
              "columns: frames whose work ran past the pause, and waits that ended late because the process "
              "was not running when the pause ran out."]
    for s in setups:
        side = after[s["name"]]
        st = side.status
        lines += ["", "### " + s["label"], "",
                  "%s. Load before %s, after %s; %s s." % (s["detail"], st.get("load_before", "?"),
                                                          st.get("load_after", "?"), st.get("took_s", "?")), ""]
        if not side.ok:
            lines.append("Not measured: %s." % st.get("why", ""))
            if side.err.strip():
                lines += ["", "The end of its standard error:", "", "```"]
                lines += side.err.rstrip("\n").split("\n")[-15:]
                lines.append("```")
            continue
        lines += setup_detail(side.data)
    lines += [""] + core_section(run, work)
    lines.append(notes if notes else NOTES_MARK + "\n## Reading the figures\n\n(Not written yet.)")
    return "\n".join(lines) + "\n"


def main():
    if sys.argv[1:] == ["--dials"]:
        print(",".join(str(d) for d in DIALS))
        return
    if sys.argv[1:] == ["--work-limit-us"]:
        print(WORK_LIMIT_US)
        return
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    work, out_path = sys.argv[1], sys.argv[2]
    notes = ""
    if os.path.exists(out_path):
        with open(out_path) as f:
            text = f.read()
        if NOTES_MARK in text:
            notes = text[text.index(NOTES_MARK):].rstrip("\n")
    page = render(work, notes)
    tmp = out_path + ".tmp"
    with open(tmp, "w") as f:
        f.write(page)
    os.replace(tmp, out_path)


if __name__ == "__main__":
    main()
