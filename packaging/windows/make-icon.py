#!/usr/bin/env python3
"""Draws visor-gcode.ico: a face-shield visor (a clear blue shield under a
dark headband) at 16, 32, 48 and 256 pixels, as 32-bit images with alpha.
Run it again after a change and commit the .ico:
    python3 packaging/windows/make-icon.py packaging/windows/visor-gcode.ico
"""
import math
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)


def coverage(size, x, y):
    """The pixel's colour (r, g, b, a) at (x, y) of a size x size image."""
    # Centre of the pixel in units of the image: 0..1, y down.
    u, v = (x + 0.5) / size, (y + 0.5) / size
    # The headband: a thick arc across the top.
    cx, cy = 0.5, 0.95
    r = math.hypot(u - cx, v - cy)
    if 0.60 <= r <= 0.74 and v < 0.62:
        return (40, 40, 48, 255)
    # The shield: the disc under the band, cut flat at the bottom.
    if r < 0.60 and v > 0.30 and v < 0.93:
        edge = 0.60 - r
        shade = min(1.0, edge * 12)
        return (int(90 + 60 * (1 - shade)), int(170 + 40 * (1 - shade)), 235,
                int(150 + 80 * (1 - shade)))
    return (0, 0, 0, 0)


def bitmap_entry(size):
    """A classic icon image: BITMAPINFOHEADER, BGRA rows bottom up, AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):
        row = b''
        for x in range(size):
            r, g, b, a = coverage(size, x, y)
            row += bytes((b, g, r, a))
        rows.append(row)
    mask_row = ((size + 31) // 32) * 4
    mask = b'\0' * (mask_row * size)
    return header + b''.join(rows) + mask


def png_entry(size):
    """A PNG image, the form Windows takes for 256 pixels."""
    raw = b''
    for y in range(size):
        raw += b'\0' + b''.join(bytes(coverage(size, x, y)) for x in range(size))

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(path):
    images = [png_entry(s) if s >= 256 else bitmap_entry(s) for s in SIZES]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        side = 0 if size >= 256 else size
        out += struct.pack('<BBBBHHII', side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1])
