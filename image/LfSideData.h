#pragma once
// The data a file holds beside its pixels, item by item. Every reader counts the items of
// each kind it found in the file (CLfImageInfo::fileSideData), kept or not, and every
// writer counts the items of each kind it writes from the picture it is given (the codec
// table's sideDataWritten), so a save can name each item it would drop: one kept text
// never hides a dropped one.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CLfImage;

namespace lfimg {

// A set of side-data kinds, one bit each.
using SideDataSet = uint32_t;

// In the order a loss names them.
constexpr SideDataSet kSideExif = 1u << 0;     // camera data: EXIF block, PNG eXIf, TIFF camera tags
constexpr SideDataSet kSideXmp = 1u << 1;      // an XMP packet, or the extension of one
constexpr SideDataSet kSideIptc = 1u << 2;     // IPTC / Photoshop resources
constexpr SideDataSet kSideIcc = 1u << 3;      // an ICC colour profile
constexpr SideDataSet kSideComment = 1u << 4;  // JPEG COM, GIF comment extensions
constexpr SideDataSet kSideText = 1u << 5;     // text fields: PNG text chunks, TIFF and TGA text fields
constexpr SideDataSet kSideImages = 1u << 6;   // embedded images: a JPEG's multi-picture index and pictures
constexpr SideDataSet kSideVideo = 1u << 7;    // a motion photo's video, stored after the picture
constexpr SideDataSet kSideTrailer = 1u << 8;  // any other bytes after the picture's end
constexpr int kSideKinds = 9;
constexpr SideDataSet kSideAll = (1u << kSideKinds) - 1;

// How many items of each kind: what a file held, or what a writer writes.
class SideDataCount {
public:
    SideDataCount() = default;
    // One item of each kind in the set.
    static SideDataCount OneOfEach(SideDataSet kinds);

    // Adds items to each kind of the set (saturating).
    void Add(SideDataSet kinds, uint32_t items = 1);
    // The items of one kind (a single bit).
    uint32_t Of(SideDataSet kind) const;
    // The kinds with at least one item.
    SideDataSet Kinds() const;
    // No item of any kind, named or not.
    bool Empty() const { return Kinds() == 0 && m_named.empty(); }

    // Items the library has no kind for, by the name the file gives them: a PNG chunk's
    // type ("prVW"), a JPEG segment ("APP12 Ducky"), a TIFF tag ("GeoKeyDirectory"). The
    // group names such items for a sentence ("chunks", "segments", "tags"). A reader counts
    // every item it meets whatever it knows of it, so nothing a file holds goes unnamed.
    void AddNamed(std::string_view group, std::string_view name, uint32_t items = 1);
    uint32_t OfNamed(std::string_view group, std::string_view name) const;

    struct Named {
        std::string group;
        std::string name;
        uint32_t items = 0;
        bool operator==(const Named&) const = default;
    };
    // In the order first met.
    const std::vector<Named>& NamedItems() const { return m_named; }

    bool operator==(const SideDataCount&) const = default;

private:
    std::array<uint32_t, kSideKinds> m_items{};
    std::vector<Named> m_named;
    // group + '\0' + name -> index into m_named, so a file of many names costs no more
    // than its items.
    std::map<std::string, size_t, std::less<>> m_namedIndex;
};

// The kinds named for a sentence: "EXIF camera data, XMP and ICC colour profile"; empty
// for none.
std::string DescribeSideData(SideDataSet kinds);

// The items of held that written leaves out, named for a sentence: a kind none of whose
// items is written by its name ("XMP"), a kind of which some are written with the count
// ("text fields (44 of 300)"), then named items by group in the order met ("chunks prVW,
// mkBS (2 of 3)"); empty when written holds every item of held.
std::string DescribeSideDataLoss(const SideDataCount& held, const SideDataCount& written);

// What the writer of format type writes of the side data the picture carries (the codec
// table's column); none for a format without a writer or one that writes none.
SideDataCount SideDataCarried(const CLfImage& image, uint32_t type);

}  // namespace lfimg
