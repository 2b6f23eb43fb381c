#!/usr/bin/env python3
"""The whole day in the desktop app's real window: memory that follows the screen, and each
screen's drawn frame.

    tools/bench/window_day.py [--out FILE.json] [--plain]

Plays tests/scenarios/day/whole_day.scn in the app's 600x1000 window (OpenGL) under a virtual
display (Xvfb), driven as scripts/window-gallery drives it (tools/window/window_driver.py). The
day goes through the level map after every level (Menu, then the next level's card), so that the
map shows the memory each level left behind; --plain plays the file as it is. The app runs with
--stats: each drawn frame is timed (update, draw, present) by screen, and the app says each change
of screen, which names the screen of each sample of /proc/PID/status, read every 0.25 s (RssAnon:
the game's own memory; VmRSS; VmHWM: the peak, the GL driver included).

Prints a summary and writes the figures as JSON (for tools/bench/table.py). Needs xvfb-run,
xdotool and a build of lumivale and lumivale-sim (scripts/build default lumivale lumivale-sim)."""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "window"))
from window_driver import SCENARIOS, WindowApp, trace_of  # noqa: E402

DAY = os.path.join(SCENARIOS, "day", "whole_day.scn")
SAMPLE = 0.25  # seconds between two readings of /proc/PID/status
MAP = "LevelScreen"
FIELDS = ("RssAnon", "VmRSS", "VmHWM")


def through_the_map(text):
    """The day with the level map between the levels: each level's closing Next becomes its Menu
    button, the map's arrow turns to the following level's card, and its picture starts it. After
    level 10 the play ends on the map."""
    lines = text.splitlines()
    out, level = [], 0
    marker = re.compile(r"^# ---- (level (\d+)|and the day starts again) ----")

    def visit(after):
        # The map after `after`: it opens on that level's card.
        v = ["tap @menuButton", "until scene %s timeout 12" % MAP, "until touch true timeout 4", "wait 2"]
        if after < 10:
            v += ["tap @nextArrow", "wait 1.05", "tap @levelCards[%d]" % after]
        return v

    for line in lines:
        m = marker.match(line)
        if m and level:
            # The last Next of the level before this marker goes to the map instead (the lines
            # after it check where Next led).
            i = max(j for j, l in enumerate(out) if l.strip() == "tap @nextButton")
            out[i:] = visit(level) + [""]
            if not m.group(2):
                return "\n".join(out) + "\n"  # level 10 led back to level 1: the play ends on the map
        if m and m.group(2):
            level = int(m.group(2))
        out.append(line)
    return "\n".join(out) + "\n"


def with_syncs(text):
    """Each `until scene` marked in the runner's input trace (a `shot` line after it), so that the
    window's play takes its clock from each change of screen; and a moment of slack after each
    `until`, since the app's frame of a change may be a frame or two from the runner's."""
    out = []
    for line in text.splitlines():
        out.append(line)
        w = line.split()
        if w[:2] == ["until", "scene"]:
            out.append("shot sync-%s.png" % w[2])
        if w[:1] == ["until"]:
            out.append("wait 0.2")
    return "\n".join(out) + "\n"


