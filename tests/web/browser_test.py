#!/usr/bin/env python3
"""The web page in a real browser: headless Chromium (Debian's package) driven through its
remote-debugging protocol over a pipe, with nothing but the standard library.

It serves build-web/ on 127.0.0.1 and plays the page twice. As a desktop browser: menu -> level map
-> level 1 -> level 2 with the mouse and a finger, the back key, the exit dialog and the share
download, a lock opened with the page's rewarded video and still open after a reload, and again
after a reload without the network (the service worker serves the page), read back from IndexedDB
itself. As a phone (device emulation: a 390x844 viewport at device scale 3, touch only, then turned
sideways): levels 1 and 2 played by touch events, the canvas in the phone window's shape, circles
round, and the picture checked as well as the state (pixels of the screenshot where the game must
have drawn). A third, fresh profile loads the page over a throttled connection. It writes a
screenshot of each screen and the measurements (load to first frame, frame times, download size
as served compressed) into --shots, and ends with "N passed, N failed".
"""

import argparse
import base64
import gzip
import http.server
import importlib.machinery
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import types
import zlib

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "web-serve")


class Browser:
    """One headless Chromium; messages are JSON, each ended by a NUL byte, on fds 3 (in) and 4 (out)."""

    def __init__(self, chromium, profile, downloads):
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()

        def wire():
            a, b = os.dup(to_child_r), os.dup(from_child_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        args = [chromium, "--headless=new", "--remote-debugging-pipe", "--no-sandbox",
                "--no-first-run", "--no-default-browser-check", "--user-data-dir=" + profile,
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                "--autoplay-policy=no-user-gesture-required", "--window-size=800,1100",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "about:blank"]
        self.proc = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=wire,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child_r)
        os.close(from_child_w)
        self._next = 0
        self._answers = {}
        self._cv = threading.Condition()
        self.console = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Browser.setDownloadBehavior", session=False, behavior="allow", downloadPath=downloads)

    def _read(self):
        buf = b""
        while True:
            chunk = os.read(self._from_child, 1 << 16)
            if not chunk:
                break
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                if "id" in msg:
                    with self._cv:
                        self._answers[msg["id"]] = msg
                        self._cv.notify_all()
                elif msg.get("method") == "Runtime.consoleAPICalled":
                    p = msg["params"]
                    self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in p["args"]))
                elif msg.get("method") == "Runtime.exceptionThrown":
                    d = msg["params"]["exceptionDetails"]
                    self.console.append("exception: " + str(d.get("exception", {}).get("description", d.get("text"))))

    def call(self, method, session=True, timeout=30, **params):
        self._next += 1
        mid = self._next
        msg = {"id": mid, "method": method, "params": params}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self._to_child, json.dumps(msg).encode() + b"\0")
        end = time.monotonic() + timeout
        with self._cv:
            while mid not in self._answers:
                left = end - time.monotonic()
                if left <= 0:
                    raise TimeoutError(method)
                self._cv.wait(left)
            answer = self._answers.pop(mid)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def js(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('exception', {}).get('description')}")
        return r["result"].get("value")

    def close(self):
        try:
            self.call("Browser.close", session=False, timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Page:
    """The game's page: its state, its nodes on screen, taps by mouse and by finger."""

    def __init__(self, browser):
        self.b = browser

    def wait(self, expression, timeout=20, what=None):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                if self.b.js(expression):
                    return True
            except RuntimeError:
                pass
            time.sleep(0.05)
        return False

    def reload(self, hard=True):
        """Reloads and returns once the old page is gone (the new one may still be loading). A hard
        reload passes by the browser's caches and the service worker."""
        self.b.js("window.lumivaleOldPage = true; 0")
        self.b.call("Page.reload", ignoreCache=hard)
        self.wait("!window.lumivaleOldPage", timeout=30)

    def state(self):
        return json.loads(self.b.js("Module.ccall('lumivale_web_state', 'string', [], [])"))

    def node(self, name):
        return json.loads(self.b.js(f"Module.ccall('lumivale_web_node', 'string', ['string'], [{json.dumps(name)}])"))

    def stored(self, key):
        return self.b.js(f"Module.ccall('lumivale_web_stored_bool', 'number', ['string'], [{json.dumps(key)}])")

    def on_page(self, name):
        """The node's centre in page pixels."""
        n = self.node(name)
        if n is None:
            return None
        return self.canvas_to_page(n["x"], n["y"])

    def screen_ready(self, scene, timeout=20):
        """The screen runs, takes touches, and no host overlay covers it."""
        return self.wait("(() => { const s = JSON.parse(Module.ccall('lumivale_web_state', 'string', [], []));"
                         f" return s.scene === {json.dumps(scene)} && s.touch && !lumivaleHost.modal(); }})()",
                         timeout)

    def click(self, x, y):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.b.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def touch(self, x, y):
        self.b.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.b.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def canvas_to_page(self, x, y):
        r = self.b.js("(() => { const c = Module.canvas, r = c.getBoundingClientRect();"
                      " return [r.left, r.top, r.width / c.width, r.height / c.height]; })()")
        return r[0] + x * r[2], r[1] + y * r[3]

    def drag(self, name, to_canvas, steps=15):
        """A finger from the node's centre to a point of the canvas, in small moves a frame apart."""
        start = self.on_page(name)
        if start is None:
            return False
        end = self.canvas_to_page(*to_canvas)
        self.b.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": start[0], "y": start[1]}])
        for i in range(1, steps + 1):
            t = i / steps
            x, y = start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t
            self.b.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y}])
            time.sleep(0.02)
        self.b.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        return True

    def tap(self, name, finger=False):
        p = self.on_page(name)
        if p is None:
            return False
        (self.touch if finger else self.click)(*p)
        return True

    def key(self, key, code, keycode):
        for kind in ("keyDown", "keyUp"):
            self.b.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=keycode,
                        nativeVirtualKeyCode=keycode)

    def shot(self, path):
        data = self.b.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


