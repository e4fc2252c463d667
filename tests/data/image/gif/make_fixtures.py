#!/usr/bin/python3
"""Makes the GIFs whose transparent index equals the size of their colour table, byte for
byte the same each run, and what Pillow shows of them. Run: /usr/bin/python3 make_fixtures.py

grip-2.gif            10 x 10, a 2-entry table (white, grey), transparent index 2: a
                      resize grip of grey and white stripes in the bottom-right corner,
                      the rest index 2 (clear); minimum code size 2
face-16.gif           15 x 15, a 16-entry table (entry 0 pale yellow), transparent index 16:
                      a round face on corners of index 16; minimum code size 5, the
                      smallest that codes index 16
*-pillow-rgba.png     each as Pillow reads it: colour and opacity
"""
import os
import struct

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def lzw_plain(pixels, min_code):
    # Codes of min_code + 1 bits that never grow the table: a clear code before every
    # 2^min_code - 2 literals keeps the next free slot below the width's limit.
    clear, end = 1 << min_code, (1 << min_code) + 1
    width = min_code + 1
    run = (1 << min_code) - 2
    codes = []
    for i, p in enumerate(pixels):
        assert p < clear
        if i % run == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    # Least significant bit first: the codes as one number, little-endian.
    packed = sum(c << (i * width) for i, c in enumerate(codes))
    out = packed.to_bytes((len(codes) * width + 7) // 8, "little")
    blocks = bytearray([min_code])
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks + b"\0")


def gif(name, w, h, table, trans, pixels, min_code):
    bits = (len(table) - 1).bit_length()
    assert len(table) == 1 << bits
    data = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80 | (bits - 1), 0, 0)
    data += b"".join(bytes(c) for c in table)
    data += b"\x21\xf9\x04\x01\x00\x00" + bytes([trans]) + b"\x00"
    data += b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0) + lzw_plain(pixels, min_code) + b"\x3b"
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
    Image.open(os.path.join(HERE, name)).convert("RGBA").save(os.path.join(HERE, name[:-4] + "-pillow-rgba.png"))


def grip(x, y):
    d = x + y  # stripes across the bottom-right corner
    if d < 11:
        return 2
    return 1 if d % 3 != 0 else 0


gif("grip-2.gif", 10, 10, [(255, 255, 255), (128, 128, 128)], 2,
    [grip(x, y) for y in range(10) for x in range(10)], 2)

face_table = [(255, 255, 192), (255, 210, 0), (0, 0, 0), (200, 40, 40)] + [(16 * i, 16 * i, 16 * i) for i in range(4, 16)]


def face(x, y):
    r2 = (x - 7) ** 2 + (y - 7) ** 2
    if r2 > 49:
        return 16
    if r2 > 36:
        return 2  # outline
    if (x, y) in ((5, 5), (9, 5)):
        return 2  # eyes
    if y == 10 and 4 <= x <= 10:
        return 3  # mouth
    return 1 if r2 > 4 else 0


gif("face-16.gif", 15, 15, face_table, 16, [face(x, y) for y in range(15) for x in range(15)], 5)
