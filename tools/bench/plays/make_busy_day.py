#!/usr/bin/env python3
"""Makes busy_day.scn from the whole day's play (tests/scenarios/day/whole_day.scn): the same
levels, every tool kept moving. Run it again when the day's play changes:

    tools/bench/plays/make_busy_day.py            writes busy_day.scn beside this file
    tools/bench/plays/make_busy_day.py --check    exit status 1 when busy_day.scn is not what it makes
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DAY = os.path.join(HERE, "..", "..", "..", "tests", "scenarios", "day", "whole_day.scn")
OUT = os.path.join(HERE, "busy_day.scn")

# A rub about a point: the point, then the four corners of a small box around it.
RUB = [(0, 0), (9, 6), (-9, -6), (9, -6), (-9, 6)]
# Levels whose strokes through checkpoints go straight on: a hand or leg spa's bubble takes its
# washing only from a stroke that passes it.
STRAIGHT_STROKES = {3, 4}
# The salon's locks, freed before the launch so that every one of its tools can be used.
SALON_LOCKS = 6
# The salon's panel, page by page: the items of each.
SALON_PAGES = [[0, 1, 2], [3, 4], [5, 6, 7], [8, 9, 10], [11, 12, 13], [14, 15]]

HEADER = """\
# Every level of the day played as a player plays it, for the benchmark: the whole day's play
# (tests/scenarios/day/whole_day.scn) with every tool kept moving. Where the day holds a tool
# still over a spot (a nail, the steamer over her face, the powder), it is rubbed to and fro there
# instead; a stroke through checkpoints scrubs around each one on its way (not in the hand and leg
# spas, whose bubbles take a stroke that goes straight on); a stroke over her hair goes there and
# back three times; and in the salon (its locks freed) every one of its tools is then taken in
# turn and stroked over her hair row by row. Every frame of it is measured by lumivale-sim
# --stats (scripts/bench). Made by make_busy_day.py beside it: run that again when the day changes.
"""


def offset(point, dx, dy):
    """A scenario POINT (X,Y or @REF, @REF+DX,DY, @REF-DX,DY) moved by dx, dy."""
    m = re.fullmatch(r"(-?[\d.]+),(-?[\d.]+)", point)
    if m:
        return f"{float(m[1]) + dx:g},{float(m[2]) + dy:g}"
    m = re.fullmatch(r"(@.*?)(?:([+-])(-?[\d.]+),(-?[\d.]+))?", point)
    if not m:
        raise ValueError(f"not a point: {point}")
    ref, sign, ox, oy = m[1], m[2], m[3], m[4]
    x = (float(ox) if sign == "+" else -float(ox)) if sign else 0.0
    y = (float(oy) if sign else 0.0) + dy
    x += dx
    if x == 0 and y == 0:
        return ref
    return f"{ref}{'+' if x >= 0 else '-'}{abs(x):g},{y:g}"


def strokes(rows, steps=30):
    """Strokes across her hair, one a row, each the other way from the last."""
    out = []
    for k, y in enumerate(rows):
        a, b = ("200", "560") if k % 2 == 0 else ("560", "200")
        out.append(f"drag {a},{y} {b},{y} {steps}")
    return out


def salon():
    lines = ["# Every tool of the salon in strokes over her hair, page by page from the first.",
             "tap @panelLeftArrow", "tap @panelLeftArrow", "wait 0.35"]
    for page, items in enumerate(SALON_PAGES):
        if page:
            lines += ["tap @panelRightArrow", "wait 0.35"]
        for item in items:
            lines += [f"tap @panelItems[{item}]"] + strokes(range(820, 440, -60))
    # The last page's colour is the tool in hand.
    return lines + ["down 380,700", "move 384,700", "expect member activeTool == 14", "up 384,700"]


def busy(day_lines):
    out = []
    rest = None  # where the finger rests, while it is down
    level = 0
    for line in day_lines:
        m = re.match(r"# ---- level (\d+)", line)
        if m:
            level = int(m[1])
        w = line.split()
        if line == "expect store hairSalon_1 == true":
            continue  # freed here
        if w and w[0] == "launch":
            out += [f"store hairSalon_{n} bool false" for n in range(1, SALON_LOCKS + 1)]
        if not w or w[0].startswith("#"):
            out.append(line)
            continue
        if w[0] == "path" and level not in STRAIGHT_STROKES:
            points = [w[1]]
            for p in w[2:-1]:
                points += [offset(p, dx, dy) for dx, dy in RUB]
            out.append("path " + " ".join(points + [w[-1]]))
            continue
        if w[0] in ("down", "up"):
            rest = None
        elif w[0] == "move":
            rest = w[1]
        elif w[0] == "wait" and rest:
            # Held still: rubbed about the spot for as long, one move a frame.
            for i in range(round(float(w[1]) * 60)):
                dx, dy = RUB[1 + i % 4]
                out.append(f"move {offset(rest, dx, dy)}")
            continue
        elif w[0] == "drag" and len(w) >= 3 and not w[1].startswith("@"):
            # A stroke over her (not a tool carried from the panel): there and back, three times.
            steps = w[3] if len(w) > 3 else "20"
            for _ in range(3):
                out += [f"drag {w[1]} {w[2]} {steps}", f"drag {w[2]} {w[1]} {steps}"]
            continue
        out.append(line)
        if line.startswith("expect node frontHair[0] scaleY < 1"):
            out += salon()
    return HEADER + "\n".join(out) + "\n"


def main():
    with open(DAY) as f:
        text = busy(f.read().splitlines())
    if sys.argv[1:] == ["--check"]:
        with open(OUT) as f:
            if f.read() != text:
                print(f"{OUT} is not what make_busy_day.py makes from the day: run it again", file=sys.stderr)
                return 1
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
