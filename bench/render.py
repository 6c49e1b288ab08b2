#!/usr/bin/env python3
"""Renders docs/PERFORMANCE.md from the plain data one scripts/bench run wrote.

    bench/render.py WORK_DIR OUT_FILE

WORK_DIR holds, as scripts/bench leaves it:
  run.json                    the run: machine, commits, setups, loads, options
  SETUP.BUILD.status.json     per setup and build ("after", and "before" when an earlier
                              revision was measured too): status, why, loads, seconds taken
  SETUP.BUILD.json            the window bench's figures (bench/window/window_bench.cpp)
  SETUP.BUILD.kv              or, from an older window bench, its "key value" summary
  SETUP.BUILD.err             its standard error
  core.BUILD.N.json           Google Benchmark's JSON, one file per round
Every verdict is computed here from those figures. The section of OUT_FILE from the line
"<!-- notes -->" on is kept: it holds the hand-written reading of the figures.
"""

import glob
import json
import os
import statistics
import sys

DIALS = (0, 30, 60, 100)
NOTES_MARK = "<!-- notes -->"


def load_json(path):
    with open(path) as f:
        return json.load(f)


def number(text):
    try:
        return float(text)
    except ValueError:
        return text


class Side:
    """One build's run on one setup: its status and figures."""

    def __init__(self, work, setup, build):
        base = os.path.join(work, "%s.%s" % (setup, build))
        self.status = load_json(base + ".status.json") if os.path.exists(base + ".status.json") else {}
        self.data = None
        self.summary = {}
        self.err = ""
        if os.path.exists(base + ".err"):
            with open(base + ".err", errors="replace") as f:
                self.err = f.read()
        if self.ok and os.path.exists(base + ".json"):
            self.data = load_json(base + ".json")
            self.summary = self.data.get("summary", {})
        elif self.ok and os.path.exists(base + ".kv"):
            # An older window bench: only its headline figures, as "key value" lines.
            with open(base + ".kv") as f:
                for line in f:
                    key, _, value = line.rstrip("\n").partition(" ")
                    if key:
                        self.summary[key] = number(value)
        if self.ok and not self.summary:
            self.status = dict(self.status, status="failed", why="the window bench wrote no figures")

    @property
    def ok(self):
        return self.status.get("status") == "ok"

    def has(self, key):
        return self.ok and isinstance(self.summary.get(key), (int, float))

    def get(self, key):
        return self.summary.get(key)


def fmt(value, pattern):
    return "-" if value is None else pattern % value


# --- targets ----------------------------------------------------------------------------------


