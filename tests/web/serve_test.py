#!/usr/bin/env python3
"""scripts/web-serve on a small page of its own: compressed files go out compressed with the right
headers when the browser takes gzip, as they are when it does not, the wasm file with its own
type, an ETag on each answer and 304 for the one the browser holds, the icon for /favicon.ico, and
nothing outside the folder."""
import gzip
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

from checks import check, finish

serve = sys.argv[1]


with tempfile.TemporaryDirectory() as root:
    page = os.path.join(root, "page")
    os.mkdir(page)
    files = {"index.html": b"<html>lumivale</html>" * 50, "index.wasm": b"\0asm" + bytes(4000),
             "index.js": b"var x = 1;\n" * 300, "favicon.png": b"\x89PNG\r\n\x1a\n"}
    for name, body in files.items():
        with open(os.path.join(page, name), "wb") as f:
            f.write(body)
        if name != "favicon.png":
            with open(os.path.join(page, name + ".gz"), "wb") as f:
                f.write(gzip.compress(body))
    with open(os.path.join(root, "secret"), "w") as f:
        f.write("outside")
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    sock.close()
    proc = subprocess.Popen([sys.executable, serve, page, str(port)], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    try:
        first = proc.stdout.readline().decode()
        check(first.startswith("Serving "), "first line: " + first)

        def get(path, gz=True, held=None):
            req = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path))
            if gz:
                req.add_header("Accept-Encoding", "gzip, br")
            if held:
                req.add_header("If-None-Match", held)
            for _ in range(50):
                try:
                    with urllib.request.urlopen(req, timeout=5) as r:
                        return r.status, dict(r.headers), r.read()
                except urllib.error.HTTPError as e:
                    return e.code, dict(e.headers), b""
                except OSError:
                    time.sleep(0.1)
            return 0, {}, b""

        for name, kind in (("index.wasm", "application/wasm"), ("index.js", "text/javascript"),
                           ("", "text/html")):
            status, headers, body = get("/" + name)
            check(status == 200, "/%s: status %d" % (name, status))
            check(headers.get("Content-Encoding") == "gzip", "/%s: not compressed: %s" % (name, headers))
            check(headers.get("Content-Type", "").startswith(kind), "/%s: type %s" % (name, headers.get("Content-Type")))
            check("Accept-Encoding" in headers.get("Vary", ""), "/%s: no Vary" % name)
            check(gzip.decompress(body) == files[name or "index.html"], "/%s: the body is not the file" % name)
            check(int(headers.get("Content-Length", -1)) == len(body), "/%s: length" % name)
        status, headers, body = get("/index.wasm", gz=False)
        check(status == 200 and "Content-Encoding" not in headers and body == files["index.wasm"],
              "without gzip the file goes as it is: %s" % headers)
        # A browser that holds the file (its ETag) is told so, without the body; a changed file is
        # sent again.
        status, headers, body = get("/index.wasm")
        tag = headers.get("ETag", "")
        check(tag and headers.get("Last-Modified"), "an ETag and Last-Modified: %s" % headers)
        status, headers, body = get("/index.wasm", held=tag)
        check(status == 304 and body == b"" and headers.get("ETag") == tag, "the held file: %d %s" % (status, headers))
        status, _, body = get("/index.wasm", gz=False, held=tag)
        check(status == 200 and body == files["index.wasm"], "the held compressed copy is not the plain file: %d" % status)
        later = os.path.getmtime(os.path.join(page, "index.wasm.gz")) + 5
        os.utime(os.path.join(page, "index.wasm"), (later, later))
        os.utime(os.path.join(page, "index.wasm.gz"), (later, later))
        status, headers, body = get("/index.wasm", held=tag)
        check(status == 200 and headers.get("ETag") != tag and gzip.decompress(body) == files["index.wasm"],
              "a changed file is sent again: %d" % status)
        status, headers, body = get("/favicon.ico")
        check(status == 200 and headers.get("Content-Type") == "image/png", "the favicon: %d %s" % (status, headers))
        status, _, _ = get("/../secret")
        check(status == 404, "outside the folder: status %d" % status)
        status, _, _ = get("/nothing.js")
        check(status == 404, "a missing file: status %d" % status)
    finally:
        proc.terminate()
        proc.wait()

finish("ok: compressed with the right headers, the favicon, nothing outside")
