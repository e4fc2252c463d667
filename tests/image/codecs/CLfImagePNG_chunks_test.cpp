// PNG codec: the chunks it has no field of its own for (a program's private chunks, and
// oFFs, sCAL, sPLT, tIME), named by their type in the file's record, written back in place
// by a plain save and, after an edit, only where their safe-to-copy bit allows; those that
// describe the samples or their coding (sBIT, hIST, iDOT), written only while true and
// never asked about; the file's own background; the camera block's one decision for the
// writer and its column; the resolution of the camera block; the one XMP packet a save
// reads.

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

// The picture decoded from file, and the same picture edited.
bool DecodeAndEdit(const Bytes& file, const std::function<bool(CLfImage&)>& edit, CLfImage& decoded,
                   CLfImage& picture)
{
    if (!DecodeBytes(decoded, file)) {
        picture.SetLastError(decoded.GetLastError());
        return false;
    }
    picture = decoded;
    return edit(picture);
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

// Sized once: GCC 12 warns, wrongly, about a vector grown from a small start.
Bytes RgbRow(uint8_t seed)
{
    Bytes row(12);
    for (uint8_t x = 0; x < 4; ++x) {
        row[3u * x] = uint8_t(seed + 40 * x);
        row[3u * x + 1] = uint8_t(3 * x);
        row[3u * x + 2] = 200;
    }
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
// fields or as kinds of their own are not, nor sBIT, which describes the samples. A plain
// save writes each one back as stored, in its place, and asks nothing.
TEST(CLfImagePNGChunks, EveryChunkIsNamedAndAPlainSaveWritesItBackInPlace)
{
    CLfImage picture;
    ASSERT_TRUE(DecodeBytes(picture, Drawing())) << picture.GetLastError();
    EXPECT_EQ(picture.info.fileSideData.NamedItems(),
              Named({{"prVt", 1}, {"mkBS", 1}, {"oFFs", 1}, {"sCAL", 1}, {"sPLT", 1}, {"tIME", 1}, {"prVW", 2}}));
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
// they are left out and named in the question, by their own types (sBIT aside, which
// describes the samples and is never asked about). Those safe to copy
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
        EXPECT_EQ(Loss(decoded, picture), "its chunks mkBS, sCAL, sPLT, prVW would not be written");

        const std::time_t before = std::time(nullptr);
        const Bytes saved = Saved(picture);
        const std::time_t after = std::time(nullptr);
        std::vector<std::string> kept;
        Bytes stamp;
        for (const std::string& chunk : KeptChunks(saved)) {
            if (chunk.rfind("tIME:", 0) == 0)
                stamp.assign(chunk.begin() + 5, chunk.end());
            else if (chunk != "PLTE" && chunk.rfind("sBIT:", 0) != 0)  // sBIT: its own test below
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

namespace {

// The data of the one chunk of this type in a file; empty when it has none.
Bytes ChunkData(const Bytes& png, const std::string& type)
{
    for (const lftest::PngChunk& chunk : lftest::PngChunkList(png))
        if (chunk.type == type)
            return chunk.data;
    return {};
}

bool HasChunk(const Bytes& png, const std::string& type)
{
    const std::vector<lftest::PngChunk> chunks = lftest::PngChunkList(png);
    return std::any_of(chunks.begin(), chunks.end(), [&](const lftest::PngChunk& c) { return c.type == type; });
}

// The colour a written file's bKGD names, as red, green, blue; empty without one.
Bytes BackgroundColour(const Bytes& png)
{
    const Bytes background = ChunkData(png, "bKGD");
    if (background.size() == 6)
        return {background[1], background[3], background[5]};
    if (background.size() == 1) {
        const Bytes plte = ChunkData(png, "PLTE");
        if (size_t(background[0]) * 3 + 3 <= plte.size())
            return {plte[background[0] * 3u], plte[background[0] * 3u + 1], plte[background[0] * 3u + 2]};
        return {0xEE};  // an entry past the palette: no colour at all
    }
    return {};
}

const Bytes kPlte{0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255};  // black, white, red, blue

}  // namespace

// A file's background comes back as it named it, whatever the writer's own: for a palette
// file the entry it named (written even where no pixel uses it), for a file of another
// layout the same colour; a plain save asks nothing of it. A file without one gets none.
TEST(CLfImagePNGChunks, APlainSaveWritesTheFilesOwnBackground)
{
    struct Case {
        const char* name;
        Bytes file;
        Bytes colour;   // red, green, blue the written bKGD names
        Bytes written;  // the written bKGD's data
        const char* loss = "";
    };
    const Case cases[] = {
        {"RGB, red", MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}, {{"bKGD", {0, 255, 0, 0, 0, 0}}}), {255, 0, 0},
         {0, 255, 0, 0, 0, 0}},
        {"palette, entry 2 that no pixel uses",
         MakePng(4, 1, 8, 3, {{0, 1, 1, 0}}, {{"PLTE", kPlte}, {"bKGD", {2}}}), {255, 0, 0}, {2}},
        {"RGBA", MakePng(1, 1, 8, 6, {{9, 8, 7, 66}}, {{"bKGD", {0, 11, 0, 22, 0, 33}}}), {11, 22, 33},
         {0, 11, 0, 22, 0, 33}},
        {"16-bit RGB, cut to 8 bits",
         MakePng(1, 1, 16, 2, {{1, 2, 3, 4, 5, 6}}, {{"bKGD", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}}),
         {0x12, 0x56, 0x9A}, {0, 0x12, 0, 0x56, 0, 0x9A}, "its 16 bits per channel would be cut to 8"},
        {"grey, written with a palette", MakePng(4, 1, 8, 0, {{1, 2, 3, 4}}, {{"bKGD", {0, 77}}}), {77, 77, 77},
         {77}},
        {"2-bit grey", MakePng(4, 1, 2, 0, {{0x1B}}, {{"bKGD", {0, 2}}}), {170, 170, 170}, {2}},
        {"none", MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLfImage picture;
        ASSERT_TRUE(DecodeBytes(picture, c.file)) << picture.GetLastError();
        EXPECT_EQ(Loss(picture, picture), c.loss);
        const Bytes saved = Saved(picture);
        EXPECT_EQ(BackgroundColour(saved), c.colour);
        EXPECT_EQ(ChunkData(saved, "bKGD"), c.written);
        CLfImage back;
        ASSERT_TRUE(DecodeBytes(back, saved));
        EXPECT_EQ(CLfImagePNG::SideDataWritten(picture), back.info.fileSideData);
    }
}

// After an edit the background follows into the layout written: a palette file made
// 24-bit writes its entry's colour; a palette of other colours (a grey picture) cannot
// name red, so the question names the background and the file goes without one.
TEST(CLfImagePNGChunks, TheBackgroundFollowsAnEditOrIsNamed)
{
    struct Case {
        const char* name;
        Bytes file;
        std::function<bool(CLfImage&)> edit;
        Bytes colour;  // empty: no bKGD written
    };
    const Case cases[] = {
        {"palette made 24-bit", MakePng(4, 1, 8, 3, {{0, 1, 3, 0}}, {{"PLTE", kPlte}, {"bKGD", {2}}}),
         [](CLfImage& p) { return p.IncreaseBpp(24); }, {255, 0, 0}},
        {"palette mirrored", MakePng(4, 1, 8, 3, {{0, 1, 3, 0}}, {{"PLTE", kPlte}, {"bKGD", {2}}}),
         [](CLfImage& p) { return p.Mirror(); }, {255, 0, 0}},
        {"RGB resized", MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}, {{"bKGD", {0, 255, 0, 0, 0, 0}}}),
         [](CLfImage& p) { return p.Resample(2, 1, 3); }, {255, 0, 0}},
        {"RGB greyscaled", MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}, {{"bKGD", {0, 255, 0, 0, 0, 0}}}),
         [](CLfImage& p) { return p.GrayScale(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLfImage decoded, picture;
        ASSERT_TRUE(DecodeAndEdit(c.file, c.edit, decoded, picture)) << picture.GetLastError();
        EXPECT_EQ(Loss(decoded, picture), c.colour.empty() ? "its chunks bKGD would not be written" : "");
        const Bytes saved = Saved(picture);
        EXPECT_EQ(BackgroundColour(saved), c.colour);
        EXPECT_EQ(HasChunk(saved, "bKGD"), !c.colour.empty());
    }
}

namespace {

// An 8-bit sample of a value of bits bits, its bits repeated as writers scale it.
uint8_t Scaled(unsigned value, unsigned bits)
{
    unsigned out = 0;
    for (int shift = 8 - int(bits); shift > -int(bits); shift -= int(bits))
        out |= shift >= 0 ? value << shift : value >> -shift;
    return uint8_t(out);
}

// A 4 x 2 RGB file whose samples have 5, 6 and 5 significant bits, as its sBIT says.
Bytes FiveSixFive()
{
    std::vector<Bytes> rows;
    for (unsigned y = 0; y < 2; ++y) {
        Bytes row(12);
        for (unsigned x = 0; x < 4; ++x) {
            row[3 * x] = Scaled(3 + 7 * x + y, 5);
            row[3 * x + 1] = Scaled(50 - 9 * x - y, 6);
            row[3 * x + 2] = Scaled(29 - 5 * x, 5);
        }
        rows.push_back(row);
    }
    return MakePng(4, 2, 8, 2, rows, {{"sBIT", {5, 6, 5}}, kSettings});
}

// iDOT as screenshot tools write it: two halves, the second's image data at distance 91051
// from the iDOT chunk.
const ChunkSpec kIdot{"iDOT", {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x28, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0x63,
                               0xAB}};

}  // namespace

// sBIT is written while it is true of the samples written: after a mirror, a turn or a
// crop, which make no new sample value, and in another layout (a grey file's written with a
// palette); an edit that makes new values (greyscale, resize) leaves it out and asks
// nothing, as does an sBIT naming all 8 bits kept after any edit. The question still names
// what a user would miss (prVt is safe to copy and follows).
TEST(CLfImagePNGChunks, SignificantBitsGoBackWhileTheyAreTrueAndAreNeverAskedAbout)
{
    const Bytes greyFile = MakePng(4, 1, 8, 0, {{Scaled(1, 5), Scaled(9, 5), Scaled(30, 5), Scaled(9, 5)}},
                                   {{"sBIT", {5}}});
    const Bytes icon = MakePng(2, 1, 8, 6, {{10, 20, 30, 255, 200, 100, 50, 128}}, {{"sBIT", {8, 8, 8, 8}}});
    struct Case {
        const char* name;
        Bytes file;
        std::function<bool(CLfImage&)> edit;
        Bytes written;  // the written sBIT; empty: none
    };
    const Case cases[] = {
        {"as read", FiveSixFive(), [](CLfImage&) { return true; }, {5, 6, 5}},
        {"mirrored", FiveSixFive(), [](CLfImage& p) { return p.Mirror(); }, {5, 6, 5}},
        {"turned", FiveSixFive(), [](CLfImage& p) { return p.RotateLeft(); }, {5, 6, 5}},
        {"cropped", FiveSixFive(), [](CLfImage& p) { return p.Crop(1, 0, 3, 1); }, {5, 6, 5}},
        {"greyscaled", FiveSixFive(), [](CLfImage& p) { return p.GrayScale(); }, {}},
        {"resized", FiveSixFive(), [](CLfImage& p) { return p.Resample(3, 2, 3); }, {}},
        {"grey, written with a palette", greyFile, [](CLfImage&) { return true; }, {5, 5, 5}},
        {"grey, flipped", greyFile, [](CLfImage& p) { return p.Flip(); }, {5, 5, 5}},
        {"all 8 bits, resized", icon, [](CLfImage& p) { return p.Resample(1, 1, 3); }, {8, 8, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLfImage decoded, picture;
        ASSERT_TRUE(DecodeAndEdit(c.file, c.edit, decoded, picture)) << picture.GetLastError();
        EXPECT_EQ(decoded.info.fileSideData.OfNamed("chunks", "sBIT"), 0u) << "no loss to name";
        EXPECT_EQ(Loss(decoded, picture), "");
        const Bytes saved = Saved(picture);
        EXPECT_EQ(ChunkData(saved, "sBIT"), c.written);
        EXPECT_EQ(HasChunk(saved, "sBIT"), !c.written.empty());
        CLfImage back;
        ASSERT_TRUE(DecodeBytes(back, saved));
        EXPECT_EQ(CLfImagePNG::SideDataWritten(picture), back.info.fileSideData);
    }
}

// iDOT points into the image data as the file coded it; the writer codes it anew, so no
// save writes one, and none asks about it. hIST goes back while the palette and each
// entry's count of pixels are the file's (a mirror), and is left out unasked once they
// are not (a crop).
TEST(CLfImagePNGChunks, ChunksOfTheOldCodingAndCountsAreLeftOutUnasked)
{
    const ChunkSpec histogram{"hIST", {0, 3, 0, 1, 0, 1, 0, 1}};
    const Bytes counted = MakePng(6, 1, 8, 3, {{0, 0, 1, 2, 3, 0}}, {{"PLTE", kPlte}, histogram, kIdot});
    struct Case {
        const char* name;
        Bytes file;
        std::function<bool(CLfImage&)> edit;
        bool histogramWritten;
    };
    const Case cases[] = {
        {"RGB as read", MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}, {kIdot, kSettings}),
         [](CLfImage&) { return true; }, false},
        {"RGB turned", MakePng(4, 2, 8, 2, {RgbRow(1), RgbRow(9)}, {kIdot, kSettings}),
         [](CLfImage& p) { return p.RotateRight(); }, false},
        {"palette as read", counted, [](CLfImage&) { return true; }, true},
        {"palette mirrored", counted, [](CLfImage& p) { return p.Mirror(); }, true},
        {"palette cropped", counted, [](CLfImage& p) { return p.Crop(1, 0, 6, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLfImage decoded, picture;
        ASSERT_TRUE(DecodeAndEdit(c.file, c.edit, decoded, picture)) << picture.GetLastError();
        EXPECT_EQ(Loss(decoded, picture), "");
        const Bytes saved = Saved(picture);
        EXPECT_FALSE(HasChunk(saved, "iDOT"));
        EXPECT_EQ(HasChunk(saved, "hIST"), c.histogramWritten);
        if (c.histogramWritten) {
            EXPECT_EQ(ChunkData(saved, "hIST"), histogram.data);
        }
    }
}
