#pragma once
// The tags of the TIFF page a picture was read from beyond the coding of its pixels and
// beyond the items of a kind (text fields, camera directories, XMP, IPTC, the profile): a
// GeoTIFF's georeferencing, colorimetry, a program's private tags. Each one is counted by
// its name, and each that libtiff gives back is kept and written again by the TIFF
// encoder: those that describe the file whatever became of the pixels, the rest (a
// raster's tie to the ground, private data) only with the pixels as read. A picture
// shares it with its copies; nobody changes it once the decode is done.

#include "image/LfSideData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLfImage;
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
        std::vector<uint8_t> values;  // count values as libtiff holds them
        bool describesFile = false;   // true: kept after the pixels changed
        std::string name;             // as the record counts it (Name)
    };
    std::vector<Tag> tags;  // in the order read
    // The picture as decoded, for the tags that describe its pixels: a fingerprint of it as
    // seen (0: none taken), and whether it was turned upright from the stored rows.
    uint64_t decodedPrint = 0;
    bool turnedAtLoad = false;

    // Counts every such tag of the directory libtiff stands on into held, by Name, and
    // keeps those it can give back; null when none is kept.
    static std::shared_ptr<LfTiffTags> Read(struct tiff* tif, lfimg::SideDataCount& held);
    // Notes the picture decoded from the page.
    void SetDecoded(const CLfImage& image);
    // The tag's usual name ("ModelTiePoint", "WhitePoint"), else "tag 65000"; tif: the
    // page read, whose libtiff knows the names of the tags it knows.
    static std::string Name(uint32_t tag, struct tiff* tif);

    // The tags a page written from image carries, and those counted as the record counts them.
    static std::vector<const Tag*> ForWrite(const CLfImage& image);
    static lfimg::SideDataCount Items(const std::vector<const Tag*>& written);
    // Sets one on a page being written (telling libtiff of a tag it does not know);
    // false when libtiff refuses it.
    static bool Write(struct tiff* tif, const Tag& tag);

    // Only the tags of colour (white point, primaries, transfer range); null when none.
    std::shared_ptr<const LfTiffTags> ColourOnly() const;
};
