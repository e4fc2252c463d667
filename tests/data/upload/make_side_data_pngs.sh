#!/bin/sh
# PNGs that carry place, camera and author data in each of the ways tools write it,
# for the upload copies' tests. Run from this folder: sh make_side_data_pngs.sh
#   gps_exif.png     an eXIf chunk with Make, Model, Artist and GPS, as exiftool writes it
#   magick_text.png  tEXt chunks "exif:GPSLatitude", "exif:Make", ... and a zTXt
#                    "Raw profile type exif" holding the camera block, as ImageMagick
#                    writes them (its newer versions write an eXIf chunk instead of the
#                    zTXt: it is turned into one here)
#   xmp.png          an iTXt XMP packet (creator, GPS, city) and tEXt Author and Comment
# Each keeps its gAMA and cHRM chunks, which a copy may keep.
set -e
tmp=$(mktemp -d)
convert -size 40x30 gradient:red-blue -depth 8 -define png:exclude-chunks=date,time,bKGD "$tmp/base.png"
exiftool -q -o gps_exif.png -EXIF:Make=Lanterncam -EXIF:Model=LC-1 -EXIF:Artist="Ada Lantern" \
  -EXIF:GPSLatitude=52.5 -EXIF:GPSLatitudeRef=N -EXIF:GPSLongitude=13.4 -EXIF:GPSLongitudeRef=E "$tmp/base.png"
rm -f xmp.png
exiftool -q -o xmp.png -XMP-dc:Creator="Ada Lantern" -XMP-exif:GPSLatitude="52,30.0N" \
  -XMP-photoshop:City=Lanternburg -XMP-tiff:Make=Lanterncam -PNG:Comment="a comment" \
  -PNG:Author="Ada Lantern" "$tmp/base.png"
convert -size 40x30 gradient:red-blue "$tmp/camera.jpg"
exiftool -q -overwrite_original -Make=Lanterncam -Artist="Ada Lantern" -GPSLatitude=52.5 \
  -GPSLatitudeRef=N "$tmp/camera.jpg"
convert "$tmp/camera.jpg" -define png:exclude-chunks=date,time,bKGD "$tmp/magick.png"
/usr/bin/python3 - "$tmp/magick.png" magick_text.png <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
out, at = [data[:8]], 8
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
while at < len(data):
    n, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + n]
    if kind == b"eXIf":
        raw = (b"Exif\0\0" + body).hex()
        text = "\nexif\n%8d\n" % (len(raw) // 2) + "".join(raw[i:i + 72] + "\n" for i in range(0, len(raw), 72))
        out.append(chunk(b"zTXt", b"Raw profile type exif\0\0" + zlib.compress(text.encode())))
    else:
        out.append(data[at:at + 12 + n])
    at += 12 + n
open(sys.argv[2], "wb").write(b"".join(out))
PY
rm -rf "$tmp"
