#!/usr/bin/env python3
"""hosts/web/stage_art.py on a small pack of its own: the first package holds the files its list
names and each named family's pages and images alone, the second everything else; images drawn
from an atlas page are in neither; a list entry that names nothing in the pack stops the staging
(a renamed picture would otherwise move quietly to the second package and leave the first frame
without it); a second staging with a shorter list moves files across and leaves no copy behind."""
import os
import subprocess
import sys
import tempfile

stage = sys.argv[1]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


INDEX = """# a pack's atlas index
family loading
alone Backdrop.png
page atlas_loading_0.png 20 10
Dot.png 0 0 10 10
Word.png 10 0 10 10
family menu
page atlas_menu_0.png 10 10
Play.png 0 0 10 10
shared Slot.png 0 0 10 10
"""

with tempfile.TemporaryDirectory() as root:
    pack, out = os.path.join(root, "pack"), os.path.join(root, "out")
    os.mkdir(pack)
    names = ["Backdrop.png", "atlas_loading_0.png", "Dot.png", "Word.png", "atlas_menu_0.png", "Play.png",
             "Slot.png", "music.wav", "Alone.png"]
    for name in names:
        with open(os.path.join(pack, name), "wb") as f:
            f.write(name.encode() * 8)
    with open(os.path.join(pack, "atlases.txt"), "w") as f:
        f.write(INDEX)

    def run(*entries):
        listing = os.path.join(root, "first.txt")
        with open(listing, "w") as f:
            f.write("# the first frames\n" + "".join(e + "\n" for e in entries))
        # No pngquant: the pictures are copied as they are, which is all this test looks at.
        env = dict(os.environ, PATH="/nonexistent")
        return subprocess.run([sys.executable, stage, pack, out, listing], capture_output=True, text=True,
                              env=env)

    def shipped(part):
        d = os.path.join(out, part)
        return set(os.listdir(d)) if os.path.isdir(d) else set()

    r = run("atlases.txt", "family loading", "music.wav  # a comment")
    check(r.returncode == 0, "a good list stages: " + r.stderr)
    check(shipped("first") == {"atlases.txt", "Backdrop.png", "atlas_loading_0.png", "music.wav"},
          "the first package: the files named and the family's page and alone image: %s" % shipped("first"))
    check(shipped("rest") == {"atlas_menu_0.png", "Slot.png", "Alone.png"},
          "the rest: every other file the page reads: %s" % shipped("rest"))
    for gone in ("Dot.png", "Word.png", "Play.png"):
        check(gone not in shipped("first") | shipped("rest"), gone + ", drawn from its page, is not shipped")
    with open(os.path.join(out, "first", "Backdrop.png"), "rb") as f:
        check(f.read() == b"Backdrop.png" * 8, "a file is shipped as it is without pngquant")

    r = run("family loading")
    check(r.returncode == 0 and "atlases.txt" in shipped("rest") and "atlases.txt" not in shipped("first") and
          "music.wav" in shipped("rest"), "a file dropped from the list moves to the rest, with no copy left")

    for wrong in ("family splash", "Missing.png", "two words"):
        r = run("atlases.txt", wrong)
        check(r.returncode != 0 and wrong.split()[-1] in r.stderr + r.stdout,
              "'%s' names nothing in the pack and stops the staging: %s" % (wrong, r.stderr.strip()))

print("ok: two packages, the first as listed, atlas images left out, a wrong entry refused" if not failures
      else "%d failed" % len(failures))
sys.exit(1 if failures else 0)
