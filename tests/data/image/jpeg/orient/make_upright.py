#!/usr/bin/python3
# The upright pictures an independent reader (Pillow, its EXIF transpose) makes of the
# eight orientation files of tests/corpora/generated/orient, at full size and decoded
# at half scale, as the orientation tests expect them:
#   upright<o>.png        full size
#   upright<o>_half.png   through the reader's reduced (half-scale) decode
# Run from this folder: /usr/bin/python3 make_upright.py
import os
from PIL import Image, ImageOps

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "../../../../corpora/generated/orient")
for o in range(1, 9):
    source = os.path.join(corpus, "F_orient%d.jpg" % o)
    with Image.open(source) as im:
        assert im.getexif().get(0x0112) == o
        ImageOps.exif_transpose(im).convert("RGB").save(
            os.path.join(here, "upright%d.png" % o))
    with Image.open(source) as im:
        w, h = im.size
        im.draft("RGB", (w // 2, h // 2))
        assert im.size == ((w + 1) // 2, (h + 1) // 2), im.size
        ImageOps.exif_transpose(im).convert("RGB").save(os.path.join(here, "upright%d_half.png" % o))