def decode_png(data):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit, non-interlaced RGB or RGBA PNG, as
    the browser's screenshots are."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big"), body[8], body[9]
            assert depth == 8 and colour in (2, 6) and body[12] == 0, "an unusual PNG"
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


class Picture:
    """The page as the browser shows it, in CSS pixels (the screenshot is scaled to them)."""

    def __init__(self, page):
        self.page = page
        metrics = page.b.call("Page.getLayoutMetrics")["cssVisualViewport"]
        shot = page.b.call("Page.captureScreenshot", format="png",
                           clip={"x": 0, "y": 0, "width": metrics["clientWidth"],
                                 "height": metrics["clientHeight"], "scale": 1})["data"]
        self.png = base64.b64decode(shot)
        self.w, self.h, self.rows = decode_png(self.png)
        self.k = self.w / metrics["clientWidth"]  # device pixels a CSS pixel

    def at(self, x, y):
        """The colour at a point of the page in CSS pixels."""
        return self.rows[min(self.h - 1, max(0, int(y * self.k)))][min(self.w - 1, max(0, int(x * self.k)))]

    def colours(self, left, top, w, h, n=40):
        """The distinct colours on an n x n grid over a box: a drawn picture has many, a blank one few."""
        return {self.at(left + w * (i + 0.5) / n, top + h * (j + 0.5) / n) for i in range(n) for j in range(n)}

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.png)


def canvas_box(page):
    """The canvas on the page: left, top, width and height in CSS pixels, and the viewport's size."""
    return page.b.js("(() => { const r = Module.canvas.getBoundingClientRect();"
                     " return [r.left, r.top, r.width, r.height, innerWidth, innerHeight]; })()")


def check_shape(page, r, what, tall):
    """The canvas has the phone window's shape, as large as the viewport allows, centred with bars,
    and the Play button is as wide as it is tall on the page."""
    left, top, w, h, vw, vh = canvas_box(page)
    want = 3 / 5 if tall else 5 / 3
    fills = abs(w - vw) <= 1 or abs(h - vh) <= 1
    centred = abs(left - (vw - w - left)) <= 1.5 and abs(top - (vh - h - top)) <= 1.5
    r.check(abs(w / h - want) < 0.01 and fills and centred and w <= vw + 0.5 and h <= vh + 0.5,
            f"{what}: the canvas is {'3:5' if tall else '5:3'}, as large as the window allows, centred",
            f"{w:.1f}x{h:.1f} at {left:.1f},{top:.1f} in {vw}x{vh}")


def play_round(page):
    """The Play button's width over its height on the page (1 when circles are round)."""
    n = page.node("playButton")
    c = page.b.js("[Module.canvas.getBoundingClientRect().width / Module.canvas.width,"
                  " Module.canvas.getBoundingClientRect().height / Module.canvas.height]")
    if not n or not n.get("h"):
        return 0
    return (n["w"] * c[0]) / (n["h"] * c[1])


