#pragma once
// The tags of the TIFF page a picture was read from beyond the coding of its pixels and
// beyond the items of a kind (text fields, camera directories, XMP, IPTC, the profile): a
// GeoTIFF's georeferencing, colorimetry, a program's private tags. Each entry of the
// directory is counted by its name, whatever libtiff made of it, and kept with its own
// type, count and values, which the TIFF encoder writes again as they were: those that
// describe the file whatever became of the pixels, the rest (a raster's tie to the
// ground, private data) only with the pixels as read. A picture shares it with its
// copies; nobody changes it once the decode is done.

#include "image/LfSideData.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CLfImage;
class CLfStream;
struct tiff;

struct LfTiffTags {
    // The group the record names such tags by ("tags ModelTiePoint, tag 65000").
    static constexpr char kGroup[] = "tags";
    // Bytes of tag values kept at most, whatever the file declares; a tag past it is
    // counted and not kept.
    static constexpr size_t kMaxBytes = size_t{64} << 20;

    struct Tag {
        uint32_t tag = 0;
        int type = 0;                 // the TIFF data type read
        uint32_t count = 0;           // values
        std::vector<uint8_t> values;  // the entry's bytes, each number in this machine's order
        bool describesFile = false;   // true: kept after the pixels changed
        std::string name;             // as the record counts it (Name)
    };
    std::vector<Tag> tags;  // in the order read
    // The picture as decoded, for the tags that describe its pixels: a fingerprint of it as
    // seen (0: none taken), and whether it was turned upright from the stored rows.
    uint64_t decodedPrint = 0;
    bool turnedAtLoad = false;

    // Counts every such entry of the directory libtiff stands on into held, by Name, read
    // from the file itself, and keeps each within kMaxBytes; null when none is kept.
    static std::shared_ptr<LfTiffTags> Read(struct tiff* tif, lfimg::SideDataCount& held);
    // The bytes of the page's entry of each of the tags that is text, as the file holds them.
    static std::map<uint32_t, std::string> StoredTexts(struct tiff* tif, const std::vector<uint32_t>& tags);
    // Notes the picture decoded from the page.
    void SetDecoded(const CLfImage& image);
    // The tag's usual name ("ModelTiePoint", "WhitePoint"), else "tag 65000"; tif: the
    // page read, whose libtiff knows the names of the tags it knows.
    static std::string Name(uint32_t tag, struct tiff* tif);

    // The tags a page written from image carries, and those counted as the record counts them.
    static std::vector<const Tag*> ForWrite(const CLfImage& image);
    static lfimg::SideDataCount Items(const std::vector<const Tag*>& written);
    // Turns each number of values of the type to the other byte order.
    static void SwapOrder(int type, std::vector<uint8_t>& values);
    // Whether a written file can hold the tag as read (a classic file has no 64-bit types).
    static bool Writable(const Tag& tag);
    // Adds the tags, as read, to the first directory of the classic TIFF file holds, whose
    // tags they must not repeat: the directory is written anew at the end with the
    // values it points to, and the header points to it. False when the file cannot take them.
    static bool AppendTo(CLfStream& file, const std::vector<const Tag*>& tags);

    // Only the tags of colour (white point, primaries, transfer range); null when none.
    std::shared_ptr<const LfTiffTags> ColourOnly() const;
};
