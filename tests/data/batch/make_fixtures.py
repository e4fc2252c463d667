#!/usr/bin/env python3
"""Makes the small pictures the batch tests use, byte for byte the same each run.

six-frames.gif     6 frames of 24 x 16, looping (an animation a resize must not flatten)
rgba16.png         16-bit RGBA, 32 x 24, opacity falling from left to right
rgba8.png          8-bit RGBA, 32 x 24, the same picture in 8 bits
palette-trns.png   4-colour palette, 32 x 24, entry 0 wholly transparent (tRNS)
six-frames.png     animated PNG of 6 frames, 32 x 24, the image data the first (acTL, fcTL, fdAT)
grey16.png         16-bit grey, 300 x 4, a gradient of 300 levels (depth a resize must not cut)
still-actl-after.png  a still 32 x 24 RGB picture with an acTL chunk after its image data
                   (no animation: only an acTL before the first IDAT makes one)
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 32, 24


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(name, depth, colour_type, rows, extra=b"", size=(W, H)):
    head = struct.pack(">IIBBBBB", size[0], size[1], depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def rgba(x, y):
    return (x * 255 // (W - 1), y * 255 // (H - 1), 128, 255 - x * 255 // (W - 1))


png("rgba16.png", 16, 6, [b"".join(struct.pack(">4H", *(c * 257 for c in rgba(x, y))) for x in range(W)) for y in range(H)])
png("rgba8.png", 8, 6, [bytes(v for x in range(W) for v in rgba(x, y)) for y in range(H)])
# A disc of red and blue halves on a transparent ground, 2 bits per pixel.
palette = chunk(b"PLTE", bytes([0, 0, 0, 220, 30, 40, 30, 40, 220, 255, 255, 255])) + chunk(b"tRNS", b"\x00")


def index(x, y):
    if (x - 15.5) ** 2 + (y - 11.5) ** 2 > 100:
        return 0
    return 1 if x < 16 else 2


rows = []
for y in range(H):
    row = bytearray()
    for x in range(0, W, 4):
        row.append((index(x, y) << 6) | (index(x + 1, y) << 4) | (index(x + 2, y) << 2) | index(x + 3, y))
    rows.append(bytes(row))
png("palette-trns.png", 2, 3, rows, palette)


def lzw_uncompressed(pixels, min_code=8):
    # 9-bit codes that never grow the table: a clear code before every 254 literals.
    clear, end = 1 << min_code, (1 << min_code) + 1
    codes = []
    for i, p in enumerate(pixels):
        if i % 254 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for c in codes:
        acc |= c << bits
        bits += 9
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray([min_code])
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks + b"\0")


GW, GH = 24, 16
table = bytearray(256 * 3)
for i, c in enumerate([(0, 0, 0), (255, 255, 255), (220, 30, 40), (30, 40, 220), (30, 180, 60), (250, 220, 20), (128, 128, 128)]):
    table[i * 3:i * 3 + 3] = bytes(c)
gif = bytearray(b"GIF89a" + struct.pack("<HHBBB", GW, GH, 0xF7, 0, 0) + table)
gif += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
for frame in range(6):
    # Each frame a bar of its own colour that moves right, over white.
    pixels = [2 + frame % 5 if frame * 4 <= x < frame * 4 + 4 else 1 for y in range(GH) for x in range(GW)]
    gif += b"\x21\xf9\x04\x04" + struct.pack("<H", 10) + b"\x00\x00"
    gif += b"\x2c" + struct.pack("<HHHHB", 0, 0, GW, GH, 0) + lzw_uncompressed(pixels)
gif += b"\x3b"
with open(os.path.join(HERE, "six-frames.gif"), "wb") as f:
    f.write(gif)


# Six frames of a bar moving right over white; each frame a whole 32 x 24 RGB picture.
def frame_rows(frame):
    return [bytes(v for x in range(W) for v in ((220, 30, 40) if frame * 5 <= x < frame * 5 + 5 else (255, 255, 255)))
            for y in range(H)]


def fctl(sequence):
    return chunk(b"fcTL", struct.pack(">IIIIIHHBB", sequence, W, H, 0, 0, 10, 100, 0, 0))


apng = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
apng += chunk(b"acTL", struct.pack(">II", 6, 0))
sequence = 0
for frame in range(6):
    data = zlib.compress(b"".join(b"\0" + row for row in frame_rows(frame)), 9)
    apng += fctl(sequence)
    sequence += 1
    if frame == 0:
        apng += chunk(b"IDAT", data)
    else:
        apng += chunk(b"fdAT", struct.pack(">I", sequence) + data)
        sequence += 1
apng += chunk(b"IEND", b"")
with open(os.path.join(HERE, "six-frames.png"), "wb") as f:
    f.write(apng)

png("grey16.png", 16, 0, [b"".join(struct.pack(">H", x * 65535 // 299) for x in range(300)) for y in range(4)],
    size=(300, 4))

# The first frame of the bar alone, with an acTL declaring 6 frames after the image data.
still = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
still += chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for row in frame_rows(0)), 9))
still += chunk(b"acTL", struct.pack(">II", 6, 0)) + chunk(b"IEND", b"")
with open(os.path.join(HERE, "still-actl-after.png"), "wb") as f:
    f.write(still)
