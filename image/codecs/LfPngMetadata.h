#pragma once
// What a PNG says beside its pixels and a save carries to the PNG it writes: the colour
// chunks (gAMA, cHRM, sRGB), the background (bKGD), the physical pixel size (pHYs), the text chunks and the
// chunks kept by their type (LfPngChunks.h), as the file stored them. The ICC profile is the picture's own (CLfImageInfo::colourProfile),
// whatever file it came from. A picture shares it with its copies.

#include "image/codecs/CLfPngText.h"
#include "image/codecs/LfPngChunks.h"

#include <cstdint>
#include <optional>
#include <vector>

// The colour a bKGD chunk names, 8 bits a channel (the depth the picture holds), and the
// palette entry that of a palette file names.
struct LfPngBackground {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    int index = -1;
    bool operator==(const LfPngBackground&) const = default;
};

struct LfPngMetadata {
    bool hasGamma = false;
    int32_t gamma = 0;  // times 100000
    bool hasChromaticities = false;
    int32_t chromaticities[8] = {};  // white x, y; red x, y; green x, y; blue x, y (times 100000)
    bool hasSrgb = false;
    int srgbIntent = 0;
    std::optional<LfPngBackground> background;
    bool hasPhysical = false;
    uint32_t xPixelsPerUnit = 0;
    uint32_t yPixelsPerUnit = 0;
    int physicalUnit = 0;  // 0: aspect ratio only, 1: metre
    std::vector<CLfPngText> texts;
    std::vector<LfPngChunk> chunks;  // in file order
    LfPngLayout layout;              // what those unsafe to copy were written for
    // What followed IEND (a program's appended data), written after it again while the
    // pixels are those read (layout.print).
    std::vector<uint8_t> trailer;

    bool Empty() const
    {
        return !hasGamma && !hasChromaticities && !hasSrgb && !background && !hasPhysical && texts.empty() &&
               chunks.empty() && trailer.empty();
    }
};
