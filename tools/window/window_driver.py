"""The desktop app playing a scenario in a real window: the runner first writes down every touch
and back key of the file as the window would get it (window pixels, the frame it comes before),
then the app plays the file in a window of its own under the current display (Xvfb), with a host
whose advertisements and videos answer as the file's scripted host does, and the mouse events
given through the X test extension (as xdotool gives them) at the frames the runner saw them, on
the game's clock. Used by scripts/window-gallery (pictures) and tools/bench/window_day.py (memory
and frame times). Needs xdotool and the X libraries."""
import ctypes
import os
import subprocess
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
SCENARIOS = os.path.join(ROOT, "tests", "scenarios")
APP = os.path.join(ROOT, "build", "hosts", "desktop", "lumivale")
SIM = os.path.join(ROOT, "build", "tools", "sim", "lumivale-sim")
FRAME = 1.0 / 60


class Mouse:
    """The mouse moved and pressed through the X server's test extension, as xdotool does it, but
    from this process: a drag's moves then come one a frame, as the runner gives them, where a new
    xdotool for each would fall behind. Points are the window's pixels."""

    def __init__(self, wid):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
                             text=True).stdout
        pos = dict(line.split("=", 1) for line in geo.split() if "=" in line)
        self.left, self.top = int(pos.get("X", 0)), int(pos.get("Y", 0))

    def event(self, kind, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, self.left + x, self.top + y, 0)
        if kind in ("down", "up", "cancel"):
            self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if kind == "down" else 0, 0)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def app_options(text):
    """The app's options that make its window and host behave as the file's set-up lines say."""
    opts = {"window": "768x1024", "seed": "1", "ad": ["--no-ad-fill"], "video": ["--no-video"], "length": None}
    for line in text.splitlines():
        w = line.split()
        if not w or w[0].startswith("#"):
            continue
        if w[0] == "window" and len(w) == 3:
            opts["window"] = "%sx%s" % (w[1], w[2])
        elif w[0] == "seed" and len(w) == 2:
            opts["seed"] = w[1]
        elif w[:2] == ["host", "interstitial"]:
            opts["ad"] = ["--ad-delay", w[3]] if w[2] == "after" else ["--no-ad-fill"]
        elif w[:2] == ["host", "rewarded"]:
            opts["video"] = ["--video-delay", w[3]] if w[2] == "after" else ["--no-video"]
        elif w[:3] == ["host", "video", "complete"]:
            opts["length"] = ["--video-length", w[3]]
        elif w[:3] == ["host", "video", "close"]:
            opts["length"] = ["--video-length", str(2 * float(w[3])), "--video-close-early"]
    out = ["--window", opts["window"], "--seed", opts["seed"], "--ad-length", "0", "--no-banner"]
    out += opts["ad"] + opts["video"] + (opts["length"] or [])
    return out


def trace_of(scenario, work):
    """The runner's input trace of the file: [(frame, words...)]. The file is run from the
    scenarios' folder, so a file elsewhere is named by its whole path."""
    trace = os.path.join(work, "input.trace")
    shots = os.path.join(work, "runner-shots")
    os.makedirs(shots, exist_ok=True)
    r = subprocess.run([SIM, "--shots", shots, "--trace-input", trace, os.path.relpath(scenario, SCENARIOS)],
                       cwd=SCENARIOS, capture_output=True, text=True, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    if r.returncode != 0:
        raise RuntimeError("the runner fails on %s:\n%s" % (scenario, r.stdout[-2000:]))
    events = []
    with open(trace) as f:
        for line in f:
            w = line.split()
            events.append((int(w[0]), w[1:]))
    return events


class WindowApp:
    """The app started on the file's set-up (with `extra` options after), its window found, and
    its clock followed: it prints each frame it has run (--frame-ticks); between two, the frame
    due now is guessed from the wall clock, never more than one ahead. Each other line it prints
    goes to `on_line` (from a thread of its own). With --stats among `extra`, the app also says
    each change of screen, which `play` can take its clock from (see there)."""

    def __init__(self, text, data, extra=(), on_line=None):
        cmd = [APP, "--data", data, "--frame-ticks"] + app_options(text) + list(extra)
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
        self.frame, self.at = 0, time.monotonic()
        self.scenes = []  # (screen, the app's frame it came in) as the app said them
        self.offset, self.synced = 0, 0  # the app's frames ahead of the runner's; scenes used
        self.reader = threading.Thread(target=self._read, args=(on_line,), daemon=True)
        self.reader.start()
        self.wid = ""
        # The app's own window (by its process, should two displays ever be one).
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and self.proc.poll() is None:
            found = subprocess.run(["xdotool", "search", "--pid", str(self.proc.pid), "--name", "^Lumivale$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                self.wid = found[0]
                break
            time.sleep(0.1)
        if not self.wid:
            self.proc.kill()
            raise RuntimeError("no window")
        self.mouse = Mouse(self.wid)

    def _read(self, on_line):
        for line in self.proc.stdout:
            if line.startswith("frame "):
                self.frame, self.at = int(line.split()[1]), time.monotonic()
                continue
            if line.startswith("scene "):
                self.scenes.append((line.split()[1], self.frame))
            if on_line:
                on_line(line)

    def now(self):
        return self.frame + min(1.0, (time.monotonic() - self.at) * 60)

    def running(self):
        return self.proc.poll() is None

    def sync(self, frame, scene, timeout=60):
        """The runner saw `scene` come at `frame`: the app's next change to that screen sets the
        clock the later events are given by. The host's advertisements and videos answer on the
        wall clock, so over many changes of screen the app drifts from the runner's frames."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.running():
            for i in range(self.synced, len(self.scenes)):
                if self.scenes[i][0] == scene:
                    self.synced = i + 1
                    self.offset = self.scenes[i][1] - frame
                    return True
            time.sleep(0.005)
        return False

    def play(self, timeline, on_mark=None):
        """Gives each (frame, words) of the timeline just before the frame the runner gave it to:
        the input trace's touches and back keys; ["sync", SCENE] is the runner's frame of a change
        of screen (see sync); anything else goes to on_mark(words)."""
        for frame, w in timeline:
            if w[0] == "sync":
                if not self.sync(frame, w[1]):
                    raise RuntimeError("the app never showed %s" % w[1])
                continue
            frame += self.offset
            while self.now() < frame - 0.5 and self.running():
                time.sleep(min(0.01, max(0.001, (frame - 0.5 - self.now()) * FRAME)))
            if w[0] in ("down", "move", "up", "cancel"):
                self.mouse.event(w[0], round(float(w[1])), round(float(w[2])))
            elif w[:2] == ["key", "back"]:
                subprocess.Popen(["xdotool", "key", "--window", self.wid, "Escape"]).wait()
            elif on_mark:
                on_mark(w)

    def finish(self, settle=0.5):
        """Closes the window as the player does (the app ends cleanly, printing what it prints at
        the end); its exit status."""
        time.sleep(settle)
        self.mouse.close()
        self.proc.terminate()
        code = self.proc.wait(timeout=20)
        self.reader.join(timeout=5)
        return code