# The page's files; those before the first frame, and of them the first art package.
PAGE_FILES = ("index.html", "index.js", "index.wasm", "art-first.js", "art-first.data", "art-rest.js",
              "art-rest.data")
FIRST_FRAME_FILES = PAGE_FILES[:5]
FIRST_PACKAGE_FILES = ("art-first.js", "art-first.data")


def served_size(folder, files=PAGE_FILES):
    """The files as a server that compresses sends them (gzip -9)."""
    total = 0
    for f in files:
        with open(os.path.join(folder, f), "rb") as fh:
            total += len(gzip.compress(fh.read(), 9))
    return total


def stored_in_indexeddb(browser, key):
    """The store file as IndexedDB holds it (not the game's copy in memory): the key's value, or None."""
    text = browser.js("""new Promise((done) => {
        const open = indexedDB.open('/data');
        open.onerror = () => done('');
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('FILE_DATA')) { done(''); return; }
          const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/lumivale.store');
          get.onsuccess = () => done(get.result && get.result.contents ?
                                     new TextDecoder().decode(get.result.contents) : '');
          get.onerror = () => done('');
        };
      })""")
    for line in (text or "").splitlines():
        words = line.split()
        if len(words) == 4 and words[1] == key:
            return words[2]
    return None


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
            print(f"ok    {what}")
        else:
            self.failed += 1
            print(f"FAIL  {what}" + (f" -- {detail}" if detail else ""))
        sys.stdout.flush()
        return ok


TOAST_TEXT = "document.getElementById('toast').textContent"


def go_to_steamer(page):
    """From the menu to the face spa (card 7 of the level map) and its panel's third page."""
    if not page.screen_ready("MainScreen"):
        return False
    page.wait("false", timeout=2.2)  # the Play button's entrance
    page.tap("playButton")
    if not page.screen_ready("LevelScreen"):
        return False
    for _ in range(6):
        page.wait("false", timeout=0.2)
        page.tap("nextArrow")
        page.wait("false", timeout=1.0)  # the arrows rest a second after each page
    page.tap("levelCards[6]")
    if not page.screen_ready("SpaView", timeout=30):
        return False
    for _ in range(2):
        page.tap("panelRightArrow")
        page.wait("false", timeout=1.1)
    return page.wait("JSON.parse(Module.ccall('lumivale_web_state','string',[],[])).scene === 'SpaView'", timeout=1)


def serve(folder):
    """The page as scripts/web --serve sends it (its own handler: precompressed gzip beside each
    file), on a port of its own, so that the sizes and times measured are those of the page as
    deployed."""
    loader = importlib.machinery.SourceFileLoader("web_serve", SERVER)
    web_serve = types.ModuleType(loader.name)
    loader.exec_module(web_serve)

    class Quiet(web_serve.make_handler(folder)):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Session:
    """One browser on a fresh profile and the page served for it; close() ends both and, after a
    failure, prints the last lines of the browser's console."""

    def __init__(self, args):
        self.server = serve(args.page)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/index.html"
        self.profile = tempfile.mkdtemp(prefix="lumivale-chromium-")
        self.downloads = tempfile.mkdtemp(prefix="lumivale-downloads-")
        self.browser = Browser(args.chromium, self.profile, self.downloads)
        self.page = Page(self.browser)

    def close(self, r, console_lines=25):
        if r.failed:
            print("browser console (last lines):")
            for line in self.browser.console[-console_lines:]:
                print("  " + line[:300])
        self.browser.close()
        self.server.shutdown()
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.downloads, ignore_errors=True)


