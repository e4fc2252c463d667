#!/usr/bin/env python3
"""Makes the small TIFF pages the tests use, byte for byte the same each run.

grey16.tif      16-bit grey, 300 x 4, a gradient of 300 levels (depth a save must not cut unasked)
described.tif   8-bit RGB, 16 x 8, with Make, Model, Artist, an XMP packet and an ICC profile
                (side data the TIFF writer does not write)
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

SHORT, LONG, ASCII, BYTE, UNDEFINED, RATIONAL = 3, 4, 2, 1, 7, 5


def tiff(name, width, height, samples, bits, photometric, pixels, extra=()):
    """One little-endian page in one strip; extra: (tag, type, bytes) entries."""
    entries = [
        (256, SHORT, struct.pack("<H", width)),
        (257, SHORT, struct.pack("<H", height)),
        (258, SHORT, struct.pack("<" + "H" * samples, *([bits] * samples))),
        (259, SHORT, struct.pack("<H", 1)),
        (262, SHORT, struct.pack("<H", photometric)),
        (273, LONG, b"STRP"),  # filled below
        (277, SHORT, struct.pack("<H", samples)),
        (278, SHORT, struct.pack("<H", height)),
        (279, LONG, struct.pack("<I", len(pixels))),
        (282, RATIONAL, struct.pack("<II", 72, 1)),
        (283, RATIONAL, struct.pack("<II", 72, 1)),
        (296, SHORT, struct.pack("<H", 2)),
    ] + list(extra)
    entries.sort(key=lambda e: e[0])
    size = {SHORT: 2, LONG: 4, ASCII: 1, BYTE: 1, UNDEFINED: 1, RATIONAL: 8}
    ifd_at = 8
    data_at = ifd_at + 2 + 12 * len(entries) + 4
    blobs = b""
    strip_at = None
    ifd = struct.pack("<H", len(entries))
    # The strip goes after the values that do not fit in an entry.
    outside = sum((len(v) + 1) & ~1 for t, k, v in entries if len(v) > 4)
    strip_at = data_at + outside
    for tag, kind, value in entries:
        if value == b"STRP":
            value = struct.pack("<I", strip_at)
        count = len(value) // size[kind]
        if len(value) <= 4:
            ifd += struct.pack("<HHI", tag, kind, count) + value.ljust(4, b"\0")
        else:
            ifd += struct.pack("<HHII", tag, kind, count, data_at + len(blobs))
            blobs += value + (b"\0" if len(value) % 2 else b"")
    ifd += struct.pack("<I", 0)
    data = b"II*\0" + struct.pack("<I", ifd_at) + ifd + blobs + pixels
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


W, H = 300, 4
tiff("grey16.tif", W, H, 1, 16, 1, b"".join(struct.pack("<H", x * 219) for y in range(H) for x in range(W)))


def text(s):
    return s.encode() + b"\0"


def profile():
    # A small RGB display profile header with an empty tag table: enough to be found and
    # named; its bytes show whether it came through whole.
    body = bytearray(132)
    struct.pack_into(">I", body, 0, len(body))
    body[12:16] = b"mntr"
    body[16:20] = b"RGB "
    body[20:24] = b"XYZ "
    body[36:40] = b"acsp"
    return bytes(body)


XMP = (b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
       b'<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
       b'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator><rdf:Seq><rdf:li>Ana Lanterna</rdf:li>'
       b'</rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>')
w, h = 16, 8
tiff("described.tif", w, h, 3, 8, 2,
     bytes(v for y in range(h) for x in range(w) for v in (x * 16, y * 32, 128)),
     [(271, ASCII, text("Lanterncam")), (272, ASCII, text("LC-1")), (315, ASCII, text("Ana Lanterna")),
      (700, BYTE, XMP), (34675, UNDEFINED, profile())])
