#pragma once
// The kinds of data a file holds beside its pixels. Every reader records which kinds it
// found in the file (CLfImageInfo::fileSideData), kept or not, and every writer says which
// of them it writes from the picture it is given (the codec table's sideDataWritten), so a
// save can name what it would drop.

#include <cstdint>
#include <string>

class CLfImage;

namespace lfimg {

// A set of side-data kinds, one bit each.
using SideDataSet = uint32_t;

// In the order a loss names them.
constexpr SideDataSet kSideExif = 1u << 0;     // camera data: EXIF block, PNG eXIf, TIFF camera tags
constexpr SideDataSet kSideXmp = 1u << 1;      // an XMP packet
constexpr SideDataSet kSideIptc = 1u << 2;     // IPTC / Photoshop resources
constexpr SideDataSet kSideIcc = 1u << 3;      // an ICC colour profile
constexpr SideDataSet kSideComment = 1u << 4;  // JPEG COM, GIF comment extensions
constexpr SideDataSet kSideText = 1u << 5;     // text fields: PNG text chunks, TIFF Artist/description/copyright
constexpr SideDataSet kSideAll = (1u << 6) - 1;

// The kinds named for a sentence: "EXIF camera data, XMP and ICC colour profile"; empty
// for none.
std::string DescribeSideData(SideDataSet kinds);

// What the writer of format type writes of the side data the picture carries (the codec
// table's column); 0 for a format without a writer or one that writes none.
SideDataSet SideDataCarried(const CLfImage& image, uint32_t type);

}  // namespace lfimg
