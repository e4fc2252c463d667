// PNG codec: the chunks it has no field of its own for (a program's private chunks, and
// sBIT, oFFs, sCAL, sPLT, tIME, hIST), named by their type in the file's record, written
// back in place by a plain save and, after an edit, only where their safe-to-copy bit
// allows; the camera block's one decision for the writer and its column; the resolution
// of the camera block; the one XMP packet a save reads.

#include "image/codecs/CLfImagePNG.h"
#include "image/CLfFileStream.h"
#include "image/CLfMemoryStream.h"
#include "image/LfSaveLoss.h"
#include "image/codecs/LfPngMetadata.h"
#include "tests/image/ExifFields.h"
#include "tests/image/PngChecks.h"
#include "tests/image/PngFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using lftest::ChunkSpec;
using lftest::MakePng;
using lftest::PutBE32;
using lftest::PutChunk;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool DecodeBytes(CLfImage& png, const Bytes& bytes)
{
    CLfMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    CLfImagePNG codec;
    if (!codec.Decode(&stream)) {
        png.SetLastError(codec.GetLastError());
        return false;
    }
    png.Transfer(codec);
    return true;
}

// What a save of picture writes, checked as other readers check a PNG.
Bytes Saved(const CLfImage& picture)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), &std::fclose);
    EXPECT_TRUE(file) << "no temporary file";
    if (!file)
        return {};
    CLfFileStream stream(file.get());
    CLfImagePNG codec;
    codec.Ghost(&picture);
    const bool done = codec.Encode(&stream);
    Bytes bytes(static_cast<size_t>(std::max<int64_t>(stream.Size(), 0)));
    std::rewind(file.get());
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    EXPECT_TRUE(done) << codec.GetLastError();
    if (done)
        lftest::ExpectWellFormedPng(bytes);
    return bytes;
}

// The chunks of a file that are neither the picture's nor kept in fields of their own,
// type and data, in file order; "PLTE" and "IDAT" mark where the palette and the image
// data lie.
std::vector<std::string> KeptChunks(const Bytes& png)
{
    std::vector<std::string> out;
    bool image = false;
    for (const lftest::PngChunk& chunk : lftest::PngChunkList(png)) {
        const std::string& t = chunk.type;
        if (t == "PLTE" || (t == "IDAT" && !image))
            out.push_back(t);
        image = image || t == "IDAT";
        if (t != "IHDR" && t != "PLTE" && t != "IDAT" && t != "IEND" && t != "tRNS" && t != "bKGD" && t != "pHYs" &&
            t != "gAMA")
            out.push_back(t + ":" + std::string(chunk.data.begin(), chunk.data.end()));
    }
    return out;
}

// The question a save of picture over the file it came from would ask.
std::string Loss(const CLfImage& decoded, const CLfImage& picture)
{
    return lfimg::JoinLosses(lfimg::WhatASaveWouldLose(lfimg::FileHolding::Of(decoded), picture, lfimg::kTypePNG));
}

std::vector<lfimg::SideDataCount::Named> Named(std::initializer_list<std::pair<const char*, uint32_t>> items)
{
    std::vector<lfimg::SideDataCount::Named> out;
    for (const auto& [name, count] : items)
        out.push_back({"chunks", name, count});
    return out;
}

std::string Data(const ChunkSpec& chunk) { return std::string(chunk.data.begin(), chunk.data.end()); }

// The chunks of a layered-drawing program and of standard tools; those whose fourth
// letter is lower case are safe to copy (prVt, oFFs).
const ChunkSpec kSbit{"sBIT", {5, 6, 5}};
const ChunkSpec kSettings{"prVt", Text("grid=8;snap=on")};
const ChunkSpec kLayers{"mkBS", Text("layer stack: background, ink, colour")};
const ChunkSpec kOffset{"oFFs", {0, 0, 0, 10, 0, 0, 0, 20, 0}};
const ChunkSpec kScale{"sCAL", Text(std::string("\x01" "0.5\0" "0.25", 9))};
const ChunkSpec kSuggested{"sPLT", Text(std::string("pens\0\x08\x01\x02\x03\xff\0\x05", 12))};
const ChunkSpec kTime{"tIME", {0x07, 0xE3, 6, 1, 12, 34, 56}};
const ChunkSpec kView{"prVW", Text("view 1: zoom 200%")};