def targets(setups, sides):
    """(target, figure or None, met) for every target, from one build's figures. `sides` maps a
    setup name to its Side."""
    rows = []

    def unmeasured(t):
        rows.append((t, None, False))

    for s in setups:
        side = sides[s["name"]]
        t = "pace within 1 % of the table at dials 0, 30, 60 and 100, " + s["label"]
        paces = [(abs(side.get("dial.%d.pace" % d) - 1), d, side.get("dial.%d.pace" % d))
                 for d in DIALS if side.has("dial.%d.pace" % d)]
        if not paces:
            unmeasured(t)
            continue
        worst = max(paces)
        missing = len(paces) < len(DIALS)
        rows.append((t, "worst %.4f at dial %d%s" % (worst[2], worst[1],
                                                     " (a dial position missing)" if missing else ""),
                     not missing and worst[0] <= 0.01))
    for s in setups:
        if "norender" in s["kind"]:
            continue
        side = sides[s["name"]]
        t = "frame work p99 <= 250 us at dial 100, " + s["label"]
        if not side.has("dial.100.work_p99_us"):
            unmeasured(t)
        else:
            v = side.get("dial.100.work_p99_us")
            rows.append((t, "%.0f us" % v, v <= 250))
    ref = next((sides[s["name"]] for s in setups if s["name"] == "x11-1"), None)
    t = "frame work p99 <= 250 us at dial 0, X11, scale 1"
    if ref is None or not ref.has("dial.0.work_p99_us"):
        unmeasured(t)
    else:
        v = ref.get("dial.0.work_p99_us")
        rows.append((t, "%.0f us" % v, v <= 250))
    for s in setups:
        if s["scale"] != 2:
            continue
        side = sides[s["name"]]
        # Where the show holds pictures back, the repaint that puts them into the window comes
        # in a later dispatch: it is part of showing too.
        t = "show p99 <= 250 us at every dial position, " + s["label"]
        shows = [(side.get("dial.%d.show_p99_us" % d), d) for d in DIALS
                 if side.has("dial.%d.show_p99_us" % d)]
        repaints = [(side.get("dial.%d.repaint_p99_us" % d), d) for d in DIALS
                    if side.has("dial.%d.repaint_p99_us" % d)]
        if not shows:
            unmeasured(t)
            continue
        worst = max(shows)
        figure = "ShowTable: worst %.0f us at dial %d" % worst
        met = worst[0] <= 250
        if repaints:
            worst_repaint = max(repaints)
            figure += "; repaint in the dispatch: worst %.0f us at dial %d" % worst_repaint
            met = met and worst_repaint[0] <= 250
        rows.append((t, figure, met))
    t = "aiming move to picture shown p99 <= 250 us, X11, scale 1"
    if ref is None or not ref.has("aim_p99_us"):
        unmeasured(t)
    else:
        v = ref.get("aim_p99_us")
        rows.append((t, "%.0f us" % v, v <= 250))
    # Wayland against X11 at the same scale.
    compared = [("startup_main_ms", "start-up from main() (without the calibration)", "ms"),
                ("startup_launch_ms", "start-up from the launch (without the calibration)", "ms"),
                ("rss_peak_mib", "peak resident memory", "MiB")]
    for s in setups:
        if s["kind"] == "x11":
            continue
        side = sides[s["name"]]
        x = sides.get("x11-%d" % s["scale"])
        for key, what, unit in compared:
            t = "%s within 10 %% of X11 scale %d, %s" % (what, s["scale"], s["label"])
            if x is None or not side.has(key) or not x.has(key) or x.get(key) <= 0:
                unmeasured(t)
                continue
            ratio = side.get(key) / x.get(key)
            rows.append((t, "%.1f %s against %.1f %s (%+.1f %%)" % (side.get(key), unit, x.get(key), unit,
                                                                     (ratio - 1) * 100), ratio <= 1.10))
    # A tenth of a percent is what the timer and the loop of the measuring cost; anything that
    # polls or animates shows far above it.
    for s in setups:
        side = sides[s["name"]]
        if side.has("idle_cpu_percent"):
            v = side.get("idle_cpu_percent")
            rows.append(("idle CPU 0 %, " + s["label"], "%.2f %%" % v, v < 0.1))
    t = ("start-up to the first painted window <= 150 ms beyond the calibration, from the launch, "
         "X11, scale 1")
    if ref is None or not ref.has("startup_launch_ms"):
        unmeasured(t)
    else:
        v = ref.get("startup_launch_ms")
        rows.append((t, "%.0f ms (%.1f ms from main())" % (v, ref.get("startup_main_ms")), v <= 150))
    return rows


def verdict(figure, met):
    if figure is None:
        return "**not measured**"
    return "met" if met else "**missed**"


def targets_section(run, setups, after, before):
    out = ["## Targets", ""]
    rows = targets(setups, after)
    if before is None:
        out += ["| target | figure | |", "|---|---|---|"]
        for t, figure, met in rows:
            out.append("| %s | %s | %s |" % (t, figure or "not measured", verdict(figure, met)))
    else:
        earlier = {t: (figure, met) for t, figure, met in targets(setups, before)}
        out += ["| target | before (`%s`) | | after (`%s`) | |" % (run["before_commit"], run["commit"]),
                "|---|---|---|---|---|"]
        for t, figure, met in rows:
            bf, bm = earlier.get(t, (None, False))
            out.append("| %s | %s | %s | %s | %s |" % (t, bf or "not measured", verdict(bf, bm),
                                                       figure or "not measured", verdict(figure, met)))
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


