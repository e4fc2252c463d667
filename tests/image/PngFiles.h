#pragma once
// A small PNG writer of our own, for files no suite has: chunks of any type, in any
// place, with their checksums.

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace lftest {

inline void PutBE32(std::vector<uint8_t>& v, uint32_t x)
{
    v.insert(v.end(), {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x)});
}

inline void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    PutBE32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBE32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

struct ChunkSpec {
    const char* type;
    std::vector<uint8_t> data;
};

// rows: each row's raw bytes without the filter byte (filter 0 is added); extra: chunks
// between IHDR and the image data.
inline std::vector<uint8_t> MakePng(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType,
                                    const std::vector<std::vector<uint8_t>>& rows,
                                    const std::vector<ChunkSpec>& extra = {})
{
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, w);
    PutBE32(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    for (const ChunkSpec& c : extra)
        PutChunk(png, c.type, c.data);
    std::vector<uint8_t> raw;
    for (const auto& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

// A 2 x 1 RGB file with these chunks, those of after placed behind the image data.
inline std::vector<uint8_t> PngWith(const std::vector<ChunkSpec>& before, const std::vector<ChunkSpec>& after = {})
{
    std::vector<uint8_t> file = MakePng(2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}, before);
    file.resize(file.size() - 12);
    for (const ChunkSpec& c : after)
        PutChunk(file, c.type, c.data);
    PutChunk(file, "IEND", {});
    return file;
}

}  // namespace lftest
