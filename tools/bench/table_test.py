#!/usr/bin/env python3
"""The benchmark table's reading of what the tools print: lumivale-sim --stats lines (several runs
merged), the day's hand-over counters, and the verdicts beside the targets."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import table  # noqa: E402


def stats_file(text):
    f = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
    f.write(text)
    f.close()
    return f.name


class StatsLines(unittest.TestCase):
    def test_lines(self):
        cases = [
            # (line, scene, figures or None)
            ("stats hairSalon frames=920 worst_ms=0.1153 p99_ms=0.0437 draw_calls_max=- overdraw_max=- fps=140566",
             "hairSalon", {"frames": 920, "worst_ms": 0.1153, "p99_ms": 0.0437, "draw_calls_max": None,
                           "overdraw_max": None, "fps": 140566.0}),
            ("stats SpaView frames=2423 worst_ms=458.2477 p99_ms=11.3088 draw_calls_max=18 overdraw_max=3.20 fps=1691",
             "SpaView", {"frames": 2423, "worst_ms": 458.2477, "p99_ms": 11.3088, "draw_calls_max": 18.0,
                         "overdraw_max": 3.2, "fps": 1691.0}),
            ("108 passed, 0 failed", None, None),
            ("stats", None, None),
            ("tools/x.scn:3: expect scene stats -- actual: MainScreen", None, None),
            ("stats Broken worst_ms=1", None, None),  # no frame count: not a stats line
        ]
        for line, scene, figures in cases:
            with self.subTest(line=line):
                got = table.parse_stats_line(line)
                self.assertEqual(got, None if scene is None else (scene, figures))

    def test_runs_merged(self):
        # The best time of the runs, the fastest pace, the largest counts; a scene of one run only kept.
        a = stats_file("stats A frames=10 worst_ms=0.5 p99_ms=0.02 draw_calls_max=- overdraw_max=- fps=100\n"
                       "stats OnlyHere frames=3 worst_ms=9 p99_ms=9 draw_calls_max=- overdraw_max=- fps=1\n")
        b = stats_file("noise\nstats A frames=10 worst_ms=0.2 p99_ms=0.03 draw_calls_max=- overdraw_max=- fps=300\n")
        try:
            got = table.stats([a, b])
        finally:
            os.unlink(a)
            os.unlink(b)
        self.assertEqual(got["A"]["worst_ms"], 0.2)
        self.assertEqual(got["A"]["p99_ms"], 0.02)
        self.assertEqual(got["A"]["fps"], 300)
        self.assertIsNone(got["A"]["draw_calls_max"])
        self.assertEqual(got["OnlyHere"]["frames"], 3)
        self.assertEqual(table.stats(None), {})


class Checks(unittest.TestCase):
    def test_failed_checks(self):
        ok = stats_file("stats A frames=1 worst_ms=1 p99_ms=1 draw_calls_max=- overdraw_max=- fps=1\n108 passed, 0 failed\n")
        bad = stats_file("x.scn:3: until scene B -- actual: A\n107 passed, 2 failed\nstats A frames=1\n")
        cut = stats_file("stats A frames=1 worst_ms=1 p99_ms=1 draw_calls_max=- overdraw_max=- fps=1\n")
        try:
            self.assertEqual(table.checks_failed([ok]), 0)
            self.assertEqual(table.checks_failed([ok, bad]), 2)  # the worst run counts
            self.assertIsNone(table.checks_failed([cut]))  # a run that never got to its end
            self.assertIsNone(table.checks_failed([None]))
        finally:
            for f in (ok, bad, cut):
                os.unlink(f)


class HandOvers(unittest.TestCase):
    def test_names(self):
        cases = [
            ("handover:MainScreen>LoadingScreen>LevelScreen", "MainScreen to LevelScreen through LoadingScreen"),
            ("handover:SpaView>LoadingVideo>SpaView", "SpaView to SpaView through LoadingVideo"),
            ("handover:A>LoadingScreen>LoadingVideo>B", "A to B through LoadingScreen, LoadingVideo"),
            ("handover:launch>MainScreen", "launch to MainScreen"),
        ]
        for key, words in cases:
            with self.subTest(key=key):
                self.assertEqual(table.handover_name(key), words)


class Verdicts(unittest.TestCase):
    def test_targets(self):
        cases = [
            # (value, limit, most, verdict)
            (0.3, 0.3, True, "ok"),  # at the limit
            (0.31, 0.3, True, "MISSED"),
            (None, 0.3, True, "MISSED"),  # a figure that was not measured does not pass
            (50000, 50000, False, "ok"),
            (49999, 50000, False, "MISSED"),
        ]
        for value, limit, most, verdict in cases:
            with self.subTest(value=value, limit=limit, most=most):
                t = table.Table()
                t.add("row", value, "ms", limit, most=most)
                self.assertEqual(t.rows[-1][3], verdict)
                self.assertEqual(t.failed, 0 if verdict == "ok" else 1)

    def test_play_rows_budgets(self):
        # A level is held to 0.3 ms a frame, the screens between the levels to 2 ms.
        t = table.Table()
        fig = {"frames": 5, "worst_ms": 1.0, "p99_ms": 0.1, "draw_calls_max": None, "overdraw_max": None,
               "fps": 60000}
        table.play_rows(t, "play", {"hairSalon": dict(fig), "LoadingScreen": dict(fig)}, {})
        worst = {r[0].split(": ")[1].split()[0]: r for r in t.rows if "worst frame" in r[0]}
        self.assertEqual(worst["hairSalon"][2:], ("<= 0.300 ms", "MISSED"))
        self.assertEqual(worst["LoadingScreen"][2:], ("<= 2.000 ms", "ok"))


if __name__ == "__main__":
    unittest.main()
