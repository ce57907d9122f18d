#!/usr/bin/env python3
"""Draws the application icon (a rounded blue tile with a white mountain and sun)
at the ten sizes Windows asks for and writes resources/qe.ico with PNG entries.
Run by hand when the icon changes; the .ico is committed."""
import math, os, struct, zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 96, 128, 256]

def inside_rounded(x, y, r):
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

def shade(x, y):
    """Colour of the unit-square point (x, y), y downward, as (r, g, b, a) in 0..1."""
    m = 0.06
    if not inside_rounded((x - m) / (1 - 2 * m), (y - m) / (1 - 2 * m), 0.22):
        return (0, 0, 0, 0)
    t = y
    bg = (0.04 * (1 - t) + 0.02 * t, 0.52 * (1 - t) + 0.26 * t, 1.0 * (1 - t) + 0.62 * t)
    # Sun.
    if (x - 0.68) ** 2 + (y - 0.34) ** 2 <= 0.095 ** 2:
        return (1.0, 0.83, 0.35, 1)
    # Two mountains.
    def under_peak(px, py, half):
        return y >= py + abs(x - px) * (0.80 - py) / half and y <= 0.80
    if under_peak(0.40, 0.36, 0.34):
        return (1, 1, 1, 1)
    if under_peak(0.70, 0.52, 0.26):
        return (0.82, 0.90, 1.0, 1)
    return (*bg, 1)

def render(n):
    ss = 4
    rows = []
    for j in range(n):
        row = bytearray([0])
        for i in range(n):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(ss):
                for si in range(ss):
                    r, g, b, a = shade((i + (si + 0.5) / ss) / n, (j + (sj + 0.5) / ss) / n)
                    acc[0] += r * a; acc[1] += g * a; acc[2] += b * a; acc[3] += a
            a = acc[3] / (ss * ss)
            if a > 0:
                px = [acc[k] / acc[3] for k in range(3)]
            else:
                px = [0, 0, 0]
            row += bytes([round(px[0] * 255), round(px[1] * 255), round(px[2] * 255), round(a * 255)])
        rows.append(bytes(row))
    raw = b"".join(rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

def main():
    images = [render(n) for n in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, png in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    out += b"".join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "qe.ico")
    with open(path, "wb") as f:
        f.write(out)

if __name__ == "__main__":
    main()