def run(args, r):
    os.makedirs(args.shots, exist_ok=True)
    shot = lambda name: page.shot(os.path.join(args.shots, name))
    session = Session(args)
    url = session.url + "?video-length=2&ad-length=1.5"
    browser, page, downloads = session.browser, session.page, session.downloads
    measured = {}
    try:
        browser.call("Page.navigate", url=url)
        started = page.wait("window.lumivaleStats && lumivaleStats.firstFrameMs > 0", timeout=60)
        r.check(started, "the page loads and draws its first frame")
        if not started:
            return
        measured["first_frame_ms"] = browser.js("lumivaleStats.firstFrameMs")
        counted = browser.js("lumivaleLoaded")
        sizes = [os.path.getsize(os.path.join(args.page, f)) for f in ("index.wasm", "art-first.data")]
        r.check([counted["wasm"], counted["data"]] == [[sizes[0]] * 2, [sizes[1]] * 2],
                "the progress bar counted the whole wasm file and the first art package", json.dumps(counted))
        measured["load_event_ms"] = browser.js("performance.getEntriesByType('navigation')[0].loadEventEnd")
        shot("web_loading.png")

        # The menu, with the mouse, once the second art package is in.
        if not r.check(page.screen_ready("MainScreen"), "the main menu appears", json.dumps(page.state())):
            return
        rest = os.path.getsize(os.path.join(args.page, "art-rest.data"))
        r.check(browser.js("lumivaleLoaded.rest") == [rest, rest], "the second art package came whole",
                json.dumps(browser.js("lumivaleLoaded")))
        page.wait("false", timeout=2.2)  # the Play button's entrance settles
        shot("web_main_menu.png")
        check_shape(page, r, "a desktop browser", tall=True)
        ratio = play_round(page)
        r.check(abs(ratio - 1) < 0.04, "circles are round: the Play button is as wide as it is tall", f"{ratio:.3f}")
        r.check(page.wait("!document.getElementById('banner').classList.contains('hidden')", timeout=5),
                "the banner shows in the black band")
        r.check(page.stored("isFirstLoad") == 1 and page.stored("HandSpa_1") == 1,
                "a fresh profile is a first launch: the locks are seeded")
        r.check(browser.js("document.fonts.check('16px Lumivale')"), "the page writes in the game's typeface")
        audio = browser.js("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")
        r.check(audio == "running", "the page's sound device runs", audio)
        page.tap("playButton")
        r.check(page.screen_ready("LevelScreen"), "Play leads to the level map", json.dumps(page.state()))
        shot("web_level_map.png")

        # Card 1 with a finger: touches reach the game as the touch.
        page.tap("levelCards[0]", finger=True)
        r.check(page.screen_ready("SleepingView"), "a finger on card 1 starts level 1", json.dumps(page.state()))
        shot("web_level1_start.png")
        rang = page.wait("Module.ccall('lumivale_web_member','number',['string'],['clock']) === 1",
                         timeout=15)
        r.check(rang, "the alarm clock rings")
        page.tap("alarmClock")
        done = page.wait("JSON.parse(Module.ccall('lumivale_web_node','string',['string'],['nextButton'])).scaleX > 0.5",
                         timeout=20)
        r.check(done, "tapping the alarm clock completes level 1")
        shot("web_level1_done.png")
        page.tap("nextButton")
        r.check(page.screen_ready("BrushView"), "Next leads to level 2", json.dumps(page.state()))
        r.check(browser.js("lumivaleHost.calls.filter(c => c === 'ShowFullScreenAd').length") >= 1,
                "the way there showed the page's full-screen advertisement")
        page.wait("false", timeout=0.5)
        shot("web_level2.png")
        # A finger drags the toothpaste onto its holder (it is placed once it covers it; the
        # tool rides above the finger, so the finger stops below the holder).
        holder = page.node("toolTargets[1]")
        page.drag("panelItems[1]", (holder["x"], holder["y"] + 80))
        placed = page.wait("Module.ccall('lumivale_web_member','number',['string'],['toothpastePlaced']) === 1",
                           timeout=3)
        r.check(placed, "a finger drags the toothpaste onto its holder", json.dumps(page.node("useItems[1]")))
        shot("web_level2_paste_placed.png")

        # Frame times while level 2 runs: the work of each animation frame and the time between frames.
        browser.js("lumivaleStats.work.length = 0; lumivaleStats.intervals.length = 0; 0")
        page.wait("false", timeout=3)
        work = browser.js("lumivaleStats.work.slice()")
        gaps = browser.js("lumivaleStats.intervals.slice()")
        if work and gaps:
            work.sort()
            measured["frame_work_ms_median"] = statistics.median(work)
            measured["frame_work_ms_p95"] = work[int(len(work) * 0.95) - 1]
            measured["frame_interval_ms_mean"] = statistics.fmean(gaps)
            measured["frame_interval_ms_median"] = statistics.median(gaps)
            measured["frames_measured"] = len(work)
        r.check(bool(work) and len(gaps) > 30, "the game runs from the animation frame", f"{len(work or [])} frames")

        # The tab hidden and shown again: the game goes to the background and comes back.
        hide = ("Object.defineProperty(document, 'hidden', {configurable: true, get: () => %s});"
                " document.dispatchEvent(new Event('visibilitychange')); 0")
        browser.js(hide % "true")
        paused = page.state()["paused"]
        browser.js(hide % "false")
        r.check(paused and not page.state()["paused"], "a hidden tab pauses the game and showing it resumes")

        # The back key: Escape in a level, the browser's back button on the level map.
        page.key("Escape", "Escape", 27)
        r.check(page.screen_ready("LevelScreen"), "Escape in a level leads to the level map", json.dumps(page.state()))
        browser.js("history.back(); 0")
        r.check(page.screen_ready("MainScreen"), "the browser's back button leads from the map to the menu",
                json.dumps(page.state()))

        # The share, offered as a download.
        page.wait("false", timeout=2.2)
        page.tap("shareButton")
        path = os.path.join(downloads, "imageNameToSave.png")
        head = b""
        if page.wait("lumivaleHost.downloads.length === 1", timeout=10):
            end = time.monotonic() + 10
            while len(head) < 24 and time.monotonic() < end:
                time.sleep(0.1)
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        head = f.read(24)
        size = (int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")) if len(head) == 24 else None
        r.check(head[:8] == b"\x89PNG\r\n\x1a\n" and size == (768, 1024),
                "Share downloads the menu as a 768x1024 PNG", f"size {size}")
        if size:
            shutil.copy(path, os.path.join(args.shots, "web_shared.png"))
        toast = browser.js("document.getElementById('toast').textContent")
        r.check(toast == "Picture saved as imageNameToSave.png", "a toast says so", toast)

        # The exit dialog on the menu's back key: No keeps the game, Yes ends it. The menu is
        # blocked for a second after a side button.
        page.wait("false", timeout=1.2)
        page.screen_ready("MainScreen")
        page.key("Escape", "Escape", 27)
        shown = page.wait("lumivaleHost.dialog", timeout=5)
        r.check(shown, "the back key on the menu shows the exit dialog")
        shot("web_exit_dialog.png")
        browser.js("document.getElementById('no').click(); 0")
        r.check(page.screen_ready("MainScreen", timeout=5), "No closes the dialog and the menu goes on")

        # A lock opened with the page's rewarded video: the face spa's steamer (lock 1).
        r.check(go_to_steamer(page), "the level map's seventh card leads to the face spa, its steamer on show",
                json.dumps(page.state()))
        shot("web_face_spa_locked.png")
        badge = page.node("toolLocks[1]")
        r.check(page.stored("SpaView_1") == 1 and badge is not None and badge["visible"],
                "the steamer is locked and carries the video badge", json.dumps(badge))
        # A video closed with its cross before the end earns nothing, and the player is told why:
        # the click goes to the cross, never to the banner in the band under it.
        page.tap("panelItems[6]")
        showing = page.wait("lumivaleHost.video.showing", timeout=15)
        cross = browser.js("(() => { const b = document.getElementById('videoClose').getBoundingClientRect();"
                           " return [b.left + b.width / 2, b.top + b.height / 2]; })()")
        page.click(cross[0], cross[1])
        told = page.wait(TOAST_TEXT + ".indexOf('closed early') >= 0", timeout=3)
        r.check(showing and page.wait("!lumivaleHost.video.showing", timeout=3) and told and
                page.screen_ready("SpaView") and page.wait("false", timeout=0.5) is False and
                page.stored("SpaView_1") == 1,
                "the video's cross closes it early: the steamer stays locked and a toast says why",
                f"SpaView_1 = {page.stored('SpaView_1')}, toast: {browser.js(TOAST_TEXT)}")
        page.wait("lumivaleStoreIdle()", timeout=10)
        syncs = browser.js("lumivaleStoreSyncs()")
        page.tap("panelItems[6]")
        playing = page.wait("lumivaleHost.video.showing", timeout=15)
        r.check(playing, "a tap on the locked steamer plays the rewarded video")
        page.wait("false", timeout=0.6)
        shot("web_rewarded_video.png")
        label = browser.js("document.getElementById('videoLabel').textContent")
        r.check(label.startswith("Reward in "), "the video counts down", label)
        unlocked = page.wait("Module.ccall('lumivale_web_stored_bool','number',['string'],['SpaView_1']) === 0",
                             timeout=15)
        r.check(unlocked, "the watched video frees the steamer", f"SpaView_1 = {page.stored('SpaView_1')}")
        r.check(page.wait(f"lumivaleStoreIdle() && lumivaleStoreSyncs() > {syncs}", timeout=10),
                "the store is copied to IndexedDB after the flush", f"{browser.js('lumivaleStoreSyncs()')} copies")
        page.screen_ready("SpaView")
        badge = page.node("toolLocks[1]")
        r.check(badge is not None and badge["opacity"] == 0, "the badge is gone", json.dumps(badge))

        # A reload: a new start of the game, which reads the store back from IndexedDB.
        page.reload()
        r.check(page.wait("window.lumivaleStats && lumivaleStats.firstFrameMs > 0", timeout=60) and
                page.screen_ready("MainScreen"), "the reloaded page starts again at the menu")
        measured["reload_first_frame_ms"] = browser.js("lumivaleStats.firstFrameMs")
        r.check(page.stored("SpaView_1") == 0 and page.stored("SpaView_2") == 1,
                "after the reload the opened lock is still open, the other still locked",
                f"SpaView_1 = {page.stored('SpaView_1')}, SpaView_2 = {page.stored('SpaView_2')}")
        r.check(stored_in_indexeddb(browser, "SpaView_1") == "0" and stored_in_indexeddb(browser, "SpaView_2") == "1",
                "IndexedDB itself holds the opened lock",
                f"SpaView_1 = {stored_in_indexeddb(browser, 'SpaView_1')}")
        go_to_steamer(page)
        badge = page.node("toolLocks[1]")
        r.check(badge is not None and not badge["visible"], "and the steamer shows no badge", json.dumps(badge))
        shot("web_face_spa_after_reload.png")

        # Without the network: the service worker has the page and its data.
        cached = page.wait("navigator.serviceWorker.getRegistration().then(g => !!(g && g.active))", timeout=30)
        cached = cached and page.wait("caches.keys().then(k => k.some(n => n.startsWith('lumivale-')))", timeout=30)
        r.check(cached, "the service worker holds the page for a visit without the network",
                browser.js("JSON.stringify(lumivaleWorker)"))
        browser.call("Network.enable")
        browser.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                     uploadThroughput=-1)
        page.reload(hard=False)
        offline = page.wait("window.lumivaleStats && lumivaleStats.firstFrameMs > 0", timeout=60) and \
            page.screen_ready("MainScreen")
        measured["offline_first_frame_ms"] = browser.js("window.lumivaleStats ? lumivaleStats.firstFrameMs : 0")
        r.check(offline and page.stored("SpaView_1") == 0,
                "offline, the page starts again from the service worker, the lock still open",
                json.dumps(page.state()) if offline else "no first frame")
        browser.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                     uploadThroughput=-1)

        # Yes in the exit dialog ends the game; the page says so.
        page.reload()
        page.wait("window.lumivaleStats && lumivaleStats.firstFrameMs > 0", timeout=60)
        page.screen_ready("MainScreen")
        page.key("Escape", "Escape", 27)
        page.wait("lumivaleHost.dialog", timeout=5)
        browser.js("document.getElementById('yes').click(); 0")
        closed = page.wait("!document.getElementById('closed').classList.contains('hidden')", timeout=5)
        r.check(closed, "Yes in the exit dialog ends the game")
    finally:
        measured["download_bytes"] = sum(os.path.getsize(os.path.join(args.page, f)) for f in PAGE_FILES)
        measured["download_bytes_gzip"] = served_size(args.page)
        measured["first_frame_bytes_gzip"] = served_size(args.page, FIRST_FRAME_FILES)
        measured["first_package_bytes_gzip"] = served_size(args.page, FIRST_PACKAGE_FILES)
        with open(os.path.join(args.shots, "measurements.json"), "w") as f:
            json.dump(measured, f, indent=2)
        print("measured: " + json.dumps(measured))
        session.close(r)


