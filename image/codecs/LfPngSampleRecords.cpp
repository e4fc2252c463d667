/*
 * Checks sBIT data, writes it again for a colour type, and gathers the values a picture's samples
 * take and how often its palette entries are used. A save can use these to tell whether sBIT and
 * hIST still hold. SampleValuesOf is taken of the picture read and of the one written.
 * StillSignificant compares the two under the counts ReadSignificantBits gives, and PaletteUse
 * counts each palette entry's pixels.
 */
#include "image/codecs/LfPngSampleRecords.h"

#include "image/CLfImage.h"
#include "image/codecs/CLfImagePNG_priv.h"

#include <algorithm>

namespace lfpng {

namespace {

bool Indexed(const CLfImage& image)
{
    // A palette picture needs 8 or fewer bits a pixel and a palette with entries; any other
    // picture is read as direct colour.
    return image.GetBpp() <= 8 && image.GetPalette() && image.GetNumColors() > 0;
}

// Calls visit(index) for every pixel of a palette picture.
template <typename Visit>
void ForEachIndex(const CLfImage& image, Visit visit)
{
    const uint32_t width = static_cast<uint32_t>(image.header.biWidth);
    const uint32_t height = static_cast<uint32_t>(image.header.biHeight);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = image.GetBits(y);
        for (uint32_t x = 0; x < width; ++x)
            visit(IndexAt(row, x, image.GetBpp()));
    }
}

}  // namespace

std::optional<SignificantBits> ReadSignificantBits(const std::vector<uint8_t>& data, int colorType, int bitDepth)
{
    // A palette's entries hold 8 bits whatever the depth of the indices.
    const int depth = colorType == PNG_COLOR_TYPE_PALETTE ? 8 : bitDepth;
    // size is the number of sBIT bytes the colour type takes: one a channel, and three for a
    // palette file (its entries' red, green and blue).
    size_t size = 0;
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: size = 1; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: size = 2; break;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_PALETTE: size = 3; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: size = 4; break;
    default: return std::nullopt;
    }
    if (data.size() != size)
        return std::nullopt;
    for (uint8_t bits : data)
        if (bits == 0 || bits > depth)
            return std::nullopt;
    // The picture holds 8 bits a channel, so a count above 8 is cut to 8: a 16-bit RGB file with
    // sBIT 12, 12, 12 gives 8, 8, 8, 8, which narrows nothing.
    auto cut = [](uint8_t bits) { return std::min<uint8_t>(bits, 8); };
    SignificantBits out{8, 8, 8, 8};
    // A grey file's single count serves red, green and blue: grey-alpha data 5, 3 gives 5, 5, 5,
    // 3. Alpha stays 8 where the file has none.
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        out[0] = out[1] = out[2] = cut(data[0]);
        if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            out[3] = cut(data[1]);
    } else {
        for (size_t i = 0; i < size; ++i)
            out[i] = cut(data[i]);
    }
    return out;
}

std::vector<uint8_t> SignificantBitsData(const SignificantBits& bits, int colorType)
{
    if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        return {bits[0], bits[1], bits[2], bits[3]};
    return {bits[0], bits[1], bits[2]};
}

bool NarrowsAChannel(const SignificantBits& bits)
{
    return std::any_of(bits.begin(), bits.end(), [](uint8_t b) { return b < 8; });
}

SampleValues SampleValuesOf(const CLfImage& image)
{
    SampleValues values;
    const uint32_t width = static_cast<uint32_t>(image.header.biWidth);
    const uint32_t height = static_cast<uint32_t>(image.header.biHeight);
    if (!image.dib || width == 0 || height == 0)
        return values;
    if (Indexed(image)) {
        std::bitset<256> used;
        ForEachIndex(image, [&used](unsigned index) { used.set(index); });
        const RGBQUAD* palette = image.GetPalette();
        for (unsigned i = 0; i < std::min<uint32_t>(image.GetNumColors(), 256); ++i) {
            if (!used.test(i))
                continue;
            values[0].set(palette[i].rgbRed);
            values[1].set(palette[i].rgbGreen);
            values[2].set(palette[i].rgbBlue);
            // A palette entry's opacity counts only when there is no alpha plane; with one, alpha
            // is taken from the plane below.
            if (!image.alpha)
                values[3].set(image.info.alphaPalette ? palette[i].rgbReserved : 255);
        }
    } else {
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = image.GetBits(y);
            for (uint32_t x = 0; x < width; ++x) {
                // Rows are read as three bytes a pixel, blue first.
                values[2].set(row[3 * x]);
                values[1].set(row[3 * x + 1]);
                values[0].set(row[3 * x + 2]);
            }
        }
        if (!image.alpha)
            values[3].set(255);
    }
    if (image.alpha) {
        const size_t count = static_cast<size_t>(width) * height;
        for (size_t i = 0; i < count; ++i)
            values[3].set(image.alpha[i] * image.info.alphaMax / 255u);
    }
    return values;
}

bool StillSignificant(const SignificantBits& bits, const SampleValues& read, const SampleValues& written)
{
    for (size_t channel = 0; channel < bits.size(); ++channel)
        if (bits[channel] < 8 && (written[channel] & ~read[channel]).any())
            return false;
    return true;
}

std::vector<uint64_t> PaletteUse(const CLfImage& image)
{
    if (!Indexed(image))
        return {};
    std::vector<uint64_t> counts(std::min<uint32_t>(image.GetNumColors(), 256));
    ForEachIndex(image, [&counts](unsigned index) {
        // An index past the palette's entries, or past 256, is not counted.
        if (index < counts.size())
            ++counts[index];
    });
    return counts;
}

}  // namespace lfpng
