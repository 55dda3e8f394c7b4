#!/usr/bin/env python3
"""Draws the pictures of the built-in quick guide page as GIF files.

Usage: scripts/draw_guide_icons.py OUTPUT_FOLDER

The pictures are plain shapes on coloured ground, written with a small GIF encoder of our
own so that nothing beyond Python is needed. The files are committed; run this again only
to change them.
"""
import math
import struct
import sys
from pathlib import Path

PALETTE = [
    (0xFF, 0xFF, 0xFF), (0x00, 0x00, 0x00), (0x00, 0x00, 0x7D), (0xFF, 0x99, 0x00),
    (0x33, 0x66, 0xCC), (0xCC, 0xDD, 0xFF), (0x22, 0x99, 0x44), (0xCC, 0x33, 0x33),
    (0xFF, 0xCC, 0x33), (0x88, 0x88, 0x88), (0xDD, 0xDD, 0xDD), (0x66, 0x33, 0x99),
    (0x00, 0x99, 0xAA), (0xFF, 0xEE, 0xCC), (0x55, 0x55, 0x55), (0xEE, 0xF4, 0xFF),
]
WHITE, BLACK, NAVY, ORANGE, BLUE, PALE, GREEN, RED, GOLD, GREY, LIGHT, PURPLE, TEAL, CREAM, DARK, MIST = range(16)

MIN_CODE_SIZE = 4          # 16 colours
CLEAR, END = 16, 17
RUN = 12                   # literals between clear codes, so the code width stays at 5 bits


class Picture:
    def __init__(self, width, height, ground):
        self.width, self.height = width, height
        self.pixels = [ground] * (width * height)

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def fill(self, inside, colour):
        for y in range(self.height):
            for x in range(self.width):
                if inside(x + 0.5, y + 0.5):
                    self.put(x, y, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def disc(self, cx, cy, r, colour):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def ring(self, cx, cy, r0, r1, colour):
        self.fill(lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1, colour)

    def line(self, x0, y0, x1, y1, half, colour):
        def near(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= half
        self.fill(near, colour)

    def polygon(self, points, colour):
        def inside(x, y):
            crossings = 0
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    crossings += 1
            return crossings % 2 == 1
        self.fill(inside, colour)

    def gif(self, transparent=None):
        out = bytearray(b"GIF89a")
        out += struct.pack("<HHBBB", self.width, self.height, 0xF0 | (MIN_CODE_SIZE - 1), 0, 0)
        for rgb in PALETTE:
            out += bytes(rgb)
        if transparent is not None:
            out += bytes([0x21, 0xF9, 4, 1, 0, 0, transparent, 0])
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, self.width, self.height, 0)
        out += bytes([MIN_CODE_SIZE])
        data = encode(self.pixels)
        for start in range(0, len(data), 255):
            block = data[start:start + 255]
            out += bytes([len(block)]) + block
        out += b"\x00\x3b"
        return bytes(out)


def encode(pixels):
    """LZW with a clear code before every few literals: valid, if not small."""
    codes = []
    for start in range(0, len(pixels), RUN):
        codes.append(CLEAR)
        codes.extend(pixels[start:start + RUN])
    codes.append(END)
    value, bits, data = 0, 0, bytearray()
    for code in codes:
        value |= code << bits
        bits += MIN_CODE_SIZE + 1
        while bits >= 8:
            data.append(value & 0xFF)
            value >>= 8
            bits -= 8
    if bits:
        data.append(value & 0xFF)
    return bytes(data)


def icon(ground):
    return Picture(90, 63, ground)


def help_icon():
    p = icon(PALE)
    p.ring(45, 31, 14, 24, WHITE)
    for angle in range(0, 360, 90):
        a = math.radians(angle + 45)
        p.line(45 + 14 * math.cos(a), 31 + 14 * math.sin(a), 45 + 24 * math.cos(a), 31 + 24 * math.sin(a), 4, RED)
    return p


def write_icon():
    p = icon(CREAM)
    p.rect(18, 14, 72, 50, WHITE)
    p.line(18, 14, 45, 34, 1.5, BLUE)
    p.line(72, 14, 45, 34, 1.5, BLUE)
    p.line(18, 50, 72, 50, 1, BLUE)
    p.line(60, 8, 82, 30, 3, ORANGE)
    return p


def customize_icon():
    p = icon(LIGHT)
    for i, colour in enumerate((RED, GOLD, GREEN, BLUE, PURPLE, TEAL)):
        p.disc(22 + (i % 3) * 23, 20 + (i // 3) * 23, 9, colour)
    return p


def organize_icon():
    p = icon(MIST)
    for shift, colour in ((0, GOLD), (8, ORANGE)):
        p.polygon([(16 + shift, 16 + shift), (36 + shift, 16 + shift), (40 + shift, 21 + shift),
                   (66 + shift, 21 + shift), (66 + shift, 44 + shift), (16 + shift, 44 + shift)], colour)
    return p


def security_icon():
    p = icon(LIGHT)
    p.ring(45, 26, 9, 14, GREY)
    p.rect(27, 27, 63, 54, GOLD)
    p.disc(45, 37, 4, DARK)
    p.rect(43, 38, 47, 47, DARK)
    return p


def configuration_icon():
    p = icon(PALE)
    for row, knob in enumerate((30, 58, 42)):
        y = 17 + row * 15
        p.line(16, y, 74, y, 2, GREY)
        p.disc(knob, y, 6, BLUE)
    return p


def check_icon():
    p = icon(MIST)
    p.polygon([(38, 8), (52, 8), (52, 28), (62, 28), (45, 44), (28, 28), (38, 28)], GREEN)
    p.polygon([(14, 40), (26, 40), (32, 48), (58, 48), (64, 40), (76, 40), (76, 56), (14, 56)], DARK)
    return p


def automate_icon():
    p = icon(CREAM)
    p.ring(45, 31, 16, 22, TEAL)
    p.polygon([(50, 6), (34, 34), (45, 34), (40, 58), (58, 26), (47, 26)], ORANGE)
    return p


def header():
    p = Picture(480, 64, NAVY)
    p.rect(0, 56, 480, 64, ORANGE)
    p.rect(16, 12, 72, 48, WHITE)
    p.line(16, 12, 44, 32, 2, NAVY)
    p.line(72, 12, 44, 32, 2, NAVY)
    for i in range(6):
        p.rect(96 + i * 60, 24, 136 + i * 60, 32, BLUE if i % 2 else TEAL)
    return p


ICONS = [help_icon, write_icon, customize_icon, organize_icon, security_icon, configuration_icon, check_icon,
         automate_icon]


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "guide_header_icon.gif").write_bytes(header().gif())
    (folder / "spacer.gif").write_bytes(Picture(1, 1, WHITE).gif(transparent=WHITE))
    for number, draw in enumerate(ICONS, start=1):
        (folder / f"guide_icons_r{number:02d}_c2.gif").write_bytes(draw().gif())


if __name__ == "__main__":
    main()