def run_phone(args, r):
    """The page on an emulated phone: touch only, upright then sideways, levels 1 and 2 by finger."""
    os.makedirs(args.shots, exist_ok=True)
    session = Session(args)
    url = session.url + "?ad-length=1"
    browser, page = session.browser, session.page
    finger = lambda name: page.tap(name, finger=True)

    def phone(width, height, angle):
        browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=3,
                     mobile=True, screenOrientation={"type": "portraitPrimary" if angle == 0 else "landscapePrimary",
                                                     "angle": angle})

    try:
        phone(390, 844, 0)
        browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        browser.call("Page.navigate", url=url)
        if not r.check(page.wait("window.lumivaleStats && lumivaleStats.firstFrameMs > 0", timeout=60) and
                       page.screen_ready("MainScreen"), "phone: the page starts at the menu"):
            return
        page.wait("false", timeout=2.2)
        check_shape(page, r, "phone upright", tall=True)
        ratio = play_round(page)
        r.check(abs(ratio - 1) < 0.04, "phone: the Play button is round", f"{ratio:.3f}")
        pic = Picture(page)
        pic.save(os.path.join(args.shots, "phone_main_menu.png"))
        left, top, w, h, vw, vh = canvas_box(page)
        play = page.on_page("playButton")
        bar = pic.at(vw / 2, top / 2) if top >= 4 else pic.at(left / 2, vh / 2)
        inside = pic.colours(left, top, w, h)
        # The game drew: its picture varies where the menu stands, Play is not the page's black,
        # and the bars around the canvas are black.
        r.check(len(inside) > 100 and max(pic.at(*play)) > 80 and max(bar) < 16,
                "phone: the menu is drawn (many colours in the picture, Play lit, black bars)",
                f"{len(inside)} colours, Play {pic.at(*play)}, bar {bar}")
        on_canvas = browser.js("document.elementFromPoint(innerWidth / 2, innerHeight / 2) === Module.canvas")
        r.check(on_canvas and browser.js("getComputedStyle(document.body).touchAction") == "none" and
                browser.js("getComputedStyle(document.body).overscrollBehaviorY") == "none",
                "phone: the finger belongs to the game (no scrolling, zooming or pull to refresh)")
        r.check(browser.js("!document.getElementById('fullscreen').classList.contains('hidden')"),
                "phone: the page offers a full-screen button")
        r.check(browser.js("document.querySelector('link[rel=manifest]') !== null") and
                json.loads(open(os.path.join(args.page, "manifest.webmanifest")).read())["display"] == "standalone",
                "phone: the page is installable (a manifest, standalone)")

        finger("playButton")
        r.check(page.screen_ready("LevelScreen"), "phone: a finger on Play opens the level map", json.dumps(page.state()))
        # Two fingers: the second is ignored while the first is down.
        card = page.on_page("levelCards[0]")
        browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": card[0], "y": card[1], "id": 0}])
        browser.call("Input.dispatchTouchEvent", type="touchStart",
                     touchPoints=[{"x": card[0], "y": card[1], "id": 0}, {"x": 20, "y": 20, "id": 1}])
        browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[{"x": card[0], "y": card[1], "id": 0}])
        browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        r.check(page.screen_ready("SleepingView"), "phone: a finger on card 1 starts level 1 (a second finger ignored)",
                json.dumps(page.state()))
        page.wait("false", timeout=0.5)
        pic = Picture(page)
        pic.save(os.path.join(args.shots, "phone_level1.png"))
        left, top, w, h, vw, vh = canvas_box(page)
        drawn = len(pic.colours(left, top, w, h))
        r.check(drawn > 40, "phone: level 1 is drawn", f"{drawn} colours")
        rang = page.wait("Module.ccall('lumivale_web_member','number',['string'],['clock']) === 1",
                         timeout=15)
        finger("alarmClock")
        done = page.wait("JSON.parse(Module.ccall('lumivale_web_node','string',['string'],['nextButton'])).scaleX > 0.5",
                         timeout=20)
        r.check(rang and done, "phone: a finger on the ringing clock completes level 1")
        finger("nextButton")
        r.check(page.screen_ready("BrushView", timeout=30), "phone: Next by finger leads to level 2", json.dumps(page.state()))
        page.wait("false", timeout=0.5)
        holder = page.node("toolTargets[1]")
        page.drag("panelItems[1]", (holder["x"], holder["y"] + 80))
        placed = page.wait("Module.ccall('lumivale_web_member','number',['string'],['toothpastePlaced']) === 1",
                           timeout=3)
        r.check(placed, "phone: a finger drags the toothpaste onto its holder", json.dumps(page.node("useItems[1]")))

        # Turned sideways: the page fits the same upright game into the wide window, with bars.
        phone(844, 390, 90)
        page.wait("false", timeout=0.5)
        check_shape(page, r, "phone turned sideways", tall=True)
        pic = Picture(page)
        pic.save(os.path.join(args.shots, "phone_level2_sideways.png"))
        left, top, w, h, vw, vh = canvas_box(page)
        drawn = len(pic.colours(left, top, w, h))
        r.check(drawn > 40 and max(pic.at(left / 2, vh / 2)) < 16,
                "phone turned sideways: level 2 is drawn between black bars", f"{drawn} colours")
        # A game that lies sideways itself, on the phone held sideways.
        browser.call("Page.navigate", url=url + "&landscape")
        page.wait("!window.lumivaleStats || lumivaleStats.firstFrameMs === 0", timeout=10)
        if page.wait("window.lumivaleStats && lumivaleStats.firstFrameMs > 0", timeout=60) and \
                page.screen_ready("MainScreen"):
            page.wait("false", timeout=2.2)
            check_shape(page, r, "phone sideways, the game lying", tall=False)
            ratio = play_round(page)
            r.check(abs(ratio - 1) < 0.04, "phone sideways: the Play button is round", f"{ratio:.3f}")
            Picture(page).save(os.path.join(args.shots, "phone_landscape_menu.png"))
        else:
            r.check(False, "phone sideways: the lying game starts at the menu")
    finally:
        session.close(r, 15)


