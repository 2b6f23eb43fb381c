#!/usr/bin/env python3
"""The benchmark table: reads the JSON of lumivale-bench and the peak-memory figures that
scripts/bench measured, and prints one Markdown table, each figure beside its target and a
verdict. With --readme FILE it also puts the table into FILE between the marker lines."""
import argparse
import json
import re
import sys


def load(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    out = {}
    for r in runs:
        out[r["name"].split("/iterations:")[0].split("/real_time")[0]] = r
    return out


def fmt(v, unit):
    if v is None:
        return "n/a"
    if unit == "ms":
        return f"{v:.4f} ms" if v < 0.1 else (f"{v:.3f} ms" if v < 10 else f"{v:.1f} ms")
    if unit == "fps":
        return f"{v:,.0f} /s"
    if unit == "x":
        return f"{v:.2f}x"
    if unit == "s":
        return f"{v:.2f} s"
    if unit == "MB":
        return f"{v:.1f} MB"
    if unit == "kB":
        return f"{v:.0f} kB"
    return f"{v:g}"


class Table:
    def __init__(self):
        self.rows = []
        self.failed = 0

    def add(self, what, value, unit, limit=None, most=True, why=None):
        """`most`: the figure must stay at or under the limit (else at or over it). `why`: what a
        missed target is up against, said beside the amount it is missed by."""
        if limit is None:
            target, verdict = "-", "-"
        else:
            sign = "<=" if most else ">="
            target = f"{sign} {fmt(limit, unit)}"
            ok = value is not None and (value <= limit if most else value >= limit)
            verdict = "ok" if ok else "MISSED"
            if not ok and why and value is not None:
                verdict += f" by {fmt(abs(value - limit), unit)}: {why}"
            self.failed += 0 if ok else 1
        self.rows.append((what, fmt(value, unit), target, verdict))

    def text(self, what, figure):
        """A row of figures without a target of its own."""
        self.rows.append((what, figure, "-", "-"))

    def markdown(self):
        lines = ["| what | figure | target | verdict |", "|---|---|---|---|"]
        lines += [f"| {a} | {b} | {c} | {d} |" for a, b, c, d in self.rows]
        return "\n".join(lines)


def counter(runs, name, key):
    r = runs.get(name)
    if not r or r.get("error_occurred"):
        return None
    return r.get(key)


# What a screen's overdraw is up against, where its layers leave the renderer nothing to cut.
OVERDRAW_WHY = {
    "hairSalon": "some 170-400 turned, soft-edged strands overlap one another: their fill must all be "
                 "blended, and no strand's opaque core covers a 32-pixel cell; see the README",
}

# The screens between the levels; every other scene is a level, held to the levels' budget.
SCREENS_BETWEEN = {"MainScreen", "LevelScreen", "LoadingScreen", "LoadingVideo"}


def parse_stats_line(line):
    """One line of lumivale-sim --stats: (scene, figures), or None for any other line. A figure
    written "-" (draw calls and overdraw of a run without the renderer) is None."""
    w = line.split()
    if len(w) < 3 or w[0] != "stats":
        return None
    fields = dict(x.split("=", 1) for x in w[2:] if "=" in x)
    num = lambda k: None if fields.get(k, "-") == "-" else float(fields[k])
    figures = {k: num(k) for k in ("frames", "worst_ms", "p99_ms", "draw_calls_max", "overdraw_max", "fps")}
    if figures["frames"] is None:
        return None
    figures["frames"] = int(figures["frames"])
    return w[1], figures


def stats(paths):
    """The lines of lumivale-sim --stats, by scene, of one run or of several runs of the same play:
    then each time is the best of the runs (other work on the machine only ever adds to a time),
    the pace the fastest, and draw calls and overdraw (which do not vary) the largest."""
    out = {}
    for path in [p for p in ([paths] if isinstance(paths, str) else paths or []) if p]:
        with open(path) as f:
            for line in f:
                parsed = parse_stats_line(line)
                if not parsed:
                    continue
                scene, fig = parsed
                if scene not in out:
                    out[scene] = fig
                    continue
                had = out[scene]
                for k, pick in (("worst_ms", min), ("p99_ms", min), ("fps", max), ("draw_calls_max", max),
                                ("overdraw_max", max), ("frames", max)):
                    vals = [v for v in (had[k], fig[k]) if v is not None]
                    had[k] = pick(vals) if vals else None
    return out


def checks_failed(paths):
    """The failed checks of a play's runs, from the runner's last line ("N passed, M failed"): the
    most of any run, or None when no run printed the line (it did not get to the end)."""
    worst = None
    for path in [p for p in ([paths] if isinstance(paths, str) else paths or []) if p]:
        with open(path) as f:
            for line in f:
                m = re.fullmatch(r"(\d+) passed, (\d+) failed", line.strip())
                if m:
                    worst = max(worst or 0, int(m[2]))
    return worst


def handover_name(key):
    """A hand-over counter of the day ("handover:A>LoadingScreen>B") as words."""
    screens = key[len("handover:"):].split(">")
    via = screens[1:-1]
    return f"{screens[0]} to {screens[-1]}" + (f" through {', '.join(via)}" if via else "")


def play_rows(t, title, headless, drawn):
    """Every frame of a play, from lumivale-sim --stats: each screen's worst frame and its p99
    (the loading and video screens included), its pace, and from the run with the renderer the
    most draw calls and the most fill of any of its frames."""
    for scene in list(headless) + [s_ for s_ in drawn if s_ not in headless]:
        h, d = headless.get(scene), drawn.get(scene)
        level = scene not in SCREENS_BETWEEN
        if h:
            t.add(f"{title}: {scene} worst frame, headless ({h['frames']} frames)", h["worst_ms"],
                  "ms", 0.3 if level else 2.0)
            t.add(f"{title}: {scene} p99 frame, headless", h["p99_ms"], "ms", 0.3 if level else 2.0)
            t.add(f"{title}: {scene} runner frames a second", h["fps"], "fps", 50000, most=False)
        if d:
            t.text(f"{title}: {scene} worst / p99 frame, offscreen OpenGL (update + draw)",
                   f"{fmt(d['worst_ms'], 'ms')} / {fmt(d['p99_ms'], 'ms')}")
            t.add(f"{title}: {scene} most draw calls of a frame", d["draw_calls_max"], "", 15)
            t.add(f"{title}: {scene} most overdraw of a frame (screens of pixels)", d["overdraw_max"], "x", 3.0,
                  why=OVERDRAW_WHY.get(scene))


# What the rows of the real window that miss are up against, as measured (README, Benchmarks).
RASTERISER = ("the software GL driver's rasteriser: in a profile of the salon 84 % of the time is its "
              "compiled shaders on 8 threads, 0.5 % ours; the figure follows the machine's load")
DRIVER_KEEPS = ("the GL driver keeps the last render target of each size and the images drawn into it after "
                "they are destroyed (the spas' 768x1024 canvases and their pictures; see the README)")
DRIVER_CODE = "74 MB of it is the software GL driver's code and libraries (libLLVM), mapped from files"


def window_day_rows(t, path):
    """The whole day in the desktop app's real window (tools/bench/window_day.py)."""
    with open(path) as f:
        day = json.load(f)
    for scene, fr in day["frames"].items():
        t.add(f"real window, whole day: {scene} median drawn frame (600x1000, OpenGL; {int(fr['frames'])} frames)",
              fr.get("median_ms"), "ms", 6.0, why=RASTERISER)
    peak = day["peak_mb"]
    t.add("real window, whole day: the game's own memory at its peak (RssAnon)", peak["RssAnon"], "MB", 80,
          why=DRIVER_KEEPS)
    after = day["map_after_level"]
    if after:
        first = after[0]["RssAnon"]
        t.add("real window: the game's own memory (RssAnon) on the level map after level 1", first, "MB")
        for m in after[1:]:
            t.add(f"real window: RssAnon on the level map after level {m['level']}, over after level 1 "
                  f"({m['RssAnon']:.1f} MB)", m["RssAnon"] - first, "MB", 10, why=DRIVER_KEEPS)
    t.add("real window, whole day: total peak (VmHWM, the GL driver included)", peak["VmHWM"], "MB", 150,
          why=DRIVER_CODE + "; " + DRIVER_KEEPS)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("json")
    p.add_argument("--screens", required=True, help="the table of screens (screens.txt)")
    p.add_argument("--mem", action="append", default=[], help="NAME=KB peak resident memory")
    p.add_argument("--web", help="the browser test's measurements.json (scripts/web --test)")
    p.add_argument("--day-stats", action="append", help="lumivale-sim --stats of the whole day, headless (a run)")
    p.add_argument("--day-stats-render", help="lumivale-sim --render --stats of the whole day (offscreen OpenGL)")
    p.add_argument("--play-stats", action="append", help="lumivale-sim --stats of the busy play, headless (a run)")
    p.add_argument("--play-stats-render", help="lumivale-sim --render --stats of the busy play (offscreen OpenGL)")
    p.add_argument("--window-day", help="tools/bench/window_day.py --out: the whole day in the real window")
    p.add_argument("--launch", help="tools/bench/launch.py --json: launch from exec to the first frame")
    p.add_argument("--readme")
    a = p.parse_args()
    runs = load(a.json)
    screens = []
    with open(a.screens) as f:
        for line in f:
            w = line.split()
            if w and not w[0].startswith("#"):
                screens.append(w[0])

    t = Table()
    for row in screens:
        h, g = f"BM_Screen/{row}/headless", f"BM_Screen/{row}/opengl"
        # "hairSalon:blower" is the salon's blower moment: "hairSalon (blower)".
        screen, _, moment = row.partition(":")
        budget = 2.0 if screen in SCREENS_BETWEEN else 0.3
        if moment == "idle":
            t.add(f"{screen} left alone after its entrance: steady frame p99, headless (update + draw)",
                  counter(runs, h, "p99_ms"), "ms", 0.05)
            t.text(f"{screen} left alone: median / worst frame, headless",
                   f"{fmt(counter(runs, h, 'frame_ms'), 'ms')} / {fmt(counter(runs, h, 'worst_ms'), 'ms')}")
            continue
        s = f"{screen} ({moment})" if moment else screen
        t.add(f"{s}: busiest moment held, p99 frame, headless (update + draw)", counter(runs, h, "p99_ms"), "ms",
              budget)
        t.text(f"{s}: update / draw, OpenGL",
               f"{fmt(counter(runs, g, 'update_ms'), 'ms')} / {fmt(counter(runs, g, 'draw_ms'), 'ms')}")
        t.add(f"{s}: draw calls a frame", counter(runs, g, "draw_calls"), "", 15)
        t.add(f"{s}: quads a frame", counter(runs, g, "quads"), "")
        # The engine against the same sprites drawn the straightforward way: one SDL_RenderCopyEx
        # each, each image its own texture. The engine's own work apart from the rasteriser's.
        t.add(f"{s}: engine CPU, update + batching on the null device", counter(runs, h, "frame_ms"), "ms", budget)
        t.add(f"{s}: engine total, drawn on OpenGL and waited for", counter(runs, g, "draw_ms"), "ms")
        total, batching = counter(runs, g, "draw_ms"), counter(runs, h, "draw_ms")
        if total is not None and batching is not None and total > 0:
            device = max(0.0, total - batching)
            t.text(f"{s}: of it the device's (SDL's submit, the rasteriser, present)",
                   f"{fmt(device, 'ms')} ({100 * device / total:.1f} %)")
        sprites = counter(runs, g, "raw_sprites")
        t.add(f"{s}: raw SDL total, the same {fmt(sprites, '')} sprites one SDL_RenderCopyEx each",
              counter(runs, g, "raw_ms"), "ms")
        t.add(f"{s}: engine against raw SDL (engine total / raw SDL total)", counter(runs, g, "vs_raw"), "x", 1.0)
        t.add(f"{s}: runner frames a second", counter(runs, h, "runner_fps"), "fps", 50000, most=False)

    day = "BM_ScreenDay"
    t.add("whole day: wall time in the runner", counter(runs, day, "day_wall_s"), "s", 10)
    t.add("whole day: runner frames a second (launches and hand-overs included)", counter(runs, day, "day_fps"), "fps")
    t.add("whole day: worst frame inside a level, headless", counter(runs, day, "worst_level_frame_ms"),
          "ms", 0.3)
    day_runs = runs.get(day) or {}
    for k, v in sorted(day_runs.items()):
        if k.startswith("handover:"):
            frames = day_runs.get("handover_frames:" + k[len("handover:"):])
            t.add(f"hand-over {handover_name(k)}: worst of its {fmt(frames, '')} frames, headless", v, "ms", 2.0)

    # A play whose checks fail did not go where it says: its rows would measure something else.
    for title, runs_, drawn_ in (("whole day, every frame", a.day_stats, a.day_stats_render),
                                 ("each level played with its tools moving, every frame", a.play_stats,
                                  a.play_stats_render)):
        if runs_ or drawn_:
            t.add(f"{title}: checks of the play that failed", checks_failed((runs_ or []) + [drawn_]), "", 0)
        play_rows(t, title, stats(runs_), stats(drawn_))

    scrub = "BM_ScrubStroke" if any(n.startswith("BM_ScrubStroke") for n in runs) else "BM_ScrubFrame/opengl"
    for n, r in runs.items():
        if n.startswith(scrub) and not r.get("error_occurred"):
            t.add(f"scrub stroke ({n})", r["real_time"] if r.get("time_unit") == "ms" else
                  r["real_time"] / {"us": 1e3, "ns": 1e6}.get(r.get("time_unit"), 1), "ms")

    cutting = runs.get("BM_SalonCutting")
    if cutting and not cutting.get("error_occurred"):
        pieces = cutting.get("pieces_max")
        title = "salon, the scissor swept through the hair (240 frames"
        title += f", up to {pieces:.0f} pieces falling)" if pieces else ")"
        t.add(f"{title}: median frame, headless", cutting.get("median_ms"), "ms")
        t.add(f"{title}: p99 frame, headless", cutting.get("p99_ms"), "ms", 0.05,
              why="about 25 ns a frame for each of the ~1,500 pieces on screen (the renderer's own work"
                  " for a queued quad is ~20 ns), plus the strands' walk, drawing and cutting; see the README")

    mem = dict(m.split("=", 1) for m in a.mem)
    if "runner" in mem:
        t.add("whole day: peak memory, runner headless", float(mem["runner"]) / 1024, "MB", 40)
    if "runner-opengl" in mem:
        t.add("whole day: peak memory, runner on OpenGL (the desktop app's renderer)",
              float(mem["runner-opengl"]) / 1024, "MB", 120)
    if "desktop" in mem:
        t.add("desktop app: peak memory, its first 5 s (the menu)", float(mem["desktop"]) / 1024, "MB", 120)
    if a.window_day:
        window_day_rows(t, a.window_day)
    # Launch from exec: the clock starts before the program is started (libraries, the GL driver,
    # SDL's video, the window and the typeface included) and stops at its first frame shown.
    if a.launch:
        with open(a.launch) as f:
            for r in json.load(f):
                desktop = r["case"].startswith("desktop")
                t.add(f"launch from exec to the first frame, {r['case']} (median of {r['runs']})", r["median_ms"],
                      "ms", 120 if desktop else 20)
    # Inside the bench's own process, the libraries loaded already: the game's part of a launch only.
    t.add("launch inside a running process to the first frame, offscreen OpenGL (best of 5)",
          counter(runs, "BM_ScreenLaunch/opengl", "launch_ms"), "ms")
    t.add("launch inside a running process to the first frame, headless (best of 5)",
          counter(runs, "BM_ScreenLaunch/headless", "launch_ms"), "ms")

    if a.web:
        with open(a.web) as f:
            web = json.load(f)
        mb = lambda k: web[k] / 1e6 if web.get(k) is not None else None
        s_ = lambda k: web[k] / 1000 if web.get(k) is not None else None
        kb = lambda k: web[k] / 1e3 if web.get(k) is not None else None
        t.add("web page: download as served (gzip)", mb("download_bytes_gzip"), "MB", 7)
        t.add("web page: download uncompressed", mb("download_bytes"), "MB")
        t.add("web page: first art package as served (the loading screen's art)", kb("first_package_bytes_gzip"),
              "kB")
        # What must arrive before a first frame (page, script, wasm file, first package): at
        # 10 Mbit/s, 1 MB takes 0.8 s, the rest of the second is the start's own work.
        t.add("web page: bytes before the first frame as served", kb("first_frame_bytes_gzip"), "kB", 1000)
        t.add("web page: first frame, fresh profile, local", s_("first_frame_ms"), "s", 1)
        throttled = s_("throttled_first_frame_ms")
        what = "web page: first frame, fresh profile, 10 Mbit/s"
        if throttled is not None and throttled > 1 and web.get("first_frame_bytes_gzip"):
            # The page's timeline: the last byte the first frame needs, then the start's own work.
            marks = web.get("throttled_timeline_ms") or {}
            arrived = max(marks.get("wasm-compiled", 0), marks.get("art-first-in", 0)) / 1000
            wire = web["first_frame_bytes_gzip"] * 8 / 10e6
            what += (f" (missed by {throttled - 1:.2f} s: {web['first_frame_bytes_gzip'] / 1e3:.0f} kB must "
                     f"arrive first, {wire:.2f} s at 10 Mbit/s alone; here the last of it came at {arrived:.2f} s "
                     f"and the start's work (the WebGL context and the loading screen's 1320x1320 picture most of it) took "
                     f"{throttled - arrived:.2f} s more)")
        t.add(what, throttled, "s", 1)
        t.add("web page: menu, fresh profile, 10 Mbit/s (after the second package)", s_("throttled_menu_ms"), "s")
        t.add("web page: first frame reloaded", s_("reload_first_frame_ms"), "s", 1)
        t.add("web page: first frame offline (service worker)", s_("offline_first_frame_ms"), "s", 1)

    text = t.markdown()
    print(text)
    print(f"\n{len([r for r in t.rows if r[3] == 'ok'])} targets met, {t.failed} missed")
    if a.readme:
        with open(a.readme) as f:
            readme = f.read()
        begin, end = "<!-- bench table: made by scripts/bench -->", "<!-- end of bench table -->"
        block = f"{begin}\n{text}\n{end}"
        if begin in readme:
            readme = re.sub(re.escape(begin) + ".*?" + re.escape(end), lambda _: block, readme, flags=re.S)
        else:
            print("no bench table markers in " + a.readme, file=sys.stderr)
            return 1
        with open(a.readme, "w") as f:
            f.write(readme)
    return 0


if __name__ == "__main__":
    sys.exit(main())