Bytes RgbRow(uint8_t seed)
{
    Bytes row;
    for (uint8_t x = 0; x < 4; ++x)
        row.insert(row.end(), {uint8_t(seed + 40 * x), uint8_t(3 * x), 200});
    return row;
}

// The drawing: a 4 x 2 RGB file with the chunks before and after its image data.
Bytes Drawing()
{
    Bytes file = MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)},
                         {kSbit, kSettings, {"gAMA", {0, 0, 0xB1, 0x8F}}, kLayers, kOffset, kScale, kSuggested});
    file.resize(file.size() - 12);
    for (const ChunkSpec& c : {kTime, kView, kView})
        PutChunk(file, c.type, c.data);
    PutChunk(file, "IEND", {});
    return file;
}

}  // namespace

// Every chunk is counted by its own type wherever it lies; those the codec keeps in
// fields or as kinds of their own are not. A plain save writes each one back as stored,
// in its place, and asks nothing.
TEST(CLfImagePNGChunks, EveryChunkIsNamedAndAPlainSaveWritesItBackInPlace)
{
    CLfImage picture;
    ASSERT_TRUE(DecodeBytes(picture, Drawing())) << picture.GetLastError();
    EXPECT_EQ(picture.info.fileSideData.NamedItems(),
              Named({{"sBIT", 1}, {"prVt", 1}, {"mkBS", 1}, {"oFFs", 1}, {"sCAL", 1}, {"sPLT", 1}, {"tIME", 1},
                     {"prVW", 2}}));
    EXPECT_EQ(picture.info.fileSideData.Kinds(), 0u);

    const Bytes saved = Saved(picture);
    const std::vector<std::string> expected{
        "sBIT:" + Data(kSbit),      "prVt:" + Data(kSettings),  "mkBS:" + Data(kLayers), "oFFs:" + Data(kOffset),
        "sCAL:" + Data(kScale),     "sPLT:" + Data(kSuggested), "IDAT",                  "tIME:" + Data(kTime),
        "prVW:" + Data(kView),      "prVW:" + Data(kView)};
    EXPECT_EQ(KeptChunks(saved), expected);
    EXPECT_EQ(Loss(picture, picture), "");

    // The writer's column is what the file it writes is found to hold.
    CLfImage back;
    ASSERT_TRUE(DecodeBytes(back, saved));
    EXPECT_EQ(CLfImagePNG::SideDataWritten(picture), back.info.fileSideData);
}

