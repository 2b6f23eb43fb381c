#!/usr/bin/env python3
"""The art pack as the page ships it: only the files the page reads, and its pictures made small.

An image that lies on an atlas page is drawn from the page, never from its own file, so its own
file stays behind; the pages, the images kept alone, the images that take turns in a shared place
(the engine writes the one worn into the page from its own file) and the images of no family go.
Pictures are re-encoded as palette PNGs by pngquant where it is installed and where that is
smaller without visible loss (its quality floor); sounds, particles and the index are copied.

    stage_art.py PACK_DIR OUT_DIR

A file is made again only when its source is newer, so a second run costs little. Files in OUT_DIR
that the pack no longer ships are removed. Prints one line: what was shipped and its size.
"""

import os
import shutil
import subprocess
import sys


def on_pages(index_path):
    """Names of the images drawn from an atlas page (not those alone or shared)."""
    names = set()
    with open(index_path, encoding="utf-8") as f:
        in_page = False
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "family":
                in_page = False
            elif words[0] == "page":
                in_page = True
            elif words[0] in ("alone", "shared"):
                continue
            elif in_page and len(words) == 5 and words[0].endswith(".png"):
                names.add(words[0])
    return names


def quantize(src, dst, pngquant):
    """A palette copy of src in dst when pngquant makes one within its quality floor, else a copy."""
    if pngquant:
        tmp = dst + ".tmp"
        r = subprocess.run([pngquant, "--quality=90-100", "--speed=3", "--strip", "--skip-if-larger",
                            "--force", "--output", tmp, "--", src],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        if r.returncode == 0 and os.path.exists(tmp):
            os.replace(tmp, dst)
            return
        if os.path.exists(tmp):
            os.remove(tmp)
    shutil.copyfile(src, dst)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: stage_art.py PACK_DIR OUT_DIR")
    pack, out = sys.argv[1], sys.argv[2]
    index = os.path.join(pack, "atlases.txt")
    skip = on_pages(index) if os.path.exists(index) else set()
    pngquant = shutil.which("pngquant")
    os.makedirs(out, exist_ok=True)
    shipped, size, source_size = set(), 0, 0
    for name in sorted(os.listdir(pack)):
        src = os.path.join(pack, name)
        if not os.path.isfile(src) or name in skip:
            continue
        dst = os.path.join(out, name)
        shipped.add(name)
        source_size += os.path.getsize(src)
        if not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src):
            if name.endswith(".png"):
                quantize(src, dst, pngquant)
            else:
                shutil.copyfile(src, dst)
        size += os.path.getsize(dst)
    for name in os.listdir(out):
        if name not in shipped:
            os.remove(os.path.join(out, name))
    print(f"web art: {len(shipped)} files, {size // 1024} KiB (the pack: {source_size // 1024} KiB; "
          f"{len(skip)} images read from their atlas pages left out; "
          f"{'palette PNGs by pngquant' if pngquant else 'PNGs as drawn: pngquant is not installed'})")


if __name__ == "__main__":
    main()
