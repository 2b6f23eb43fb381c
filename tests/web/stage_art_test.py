#!/usr/bin/env python3
"""hosts/web/stage_art.py on a small pack of its own: the first package holds the files its list
names and each named family's pages and images alone, the second everything else; images drawn
from an atlas page are in neither; a list entry that names nothing in the pack stops the staging
(a renamed picture would otherwise move quietly to the second package and leave the first frame
without it); a second staging with a shorter list moves files across and leaves no copy behind;
with oggenc installed, a WAV sound ships as an Ogg Vorbis file of the same name but .ogg."""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

from checks import check, finish

stage = sys.argv[1]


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

    def run(*entries, path="/nonexistent"):
        listing = os.path.join(root, "first.txt")
        with open(listing, "w") as f:
            f.write("# the first frames\n" + "".join(e + "\n" for e in entries))
        # Without pngquant and oggenc (the PATH of nothing) the files are copied as they are.
        env = dict(os.environ, PATH=path)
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

    # A real sound: a quarter second of a tone.
    with wave.open(os.path.join(pack, "music.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i / 10))) for i in range(5512)))
    oggenc = shutil.which("oggenc")
    if oggenc:
        r = run("atlases.txt", "music.wav", path=os.path.dirname(oggenc))
        ogg = os.path.join(out, "first", "music.ogg")
        head = b""
        if os.path.exists(ogg):
            with open(ogg, "rb") as f:
                head = f.read(4)
        check(r.returncode == 0 and head == b"OggS" and "music.wav" not in shipped("first"),
              "with oggenc the sound ships as music.ogg, in the package the list put music.wav in: %s %s" %
              (shipped("first"), r.stderr))
    else:
        print("(oggenc is not installed: the sound encoding is not tried)")

finish("ok: two packages, the first as listed, atlas images left out, a wrong entry refused")