def shot_tables(shots):
    out = ["| dial | pause (us) | table steps/s | achieved steps/s | achieved / table | frames "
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
            "ShowTable share of work | frames over 250 us | ShowTable share of those | shows held back | "
            "repaint in the dispatch |",
            "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for s in shots:
        r = s["repaint_us"]
        repaint = ("-" if s["frames_with_repaint"] == 0 else
                   "%.0f / %.0f; %.0f (%d frames)" % (r["p50"], r["p99"], r["max"], s["frames_with_repaint"]))
        st, d, p, sh, rest = (s["steps_us"], s["dispatch_us"], s["paint_balls_us"], s["show_us"],
                              s["work_without_show_us"])
        over = 100.0 * s["frames_over_250"] / s["frames"] if s["frames"] else 0.0
        out.append("| %d | %.1f / %.1f | %.0f / %.0f; %.0f | %.1f / %.1f | %.0f / %.0f; %.0f | %.0f / %.0f "
                   "| %.0f %% | %d (%.1f %%) | %.0f %% | %.1f %% | %s |" % (
                       s["position"], st["p50"], st["p99"], d["p50"], d["p99"], d["max"], p["p50"], p["p99"],
                       sh["p50"], sh["p99"], sh["max"], rest["p50"], rest["p99"],
                       s["show_share_of_work"] * 100, s["frames_over_250"], over,
                       s["over_250_show_share"] * 100, s["held_share"] * 100, repaint))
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
    if data["program"]:
        out += shot_tables(data["program"])
        parts = []
        for s in data["program"]:
            m = s["measured_ticks_per_us"]
            off = (data["ticks_per_microsecond"] / m - 1) * 100 if m else 0
            parts.append("%d: %.2f ticks/us (%+.3f %% off the calibration)" % (s["position"], m, off))
        out += ["", "Time-stamp counter against steady_clock over each shot: %s." % "; ".join(parts), ""]
    if data["whole_trial"]:
        out += ["#### Trial: showing the whole picture every frame", "",
                "Not the program's behaviour: the bench's view replaces ShowTable with a copy of the whole "
                "960 x 480 picture onto the paint box and one synchronous repaint of all of it, for "
                "comparison with showing only what changed.", ""]
        out += shot_tables(data["whole_trial"]) + [""]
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


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    work, out_path = sys.argv[1], sys.argv[2]
    run = load_json(os.path.join(work, "run.json"))
    setups = run["setups"]
    after = {s["name"]: Side(work, s["name"], "after") for s in setups}
    before = ({s["name"]: Side(work, s["name"], "before") for s in setups}
              if run.get("before_commit") else None)

    notes = ""
    if os.path.exists(out_path):
        with open(out_path) as f:
            text = f.read()
        if NOTES_MARK in text:
            notes = text[text.index(NOTES_MARK):].rstrip("\n")

    lines = ["# Performance", "",
             "Written by `scripts/bench` (the figures) and `bench/render.py` (this page); rerun it to "
             "compare (`scripts/bench %s`). Everything above the notes is regenerated on each run."
             % run["args"], ""]
    lines += targets_section(run, setups, after, before) + [""]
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
              "tails (p99, max) and as a higher idle CPU figure. Compare runs at a similar load.", "",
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
    lines += ["## Window (bench/window/window_bench.cpp, the real TForm1%s)" % (", the build after" if before else ""), "",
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
        if side.data is None:
            lines.append("Only the headline figures (an older window bench).")
            continue
        lines += setup_detail(side.data)
    lines += [""] + core_section(run, work)
    lines.append(notes if notes else NOTES_MARK + "\n## Reading the figures\n\n(Not written yet.)")
    tmp = out_path + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, out_path)


if __name__ == "__main__":
    main()
