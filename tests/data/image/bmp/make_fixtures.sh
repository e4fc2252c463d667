#!/bin/sh
# Makes the BMP fixtures with alpha, byte for byte the same each run, and what Pillow
# shows of them. Run from anywhere: sh make_fixtures.sh
#
# sprite-v5.bmp            48 x 42, 32 bits, a 124-byte header with colour and alpha
#                          masks, as ImageMagick writes a PNG with alpha ("convert in.png
#                          out.bmp"): 6 x 6 blocks in a chequer, every other block clear
#                          (1,008 pixels) with a loud colour stored under it, the others
#                          opaque or partly clear (opacity 255, 192, 128, 64, 32)
# sprite-v4.bmp            the same pixels behind a 108-byte header (the 124-byte one
#                          cut after its colour-space fields)
# sprite-pillow-rgba.png   the sprite as Pillow reads either BMP: colour and opacity
# sprite-pillow-white.png  the sprite as Pillow shows it over white (alpha_composite)
# sprite-pillow-white-half.png  that picture halved (24 x 21), each pixel the mean of its
#                          2 x 2 (Pillow's box filter), as a resized copy should look
set -e
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/sprite.png" <<'PY'
import sys
from PIL import Image

W, H = 48, 42
levels = [255, 255, 192, 128, 64, 255, 32]
im = Image.new("RGBA", (W, H))
px = im.load()
for y in range(H):
    for x in range(W):
        bx, by = x // 6, y // 6
        if (bx + by) % 2 == 0:
            px[x, y] = ((x * 5) % 256, 255 - y * 6, 200, 0)
        else:
            px[x, y] = (255 - x * 5, y * 6, (x * y) % 256, levels[(bx * 3 + by) % len(levels)])
im.save(sys.argv[1])
PY

convert "$work/sprite.png" -strip sprite-v5.bmp

/usr/bin/python3 - <<'PY'
import struct
from PIL import Image

v5 = open("sprite-v5.bmp", "rb").read()
assert struct.unpack_from("<I", v5, 14)[0] == 124, "ImageMagick wrote another header"
assert struct.unpack_from("<HI", v5, 28) == (32, 3), "ImageMagick wrote another depth or compression"
assert struct.unpack_from("<I", v5, 14 + 52)[0] == 0xFF000000, "no alpha mask"
offset = struct.unpack_from("<I", v5, 10)[0]
header = bytearray(v5[14:14 + 108])
struct.pack_into("<I", header, 0, 108)
body = bytes(header) + v5[14 + 124:]
v4 = b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset - 16) + body
open("sprite-v4.bmp", "wb").write(v4)

rgba = Image.open("sprite-v5.bmp").convert("RGBA")
assert list(Image.open("sprite-v4.bmp").convert("RGBA").getdata()) == list(rgba.getdata())
assert sum(1 for p in rgba.getdata() if p[3] == 0) == 1008
rgba.save("sprite-pillow-rgba.png")
white = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
over = Image.alpha_composite(white, rgba).convert("RGB")
over.save("sprite-pillow-white.png")
over.resize((24, 21), Image.BOX).save("sprite-pillow-white-half.png")
PY
