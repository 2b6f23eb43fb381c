#!/usr/bin/env python3
"""Launch from exec: the time from the moment a program is started to its first frame on the
screen, the loading of its libraries, the GL driver, the window and everything the game does
before that frame included.

Each run forks; the child reads CLOCK_MONOTONIC and execs the program at once, with
BRIO_FIRST_FRAME_CLOCK set, which makes the program print the same clock when its first frame is
shown and end on the spot (the teardown is not counted). The figure of a case is the median of its
runs. Cases: the desktop app in a virtual display (its normal renderer, OpenGL) and the runner
headless, each on a fresh install (an empty data folder) and with the data folder an earlier
launch left.

    tools/bench/launch.py [--runs N] [--build DIR] [--json FILE]

Prints one line a case, "launch CASE median_ms=X min_ms=X max_ms=X runs=N"; with --json also
writes them for tools/bench/table.py."""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def launch_ms(argv, env):
    """One launch: milliseconds from just before exec to the first frame the program reports."""
    r, w = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(r)
        t0 = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        os.write(w, f"start {t0}\n".encode())
        os.dup2(w, 1)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 2)
        try:
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    os.close(w)
    out = b""
    while chunk := os.read(r, 65536):
        out += chunk
    os.close(r)
    _, status = os.waitpid(pid, 0)
    start = shown = None
    for line in out.decode(errors="replace").splitlines():
        words = line.split()
        if len(words) == 2 and words[0] == "start":
            start = int(words[1])
        elif len(words) == 2 and words[0] == "first-frame-clock":
            shown = int(words[1])
    if start is None or shown is None:
        raise RuntimeError(f"{argv[0]} reported no first frame (status {status})")
    return (shown - start) / 1e6


def measure(name, argv_for, env, runs, prepare=None):
    """`argv_for(i)`: the command of run i; `prepare(i)`, when given, runs before it, unmeasured."""
    times = []
    for i in range(runs + 1):
        if prepare:
            prepare(i)
        ms = launch_ms(argv_for(i), env)
        if i > 0:  # the first run only warms the file cache
            times.append(ms)
    return {"case": name, "median_ms": statistics.median(times), "min_ms": min(times), "max_ms": max(times),
            "runs": len(times)}


class VirtualDisplay:
    """One Xvfb for all the desktop runs: its own start is not the app's."""

    def __enter__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1200x24", "-nolisten",
                                      "tcp"], pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *_):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait()


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--runs", type=int, default=9)
    p.add_argument("--build", default="build")
    p.add_argument("--json")
    p.add_argument("--only", choices=["desktop", "runner"])
    a = p.parse_args()
    app = os.path.abspath(os.path.join(a.build, "hosts/desktop/lumivale"))
    sim = os.path.abspath(os.path.join(a.build, "tools/sim/lumivale-sim"))
    work = tempfile.mkdtemp(prefix="lumivale-launch-")
    env = dict(os.environ, BRIO_FIRST_FRAME_CLOCK="1")
    env.pop("BRIO_RENDER_DRIVER", None)
    results = []
    try:
        if a.only in (None, "desktop") and shutil.which("Xvfb"):
            with VirtualDisplay() as x:
                denv = dict(env, DISPLAY=x.display)
                kept = os.path.join(work, "kept")
                # The folder a first launch leaves (store and settings), made by an ordinary run.
                subprocess.run([app, "--frames", "30", "--data", kept], env=dict(denv, BRIO_FIRST_FRAME_CLOCK=""),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
                fresh = lambda i: os.path.join(work, f"fresh{i}")
                results.append(measure("desktop app in Xvfb (OpenGL), fresh install", lambda i: [app, "--data", fresh(i)], denv, a.runs))
                results.append(measure("desktop app in Xvfb (OpenGL), existing data folder", lambda _: [app, "--data", kept], denv,
                                       a.runs))
        if a.only in (None, "runner"):
            fresh_scn = os.path.join(work, "fresh.scn")
            with open(fresh_scn, "w") as f:
                f.write("launch\nframes 1\n")
            kept = os.path.join(work, "sim-kept")
            prepare_scn = os.path.join(work, "prepare.scn")
            with open(prepare_scn, "w") as f:
                f.write(f"persist {kept}\nlaunch\nframes 30\n")
            kept_scn = os.path.join(work, "kept.scn")
            with open(kept_scn, "w") as f:
                f.write(f"persist {kept}\nlaunch\nframes 1\n")
            subprocess.run([sim, "--allow-paths", prepare_scn], env=dict(env, BRIO_FIRST_FRAME_CLOCK=""),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            results.append(measure("runner headless, fresh install", lambda _: [sim, fresh_scn], env, a.runs))
            results.append(measure("runner headless, existing data folder",
                                   lambda _: [sim, "--allow-paths", kept_scn], env, a.runs))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for r in results:
        print(f"launch {r['case']}: median_ms={r['median_ms']:.1f} min_ms={r['min_ms']:.1f} "
              f"max_ms={r['max_ms']:.1f} runs={r['runs']}")
    if a.json:
        with open(a.json, "w") as f:
            json.dump(results, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
