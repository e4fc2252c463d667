#pragma once
// What every PNG the tests write must be: a chunk list other readers accept (IHDR first,
// each chunk that may appear once at most once, the colour and camera chunks before the
// image data, the image data in one run, IEND last) and, where pngcheck is installed,
// a file pngcheck passes.

#include "tests/image/CodecTestUtil.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace lftest {

struct PngChunk {
    std::string type;
    Bytes data;
};

// The chunks of a PNG in file order; stops at the first chunk that runs past the end.
inline std::vector<PngChunk> PngChunkList(const Bytes& png)
{
    std::vector<PngChunk> out;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
                                png[at + 3];
        if (length > png.size() - at - 12)
            break;
        out.push_back({std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
                       Bytes(png.begin() + long(at) + 8, png.begin() + long(at) + 8 + length)});
        at += 12 + size_t(length);
    }
    return out;
}

// The chunk types of a PNG in file order, joined by spaces ("IHDR eXIf IDAT IEND").
inline std::string PngChunkTypes(const Bytes& png)
{
    std::string types;
    for (const PngChunk& chunk : PngChunkList(png))
        types += (types.empty() ? "" : " ") + chunk.type;
    return types;
}

// What is wrong with the chunk list; empty when nothing is.
inline std::string PngStructureFaults(const Bytes& png)
{
    static const Bytes kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), png.begin()))
        return "no PNG signature";
    const std::vector<PngChunk> chunks = PngChunkList(png);
    const std::string types = PngChunkTypes(png);
    if (chunks.empty() || chunks.front().type != "IHDR")
        return "IHDR is not first: " + types;
    if (chunks.back().type != "IEND")
        return "IEND is not last: " + types;
    static const std::set<std::string> kOnce{"IHDR", "PLTE", "IEND", "cHRM", "gAMA", "iCCP", "sBIT", "sRGB", "bKGD",
                                             "hIST", "tRNS", "pHYs", "tIME", "eXIf", "acTL", "cICP"};
    static const std::set<std::string> kBeforeImage{"PLTE", "cHRM", "gAMA", "iCCP", "sBIT", "sRGB",
                                                    "bKGD", "hIST", "tRNS", "pHYs", "eXIf", "cICP"};
    std::map<std::string, int> seen;
    bool imageBegun = false, imageEnded = false;
    for (const PngChunk& chunk : chunks) {
        if (kOnce.count(chunk.type) && ++seen[chunk.type] > 1)
            return "more than one " + chunk.type + ": " + types;
        if (chunk.type == "IDAT") {
            if (imageEnded)
                return "the image data is split: " + types;
            imageBegun = true;
        } else if (imageBegun) {
            imageEnded = true;
            if (kBeforeImage.count(chunk.type))
                return chunk.type + " after the image data: " + types;
        }
    }
    return imageBegun ? "" : "no image data: " + types;
}

inline bool HavePngcheck()
{
    // The shell's status for a command it cannot find is 127.
    static const bool have = [] {
        const int status = std::system("pngcheck -h >/dev/null 2>&1");
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 127;
    }();
    return have;
}

// What pngcheck says against the file; empty when it passes it, or is not installed.
inline std::string PngcheckFaults(const Bytes& png)
{
    if (!HavePngcheck())
        return "";
    TempDir dir;
    const std::filesystem::path file = dir / "written.png";
    WriteBytes(file, png);
    bool ok = false;
    const std::string said = RunCommand("pngcheck -q '" + file.string() + "' 2>&1", &ok);
    return ok ? "" : "pngcheck: " + said;
}

inline void ExpectWellFormedPng(const Bytes& png)
{
    EXPECT_EQ(PngStructureFaults(png), "");
    EXPECT_EQ(PngcheckFaults(png), "");
}

}  // namespace lftest
