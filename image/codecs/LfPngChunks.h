#pragma once
// The chunks of a PNG that the codec has no field of its own for: a program's private
// chunks (layers, settings), and standard ones it does not interpret (sBIT, oFFs, sCAL,
// sPLT, tIME, hIST, pCAL). They are kept as the file stored them, in place, and named by
// their type in the file's record, so a save writes each back or names it first. The
// fifth bit of a chunk type's fourth letter says whether it may follow an edit of the
// picture: one unsafe to copy describes the pixels, palette and layout it was written
// with, and goes back only with those.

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
    bool operator==(const LfPngLayout&) const = default;
};

namespace lfpng {

// The group the file's record names such chunks in ("its chunks prVW, mkBS ...").
inline constexpr std::string_view kChunkGroup = "chunks";

// Whether the record names a chunk of this four-letter type by its type: every chunk but
// the picture's own (IHDR, PLTE, IDAT, IEND, tRNS), the frames of an animation (counted
// as frames) and those kept as a kind or in fields of their own (texts, eXIf, iCCP, gAMA,
// cHRM, sRGB, pHYs, bKGD).
bool IsNamedChunk(const uint8_t* type);

// The chunks a PNG written from the picture carries of those kept: every one as read
// while the written file has the pixels, palette and layout they were written with
// (asRead); otherwise those safe to copy, and tIME with the time of the save (now),
// which is what it says: when the picture last changed. Those unsafe to copy are then
// left out.
std::vector<LfPngChunk> ChunksForWrite(const std::vector<LfPngChunk>& kept, bool asRead, std::time_t now);

// A tIME chunk's data for a moment: year, month, day, hour, minute, second in UTC.
std::vector<uint8_t> TimeData(std::time_t when);

}  // namespace lfpng