def status(pid):
    """The memory figures of /proc/PID/status in KB, or None once the process is gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            text = f.read()
    except OSError:
        return None
    got = {}
    for line in text.splitlines():
        k, _, v = line.partition(":")
        if k in FIELDS:
            got[k] = int(v.split()[0])
    return got if len(got) == len(FIELDS) else None  # a process on its way out has no memory left


def play(scenario_text, work):
    scn = os.path.join(work, "day.scn")
    with open(scn, "w") as f:
        f.write(scenario_text)
    events = trace_of(scn, work)
    data = os.path.join(work, "data")
    os.makedirs(data)
    shown = {"scene": "", "visit": 0}
    visits = []  # (scene, first sample index)
    stats_lines = []
    samples = []  # (seconds, visit number, {field: KB})
    lock = threading.Lock()

    def on_line(line):
        w = line.split()
        if w and w[0] == "scene":
            with lock:
                shown["scene"] = w[1]
                visits.append(w[1])
                shown["visit"] = len(visits) - 1
        elif w and w[0] == "stats":
            stats_lines.append(line.strip())

    app = WindowApp(scenario_text, data, extra=["--stats"], on_line=on_line)
    done = threading.Event()

    def sampler():
        t0 = time.monotonic()
        while not done.is_set():
            s = status(app.proc.pid)
            if s is None:
                break
            with lock:
                samples.append((time.monotonic() - t0, shown["visit"] if visits else -1, s))
            done.wait(SAMPLE)

    th = threading.Thread(target=sampler, daemon=True)
    th.start()
    timeline = [(f, ["sync", w[1][len("sync-"):-len(".png")]] if w[0] == "shot" else w) for f, w in events]
    app.play(timeline)
    code = app.finish(settle=1.0)
    done.set()
    th.join()
    if code != 0:
        raise RuntimeError("the app ended with status %d" % code)
    return visits, samples, stats_lines


def summarise(visits, samples, stats_lines):
    frames = {}
    for line in stats_lines:
        w = line.split()
        f = dict(x.split("=", 1) for x in w[2:])
        frames[w[1]] = {k: float(v) for k, v in f.items()}
    valid = [s for _, v, s in samples if v >= 0]
    peak = {k: max(s[k] for s in valid) / 1024 for k in FIELDS}
    # The map after each level: the median of the readings of each visit of the map after the
    # first (the first comes from the menu). Not the last reading: the card's touch starts loading
    # the next level while the map still shows.
    map_after = []
    level = 0
    for i, scene in enumerate(visits):
        if scene != MAP:
            continue
        mine = [s for _, v, s in samples if v == i]
        if level and mine:
            map_after.append({"level": level, "RssAnon": statistics.median(s["RssAnon"] for s in mine) / 1024,
                              "VmRSS": statistics.median(s["VmRSS"] for s in mine) / 1024})
        level += 1
    # Each screen's highest RssAnon (the level while it plays).
    by_scene = {}
    for _, v, s in samples:
        if v >= 0:
            name = visits[v]
            by_scene[name] = max(by_scene.get(name, 0), s["RssAnon"] / 1024)
    return {"frames": frames, "peak_mb": peak, "map_after_level": map_after, "rss_anon_peak_by_scene": by_scene,
            "samples": len(samples),
            "rss_anon_median_mb": statistics.median(s["RssAnon"] for s in valid) / 1024 if valid else None}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", help="write the figures as JSON into this file")
    ap.add_argument("--plain", action="store_true", help="the whole day as the file has it (no visits of the map)")
    ap.add_argument("--samples", help="write every reading (seconds, screen, KB) into this file")
    ap.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    a = ap.parse_args()
    if not a.inside:
        for tool in ("xvfb-run", "xdotool"):
            if not shutil.which(tool):
                print("window_day: needs %s (scripts/install-deps test)" % tool)
                return 1
        r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", sys.executable, __file__, "--inside"] +
                           sys.argv[1:])
        return r.returncode
    with open(DAY) as f:
        text = f.read()
    text = with_syncs("window 600 1000\n" + (text if a.plain else through_the_map(text)))
    work = tempfile.mkdtemp(prefix="window-day-")
    try:
        visits, samples, stats_lines = play(text, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if a.samples:
        with open(a.samples, "w") as f:
            for t, v, s in samples:
                f.write("%.2f %s %s\n" % (t, visits[v] if v >= 0 else "-", " ".join("%s=%d" % kv for kv in s.items())))
    fig = summarise(visits, samples, stats_lines)
    for line in stats_lines:
        print(line)
    print("peak: RssAnon %.1f MB, VmRSS %.1f MB, VmHWM %.1f MB (%d readings)" %
          (fig["peak_mb"]["RssAnon"], fig["peak_mb"]["VmRSS"], fig["peak_mb"]["VmHWM"], fig["samples"]))
    for m in fig["map_after_level"]:
        print("level map after level %d: RssAnon %.1f MB, VmRSS %.1f MB" % (m["level"], m["RssAnon"], m["VmRSS"]))
    if a.out:
        with open(a.out, "w") as f:
            json.dump(fig, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
