#pragma once
// What the PNG decoder and encoder share: what a decode gathers, libpng's quiet warning
// function, a pixel's palette index, the camera block's header and the physical pixel size in dots per inch.

#include "image/LfSideData.h"
#include "image/codecs/CLfPngTextReader.h"
#include "image/codecs/LfPngChunks.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <vector>

// What a decode gathers beside the pixels: the texts, the file's record and the chunks
// kept by their type. Held outside the frame libpng may jump out of, so that a failed
// decode frees them.
struct LfPngSideRead {
    CLfPngTextReader texts;
    lfimg::SideDataCount held;
    std::vector<LfPngChunk> chunks;
    std::vector<uint8_t> trailer;  // the bytes after IEND, within kMaxTrailerBytes
};

namespace lfpng {

// Index of pixel x in a packed row of 1, 4 or 8 bits per pixel.
inline unsigned IndexAt(const uint8_t* row, uint32_t x, unsigned bpp)
{
    switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    default: return row[x];
    }
}

// Bytes after IEND kept at most; more are counted, not kept.
inline constexpr uint64_t kMaxTrailerBytes = uint64_t(256) << 20;

// Warnings (unknown chunks, benign CRC slips) never reach the user.
inline void QuietWarning(png_structp, png_const_charp) {}

// What a JPEG's APP1 body holds before the TIFF data that an eXIf chunk holds alone.
inline constexpr uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

inline int32_t DpiFromPelsPerMetre(uint32_t ppm)
{
    const double dpi = std::floor(static_cast<double>(ppm) * 0.0254 + 0.5);
    return dpi > 2147483647.0 ? 2147483647 : static_cast<int32_t>(dpi);
}

}  // namespace lfpng