// In a palette file the chunks before the palette stay before it and those between it
// and the image data between them.
TEST(CLfImagePNGChunks, ChunksKeepTheirPlaceAroundThePalette)
{
    const Bytes plte{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const ChunkSpec histogram{"hIST", {0, 4, 0, 2, 0, 1, 0, 1}};
    CLfImage picture;
    ASSERT_TRUE(DecodeBytes(picture, MakePng(4, 2, 8, 3, {{0, 1, 2, 3}, {0, 0, 1, 0}},
                                             {kSbit, {"PLTE", plte}, histogram, kSuggested, kSettings})))
        << picture.GetLastError();
    EXPECT_EQ(KeptChunks(Saved(picture)),
              (std::vector<std::string>{"sBIT:" + Data(kSbit), "PLTE", "hIST:" + Data(histogram),
                                        "sPLT:" + Data(kSuggested), "prVt:" + Data(kSettings), "IDAT"}));
    EXPECT_EQ(Loss(picture, picture), "");
}

// Once the picture changes (its pixels, its size, its turn) or is written in another
// layout than the file's, the chunks unsafe to copy describe what is no longer there:
// they are left out and named in the question, by their own types. Those safe to copy
// follow, and tIME says when the picture changed: the save's time.
TEST(CLfImagePNGChunks, AfterAnEditOnlyChunksSafeToCopyFollow)
{
    struct Case {
        const char* name;
        std::function<Bytes()> file;
        std::function<bool(CLfImage&)> edit;
    };
    const std::vector<Case> cases{
        {"a pixel changed", Drawing,
         [](CLfImage& p) {
             p.SetPixelColor(1, 1, RGBQUAD{1, 2, 3, 0});
             return true;
         }},
        {"resized", Drawing, [](CLfImage& p) { return p.Resample(2, 1, 3); }},
        {"cropped", Drawing, [](CLfImage& p) { return p.Crop(0, 0, 2, 2); }},
        {"turned", Drawing, [](CLfImage& p) { return p.RotateRight(); }},
        {"flipped", Drawing, [](CLfImage& p) { return p.Flip(); }},
        // A grey file is written with a palette: another layout than the one the chunks
        // were written for.
        {"grey written as a palette file",
         [] {
             return MakePng(4, 1, 8, 0, {{1, 2, 3, 4}},
                            {{"sBIT", {5}}, kSettings, kLayers, kOffset, kScale, kSuggested, kTime, kView});
         },
         [](CLfImage&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLfImage picture;
        ASSERT_TRUE(DecodeBytes(picture, c.file())) << picture.GetLastError();
        const CLfImage decoded(picture);
        ASSERT_TRUE(c.edit(picture));
        EXPECT_EQ(Loss(decoded, picture), "its chunks sBIT, mkBS, sCAL, sPLT, prVW would not be written");

        const std::time_t before = std::time(nullptr);
        const Bytes saved = Saved(picture);
        const std::time_t after = std::time(nullptr);
        std::vector<std::string> kept;
        Bytes stamp;
        for (const std::string& chunk : KeptChunks(saved)) {
            if (chunk.rfind("tIME:", 0) == 0)
                stamp.assign(chunk.begin() + 5, chunk.end());
            else if (chunk != "PLTE")
                kept.push_back(chunk);
        }
        EXPECT_EQ(kept, (std::vector<std::string>{"prVt:" + Data(kSettings), "oFFs:" + Data(kOffset), "IDAT"}));
        // The save's time, in UTC.
        ASSERT_EQ(stamp.size(), 7u);
        std::tm utc{};
        utc.tm_year = (stamp[0] << 8 | stamp[1]) - 1900;
        utc.tm_mon = stamp[2] - 1;
        utc.tm_mday = stamp[3];
        utc.tm_hour = stamp[4];
        utc.tm_min = stamp[5];
        utc.tm_sec = stamp[6];
        const std::time_t stamped = timegm(&utc);
        EXPECT_GE(stamped, before);
        EXPECT_LE(stamped, after);

        CLfImage back;
        ASSERT_TRUE(DecodeBytes(back, saved));
        EXPECT_EQ(CLfImagePNG::SideDataWritten(picture).NamedItems(), back.info.fileSideData.NamedItems());
    }
}

// A camera block damaged in one part (its EXIF directory past the end) is written as
// read while the pixels are, and left out once they change: the writer and its column
// decide it once, so the question names it exactly when the file goes without it.
TEST(CLfImagePNGChunks, ADamagedCameraBlockIsOneDecisionForTheWriteAndTheQuestion)
{
    struct Case {
        const char* name;
        std::function<bool(CLfImage&)> edit;
        bool written;
    };
    const Case cases[] = {
        {"as read", [](CLfImage&) { return true; }, true},
        {"a pixel changed",
         [](CLfImage& p) {
             p.SetPixelColor(0, 0, RGBQUAD{9, 9, 9, 0});
             return true;
         },
         false},
        {"resized", [](CLfImage& p) { return p.Resample(2, 1, 3); }, false},
        {"turned", [](CLfImage& p) { return p.RotateLeft(); }, false},
    };
    for (const bool motorola : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (motorola ? " MM" : " II"));
            const Bytes body = lftest::MakeDamagedCameraExif(motorola, 1).Segment();
            const Bytes tiff(body.begin() + 6, body.end());
            CLfImage picture;
            ASSERT_TRUE(DecodeBytes(picture, MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}, {{"eXIf", tiff}})));
            ASSERT_TRUE(picture.info.exif);
            const CLfImage decoded(picture);
            ASSERT_TRUE(c.edit(picture));
            EXPECT_EQ(CLfImagePNG::SideDataWritten(picture).Of(lfimg::kSideExif), c.written ? 1u : 0u);
            EXPECT_EQ(Loss(decoded, picture), c.written ? "" : "its EXIF camera data would not be written");
            const Bytes saved = Saved(picture);
            const auto chunks = lftest::PngChunkList(saved);
            const auto exif = std::find_if(chunks.begin(), chunks.end(),
                                           [](const lftest::PngChunk& chunk) { return chunk.type == "eXIf"; });
            ASSERT_EQ(exif != chunks.end(), c.written);
            if (c.written) {
                EXPECT_EQ(exif->data, tiff);
            }
        }
}

