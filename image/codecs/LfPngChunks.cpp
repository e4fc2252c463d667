/*
 * Decides which PNG chunks that have no field of their own are named, kept and written back.
 * IsNamedChunk filters types by a fixed list, and IsKeptChunk adds sBIT and hIST to those.
 * ChunksForWrite picks from the kept chunks and restamps tIME through TimeData.
 */
#include "image/codecs/LfPngChunks.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lfpng {

bool IsNamedChunk(const uint8_t* type)
{
    // A type is compared by its first four bytes only, so it needs no closing NUL; any type not in
    // this list, bKGD included, is named.
    static constexpr std::array<const char*, 20> kNotNamed{
        "IHDR", "PLTE", "IDAT", "IEND", "tRNS", "acTL", "fcTL", "fdAT", "tEXt", "zTXt",
        "iTXt", "eXIf", "iCCP", "gAMA", "cHRM", "sRGB", "pHYs", "sBIT", "hIST", "iDOT",
    };
    for (const char* name : kNotNamed)
        if (std::memcmp(type, name, 4) == 0)
            return false;
    return true;
}

bool IsKeptChunk(const uint8_t* type)
{
    return IsNamedChunk(type) || std::memcmp(type, "sBIT", 4) == 0 || std::memcmp(type, "hIST", 4) == 0;
}

std::vector<uint8_t> TimeData(std::time_t when)
{
    std::tm utc{};
    // When the time cannot be converted the result is empty, and ChunksForWrite then leaves the
    // tIME out.
    if (!gmtime_r(&when, &utc))
        return {};
    // tm_year counts from 1900 and tm_mon from 0; the year goes out as two bytes, high first, and
    // a second above 60 is held at 60.
    const int year = utc.tm_year + 1900;
    return {uint8_t(year >> 8),   uint8_t(year),       uint8_t(utc.tm_mon + 1),         uint8_t(utc.tm_mday),
            uint8_t(utc.tm_hour), uint8_t(utc.tm_min), uint8_t(std::min(utc.tm_sec, 60))};
}

std::vector<LfPngChunk> ChunksForWrite(const std::vector<LfPngChunk>& kept, bool asRead, const StillTrue& still,
                                       std::time_t now)
{
    if (asRead)
        return kept;
    std::vector<LfPngChunk> out;
    bool timed = false;
    bool samplesDescribed = false;  // a file describes its samples once
    bool histogramDone = false;
    for (const LfPngChunk& chunk : kept) {
        // tIME, sBIT and hIST have an upper-case fourth letter, so SafeToCopy would drop them;
        // they are handled before it.
        if (chunk.Type() == "tIME") {
            if (timed)
                continue;  // a file says once when it last changed
            LfPngChunk stamp = chunk;
            stamp.data = TimeData(now);
            if (stamp.data.empty())
                continue;
            timed = true;
            out.push_back(std::move(stamp));
        } else if (chunk.Type() == "sBIT") {
            if (!still.significantBits.empty() && !samplesDescribed) {
                LfPngChunk bits = chunk;
                bits.data = still.significantBits;
                out.push_back(std::move(bits));
            }
            // Set even when nothing was written, so no later sBIT takes the place of one left out.
            samplesDescribed = true;
        } else if (chunk.Type() == "hIST") {
            if (still.histogram && !histogramDone)
                out.push_back(chunk);
            histogramDone = true;
        } else if (chunk.SafeToCopy()) {
            out.push_back(chunk);
        }
    }
    return out;
}

}  // namespace lfpng
