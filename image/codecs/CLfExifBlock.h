#pragma once
// The EXIF block of a JPEG as it was read (the APP1 body: "Exif\0\0", then the
// TIFF-structured tags), kept with the decoded picture so that a JPEG written from it
// keeps the camera's data: make, model, dates, exposure, GPS. Before it is written
// again the few fields that describe the pixels are brought in line with them, in
// place: they are fixed-size fields, so no offset of the block moves.

#include <cstddef>
#include <cstdint>
#include <vector>

class CLfImage;

class CLfExifBlock {
public:
    // The longest body an APP1 segment holds (its 16-bit length counts itself).
    static constexpr size_t kMaxBody = 65533;

    // A print no picture has: any picture counts as changed against it.
    static constexpr uint64_t kNoPrint = 0;

    // body: the APP1 body; pixelPrint: PixelPrint of the picture decoded from it, or
    // kNoPrint when that picture is not the file's (decoded reduced); turnedAtLoad: the
    // picture was turned upright from its stored rows, which the thumbnail shows.
    CLfExifBlock(std::vector<uint8_t> body, uint64_t pixelPrint, bool turnedAtLoad = false);

    const std::vector<uint8_t>& Body() const { return m_body; }
    uint64_t DecodedPrint() const { return m_print; }

    // Whether the block links a second directory (the embedded thumbnail's): only then
    // does a change of the pixels matter to it.
    static bool HasThumbnail(const std::vector<uint8_t>& body);

    // Whether a write needs to know if the pixels changed: the block has a thumbnail,
    // or is broken where the edit goes (written as read only while the pixels are).
    static bool NeedsPrint(const std::vector<uint8_t>& body);

    // A fingerprint of the picture's pixels and palette, never kNoPrint: a different one
    // means the picture was changed.
    static uint64_t PixelPrint(const CLfImage& image);

    // The body to write for a picture of width x height: PixelXDimension and
    // PixelYDimension (and the first directory's ImageWidth and ImageLength) set to the
    // written size; every first-directory Orientation that turns set to 1 when the
    // picture was turned or flipped (reoriented); when the pixels changed or were
    // turned at load, the thumbnail's directory unlinked and its bytes cleared, so no reader
    // finds the old picture in it (what the thumbnail's directory overlies then holds
    // back no edit of the kept ones); with xDpi and yDpi (0: left as they
    // are), XResolution and YResolution in dots per inch. A field is written only where
    // its value lies apart from the header, the directories and every other value;
    // otherwise it stays as read. Clearing the thumbnail never touches what the kept
    // directories use. A block whose first or EXIF directory cannot be read is written
    // as read while the pixels are unchanged (Orientation still set where it can be)
    // and left out (empty) once they changed; empty too when an Orientation that must
    // become 1 cannot be written, or the block has no TIFF header.
    std::vector<uint8_t> ForWrite(uint32_t width, uint32_t height, bool reoriented, bool pixelsChanged,
                                  uint32_t xDpi = 0, uint32_t yDpi = 0) const;

private:
    std::vector<uint8_t> m_body;
    uint64_t m_print;
    bool m_turnedAtLoad;
};