def throttled_visit(args, r):
    """One first visit over a 10 Mbit/s connection as Chromium emulates it: the first frame's time,
    the menu's, and the page's timeline up to it; the loading screen must stay until the second
    art package is in. None when the page did not start."""
    session = Session(args)
    browser, page = session.browser, session.page
    try:
        browser.call("Network.enable")
        browser.call("Network.emulateNetworkConditions", offline=False, latency=20,
                     downloadThroughput=10e6 / 8, uploadThroughput=5e6 / 8)
        browser.call("Page.navigate", url=session.url)
        started = page.wait("window.lumivaleStats && lumivaleStats.firstFrameMs > 0", timeout=90)
        if not r.check(started, "a first visit over 10 Mbit/s draws its first frame"):
            return None
        first = browser.js("lumivaleStats.firstFrameMs")
        left_loading = None  # page time of the first look at a screen other than the loading screen
        end = time.monotonic() + 60
        while time.monotonic() < end:
            if page.state()["scene"] != "LoadingScreen":
                left_loading = browser.js("performance.now()")
                break
            time.sleep(0.05)
        marks = {m[0]: round(m[1]) for m in browser.js(
            "performance.getEntriesByType('mark').map(m => [m.name.replace('lumivale-', ''), m.startTime])")}
        rest_in = marks.get("art-rest-in")
        r.check(left_loading is not None and rest_in is not None and rest_in < left_loading and
                page.screen_ready("MainScreen", timeout=5),
                "over 10 Mbit/s the loading screen stays until the second art package is in, then the menu",
                f"second package in at {rest_in} ms, another screen seen at {left_loading} ms")
        return {"first_frame_ms": first, "menu_ms": left_loading, "timeline_ms": marks}
    finally:
        session.close(r)


