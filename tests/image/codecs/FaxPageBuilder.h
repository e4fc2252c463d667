#pragma once
// A bilevel page that declares any number of samples per pixel. The fax coder
// holds one bilevel sample a pixel whatever the page declares, so a tiny file can
// claim 65,535 samples of a 4000 x 250 page: libtiff writes the page with one
// sample (in strips, or in square tiles when tileSide is set), then the
// SamplesPerPixel entry of its directory is rewritten. Other compressions make the
// twins whose data no longer matches what they declare. With extraEntry set, the page
// also has an ExtraSamples entry of that many values (all unspecified), held at the
// end of the file when they do not fit in the entry.

#include "image/CLfMemoryStream.h"
#include "image/codecs/LfTiffStream.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lftest {

constexpr uint32_t kFaxWidth = 4000;
constexpr uint32_t kFaxHeight = 250;

// Black (1 under min-is-white) where the page has ink: a 100 x 100 square at
// (100, 50) and a one-pixel rule along row 200 from column 1000 to 2999.
inline bool FaxInk(uint32_t x, uint32_t y)
{
    return (x >= 100 && x < 200 && y >= 50 && y < 150) || (y == 200 && x >= 1000 && x < 3000);
}

constexpr int32_t kNoExtraSamplesEntry = -1;

inline std::vector<uint8_t> FaxPageDeclaring(uint16_t samples, uint32_t rowsPerStrip,
                                             uint16_t compression = COMPRESSION_CCITTFAX4, uint32_t tileSide = 0,
                                             int32_t extraEntry = kNoExtraSamplesEntry)
{
    CLfMemoryStream stream;
    TIFF* tif = TiffOpenStream(&stream, "w");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kFaxWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kFaxHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (extraEntry != kNoExtraSamplesEntry) {
        const uint16_t unspecified = EXTRASAMPLE_UNSPECIFIED;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t{1}, &unspecified);
    }
    bool written = true;
    if (tileSide) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tileSide);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, tileSide);
        std::vector<uint8_t> tile(size_t(tileSide) / 8 * tileSide);
        for (uint32_t ty = 0; ty < kFaxHeight && written; ty += tileSide)
            for (uint32_t tx = 0; tx < kFaxWidth && written; tx += tileSide) {
                std::fill(tile.begin(), tile.end(), uint8_t(0));
                for (uint32_t y = 0; y < tileSide; ++y)
                    for (uint32_t x = 0; x < tileSide; ++x)
                        if (tx + x < kFaxWidth && ty + y < kFaxHeight && FaxInk(tx + x, ty + y))
                            tile[size_t(y) * tileSide / 8 + x / 8] |= uint8_t(0x80u >> (x % 8));
                written = TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) > 0;
            }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        std::vector<uint8_t> row(kFaxWidth / 8);
        for (uint32_t y = 0; y < kFaxHeight && written; ++y) {
            std::fill(row.begin(), row.end(), uint8_t(0));
            for (uint32_t x = 0; x < kFaxWidth; ++x)
                if (FaxInk(x, y))
                    row[x / 8] |= uint8_t(0x80u >> (x % 8));
            written = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
        }
    }
    TIFFClose(tif);
    if (!written)
        return {};
    std::vector<uint8_t> bytes(stream.GetBuffer(), stream.GetBuffer() + stream.Size());

    // Little-endian classic TIFF (libtiff writes the machine's order): the first
    // directory's offset at byte 4, its entry count, then 12-byte entries.
    auto u16 = [&bytes](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    auto put32 = [&bytes](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    };
    const size_t ifd = size_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24);
    const uint16_t entries = u16(ifd);
    bool samplesSet = false;
    bool extraSet = extraEntry == kNoExtraSamplesEntry;
    for (size_t e = 0; e < entries; ++e) {
        const size_t at = ifd + 2 + 12 * e;
        if (u16(at) == TIFFTAG_SAMPLESPERPIXEL) {
            bytes[at + 8] = uint8_t(samples & 0xFF);
            bytes[at + 9] = uint8_t(samples >> 8);
            samplesSet = true;
        } else if (u16(at) == TIFFTAG_EXTRASAMPLES && !extraSet) {
            const auto count = uint32_t(extraEntry);
            put32(at + 4, count);
            put32(at + 8, 0);
            if (count > 2) {
                put32(at + 8, uint32_t(bytes.size()));
                bytes.resize(bytes.size() + 2 * size_t(count), 0);
            }
            extraSet = true;
        }
    }
    return samplesSet && extraSet ? bytes : std::vector<uint8_t>{};
}

}  // namespace lftest
