#!/usr/bin/env python3
"""Draws the page's icons: the athlete in a tucked somersault above a trampoline, in the game's
own colours (the lime outfit, the interface's dark card, the sky of the tracks).

    web/icons.py OUT_DIR

Writes icon-192.png, icon-512.png and favicon.png (48 px). Shapes are signed distances drawn
at each size, so every size is sharp; the picture keeps to the middle 80 % so that a phone's
round or squircle mask cuts nothing of it.
"""
import math
import struct
import sys
import zlib

SKY_TOP = (0x2B, 0x6C, 0xC4)
SKY_LOW = (0x8F, 0xC9, 0xF2)
LIME = (0xB0, 0xFC, 0x0D)  # the outfit "Лайм" and the interface's accent
SHORTS = (0x1C, 0x1C, 0x22)
SKIN = (0xF0, 0xC2, 0x9A)
HAIR = (0x5A, 0x3A, 0x22)
FRAME = (0x12, 0x12, 0x14)  # the interface's card
BED = (0x2A, 0x32, 0x42)
WHITE = (0xFF, 0xFF, 0xFF)


def seg(px, py, ax, ay, bx, by):
    """Distance from (px, py) to the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


# The picture on a 1 x 1 square, y down: (colour, distance function, bounding box).
def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def capsule(ax, ay, bx, by, r):
    box = (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)
    return (lambda x, y: seg(x, y, ax, ay, bx, by) - r), box


def arc(cx, cy, r, w, a0, a1):
    """A ring's part from angle a0 to a1 (radians, clockwise on screen), w thick."""

    def d(x, y):
        a = math.atan2(y - cy, x - cx)
        if a0 <= a <= a1 or a0 <= a + 2 * math.pi <= a1:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        ends = [(cx + r * math.cos(t), cy + r * math.sin(t)) for t in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - w / 2

    return d, (cx - r - w, cy - r - w, cx + r + w, cy + r + w)


SHAPES = [
    # The somersault's path: a white swoosh round the athlete.
    (WHITE, 0.75, arc(0.5, 0.44, 0.27, 0.035, math.radians(200), math.radians(330))),
    # The trampoline: legs, frame and bed.
    (FRAME, 1, capsule(0.24, 0.78, 0.2, 0.88, 0.028)),
    (FRAME, 1, capsule(0.76, 0.78, 0.8, 0.88, 0.028)),
    (FRAME, 1, capsule(0.18, 0.76, 0.82, 0.76, 0.04)),
    (BED, 1, capsule(0.24, 0.755, 0.76, 0.755, 0.018)),
    (LIME, 1, capsule(0.24, 0.745, 0.76, 0.745, 0.008)),
    # The athlete, tucked: back and thighs in the outfit, shins and arms round the knees.
    (LIME, 1, capsule(0.44, 0.36, 0.5, 0.5, 0.085)),
    (SHORTS, 1, capsule(0.5, 0.5, 0.6, 0.46, 0.07)),
    (SKIN, 1, capsule(0.6, 0.46, 0.58, 0.6, 0.045)),
    (LIME, 1, capsule(0.47, 0.36, 0.6, 0.44, 0.04)),
    (SKIN, 1, circle(0.6, 0.44, 0.035)),
    (SKIN, 1, circle(0.49, 0.27, 0.075)),
    (HAIR, 1, arc(0.49, 0.27, 0.06, 0.035, math.radians(160), math.radians(300))),
]


def draw(size):
    rows = []
    for j in range(size):
        y = (j + 0.5) / size
        t = y
        sky = tuple(SKY_TOP[k] + (SKY_LOW[k] - SKY_TOP[k]) * t for k in range(3))
        rows.append([list(sky) for _ in range(size)])
    aa = 1.0 / size  # one pixel, in picture units
    for colour, alpha, (dist, box) in SHAPES:
        x0 = max(0, int((box[0] - aa) * size))
        x1 = min(size, int((box[2] + aa) * size) + 1)
        y0 = max(0, int((box[1] - aa) * size))
        y1 = min(size, int((box[3] + aa) * size) + 1)
        for j in range(y0, y1):
            y = (j + 0.5) / size
            row = rows[j]
            for i in range(x0, x1):
                d = dist((i + 0.5) / size, y)
                cover = min(1.0, max(0.0, 0.5 - d / aa)) * alpha
                if cover > 0:
                    px = row[i]
                    for k in range(3):
                        px[k] += (colour[k] - px[k]) * cover
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(
        b"\0" + bytes(int(round(min(255, max(0, c)))) for px in row for c in px) for row in rows
    )

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", ihdr)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for name, size in (("icon-512.png", 512), ("icon-192.png", 192), ("favicon.png", 48)):
        with open(f"{out}/{name}", "wb") as f:
            f.write(png(draw(size)))


if __name__ == "__main__":
    main()
