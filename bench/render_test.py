#!/usr/bin/env python3
"""bench/render.py's verdicts and its word on the load, on made-up figures.

Each case writes a small run as scripts/bench leaves it (run.json, each setup's status and window
figures, one round of core figures) into a scratch folder and reads the page render.py makes.
"""

import copy
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import render  # noqa: E402

SETUPS = [
    {"name": "x11-1", "kind": "x11", "scale": 1, "label": "X11, scale 1", "detail": "Xvfb"},
    {"name": "x11-2", "kind": "x11", "scale": 2, "label": "X11, scale 2", "detail": "Xvfb"},
    {"name": "weston-pixman-2", "kind": "weston-pixman", "scale": 2,
     "label": "Wayland, fast compositor (weston + pixman), scale 2", "detail": "weston"},
]
QUIET, BUSY = "0.20 0.30 0.40", "3.50 3.00 2.00"  # one-minute figures on 2 cores: limit 1.0


def spread(p99):
    return {"p50": p99 / 2, "p90": p99 * 0.8, "p99": p99, "max": p99 * 1.5, "mean": p99 / 2}


def shot(position, work_p99=120.0, show_p99=60.0, pace=1.0):
    return {"position": position, "pause_us": 1000, "table_steps_per_s": 8000.0,
            "achieved_steps_per_s": 8000.0 * pace, "frames": 4000, "work_us": spread(work_p99),
            "steps_us": spread(10), "dispatch_us": spread(20), "paint_balls_us": spread(5),
            "show_us": spread(show_p99), "work_without_show_us": spread(40), "repaint_us": spread(0),
            "frames_with_repaint": 0, "overrun_share": 0.0, "lost_share": 0.0, "late_share": 0.0,
            "show_share_of_work": 0.3, "frames_over_limit": 0, "over_limit_show_share": 0.0,
            "held_share": 0.0, "measured_ticks_per_us": 3000.0}


def window(startup_ms=100.0, rss=30.0):
    """One setup's window figures, every target comfortably met."""
    return {
        "platform": "xcb", "device_pixel_ratio": 1.0, "client_size": [992, 568],
        "screen_size": [1280, 1024], "seconds_per_position": 5.0, "warmup_seconds": 0.5,
        "work_limit_us": 250.0, "ticks_per_microsecond": 3000,
        "startup": {"from_launch": True, "to_main_ms": 10.0, "main_to_initialised_ms": 20.0,
                    "to_form_created_ms": 520.0, "calibration_ms": 500.0,
                    "main_to_painted_ms": 500.0 + startup_ms, "without_calibration_ms": startup_ms,
                    "to_exposed_ms": 30.0, "to_first_paint_ms": 5.0, "first_paint_rect": [992, 568, 0, 0],
                    "rss_mib": rss - 1},
        "idle": {"wall_s": 10.0, "cpu_s": 0.001, "settle_s": 1.0, "events": {"Timer": 1}},
        "aiming": {"measured": True, "error": "", "press": [580, 160], "rounds": 2, "interval_ms": 4.0,
                   "short_move_px": 8, "moves": 400, "short_moves": 200, "held": 0, "held_short": 0,
                   "held_never_shown": 0, "all_us": spread(150), "short_us": spread(100),
                   "long_us": spread(200), "held_to_repaint_us": spread(0), "press_us": 50.0,
                   "release_us": 80.0},
        "program": [shot(d) for d in render.DIALS],
        "whole_trial": [],
        "peak_rss_mib": rss,
    }


