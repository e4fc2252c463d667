#pragma once
// The chunks of a PNG that the codec has no field of its own for: a program's private
// chunks (layers, settings), and standard ones it does not interpret (oFFs, sCAL, sPLT,
// tIME, pCAL, and sBIT and hIST, which describe the samples: LfPngSampleRecords.h). They
// are kept as the file stored them, in place, and named by their type in the file's
// record, so a save writes each back or names it first. The fifth bit of a chunk type's
// fourth letter says whether it may follow an edit of the picture: one unsafe to copy
// describes the pixels, palette and layout it was written with, and goes back only with
// those.

#include "image/codecs/LfPngSampleRecords.h"

#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

// Where a chunk lay: before the palette, between it and the image data, or after them.
enum class LfPngPlace : uint8_t { BeforePalette, BeforeImage, AfterImage };

struct LfPngChunk {
    char type[5] = {};
    std::vector<uint8_t> data;
    LfPngPlace place = LfPngPlace::BeforeImage;

    // May follow any change of the picture (the fourth letter is lower case).
    bool SafeToCopy() const { return (static_cast<unsigned char>(type[3]) & 0x20u) != 0; }
    std::string_view Type() const { return {type, 4}; }
};

// What the chunks unsafe to copy were written for: the file's colour type, bit depth and
// palette, and the picture as decoded (a print of its pixels and palette, CLfExifBlock).
struct LfPngLayout {
    int colorType = -1;
    int bitDepth = 0;
    std::vector<uint8_t> palette;  // PLTE as stored: red, green, blue per entry
    uint64_t print = 0;
    // Taken only for a file whose sBIT narrows a channel, or that has a hIST.
    lfpng::SampleValues samples;
    std::vector<uint64_t> paletteUse;
    bool operator==(const LfPngLayout&) const = default;
};

namespace lfpng {

// The group the file's record names such chunks in ("its chunks prVW, mkBS ...").
inline constexpr std::string_view kChunkGroup = "chunks";

// Whether the record names a chunk of this four-letter type by its type: every chunk but
// the picture's own (IHDR, PLTE, IDAT, IEND, tRNS), the frames of an animation (counted
// as frames), those kept as a kind or in fields of their own (texts, eXIf, iCCP, gAMA,
// cHRM, sRGB, pHYs) and those that describe the samples or their coding as the file had
// them (sBIT, hIST, iDOT), whose loss no user would miss. bKGD is named: a palette written
// anew may have no entry of its colour.
bool IsNamedChunk(const uint8_t* type);

// Whether a chunk of this type is kept as stored: those named, and sBIT and hIST, which go
// back while they are still true. iDOT, which tells where the second half of the image
// data begins in the file, never is: the writer codes the image data anew, in one run.
bool IsKeptChunk(const uint8_t* type);

// The chunks describing the samples that are still true of a picture written after an
// edit or in another layout: sBIT with its data for the written colour type (empty: left
// out), and whether the hIST is.
struct StillTrue {
    std::vector<uint8_t> significantBits;
    bool histogram = false;
};

// The chunks a PNG written from the picture carries of those kept: every one as read
// while the written file has the pixels, palette and layout they were written with
// (asRead); otherwise those safe to copy, sBIT and hIST as still says (left out, unasked,
// once untrue), and tIME with the time of the save (now), which is what it says: when the
// picture last changed. The others unsafe to copy are then left out.
std::vector<LfPngChunk> ChunksForWrite(const std::vector<LfPngChunk>& kept, bool asRead, const StillTrue& still,
                                       std::time_t now);

// A tIME chunk's data for a moment: year, month, day, hour, minute, second in UTC.
std::vector<uint8_t> TimeData(std::time_t when);

}  // namespace lfpng
