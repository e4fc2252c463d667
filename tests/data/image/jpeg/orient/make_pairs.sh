#!/bin/sh
# Photos whose thumbnail's directory (IFD1) carries an Orientation of its own, and one
# with two Orientation entries in IFD0, made from F_orient1.jpg with exiftool; then the
# upright pictures an independent reader (Pillow, its EXIF transpose) shows of them.
# Run from this folder: sh make_pairs.sh
set -e
base=../../../../corpora/generated/orient/F_orient1.jpg
tmp=$(mktemp -d)
convert "$base" -resize 24x "$tmp/thumb.jpg"
pair() {  # name, IFD0 orientation ('' for none), IFD1 orientation
  cp "$base" "pair_$1.jpg"
  exiftool -q -overwrite_original "-ThumbnailImage<=$tmp/thumb.jpg" "pair_$1.jpg"
  if [ -n "$2" ]; then o0="-IFD0:Orientation#=$2"; else o0="-IFD0:Orientation="; fi
  exiftool -q -overwrite_original "$o0" "-IFD1:Orientation#=$3" -Make=Lanterncam "pair_$1.jpg"
}
pair 6_1 6 1
pair 1_6 1 6
pair none_6 '' 6
pair 6_8 6 8
# exiftool writes one entry per tag: the second Orientation (3) is IFD0's
# YCbCrPositioning entry renamed, so IFD0 says 6, then 3.
pair 6_3twice 6 1
/usr/bin/python3 - <<'PY'
data = open("pair_6_3twice.jpg", "rb").read()
old = bytes.fromhex("0213 0003 00000001 0001 0000")
new = bytes.fromhex("0112 0003 00000001 0003 0000")
assert data.count(old) == 2, data.count(old)  # IFD0's, then IFD1's
open("pair_6_3twice.jpg", "wb").write(data.replace(old, new, 1))
PY
rm -rf "$tmp"
/usr/bin/python3 - <<'PY'
from PIL import Image, ImageOps
for name, o in (("6_1", 6), ("1_6", 1), ("none_6", None), ("6_8", 6), ("6_3twice", 3)):
    with Image.open("pair_%s.jpg" % name) as im:
        assert im.getexif().get(0x0112) == o, (name, im.getexif().get(0x0112))
        ImageOps.exif_transpose(im).convert("RGB").save("pair_%s_upright.png" % name)
PY