class Page(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)

    def write(self, name, value):
        with open(os.path.join(self.work.name, name), "w") as f:
            json.dump(value, f)

    def page(self, figures=None, load=(QUIET, QUIET, QUIET), setup_loads=None, before=None):
        """Writes a run and returns render.py's page. `figures` maps a setup to its window
        figures; `setup_loads` a setup to the load before and after it ran; `before`, if given,
        maps a setup to an earlier build's figures."""
        figures = figures or {}
        self.write("run.json", {
            "args": "--seconds 5", "date": "2026-01-01 00:00", "commit": "abc1234",
            "before_rev": "HEAD~1" if before else "", "before_commit": "0ld0ne" if before else "",
            "processor": "a processor", "cpus": 2, "cores": "2 logical",
            "system": "Linux", "setups": SETUPS, "load_before": load[0], "load_mid": load[1],
            "load_after": load[2], "busy_before": "", "window_took_s": 60, "core_rounds": 1,
            "core_why": ""})
        for s in SETUPS:
            load_before, load_after = (setup_loads or {}).get(s["name"], (QUIET, QUIET))
            self.write("%s.after.status.json" % s["name"], {
                "status": "ok", "why": "", "load_before": load_before, "load_after": load_after,
                "took_s": 30})
            self.write("%s.after.json" % s["name"], figures.get(s["name"], window()))
            if before:
                self.write("%s.before.status.json" % s["name"], {
                    "status": "ok", "why": "", "load_before": QUIET, "load_after": QUIET, "took_s": 30})
                self.write("%s.before.json" % s["name"], before[s["name"]])
        self.write("core.after.1.json", {"benchmarks": [
            {"name": "BM_PaintBalls", "run_type": "iteration", "real_time": 900.0, "cpu_time": 890.0,
             "time_unit": "ns", "items_per_second": 1.1e6}]})
        return render.render(self.work.name)

    @staticmethod
    def rows(page):
        """target -> (figure, verdict) from the page's table of targets."""
        table = page.split("## Targets")[1].split("## The run")[0]
        out = {}
        for line in table.splitlines():
            cells = [c.strip() for c in line.strip("|").split("|")]
            if len(cells) == 3 and cells[0] not in ("target", "---"):
                out[cells[0]] = (cells[1], cells[2])
        return out

    def test_a_quiet_run_that_meets_every_target_says_so(self):
        page = self.page()
        self.assertTrue(page.startswith("# Performance\n\nThe machine was quiet"), page[:300])
        self.assertNotIn("busy during this run", page)
        rows = self.rows(page)
        # One row for each target on each setup it is held on.
        self.assertEqual(len(rows), 17)
        self.assertEqual({verdict for _, verdict in rows.values()}, {"met"})
        self.assertEqual(rows["frame work p99 <= 250 us at dial 100, X11, scale 1"], ("120 us", "met"))

    def test_a_busy_run_says_so_at_the_top_and_marks_the_timings(self):
        page = self.page(setup_loads={"x11-2": (QUIET, BUSY)})
        top = page.split("## Targets")[0]
        self.assertIn("**The machine was busy during this run.**", top)
        self.assertIn("above 0.5 per core (1 on these 2 cores)", top)
        # It names what the load spoils, and only that.
        self.assertIn("idle CPU) of X11, scale 2, where the load average reached 3.50, and the targets",
                      top)
        self.assertNotIn("X11, scale 1", top)
        self.assertNotIn("core benchmarks' times", top)
        rows = self.rows(page)
        self.assertEqual(rows["frame work p99 <= 250 us at dial 100, X11, scale 2"][1], "met (busy)")
        self.assertEqual(rows["frame work p99 <= 250 us at dial 100, X11, scale 1"][1], "met")
        # A timing compared with the busy setup is unreliable too; memory is not.
        wayland = SETUPS[2]["label"]
        self.assertEqual(rows["start-up from main() (without the calibration) within 10 % of X11 at the "
                              "same scale, " + wayland][1], "met (busy)")
        self.assertEqual(rows["peak resident memory within 10 % of X11 at the same scale, " + wayland][1],
                         "met")
        self.assertEqual(rows["idle CPU 0 % (below 0.1 %), " + wayland][1], "met")

    def test_a_load_before_the_run_makes_it_busy(self):
        top = self.page(load=(BUSY, QUIET, QUIET)).split("## Targets")[0]
        self.assertIn("busy during this run", top)
        self.assertIn("3.50 before the run", top)

    def test_a_machine_busy_during_the_core_benchmarks_spoils_their_times(self):
        top = self.page(load=(QUIET, QUIET, BUSY)).split("## Targets")[0]
        self.assertIn("busy during this run", top)
        self.assertIn("the core benchmarks' times", top)
        self.assertNotIn("the window figures", top)

    def test_a_load_of_exactly_half_a_core_each_is_still_quiet(self):
        page = self.page(load=("1.00 1.00 1.00",) * 3, setup_loads={"x11-1": ("1.00 0 0", "1.00 0 0")})
        self.assertIn("The machine was quiet", page)

    def test_a_setup_without_figures_is_not_measured_and_says_why(self):
        page = self.page({"x11-2": {}})
        rows = self.rows(page)
        unmeasured = {r for r, (_, verdict) in rows.items() if verdict == "**not measured**"}
        # Its own targets, and Wayland's comparisons with it.
        self.assertEqual(unmeasured, {r for r in rows if r.endswith(", X11, scale 2")
                                      or "of X11 at the same scale" in r})
        self.assertIn("Not measured: the window bench wrote no figures.", page)

    def test_an_earlier_bench_is_read_from_its_figures_not_its_summary(self):
        # The earlier window bench wrote the same figures, a limit of its own in two key names, and
        # a flat summary of headline figures beside them, which is no longer read.
        earlier = {}
        for s in SETUPS:
            data = window()
            del data["work_limit_us"]
            for shot_ in data["program"]:
                shot_["frames_over_250"] = shot_.pop("frames_over_limit")
                shot_["over_250_show_share"] = shot_.pop("over_limit_show_share")
            data["program"][3]["work_us"] = spread(300.0)
            data["summary"] = {"dial.100.work_p99_us": 100.0}
            earlier[s["name"]] = data
        page = self.page(before=earlier)
        table = page.split("## Targets")[1].split("## The run")[0]
        self.assertIn("| frame work p99 <= 250 us at dial 100, X11, scale 1 | 300 us | **missed** | 120 us "
                      "| met |", table)
        self.assertIn("| X11, scale 1 | dial 100: frame work p99 (us) | 300 | 120 | -60.0 % |", page)

    def test_missed_targets(self):
        x11 = SETUPS[0]["label"]
        wayland = SETUPS[2]["label"]
        cases = [
            # (what the figures change, the target's row, the figure shown, the verdict)
            ("work over the limit at dial 100",
             lambda f: f["x11-1"]["program"][3].update(work_us=spread(251.0)),
             "frame work p99 <= 250 us at dial 100, " + x11, "251 us", "**missed**"),
            ("work exactly at the limit",
             lambda f: f["x11-1"]["program"][3].update(work_us=spread(250.0)),
             "frame work p99 <= 250 us at dial 100, " + x11, "250 us", "met"),
            ("the pace off by more than 1 % at dial 30",
             lambda f: f["x11-1"]["program"][1].update(achieved_steps_per_s=8000.0 * 0.985),
             "pace within 1 % of the table at dials 0, 30, 60 and 100, " + x11,
             "worst 0.9850 at dial 30", "**missed**"),
            ("a dial position not measured",
             lambda f: f["x11-1"]["program"].pop(2),
             "pace within 1 % of the table at dials 0, 30, 60 and 100, " + x11,
             "worst 1.0000 at dial 100 (a dial position missing)", "**missed**"),
            ("idle CPU at its limit: the limit is excluded",
             lambda f: f["x11-1"]["idle"].update(cpu_s=0.01),
             "idle CPU 0 % (below 0.1 %), " + x11, "0.10 %", "**missed**"),
            ("a show at scale 2 over the limit at one dial",
             lambda f: f["weston-pixman-2"]["program"][0].update(show_us=spread(300.0)),
             "show p99 <= 250 us at every dial position, " + wayland,
             "ShowTable: worst 300 us at dial 0", "**missed**"),
            ("Wayland's start-up from the launch 30 ms longer than X11's",
             lambda f: f["weston-pixman-2"]["startup"].update(to_main_ms=40.0),
             "start-up from the launch (without the calibration) within 10 % of X11 at the same scale, "
             + wayland, "140.0 ms against 110.0 ms (+27.3 %)", "**missed**"),
            ("aiming not measured",
             lambda f: f["x11-1"].update(aiming={"measured": False, "error": "no press"}),
             "aiming move to picture shown p99 <= 250 us, " + x11, "not measured", "**not measured**"),
        ]
        for what, change, row, figure, verdict in cases:
            with self.subTest(what):
                figures = {s["name"]: copy.deepcopy(window()) for s in SETUPS}
                change(figures)
                rows = self.rows(self.page(figures))
                self.assertEqual(rows[row], (figure, verdict))
                others = {v for r, (_, v) in rows.items() if r != row}
                self.assertEqual(others, {"met"}, "only the changed figure's target moves")


if __name__ == "__main__":
    unittest.main()
