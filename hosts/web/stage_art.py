#!/usr/bin/env python3
"""The art pack as the page ships it: only the files the page reads, its pictures made small, in
two packages: OUT_DIR/first, what the page's first frames draw (named in FIRST_LIST: files, and
families of the atlas index, each with its pages and its images kept alone), fetched before the
game starts, and OUT_DIR/rest, everything else, fetched after the first frame.

An image that lies on an atlas page is drawn from the page, never from its own file, so its own
file stays behind; the pages, the images kept alone, the images that take turns in a shared place
(the engine writes the one worn into the page from its own file) and the images of no family go.
Pictures are re-encoded as palette PNGs by pngquant where it is installed and where that is
smaller without visible loss (its quality floor); sounds become Ogg Vorbis files by oggenc where it
is installed (X.wav ships as X.ogg, the form the engine looks for first under a sound's name, a
fifth of the size); particles and the index are copied.

    stage_art.py PACK_DIR OUT_DIR FIRST_LIST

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


def family_files(index_path):
    """Each family of the atlas index with the files it ships: its pages and its images alone."""
    families, current = {}, None
    with open(index_path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "family" and len(words) == 2:
                current = families.setdefault(words[1], [])
            elif current is not None and words[0] in ("page", "alone") and len(words) >= 2:
                current.append(words[1])
    return families


def first_package(list_path, families, pack):
    """The names the list puts in the first package; an entry that names nothing in the pack is an
    error, or a renamed picture would quietly move to the second package."""
    names, wrong = set(), []
    with open(list_path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "family" and len(words) == 2:
                if words[1] in families:
                    names.update(families[words[1]])
                else:
                    wrong.append("family " + words[1])
            elif len(words) == 1 and os.path.isfile(os.path.join(pack, words[0])):
                names.add(words[0])
            else:
                wrong.append(" ".join(words))
    if wrong:
        sys.exit(f"{list_path}: not in the pack: {', '.join(wrong)}")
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


def encode_sound(src, dst, oggenc):
    """An Ogg Vorbis copy of the WAV file src in dst; False when that cannot be made."""
    tmp = dst + ".tmp"
    r = subprocess.run([oggenc, "--quiet", "--quality=4", "--output=" + tmp, "--", src],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    ok = r.returncode == 0 and os.path.exists(tmp)
    if ok:
        with open(tmp, "rb") as f:
            ok = f.read(4) == b"OggS"
    if ok:
        os.replace(tmp, dst)
    elif os.path.exists(tmp):
        os.remove(tmp)
    return ok


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: stage_art.py PACK_DIR OUT_DIR FIRST_LIST")
    pack, out, first_list = sys.argv[1:4]
    index = os.path.join(pack, "atlases.txt")
    skip = on_pages(index) if os.path.exists(index) else set()
    first = first_package(first_list, family_files(index) if os.path.exists(index) else {}, pack)
    pngquant = shutil.which("pngquant")
    oggenc = shutil.which("oggenc")
    parts = {"first": os.path.join(out, "first"), "rest": os.path.join(out, "rest")}
    for d in parts.values():
        os.makedirs(d, exist_ok=True)
    shipped, size, source_size = set(), {"first": 0, "rest": 0}, 0
    for name in sorted(os.listdir(pack)):
        src = os.path.join(pack, name)
        if not os.path.isfile(src) or name in skip:
            continue
        part = "first" if name in first else "rest"
        shipped_name = name[:-4] + ".ogg" if oggenc and name.endswith(".wav") else name
        dst = os.path.join(parts[part], shipped_name)
        source_size += os.path.getsize(src)
        if not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src):
            if name.endswith(".png"):
                quantize(src, dst, pngquant)
            elif shipped_name != name and not encode_sound(src, dst, oggenc):
                shipped_name, dst = name, os.path.join(parts[part], name)
                shutil.copyfile(src, dst)
            elif shipped_name == name:
                shutil.copyfile(src, dst)
        shipped.add((part, shipped_name))
        size[part] += os.path.getsize(dst)
    for part, d in parts.items():
        for name in os.listdir(d):
            if (part, name) not in shipped:
                os.remove(os.path.join(d, name))
    for name in os.listdir(out):  # what an earlier, single-package staging left
        if name not in parts and os.path.isfile(os.path.join(out, name)):
            os.remove(os.path.join(out, name))
    print(f"web art: {len(shipped)} files, {(size['first'] + size['rest']) // 1024} KiB, the first package "
          f"{size['first'] // 1024} KiB ({sorted(n for p, n in shipped if p == 'first')}) "
          f"(the pack: {source_size // 1024} KiB; "
          f"{len(skip)} images read from their atlas pages left out; "
          f"{'palette PNGs by pngquant' if pngquant else 'PNGs as drawn: pngquant is not installed'}; "
          f"{'sounds as Ogg Vorbis by oggenc' if oggenc else 'sounds as WAV: oggenc is not installed'})")


if __name__ == "__main__":
    main()
