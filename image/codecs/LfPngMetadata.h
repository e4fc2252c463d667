#pragma once
// What a PNG says beside its pixels and a save carries to the PNG it writes: the colour
// chunks (gAMA, cHRM, sRGB, iCCP), the physical pixel size (pHYs) and the text chunks.
// Filled by the decoder within fixed bounds; a picture shares it with its copies.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LfPngMetadata {
    // Bounds on what one picture keeps, whatever the file declares.
    static constexpr size_t kMaxProfileBytes = size_t{4} << 20;
    static constexpr size_t kMaxTextBytes = size_t{1} << 20;
    static constexpr size_t kMaxTexts = 256;
    // The keyword of the text that holds an XMP packet.
    static constexpr const char* kXmpKeyword = "XML:com.adobe.xmp";

    struct Text {
        int compression = -1;  // libpng's text kind: tEXt, zTXt or iTXt, compressed or not
        std::string key;
        std::string text;
        std::string language;       // iTXt only
        std::string translatedKey;  // iTXt only
    };

    bool hasGamma = false;
    int32_t gamma = 0;  // times 100000
    bool hasChromaticities = false;
    int32_t chromaticities[8] = {};  // white x, y; red x, y; green x, y; blue x, y (times 100000)
    bool hasSrgb = false;
    int srgbIntent = 0;
    std::string profileName;
    std::vector<uint8_t> profile;  // the ICC profile, uncompressed; empty: none
    bool hasPhysical = false;
    uint32_t xPixelsPerUnit = 0;
    uint32_t yPixelsPerUnit = 0;
    int physicalUnit = 0;  // 0: aspect ratio only, 1: metre
    std::vector<Text> texts;

    bool Empty() const
    {
        return !hasGamma && !hasChromaticities && !hasSrgb && profile.empty() && !hasPhysical && texts.empty();
    }
};
