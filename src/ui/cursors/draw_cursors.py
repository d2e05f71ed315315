#!/usr/bin/env python3
"""Draws the chart's four pointer shapes (32 x 32, black and white) as XPM files.

Run from this folder: ./draw_cursors.py. The XPM files are committed; the toolkit reads
them from the program's resources.
"""
import math

SIZE = 32


def capsule(x0, y0, x1, y1, r):
    """Points within r of the segment (x0,y0)-(x1,y1)."""
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        t = 0 if length2 == 0 else max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= r * r
    return inside


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def grid(shape):
    return [[shape(x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]


def boundary(cells, y, x):
    if not cells[y][x]:
        return False
    for dy, dx in ((-1, 0), (1, 0), (0, -1), (0, 1)):
        ny, nx = y + dy, x + dx
        if not (0 <= ny < SIZE and 0 <= nx < SIZE) or not cells[ny][nx]:
            return True
    return False


def hand_picture(parts, outlined_parts):
    """White hand with a black outline; outlined_parts also get their own outline
    (fingers drawn apart from each other)."""
    whole = grid(union(*parts))
    own = [grid(p) for p in outlined_parts]
    rows = []
    for y in range(SIZE):
        row = ""
        for x in range(SIZE):
            if not whole[y][x]:
                row += " "
            elif boundary(whole, y, x) or any(boundary(g, y, x) for g in own):
                row += "#"
            else:
                row += "."
        rows.append(row)
    return rows


def open_hand():
    fingers = [
        capsule(10.5, 6, 10.5, 16, 1.9),
        capsule(14.5, 3.5, 14.5, 16, 1.9),
        capsule(18.5, 4.5, 18.5, 16, 1.9),
        capsule(22.2, 8, 22.2, 17, 1.7),
    ]
    thumb = capsule(5.0, 13.0, 9.5, 21.5, 2.0)
    palm = rounded_rect(8.5, 14.5, 24.2, 28.5, 4)
    # The palm itself is not outlined on its own, so the fingers join it smoothly.
    return hand_picture(fingers + [thumb, palm], fingers + [thumb])


def grabbing_hand():
    knuckles = [
        capsule(10.7, 12, 10.7, 14.5, 1.9),
        capsule(14.6, 11, 14.6, 14.5, 1.9),
        capsule(18.5, 11.5, 18.5, 14.5, 1.9),
        capsule(22.1, 13, 22.1, 15.5, 1.7),
    ]
    palm = rounded_rect(8.5, 13.5, 24.0, 27.5, 4)
    thumb = capsule(6.5, 17.5, 14.5, 20.0, 1.9)
    return hand_picture(knuckles + [palm, thumb], knuckles + [thumb])


def magnifier(plus):
    cx = cy = 14.5  # the pixel (14, 14) is the lens centre
    rows = []
    for y in range(SIZE):
        row = ""
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            d = math.hypot(px - cx, py - cy)
            on_handle = capsule(21.0, 21.0, 28.0, 28.0, 2.0)(px, py)
            near_handle = capsule(21.0, 21.0, 28.0, 28.0, 3.0)(px, py)
            sign = (abs(py - cy) <= 1.0 and abs(px - cx) <= 4.6) or (
                plus and abs(px - cx) <= 1.0 and abs(py - cy) <= 4.6)
            if 7.0 <= d < 9.0 or on_handle or (d < 7.0 and sign):
                row += "#"
            elif d < 10.0 or near_handle:
                row += "."
            else:
                row += " "
        rows.append(row)
    return rows


def write_xpm(name, rows):
    lines = [
        "/* XPM */",
        "static const char *%s[] = {" % name.lower(),
        '"%d %d 3 1",' % (SIZE, SIZE),
        '"  c None",',
        '". c #FFFFFF",',
        '"# c #000000",',
    ]
    lines += ['"%s",' % row for row in rows[:-1]]
    lines.append('"%s"};' % rows[-1])
    with open(name + ".xpm", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    write_xpm("HAND", open_hand())
    write_xpm("HANDGRAB", grabbing_hand())
    write_xpm("PLUS", magnifier(True))
    write_xpm("MINUS", magnifier(False))