def run_throttled(args, r):
    """Two first visits over 10 Mbit/s, each on a fresh profile; the better one is the figure (the
    machine is shared, and the worse one says more about it than about the page)."""
    visits = [v for v in (throttled_visit(args, r) for _ in range(2)) if v]
    if not visits:
        return
    best = min(visits, key=lambda v: v["first_frame_ms"])
    path = os.path.join(args.shots, "measurements.json")
    measured = json.load(open(path)) if os.path.exists(path) else {}
    measured["throttled_first_frame_ms"] = best["first_frame_ms"]
    measured["throttled_first_frame_ms_all"] = [v["first_frame_ms"] for v in visits]
    measured["throttled_menu_ms"] = best["menu_ms"]
    measured["throttled_timeline_ms"] = best["timeline_ms"]
    with open(path, "w") as f:
        json.dump(measured, f, indent=2)
    print(f"measured: throttled first frame {[round(v['first_frame_ms']) for v in visits]} ms, the menu at "
          f"{best['menu_ms']} ms; timeline {json.dumps(best['timeline_ms'])}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", required=True, help="the built page (build-web)")
    ap.add_argument("--shots", required=True, help="where screenshots and measurements go")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    args = ap.parse_args()
    if not os.path.exists(os.path.join(args.page, "index.html")):
        print(f"no page in {args.page}: run scripts/web first")
        print("0 passed, 1 failed")
        return 1
    r = Results()
    for name, one in (("desktop browser", run), ("phone", run_phone), ("throttled first visit", run_throttled)):
        print(f"-- {name}")
        try:
            one(args, r)
        except Exception as e:  # a broken browser or page is a failure, not a crash of the test
            r.check(False, f"the {name} run goes to its end", repr(e))
    print(f"{r.passed} passed, {r.failed} failed")
    return 0 if r.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