// Without a pHYs chunk the picture's resolution is its camera block's (in inches unless
// it says otherwise), which a plain save then writes into both; a pHYs chunk still gives
// it when there is one.
TEST(CLfImagePNGChunks, TheResolutionOfTheCameraBlockStandsWithoutAPhysicalChunk)
{
    struct Case {
        const char* name;
        uint32_t resolution;
        uint16_t unit;     // 0: no ResolutionUnit
        uint32_t phys;     // pixels per metre of a pHYs chunk, 0: none
        int32_t dpi;       // the picture's, both ways
        uint32_t written;  // XResolution written
    };
    const Case cases[] = {
        {"230 dpi", 230, 2, 0, 230, 230},
        {"per centimetre", 118, 3, 0, 299, 299},
        {"no unit: inches", 230, 0, 0, 230, 230},
        {"a pHYs of 72 dpi", 230, 2, 2835, 72, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lftest::ExifBuilder b(true);
        std::vector<lftest::ExifBuilder::Entry> entries{b.Ascii(0x010F, "Lanterncam"),
                                                        b.Rational(0x011A, c.resolution, 1),
                                                        b.Rational(0x011B, c.resolution, 1)};
        if (c.unit != 0)
            entries.push_back(b.Short(0x0128, c.unit));
        b.AddDirectory(entries);
        const Bytes body = b.Segment();
        std::vector<ChunkSpec> chunks{{"eXIf", Bytes(body.begin() + 6, body.end())}};
        if (c.phys != 0) {
            Bytes phys;
            PutBE32(phys, c.phys);
            PutBE32(phys, c.phys);
            phys.push_back(1);
            chunks.push_back({"pHYs", phys});
        }
        CLfImage picture;
        ASSERT_TRUE(DecodeBytes(picture, MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}, chunks)));
        EXPECT_EQ(picture.info.xDpi, c.dpi);
        EXPECT_EQ(picture.info.yDpi, c.dpi);
        EXPECT_EQ(Loss(picture, picture), "");

        CLfImage back;
        const Bytes saved = Saved(picture);
        ASSERT_TRUE(DecodeBytes(back, saved));
        EXPECT_EQ(back.info.xDpi, c.dpi);
        Bytes exif{'E', 'x', 'i', 'f', 0, 0};
        for (const lftest::PngChunk& chunk : lftest::PngChunkList(saved))
            if (chunk.type == "eXIf")
                exif.insert(exif.end(), chunk.data.begin(), chunk.data.end());
        const auto fraction = lftest::ExifFields(exif).Fraction(0x011A);
        ASSERT_TRUE(fraction);
        EXPECT_EQ(fraction->first / std::max(fraction->second, 1u), c.written);
    }
}

// The XMP packet of a PNG is its first text under the XMP keyword: a save brings that one
// in line with the picture, once, and writes any later one as stored.
TEST(CLfImagePNGChunks, OnlyTheFirstXmpTextIsThePacket)
{
    auto xmp = [](const std::string& packet) {
        Bytes data = Text("XML:com.adobe.xmp");
        data.insert(data.end(), 5, 0);
        data.insert(data.end(), packet.begin(), packet.end());
        return ChunkSpec{"iTXt", data};
    };
    const std::string inLine = R"(<x:xmpmeta><rdf:Description tiff:ImageWidth="2" tiff:ImageLength="1"/></x:xmpmeta>)";
    const std::string later = R"(<x:xmpmeta><rdf:Description tiff:ImageWidth="4" tiff:ImageLength="2"/></x:xmpmeta>)";
    CLfImage picture;
    ASSERT_TRUE(DecodeBytes(picture, MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}, {xmp(inLine), xmp(later)})));
    ASSERT_TRUE(picture.Resample(2, 1, 3));
    CLfImage back;
    ASSERT_TRUE(DecodeBytes(back, Saved(picture)));
    ASSERT_TRUE(back.info.pngMetadata);
    ASSERT_EQ(back.info.pngMetadata->texts.size(), 2u);
    EXPECT_EQ(back.info.pngMetadata->texts[0].Value(), inLine);
    EXPECT_EQ(back.info.pngMetadata->texts[1].Value(), later);
}

// A critical chunk the codec does not know (its first letter upper case) says the
// picture cannot be read without it: the file is refused, not kept with it.
TEST(CLfImagePNGChunks, AnUnknownCriticalChunkRefusesTheFile)
{
    CLfImage picture;
    EXPECT_FALSE(DecodeBytes(picture, MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}, {{"CrIT", Text("needed")}})));
    EXPECT_STRNE(picture.GetLastError(), "");
    EXPECT_TRUE(DecodeBytes(picture, MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}, {{"crIT", Text("not needed")}})));
}
