// PNG codec: the public PNG suite against its decoded pixels, hand-made files for the
// transparency, resolution and hostile cases, and round trips through the encoder.

#include "image/codecs/CLfImagePNG.h"
#include "image/CLfFileStream.h"
#include "image/CLfMemoryStream.h"
#include "image/codecs/LfPngMetadata.h"
#include "image/CLfColourProfile.h"
#include "image/LfSaveLoss.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/ExifFields.h"
#include "tests/image/PngChecks.h"
#include "tests/image/PngFiles.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lftest::ExpectUnchanged;
using lftest::Rgba;
using lftest::ShortStream;
using lftest::Snap;

fs::path SuiteDir() { return lftest::Corpus("pngsuite"); }

// What the codec writes, checked as other readers check a PNG. Written to a file, as a
// save writes, so that files of megabytes cost what their bytes cost.
template <class Codec>
std::vector<uint8_t> EncodeToBytes(Codec& codec, bool* ok = nullptr)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), &std::fclose);
    bool done = false;
    std::vector<uint8_t> bytes;
    if (file) {
        CLfFileStream stream(file.get());
        done = codec.Encode(&stream);
        bytes.resize(static_cast<size_t>(std::max<int64_t>(stream.Size(), 0)));
        std::rewind(file.get());
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    }
    EXPECT_TRUE(file) << "no temporary file";
    if (done) lftest::ExpectWellFormedPng(bytes);
    if (ok) *ok = done;
    return bytes;
}

// The numbers of a JSON array of integers.
std::vector<int> ReadJsonNumbers(const fs::path& file)
{
    const std::string text = lftest::ReadText(file);
    std::vector<int> values;
    int current = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            current = (current < 0 ? 0 : current * 10) + (c - '0');
        } else if (current >= 0) {
            values.push_back(current);
            current = -1;
        }
    }
    if (current >= 0) values.push_back(current);
    return values;
}

bool DecodeBytes(CLfImagePNG& png, const std::vector<uint8_t>& bytes)
{
    CLfMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    return png.Decode(&stream);
}

// --- Files the suite does not have ------------------------------------------------

using Chunk = lftest::ChunkSpec;
using lftest::MakePng;
using lftest::PngWith;
using lftest::PutBE32;
using lftest::PutChunk;

// The chunks of a PNG file by type (the last one of each type).
std::map<std::string, std::vector<uint8_t>> Chunks(const std::vector<uint8_t>& png)
{
    std::map<std::string, std::vector<uint8_t>> out;
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const uint32_t len = (uint32_t(png[pos]) << 24) | (png[pos + 1] << 16) | (png[pos + 2] << 8) | png[pos + 3];
        const std::string type(png.begin() + pos + 4, png.begin() + pos + 8);
        if (pos + 12 + len > png.size()) break;
        out[type] = std::vector<uint8_t>(png.begin() + pos + 8, png.begin() + pos + 8 + len);
        pos += 12 + len;
    }
    return out;
}

uint32_t BE32(const std::vector<uint8_t>& v, size_t at)
{
    return (uint32_t(v[at]) << 24) | (v[at + 1] << 16) | (v[at + 2] << 8) | v[at + 3];
}

// A palette image whose pixel (x, y) holds index (x + 3y) mod used, palette entry i
// = (i, 255 - i, 7i).
void FillPaletteImage(CLfImage& img, int32_t w, int32_t h, uint32_t bpp, unsigned used)
{
    ASSERT_TRUE(img.Create(w, h, bpp, 0));
    for (unsigned i = 0; i < img.GetNumColors(); ++i)
        img.SetPaletteColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                            static_cast<uint8_t>(7 * i));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) img.SetPixelIndex(x, y, static_cast<uint8_t>((x + 3 * y) % used));
}

void FillRgbImage(CLfImage& img, int32_t w, int32_t h)
{
    ASSERT_TRUE(img.Create(w, h, 24, 0));
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = img.GetBits(static_cast<uint32_t>(y));
        for (int32_t x = 0; x < w; ++x) {
            row[3 * x] = static_cast<uint8_t>(x * 5 + y);
            row[3 * x + 1] = static_cast<uint8_t>(y * 9);
            row[3 * x + 2] = static_cast<uint8_t>(x ^ y);
        }
    }
}

// --- The suite -------------------------------------------------------------------------

TEST(CLfImagePNG, SuiteDecodesToItsPixels)
{
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(SuiteDir() / "png")) {
        const std::string name = entry.path().stem().string();
        if (name[0] == 'x') continue;
        SCOPED_TRACE(name);
        const std::vector<int> expected = ReadJsonNumbers(SuiteDir() / "json" / (name + ".json"));
        const int bitDepth = std::stoi(name.substr(name.size() - 2));

        const std::vector<uint8_t> file = lftest::ReadBytes(entry.path());
        CLfImagePNG png;
        ASSERT_TRUE(DecodeBytes(png, file)) << png.GetLastError();
        EXPECT_EQ(png.GetType(), lfimg::kTypePNG);
        // Every file records its bits per channel; a palette's entries hold 8.
        const bool palette = name[name.size() - 3] == 'p';
        EXPECT_EQ(png.info.fileBitsPerChannel, palette ? 8 : bitDepth);
        const std::vector<uint8_t> got = Rgba(png);
        ASSERT_EQ(got.size(), expected.size());

        // Every kind of transparency is kept, so every file decodes to its own samples
        // (16-bit ones cut to their high byte).
        int mismatches = 0;
        for (size_t i = 0; i < got.size(); i += 4) {
            for (int k = 0; k < 4; ++k) {
                const int want = bitDepth == 16 ? expected[i + k] >> 8 : expected[i + k];
                if (got[i + k] != want) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

TEST(CLfImagePNG, CorruptSuiteFilesAreRefused)
{
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(SuiteDir() / "png")) {
        const std::string name = entry.path().stem().string();
        if (name[0] != 'x') continue;
        SCOPED_TRACE(name);
        CLfImagePNG png;
        EXPECT_FALSE(DecodeBytes(png, lftest::ReadBytes(entry.path())));
        EXPECT_STRNE(png.GetLastError(), "");
        EXPECT_FALSE(png.IsValid());
        ++checked;
    }
    EXPECT_GE(checked, 14);
}

TEST(CLfImagePNG, DepthPaletteAndAlphaByKind)
{
    struct Case {
        const char* file;
        uint32_t bpp;
        uint32_t colors;
        bool alphaPlane;
    };
    const Case cases[] = {
        {"basn0g01", 1, 2, false},   {"basn0g02", 4, 16, false}, {"basn3p02", 4, 16, false},
        {"basn0g16", 8, 256, false}, {"basn2c16", 24, 0, false}, {"basn6a08", 24, 0, true},
        {"basn4a08", 24, 0, true},   {"basn4a16", 24, 0, true},  {"basi6a16", 24, 0, true},
        {"tbbn0g04", 24, 0, true},   {"tbrn2c08", 24, 0, true},  {"tbgn2c16", 24, 0, true},  // transparent colour
        {"basn3p08", 8, 256, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CLfImagePNG png;
        ASSERT_TRUE(DecodeBytes(png, lftest::ReadBytes(SuiteDir() / "png" / (std::string(c.file) + ".png"))))
            << png.GetLastError();
        EXPECT_EQ(png.GetBpp(), c.bpp);
        EXPECT_EQ(png.GetNumColors(), c.colors);
        EXPECT_EQ(png.alpha != nullptr, c.alphaPlane);
    }
    // 2-bit grey: four levels in the first four of sixteen entries.
    CLfImagePNG grey2;
    ASSERT_TRUE(DecodeBytes(grey2, lftest::ReadBytes(SuiteDir() / "png" / "basn0g02.png")));
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(grey2.GetPaletteColor(i).rgbRed, i * 85);
}

TEST(CLfImagePNG, TransparencyChunksBecomeTheImagesTransparency)
{
    const std::vector<std::vector<uint8_t>> rows{{0, 1, 2, 3}};
    const std::vector<uint8_t> plte{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

    CLfImagePNG one;
    ASSERT_TRUE(DecodeBytes(one, MakePng(4, 1, 8, 3, rows, {{"PLTE", plte}, {"tRNS", {0}}})));
    EXPECT_EQ(one.info.transIndex, 0);
    EXPECT_FALSE(one.info.alphaPalette);

    CLfImagePNG two;
    ASSERT_TRUE(DecodeBytes(two, MakePng(4, 1, 8, 3, rows, {{"PLTE", plte}, {"tRNS", {0, 128}}})));
    EXPECT_EQ(two.info.transIndex, -1);
    EXPECT_TRUE(two.info.alphaPalette);
    EXPECT_EQ(two.GetPaletteColor(0).rgbReserved, 0);
    EXPECT_EQ(two.GetPaletteColor(1).rgbReserved, 128);
    EXPECT_EQ(two.GetPaletteColor(2).rgbReserved, 255);
    EXPECT_EQ(two.GetPaletteColor(255).rgbReserved, 255);

    // Grey and RGB files give a transparent colour: its pixels become clear in an alpha
    // plane beside 24-bit pixels, whatever the background; the rest stay opaque.
    CLfImagePNG grey;
    ASSERT_TRUE(DecodeBytes(grey, MakePng(4, 1, 8, 0, {{5, 7, 9, 7}}, {{"tRNS", {0, 7}}, {"bKGD", {0, 7}}})));
    EXPECT_EQ(grey.info.transIndex, -1);
    EXPECT_EQ(Rgba(grey), (std::vector<uint8_t>{5, 5, 5, 255, 7, 7, 7, 0, 9, 9, 9, 255, 7, 7, 7, 0}));
    EXPECT_EQ(grey.info.transColor.rgbRed, 7) << "the background stays known";

    CLfImagePNG grey2;  // 2-bit grey: level 2 is clear
    ASSERT_TRUE(DecodeBytes(grey2, MakePng(4, 1, 2, 0, {{0x1B}}, {{"tRNS", {0, 2}}})));
    EXPECT_EQ(Rgba(grey2), (std::vector<uint8_t>{0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 0, 255, 255, 255, 255}));

    CLfImagePNG rgb;
    ASSERT_TRUE(DecodeBytes(rgb, MakePng(2, 1, 8, 2, {{1, 2, 3, 200, 100, 50}}, {{"tRNS", {0, 200, 0, 100, 0, 50}}})));
    EXPECT_EQ(rgb.info.transIndex, -1);
    EXPECT_EQ(Rgba(rgb), (std::vector<uint8_t>{1, 2, 3, 255, 200, 100, 50, 0}));

    // RGBA with a background: the alpha stays, the background becomes transColor.
    CLfImagePNG rgba;
    ASSERT_TRUE(DecodeBytes(rgba, MakePng(1, 1, 8, 6, {{9, 8, 7, 66}}, {{"bKGD", {0, 11, 0, 22, 0, 33}}})));
    EXPECT_EQ(Rgba(rgba), (std::vector<uint8_t>{9, 8, 7, 66}));
    EXPECT_EQ(rgba.info.transColor.rgbRed, 11);
    EXPECT_EQ(rgba.info.transColor.rgbBlue, 33);
    EXPECT_EQ(rgba.info.fileBitsPerChannel, 8);

    // 16-bit RGBA keeps its alpha too (cut to 8 bits), and says that its depth was cut.
    CLfImagePNG rgba16;
    ASSERT_TRUE(DecodeBytes(rgba16, MakePng(1, 1, 16, 6, {{9, 1, 8, 2, 7, 3, 66, 4}},
                                            {{"bKGD", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}})));
    ASSERT_NE(rgba16.alpha, nullptr);
    EXPECT_EQ(Rgba(rgba16), (std::vector<uint8_t>{9, 8, 7, 66}));
    EXPECT_EQ(rgba16.info.fileBitsPerChannel, 16);

    // Grey with 8-bit alpha keeps its alpha, even where the background is the drawing's
    // own colour (music symbols: black on a black background).
    CLfImagePNG greyAlpha;
    ASSERT_TRUE(DecodeBytes(greyAlpha, MakePng(2, 1, 8, 4, {{0, 0, 0, 255}}, {{"bKGD", {0, 0}}})));
    ASSERT_NE(greyAlpha.alpha, nullptr);
    EXPECT_EQ(Rgba(greyAlpha), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 255}));

    // The transparency that is kept is written back as it was read.
    for (CLfImagePNG* kept : {&grey, &grey2, &rgb, &greyAlpha}) {
        CLfImagePNG back;
        ASSERT_TRUE(DecodeBytes(back, EncodeToBytes(*kept)));
        EXPECT_EQ(Rgba(back), Rgba(*kept));
    }
}

// An animated PNG decodes to its first picture; the count of frames tells a save what it
// would drop. The image data counts as a frame only when an fcTL comes before it.
TEST(CLfImagePNG, AnimatedFilesCountTheirFrames)
{
    const std::vector<std::vector<uint8_t>> row{{1, 2, 3}};
    auto actl = [](uint8_t frames) { return Chunk{"acTL", {0, 0, 0, frames, 0, 0, 0, 0}}; };
    const Chunk fctl{"fcTL", std::vector<uint8_t>(26, 0)};
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
        int32_t frames;
    };
    const Case cases[] = {
        {"still", {}, 0},
        {"six frames, the image the first", {actl(6), fctl}, 6},
        {"one frame besides a default image", {actl(1)}, 2},
        {"one frame, the image", {actl(1), fctl}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLfImagePNG png;
        ASSERT_TRUE(DecodeBytes(png, MakePng(1, 1, 8, 2, row, c.chunks))) << png.GetLastError();
        EXPECT_EQ(png.info.frameCount, c.frames);
        EXPECT_EQ(Rgba(png), (std::vector<uint8_t>{1, 2, 3, 255}));
    }

    // Only an acTL before the image data makes an animation: after it, the file is a
    // still picture whatever the chunk declares.
    std::vector<uint8_t> late = MakePng(1, 1, 8, 2, row, {});
    late.resize(late.size() - 12);  // IEND
    PutChunk(late, "acTL", {0, 0, 0, 6, 0, 0, 0, 0});
    PutChunk(late, "fcTL", std::vector<uint8_t>(26, 0));
    PutChunk(late, "IEND", {});
    CLfImagePNG still;
    ASSERT_TRUE(DecodeBytes(still, late)) << still.GetLastError();
    EXPECT_EQ(still.info.frameCount, 0);
}

// The reader records each kind of side data the file held, wherever its chunk lies and
// whether or not it is kept; the writer's account of what it writes is what a file it
// wrote is found to hold.
TEST(CLfImagePNG, TheRecordNamesEveryKindOfSideData)
{
    auto keyed = [](const std::string& key, const std::string& rest) {
        std::vector<uint8_t> out(key.begin(), key.end());
        out.push_back(0);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    };
    const std::string itxtHead("\0\0\0\0", 4);  // uncompressed, no language or translation
    const Chunk author{"tEXt", keyed("Author", "Ana Lanterna")};
    const Chunk xmp{"iTXt", keyed("XML:com.adobe.xmp", itxtHead + "<x:xmpmeta/>")};
    const Chunk rawExif{"tEXt", keyed("Raw profile type exif", "\nexif\n       8\n4d4d002a00000008\n")};
    const Chunk gps{"tEXt", keyed("exif:GPSLatitude", "52/1, 31/1, 0/1")};
    const Chunk exif{"eXIf", {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0}};
    const std::vector<uint8_t> profile = lftest::ReadBytes("/usr/share/color/icc/ghostscript/default_rgb.icc");
    ASSERT_FALSE(profile.empty()) << "an ICC profile from the system";
    uLongf packedSize = compressBound(static_cast<uLong>(profile.size()));
    std::vector<uint8_t> iccp{'s', 'R', 'G', 'B', 0, 0};
    iccp.resize(iccp.size() + packedSize);
    compress(iccp.data() + 6, &packedSize, profile.data(), static_cast<uLong>(profile.size()));
    iccp.resize(6 + packedSize);
    const Chunk icc{"iCCP", iccp};

    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
        lfimg::SideDataSet held;
    };
    const Case cases[] = {
        {"plain", {}, 0},
        {"a text", {author}, lfimg::kSideText},
        {"XMP in iTXt", {xmp}, lfimg::kSideXmp},
        {"camera data kept in texts", {rawExif, gps}, lfimg::kSideExif},
        {"eXIf", {exif}, lfimg::kSideExif},
        {"an RGB profile", {icc}, lfimg::kSideIcc},
        {"all", {author, xmp, icc, exif}, lfimg::kSideText | lfimg::kSideXmp | lfimg::kSideIcc | lfimg::kSideExif},
    };
    const std::vector<std::vector<uint8_t>> row{{1, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool afterImage : {false, true}) {
            std::vector<uint8_t> file = MakePng(1, 1, 8, 2, row, afterImage ? std::vector<Chunk>{} : c.chunks);
            if (afterImage) {
                // Texts and eXIf may follow the image data; iCCP may not.
                if (std::any_of(c.chunks.begin(), c.chunks.end(), [](const Chunk& k) { return std::string(k.type) == "iCCP"; }))
                    continue;
                file.resize(file.size() - 12);
                for (const Chunk& k : c.chunks) PutChunk(file, k.type, k.data);
                PutChunk(file, "IEND", {});
            }
            CLfImagePNG png;
            ASSERT_TRUE(DecodeBytes(png, file)) << png.GetLastError();
            EXPECT_EQ(png.info.fileSideData.Kinds(), c.held) << (afterImage ? "after the image data" : "before it");

            CLfImagePNG back;
            ASSERT_TRUE(DecodeBytes(back, EncodeToBytes(png))) << back.GetLastError();
            EXPECT_EQ(CLfImagePNG::SideDataWritten(png), back.info.fileSideData);
        }
    }
}

// What a PNG says beside its pixels goes back into the PNG a save writes: colour chunks,
// profile, physical size and texts, including texts after the image data.
TEST(CLfImagePNG, ColourResolutionAndTextChunksSurviveASave)
{
    // Ghostscript's RGB profile (the tests install Ghostscript).
    const std::vector<uint8_t> profile = lftest::ReadBytes("/usr/share/color/icc/ghostscript/default_rgb.icc");
    ASSERT_FALSE(profile.empty()) << "an ICC profile from the system";
    uLongf packedSize = compressBound(static_cast<uLong>(profile.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, profile.data(), static_cast<uLong>(profile.size()));
    packed.resize(packedSize);
    std::vector<uint8_t> iccp{'s', 'R', 'G', 'B', 0, 0};
    iccp.insert(iccp.end(), packed.begin(), packed.end());
    auto text = [](std::string key, std::string value) {
        std::vector<uint8_t> out(key.begin(), key.end());
        out.push_back(0);
        out.insert(out.end(), value.begin(), value.end());
        return out;
    };
    const std::vector<uint8_t> gama{0, 0, 0xB1, 0x8F};  // 45455
    std::vector<uint8_t> chrm;
    for (uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) PutBE32(chrm, v);
    std::vector<uint8_t> phys;
    PutBE32(phys, 11811);  // 300 dpi
    PutBE32(phys, 11811);
    phys.push_back(1);

    std::vector<uint8_t> file = MakePng(2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}},
                                        {{"gAMA", gama}, {"cHRM", chrm}, {"iCCP", iccp}, {"pHYs", phys},
                                         {"tEXt", text("Author", "Ana Lanterna")}});
    // A text after the image data: move IEND behind one more chunk.
    file.resize(file.size() - 12);
    PutChunk(file, "tEXt", text("Comment", "after the pixels"));
    PutChunk(file, "IEND", {});

    CLfImagePNG png;
    ASSERT_TRUE(DecodeBytes(png, file)) << png.GetLastError();
    EXPECT_EQ(png.info.xDpi, 300);
    const std::vector<uint8_t> saved = EncodeToBytes(png);
    const auto chunks = Chunks(saved);
    EXPECT_EQ(chunks.count("gAMA") ? chunks.at("gAMA") : std::vector<uint8_t>{}, gama);
    EXPECT_EQ(chunks.count("cHRM") ? chunks.at("cHRM") : std::vector<uint8_t>{}, chrm);
    EXPECT_EQ(chunks.count("pHYs") ? chunks.at("pHYs") : std::vector<uint8_t>{}, phys);
    ASSERT_TRUE(chunks.count("iCCP"));
    CLfImagePNG back;
    ASSERT_TRUE(DecodeBytes(back, saved)) << back.GetLastError();
    ASSERT_NE(back.info.pngMetadata, nullptr);
    ASSERT_NE(back.info.colourProfile, nullptr);
    EXPECT_EQ(back.info.colourProfile->Bytes(), profile);
    EXPECT_EQ(back.info.colourProfile->Name(), "sRGB");
    std::map<std::string, std::string> texts;
    for (const auto& t : back.info.pngMetadata->texts) texts[t.Key()] = t.Value().value_or("(unreadable)");
    EXPECT_EQ(texts["Author"], "Ana Lanterna");
    EXPECT_EQ(texts["Comment"], "after the pixels");
    EXPECT_EQ(Rgba(back), Rgba(png));

    // A picture given another resolution writes that one, not the file's.
    png.SetXDPI(72);
    png.SetYDPI(72);
    EXPECT_EQ(BE32(Chunks(EncodeToBytes(png)).at("pHYs"), 0), 2835u);

    // A grey file's grey profile cannot describe the RGB file a grey picture with alpha
    // is written as: the save leaves it out instead of failing.
    const std::vector<uint8_t> greyProfile = lftest::ReadBytes("/usr/share/color/icc/ghostscript/default_gray.icc");
    ASSERT_FALSE(greyProfile.empty());
    uLongf greySize = compressBound(static_cast<uLong>(greyProfile.size()));
    std::vector<uint8_t> greyPacked(greySize);
    compress(greyPacked.data(), &greySize, greyProfile.data(), static_cast<uLong>(greyProfile.size()));
    greyPacked.resize(greySize);
    std::vector<uint8_t> greyIccp{'g', 0, 0};
    greyIccp.insert(greyIccp.end(), greyPacked.begin(), greyPacked.end());
    CLfImagePNG greyAlpha;
    ASSERT_TRUE(DecodeBytes(greyAlpha, MakePng(2, 1, 8, 4, {{9, 0, 200, 255}}, {{"iCCP", greyIccp}})));
    ASSERT_NE(greyAlpha.info.colourProfile, nullptr);
    EXPECT_EQ(greyAlpha.info.colourProfile->Bytes(), greyProfile);
    bool ok = false;
    const std::vector<uint8_t> greySaved = EncodeToBytes(greyAlpha, &ok);
    ASSERT_TRUE(ok) << greyAlpha.GetLastError();
    CLfImagePNG greyBack;
    ASSERT_TRUE(DecodeBytes(greyBack, greySaved));
    EXPECT_EQ(Rgba(greyBack), (std::vector<uint8_t>{9, 9, 9, 0, 200, 200, 200, 255}));

    // A file of only sRGB keeps its rendering intent.
    CLfImagePNG srgb;
    ASSERT_TRUE(DecodeBytes(srgb, MakePng(1, 1, 8, 2, {{1, 2, 3}}, {{"sRGB", {1}}})));
    EXPECT_EQ(Chunks(EncodeToBytes(srgb)).at("sRGB"), std::vector<uint8_t>{1});
}

// Chunk data: a keyword, its NUL, then the rest as given.
std::vector<uint8_t> Keyed(const std::string& key, const std::string& rest)
{
    std::vector<uint8_t> out(key.begin(), key.end());
    out.push_back(0);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::vector<uint8_t> Deflated(const std::string& text)
{
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9);
    out.resize(size);
    return out;
}

// Text that compresses about as well as a program's JSON: hexadecimal digits of a
// pseudo-random sequence.
std::string HexText(size_t size)
{
    std::string out(size, '0');
    uint32_t state = 12345;
    for (char& c : out) {
        state = state * 1103515245u + 12345u;
        c = "0123456789abcdef"[(state >> 16) & 15];
    }
    return out;
}

// The text chunks of a file, type and data, in file order; "|" marks the image data.
std::vector<std::string> TextChunks(const std::vector<uint8_t>& png)
{
    std::vector<std::string> out;
    bool image = false;
    for (const lftest::PngChunk& chunk : lftest::PngChunkList(png)) {
        if (chunk.type == "IDAT" && !image) out.push_back("|");
        image = image || chunk.type == "IDAT";
        if (chunk.type == "tEXt" || chunk.type == "zTXt" || chunk.type == "iTXt")
            out.push_back(chunk.type + std::string(chunk.data.begin(), chunk.data.end()));
    }
    return out;
}

// The same text chunks in the same places; the first difference, briefly, when not.
::testing::AssertionResult SameTexts(const std::vector<std::string>& written, const std::vector<std::string>& read)
{
    for (size_t i = 0; i < std::min(written.size(), read.size()); ++i)
        if (written[i] != read[i])
            return ::testing::AssertionFailure() << "chunk " << i << " written as " << written[i].substr(0, 60)
                                                 << " (" << written[i].size() << " bytes), read as "
                                                 << read[i].substr(0, 60) << " (" << read[i].size() << " bytes)";
    if (written.size() != read.size())
        return ::testing::AssertionFailure() << written.size() << " text chunks written of " << read.size();
    return ::testing::AssertionSuccess();
}

// The reasons a plain save over the file it was read from would ask about.
std::string PlainSaveLoss(const CLfImage& decoded)
{
    return lfimg::JoinLosses(lfimg::WhatASaveWouldLose(lfimg::FileHolding::Of(decoded), decoded, lfimg::kTypePNG));
}

// Every text of a file is kept as the file stored it and a plain save writes it back,
// however many and however large: an instrument's 300 texts, a workflow of over a
// megabyte beside a prompt, an XMP packet of 5 MB stored uncompressed.
TEST(CLfImagePNG, EveryTextOfAFileGoesBackAsStored)
{
    std::vector<Chunk> instrument;
    for (int i = 0; i < 300; ++i)
        instrument.push_back({"tEXt", Keyed("Channel " + std::to_string(i), "gain " + std::to_string(i * 3))});
    const std::vector<uint8_t> packedWorkflow = Deflated(HexText(2600000));
    const Chunk workflow{"zTXt", Keyed("workflow", std::string(1, '\0') +
                                                       std::string(packedWorkflow.begin(), packedWorkflow.end()))};
    ASSERT_GT(workflow.data.size(), 1200000u);
    const Chunk prompt{"tEXt", Keyed("prompt", HexText(10000))};
    const std::string packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" + std::string(5000000, ' ') + "</x:xmpmeta>";
    const Chunk xmp{"iTXt", Keyed("XML:com.adobe.xmp", std::string(4, '\0') + packet)};
    const std::vector<uint8_t> packedCaption = Deflated("Lanterna");
    const Chunk caption{"iTXt", Keyed("Title", std::string("\1\0pt\0Titulo\0", 12) +
                                                   std::string(packedCaption.begin(), packedCaption.end()))};
    struct Case {
        const char* name;
        std::vector<Chunk> before, after;
        uint32_t texts, xmps;
    } cases[] = {
        {"an instrument's 300 texts", instrument, {}, 300, 0},
        {"a large workflow beside a prompt", {workflow, prompt}, {}, 2, 0},
        {"a 5 MB XMP packet", {xmp}, {}, 0, 1},
        {"texts before and after the image data", {prompt, caption}, {workflow, xmp}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = PngWith(c.before, c.after);
        CLfImagePNG png;
        ASSERT_TRUE(DecodeBytes(png, file)) << png.GetLastError();
        EXPECT_EQ(png.info.fileSideData.Of(lfimg::kSideText), c.texts);
        EXPECT_EQ(png.info.fileSideData.Of(lfimg::kSideXmp), c.xmps);
        EXPECT_EQ(CLfImagePNG::SideDataWritten(png), png.info.fileSideData);
        EXPECT_EQ(PlainSaveLoss(png), "");
        const std::vector<uint8_t> saved = EncodeToBytes(png);
        EXPECT_TRUE(SameTexts(TextChunks(saved), TextChunks(file))) << "the texts go back as stored, where they stood";
    }
}

// Compressed texts are held as the file stored them: a small file of texts that would
// each inflate to 7.5 MiB costs what its bytes cost, on reading and on saving, and every
// text goes back as it was.
TEST(CLfImagePNG, CompressedTextsAreNeverInflatedToBeKept)
{
    const std::vector<uint8_t> packed = Deflated(std::string(size_t{15} << 19, 'A'));
    std::vector<Chunk> chunks{{"tEXt", Keyed("Author", "Ana")}};
    for (int i = 0; i < 20; ++i) {
        const std::string stream(packed.begin(), packed.end());
        chunks.push_back(i % 2 ? Chunk{"iTXt", Keyed("Title", std::string("\1\0\0\0", 4) + stream)}
                               : Chunk{"zTXt", Keyed("Comment", std::string(1, '\0') + stream)});
    }
    const std::vector<uint8_t> file = MakePng(1, 1, 8, 0, {{7}}, chunks);
    ASSERT_LT(file.size(), 200000u);

    const long before = lftest::PeakResidentKb();
    CLfImagePNG png;
    ASSERT_TRUE(DecodeBytes(png, file)) << png.GetLastError();
    const std::vector<uint8_t> saved = EncodeToBytes(png);
    EXPECT_LT(lftest::PeakResidentKb() - before, 32 * 1024) << "kilobytes more at the peak";
    EXPECT_EQ(png.GetPixelColor(0, 0).rgbRed, 7);
    ASSERT_NE(png.info.pngMetadata, nullptr);
    EXPECT_EQ(png.info.pngMetadata->texts.size(), 21u);
    EXPECT_TRUE(SameTexts(TextChunks(saved), TextChunks(file)));
    EXPECT_EQ(PlainSaveLoss(png), "");
}

// The system's Adobe RGB profile grown to size bytes (a multiple of 4) by what filler
// gives, its header saying so: a profile libpng takes as whole.
std::vector<uint8_t> GrownProfile(size_t size, uint8_t (*filler)(size_t))
{
    std::vector<uint8_t> profile = lftest::ReadBytes("/usr/share/color/icc/ghostscript/a98.icc");
    if (profile.empty()) return profile;
    const size_t own = profile.size();
    profile.resize(size);
    for (size_t i = own; i < size; ++i) profile[i] = filler(i);
    for (int i = 0; i < 4; ++i) profile[size_t(i)] = uint8_t((size >> (24 - 8 * i)) & 0xFF);
    return profile;
}

std::vector<uint8_t> IccpChunk(const std::string& name, const std::vector<uint8_t>& profile)
{
    const std::vector<uint8_t> packed = Deflated(std::string(profile.begin(), profile.end()));
    return Keyed(name, std::string(1, '\0') + std::string(packed.begin(), packed.end()));
}

// A stream that does not tell its size, as a pipe.
class UnsizedStream : public CLfMemoryStream {
public:
    using CLfMemoryStream::CLfMemoryStream;
    int64_t Size() override { return -1; }
};

// What the reader cannot hold is still counted, so a save over the file asks: a text
// larger than the reader holds from a stream of unknown size, and a profile that would
// inflate far past what the file could hold.
TEST(CLfImagePNG, ChunksTooLargeToHoldAreStillCounted)
{
    const Chunk small{"tEXt", Keyed("Author", "Ana")};
    const Chunk large{"tEXt", Keyed("Comment", std::string(5000000, 'c'))};
    const Chunk layer{"mkBS", std::vector<uint8_t>(100, 'l')};
    const Chunk largeLayer{"mkBS", std::vector<uint8_t>(5000000, 'L')};
    const std::vector<uint8_t> texts = PngWith({small, large, layer, largeLayer});
    CLfImagePNG piped;
    UnsizedStream pipe(texts.data(), static_cast<int64_t>(texts.size()));
    ASSERT_TRUE(piped.Decode(&pipe)) << piped.GetLastError();
    EXPECT_EQ(piped.info.fileSideData.Of(lfimg::kSideText), 2u);
    EXPECT_EQ(piped.info.fileSideData.OfNamed("chunks", "mkBS"), 2u);
    EXPECT_EQ(CLfImagePNG::SideDataWritten(piped).Of(lfimg::kSideText), 1u);
    EXPECT_EQ(PlainSaveLoss(piped), "its text fields (1 of 2) and chunks mkBS (1 of 2) would not be written");

    // A profile declaring 16 MiB, most of it zeros: some kilobytes in the file.
    std::vector<uint8_t> huge = GrownProfile(size_t{16} << 20, [](size_t) { return uint8_t{0}; });
    ASSERT_FALSE(huge.empty());
    const std::vector<uint8_t> bomb = PngWith({{"iCCP", IccpChunk("Huge", huge)}});
    ASSERT_LT(bomb.size(), 200000u);
    huge = {};
    const long before = lftest::PeakResidentKb();
    CLfImagePNG png;
    ASSERT_TRUE(DecodeBytes(png, bomb)) << png.GetLastError();
    EXPECT_LT(lftest::PeakResidentKb() - before, 32 * 1024) << "kilobytes more at the peak";
    EXPECT_EQ(png.info.colourProfile, nullptr);
    EXPECT_EQ(png.info.fileSideData.Of(lfimg::kSideIcc), 1u);
    EXPECT_EQ(PlainSaveLoss(png), "its ICC colour profile would not be written");
}

// A profile larger than the bound on a stream of unknown size is kept from a file that
// holds it: the bound follows the file's size.
TEST(CLfImagePNG, AProfileLargerThanFourMebibytesIsKept)
{
    // Its table grown with bytes that do not compress, as a large table profile's.
    const std::vector<uint8_t> profile =
        GrownProfile(size_t{5} << 20, [](size_t i) {
            uint64_t x = i * 0x9E3779B97F4A7C15ull;  // splitmix64's mix
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            return uint8_t(x ^ (x >> 31));
        });
    ASSERT_FALSE(profile.empty());
    const std::vector<uint8_t> file = PngWith({{"iCCP", IccpChunk("Large", profile)}});
    ASSERT_GT(file.size(), size_t{4} << 20);
    CLfImagePNG png;
    ASSERT_TRUE(DecodeBytes(png, file)) << png.GetLastError();
    ASSERT_NE(png.info.colourProfile, nullptr);
    EXPECT_EQ(png.info.colourProfile->Bytes(), profile);
    EXPECT_EQ(PlainSaveLoss(png), "");
    CLfImagePNG back;
    ASSERT_TRUE(DecodeBytes(back, EncodeToBytes(png)));
    ASSERT_NE(back.info.colourProfile, nullptr);
    EXPECT_EQ(back.info.colourProfile->Bytes(), profile);
    EXPECT_EQ(back.info.colourProfile->Name(), "Large");
}

TEST(CLfImagePNG, ResolutionFromPhysicalChunk)
{
    const std::vector<std::vector<uint8_t>> row{{0}};
    struct Case {
        std::vector<Chunk> chunks;
        int32_t x, y;
    };
    std::vector<uint8_t> metre{0, 0, 0x0B, 0x13, 0, 0, 0x0E, 0xC4, 1};  // 2835 x 3780 per metre
    std::vector<uint8_t> noUnit{0, 0, 0, 2, 0, 0, 0, 3, 0};               // aspect ratio only
    const Case cases[] = {{{}, 96, 96}, {{{"pHYs", metre}}, 72, 96}, {{{"pHYs", noUnit}}, 96, 96}};
    for (const Case& c : cases) {
        CLfImagePNG png;
        ASSERT_TRUE(DecodeBytes(png, MakePng(1, 1, 8, 0, row, c.chunks)));
        EXPECT_EQ(png.info.xDpi, c.x);
        EXPECT_EQ(png.info.yDpi, c.y);
        EXPECT_EQ(png.header.biXPelsPerMeter, c.x == 72 ? 2835 : 3780);
    }
}

TEST(CLfImagePNG, TruncatedFilesFailCleanly)
{
    const std::vector<uint8_t> whole = lftest::ReadBytes(SuiteDir() / "png" / "basn2c08.png");
    for (size_t cut : {size_t(0), size_t(7), size_t(20), size_t(40), whole.size() / 2, whole.size() - 13}) {
        SCOPED_TRACE(cut);
        CLfImagePNG png;
        EXPECT_FALSE(DecodeBytes(png, std::vector<uint8_t>(whole.begin(), whole.begin() + cut)));
        EXPECT_STRNE(png.GetLastError(), "");
        EXPECT_FALSE(png.IsValid());
    }
}

TEST(CLfImagePNG, HugeDimensionsAreRefusedBeforeAllocating)
{
    std::vector<uint8_t> file = MakePng(1, 1, 8, 6, {{1, 2, 3, 4}});
    // Rewrite the header to 60000 x 60000 RGBA (14 GB of pixels) and fix its CRC.
    file[16] = 0, file[17] = 0, file[18] = 0xEA, file[19] = 0x60;
    file[20] = 0, file[21] = 0, file[22] = 0xEA, file[23] = 0x60;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, file.data() + 12, 17));
    file[29] = uint8_t(crc >> 24), file[30] = uint8_t(crc >> 16), file[31] = uint8_t(crc >> 8), file[32] = uint8_t(crc);
    CLfImagePNG png;
    EXPECT_FALSE(DecodeBytes(png, file));
    EXPECT_STREQ(png.GetLastError(), "LFIMAGE_MAX_MEMORY exceeded");
}

// A 41-byte file whose ancillary chunk declares 2 GB: libpng would allocate the
// declared length before reading it. It is refused on the length, held against
// what the file still has; a text chunk of 16 bytes, and one of 100 KB, decode.
TEST(CLfImagePNG, ChunkLengthsBeyondTheFileAreRefusedBeforeAllocating)
{
    const std::vector<uint8_t> picture = MakePng(1, 1, 8, 0, {{7}});
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL"}) {
        std::vector<uint8_t> file(picture.begin(), picture.begin() + 33);  // signature and header
        PutBE32(file, 0x7FFFFFFF);
        file.insert(file.end(), type, type + 4);
        ASSERT_EQ(file.size(), 41u);
        CLfImagePNG png;
        EXPECT_FALSE(DecodeBytes(png, file)) << type;
        EXPECT_STREQ(png.GetLastError(), "PNG chunk declares 2147483647 bytes where the file holds 0 more") << type;
        EXPECT_FALSE(png.IsValid());
    }
    std::vector<uint8_t> twin(picture.begin(), picture.begin() + 33);
    PutChunk(twin, "tEXt", {'A', 0, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o'});
    twin.insert(twin.end(), picture.begin() + 33, picture.end());
    CLfImagePNG small;
    EXPECT_TRUE(DecodeBytes(small, twin)) << small.GetLastError();

    std::vector<uint8_t> text{'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    text.resize(100000, 'x');
    CLfImagePNG large;
    ASSERT_TRUE(DecodeBytes(large, MakePng(1, 1, 8, 0, {{7}}, {{"tEXt", text}}))) << large.GetLastError();
    EXPECT_EQ(large.GetPixelColor(0, 0).rgbRed, 7);
}

// A grey picture whose rows repeat two rows back, packed with zlib's full window but
// stored under a header that declares a window of 256 bytes, as some producers write:
// the repeats lie 2 x (width + 1) bytes back, past the window declared.
struct FarBackPng {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> file;
};

FarBackPng FarBackReachingPng()
{
    constexpr uint32_t kWidth = 200, kHeight = 6;
    FarBackPng png;
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kHeight; ++y) {
        std::vector<uint8_t> row(kWidth);
        for (uint32_t x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = y < 2 ? static_cast<uint8_t>(seed >> 16) : png.rows[y - 2][x];
        }
        png.rows.push_back(std::move(row));
    }
    png.file = MakePng(kWidth, kHeight, 8, 0, png.rows);
    // The image data follows the signature (8) and IHDR (25): its zlib header at 41.
    const size_t data = 41;
    const uint32_t length = BE32(png.file, 33);
    png.file[data] = 0x08;  // deflate, CINFO 0: a 256-byte window
    const uint8_t level = png.file[data + 1] & 0xC0;
    png.file[data + 1] = static_cast<uint8_t>(level | (31 - (0x0800u | level) % 31) % 31);
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png.file.data() + 37, length + 4));
    for (int i = 0; i < 4; ++i) png.file[data + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

// Whether the zlib stream inflates with the window its own header declares, a little
// output at a time as a row-by-row reader takes it.
bool InflatesInItsDeclaredWindow(const std::vector<uint8_t>& zlibData)
{
    z_stream z{};
    if (inflateInit2(&z, 8 + (zlibData[0] >> 4)) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(zlibData.data());
    z.avail_in = static_cast<uInt>(zlibData.size());
    uint8_t out[64];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = out;
        z.avail_out = sizeof out;
        result = inflate(&z, Z_NO_FLUSH);
    }
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

// Browsers and Pillow read such files with the full window; so does the decoder.
TEST(CLfImagePNG, DataReachingPastTheDeclaredWindowDecodes)
{
    const FarBackPng far = FarBackReachingPng();
    const std::vector<uint8_t> idat = Chunks(far.file).at("IDAT");
    ASSERT_EQ(idat[0] >> 4, 0) << "the header declares 256 bytes";
    ASSERT_FALSE(InflatesInItsDeclaredWindow(idat)) << "the data reaches past the declared window";

    CLfImagePNG png;
    ASSERT_TRUE(DecodeBytes(png, far.file)) << png.GetLastError();
    ASSERT_EQ(png.GetWidth(), 200);
    ASSERT_EQ(png.GetHeight(), 6);
    std::vector<uint8_t> expected;
    for (const auto& row : far.rows)
        for (const uint8_t v : row) expected.insert(expected.end(), {v, v, v});
    const std::vector<uint8_t> ours = lftest::ImageRgb(png);
    ASSERT_EQ(ours, expected);

    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Pillow is not installed";
    lftest::TempDir dir;
    const fs::path file = dir / "far.png";
    lftest::WriteBytes(file, far.file);
    bool ok = false;
    const std::string pillow = lftest::RunCommand(
        "/usr/bin/python3 -c 'import sys; from PIL import Image; "
        "print(Image.open(sys.argv[1]).convert(\"RGB\").tobytes().hex())' '" + file.string() + "'", &ok);
    std::string hex;
    char two[3];
    for (const uint8_t b : ours) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    EXPECT_TRUE(ok) << pillow;
    EXPECT_EQ(pillow, hex + "\n");
}

// A PNG that cannot be read says why in the file's own terms, whichever type the caller
// named: not "wrong format", and not the message of a codec the file is not for.
TEST(CLfImagePNG, AnUnreadablePngSaysWhy)
{
    const std::vector<uint8_t> good = MakePng(1, 1, 8, 0, {{7}});
    // The image data becomes a zlib header and a deflate block of the reserved type 3.
    std::vector<uint8_t> badData(good.begin(), good.begin() + 33);
    PutChunk(badData, "IDAT", {0x78, 0x9C, 0x07, 0, 0, 0, 0});
    PutChunk(badData, "IEND", {});
    std::vector<uint8_t> badCrc = good;
    badCrc[32] ^= 0xFF;  // the header chunk's checksum
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* message;
    };
    const Case cases[] = {
        {"data", badData, "PNG file cannot be read: IDAT: invalid block type"},
        {"checksum", badCrc, "PNG file cannot be read: IHDR: CRC error"},
    };
    lftest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLfImagePNG png;
        EXPECT_FALSE(DecodeBytes(png, c.file));
        EXPECT_STREQ(png.GetLastError(), c.message);
        for (const auto& [leaf, type] : {std::pair{"a.png", lfimg::kTypePNG}, std::pair{"a.dat", lfimg::kTypeUnknown},
                                         std::pair{"a.jpg", lfimg::kTypeJPG}}) {
            const fs::path file = dir / (std::string(c.name) + leaf);
            lftest::WriteBytes(file, c.file);
            CLfImage img;
            EXPECT_FALSE(img.Load(file.c_str(), type)) << leaf;
            EXPECT_STREQ(img.GetLastError(), c.message) << leaf;
        }
    }
    // What is no PNG at all is not told as one.
    CLfImagePNG text;
    const std::string words = "not a picture";
    EXPECT_FALSE(DecodeBytes(text, std::vector<uint8_t>(words.begin(), words.end())));
    EXPECT_STREQ(text.GetLastError(), "Not a PNG file");
}

TEST(CLfImagePNG, EscapeCancelsTheDecode)
{
    CLfImagePNG png;
    png.info.escape = 1;
    EXPECT_FALSE(DecodeBytes(png, lftest::ReadBytes(SuiteDir() / "png" / "basn2c08.png")));
    EXPECT_FALSE(png.IsValid());
}

TEST(CLfImagePNG, Expand2to4bppWidensInPlace)
{
    CLfImagePNG png;
    ASSERT_TRUE(png.Create(9, 1, 4, 0));
    uint8_t row[5] = {0b00011011, 0b11100100, 0b10000000, 0xEE, 0xEE};  // 0 1 2 3 | 3 2 1 0 | 2
    png.Expand2to4bpp(row);
    EXPECT_EQ(row[0], 0x01);
    EXPECT_EQ(row[1], 0x23);
    EXPECT_EQ(row[2], 0x32);
    EXPECT_EQ(row[3], 0x10);
    EXPECT_EQ(row[4] & 0xF0, 0x20);
}

// --- Encoding ------------------------------------------------------------------------

TEST(CLfImagePNG, RoundTripsAreExactAndLeaveTheCallerUnchanged)
{
    struct Case {
        const char* name;
        void (*make)(CLfImage&);
    };
    const Case cases[] = {
        {"1-bit", [](CLfImage& i) { FillPaletteImage(i, 37, 11, 1, 2); }},
        {"4-bit", [](CLfImage& i) { FillPaletteImage(i, 33, 9, 4, 16); }},
        {"8-bit", [](CLfImage& i) { FillPaletteImage(i, 41, 13, 8, 256); }},
        {"8-bit few", [](CLfImage& i) { FillPaletteImage(i, 41, 13, 8, 7); }},
        {"24-bit", [](CLfImage& i) { FillRgbImage(i, 29, 17); }},
        {"24-bit alpha",
         [](CLfImage& i) {
             FillRgbImage(i, 29, 17);
             i.AlphaCreate();
             for (int32_t y = 0; y < 17; ++y)
                 for (int32_t x = 0; x < 29; ++x) i.AlphaSet(x, y, static_cast<uint8_t>(x * 8 + y));
         }},
        {"24-bit key",
         [](CLfImage& i) {
             FillRgbImage(i, 29, 17);
             i.info.transIndex = 0;
             i.info.transColor = i.GetPixelColor(3, 4);
             i.info.transColor.rgbReserved = 0;
         }},
        {"8-bit palette alpha",
         [](CLfImage& i) {
             FillPaletteImage(i, 20, 20, 8, 256);
             for (unsigned k = 0; k < 256; ++k) i.GetPalette()[k].rgbReserved = static_cast<uint8_t>(255 - k);
             i.info.alphaPalette = true;
         }},
        {"4-bit transparent index",
         [](CLfImage& i) {
             FillPaletteImage(i, 15, 6, 4, 16);
             i.info.transIndex = 3;
         }},
        {"1-bit transparent index",
         [](CLfImage& i) {
             FillPaletteImage(i, 15, 6, 1, 2);
             i.info.transIndex = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLfImagePNG src;
        c.make(src);
        ASSERT_TRUE(src.IsValid());
        const lftest::ImageSnapshot before = Snap(src);
        bool ok = false;
        const std::vector<uint8_t> bytes = EncodeToBytes(src, &ok);
        ASSERT_TRUE(ok) << src.GetLastError();
        ExpectUnchanged(before, src);

        CLfImagePNG back;
        ASSERT_TRUE(DecodeBytes(back, bytes)) << back.GetLastError();
        EXPECT_EQ(back.GetWidth(), src.GetWidth());
        EXPECT_EQ(back.GetHeight(), src.GetHeight());
        EXPECT_EQ(Rgba(back), Rgba(src));
    }
}

TEST(CLfImagePNG, EncodedChunksDescribeTheImage)
{
    CLfImagePNG rgb;
    FillRgbImage(rgb, 5, 4);
    const auto chunks = Chunks(EncodeToBytes(rgb));
    ASSERT_TRUE(chunks.count("IHDR"));
    EXPECT_EQ(chunks.at("IHDR")[8], 8);  // bit depth
    EXPECT_EQ(chunks.at("IHDR")[9], 2);  // colour type RGB
    EXPECT_EQ(chunks.at("bKGD"), (std::vector<uint8_t>{0, 255, 0, 255, 0, 255}));
    ASSERT_EQ(chunks.at("pHYs").size(), 9u);
    EXPECT_EQ(BE32(chunks.at("pHYs"), 0), 3780u);
    EXPECT_EQ(BE32(chunks.at("pHYs"), 4), 3780u);
    EXPECT_EQ(chunks.at("pHYs")[8], 1);

    // Small images write only the palette entries their pixels use.
    CLfImagePNG few;
    FillPaletteImage(few, 100, 100, 8, 10);
    EXPECT_EQ(Chunks(EncodeToBytes(few)).at("PLTE").size(), 30u);
    CLfImagePNG big;
    FillPaletteImage(big, 300, 300, 8, 10);
    EXPECT_EQ(Chunks(EncodeToBytes(big)).at("PLTE").size(), 768u);
}

TEST(CLfImagePNG, TransparentIndexMovesToEntryZeroInTheFileOnly)
{
    CLfImagePNG src;
    FillPaletteImage(src, 10, 10, 8, 12);
    src.info.transIndex = 5;
    const lftest::ImageSnapshot before = Snap(src);
    const std::vector<uint8_t> bytes = EncodeToBytes(src);
    ExpectUnchanged(before, src);
    const auto chunks = Chunks(bytes);
    EXPECT_EQ(chunks.at("tRNS"), std::vector<uint8_t>{0});
    // Entry 0 of the file is the old entry 5: (5, 250, 35).
    EXPECT_EQ(std::vector<uint8_t>(chunks.at("PLTE").begin(), chunks.at("PLTE").begin() + 3),
              (std::vector<uint8_t>{5, 250, 35}));

    CLfImagePNG back;
    ASSERT_TRUE(DecodeBytes(back, bytes));
    EXPECT_EQ(back.info.transIndex, 0);
    EXPECT_EQ(Rgba(back), Rgba(src));
}

TEST(CLfImagePNG, GlobalOpacityScalesTheWrittenAlpha)
{
    CLfImagePNG src;
    FillRgbImage(src, 3, 2);
    src.AlphaCreate();
    src.AlphaSet(255);
    src.AlphaSet(1, 0, 100);
    src.info.alphaMax = 128;
    CLfImagePNG back;
    ASSERT_TRUE(DecodeBytes(back, EncodeToBytes(src)));
    ASSERT_NE(back.alpha, nullptr);
    EXPECT_EQ(back.AlphaGet(0, 0), 128);
    EXPECT_EQ(back.AlphaGet(1, 0), 100 * 128 / 255);
}

TEST(CLfImagePNG, EncodeFailuresAreReported)
{
    CLfImagePNG src;
    FillRgbImage(src, 64, 64);
    const size_t whole = EncodeToBytes(src).size();
    ASSERT_GT(whole, 100u);
    for (size_t limit : {size_t(0), size_t(8), size_t(60), whole - 1}) {
        SCOPED_TRACE(limit);
        ShortStream stream(limit);
        EXPECT_FALSE(src.Encode(&stream));
        EXPECT_STREQ(src.GetLastError(), "Error saving PNG file");
    }
    EXPECT_FALSE(src.Encode(nullptr));
    EXPECT_STREQ(src.GetLastError(), "null file handler");
    CLfImagePNG empty;
    CLfMemoryStream stream;
    EXPECT_FALSE(empty.Encode(&stream));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
}

// An eXIf chunk (before or after the pixels, as tools write it) goes back with the
// picture as a JPEG's camera block does: as read by a plain save, its sizes following
// a resize and its thumbnail left out once the pixels changed.
TEST(CLfImagePNG, TheCameraBlockOfAnExifChunkGoesBackInLine)
{
    for (bool afterPixels : {false, true})
        for (bool motorola : {false, true}) {
            SCOPED_TRACE(std::string(afterPixels ? "after" : "before") + (motorola ? " MM" : " II"));
            const lftest::CameraExif camera = lftest::MakeCameraExif(motorola, 1, 4, 2);
            const std::vector<uint8_t> tiff(camera.app1.begin() + 10, camera.app1.end());
            const std::vector<std::vector<uint8_t>> rows{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                                         {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}};
            std::vector<uint8_t> file = MakePng(4, 2, 8, 2, rows, afterPixels ? std::vector<Chunk>{}
                                                                             : std::vector<Chunk>{{"eXIf", tiff}});
            if (afterPixels) {
                file.resize(file.size() - 12);
                PutChunk(file, "eXIf", tiff);
                PutChunk(file, "IEND", {});
            }
            CLfImagePNG png;
            ASSERT_TRUE(DecodeBytes(png, file)) << png.GetLastError();
            ASSERT_TRUE(png.info.exif);
            EXPECT_EQ(CLfImagePNG::SideDataWritten(png).Of(lfimg::kSideExif), 1u);
            const auto plain = Chunks(EncodeToBytes(png));
            ASSERT_TRUE(plain.count("eXIf"));
            EXPECT_EQ(plain.at("eXIf"), tiff);

            ASSERT_TRUE(png.Resample(2, 1, 3));
            bool ok = false;
            const auto resized = Chunks(EncodeToBytes(png, &ok));
            ASSERT_TRUE(ok) << png.GetLastError();
            ASSERT_TRUE(resized.count("eXIf"));
            std::vector<uint8_t> body{'E', 'x', 'i', 'f', 0, 0};
            body.insert(body.end(), resized.at("eXIf").begin(), resized.at("eXIf").end());
            const lftest::ExifFields fields(body);
            EXPECT_EQ(fields.Number(0xA002), 2u);
            EXPECT_EQ(fields.Number(0xA003), 1u);
            EXPECT_EQ(fields.Text(0x010F), "Lanterncam");
            EXPECT_EQ(fields.Text(0x9003), "2023:06:01 12:34:56");
            EXPECT_EQ(fields.NextDirectory(), 0u);
        }
}

// A keyword libpng refuses to write (empty, blank, control characters, too long) no
// longer fails the save: the text is kept under the keyword libpng would make of it,
// "Comment" when nothing is left.
TEST(CLfImagePNG, TextsUnderKeywordsLibpngRefusesAreSavedAndKept)
{
    struct Case {
        const char* name;
        std::string key;
        std::string written;
    } cases[] = {
        {"empty", "", "Comment"},
        {"blank", "   ", "Comment"},
        {"control characters only", "\x01\x02", "Comment"},
        {"control characters inside", "Caption\x07of\tthe\nday", "Caption of the day"},
        {"spaces around and doubled", "  Two  words ", "Two words"},
        {"too long", std::string(100, 'k'), std::string(79, 'k')},
        {"Latin-1", "Legende\xe9", "Legende\xe9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> text(c.key.begin(), c.key.end());
        text.push_back(0);
        const std::string value = "a caption";
        text.insert(text.end(), value.begin(), value.end());
        CLfImagePNG png;
        ASSERT_TRUE(DecodeBytes(png, MakePng(1, 1, 8, 2, {{1, 2, 3}}, {{"tEXt", text}})));
        bool ok = false;
        const std::vector<uint8_t> saved = EncodeToBytes(png, &ok);
        ASSERT_TRUE(ok) << png.GetLastError();
        CLfImagePNG back;
        ASSERT_TRUE(DecodeBytes(back, saved));
        ASSERT_TRUE(back.info.pngMetadata);
        ASSERT_EQ(back.info.pngMetadata->texts.size(), 1u);
        EXPECT_EQ(back.info.pngMetadata->texts[0].Key(), c.written);
        EXPECT_EQ(back.info.pngMetadata->texts[0].Value(), value);
    }
}

// The XMP packet of an iTXt chunk says the written picture's size, as the camera
// block does.
TEST(CLfImagePNG, TheXmpPixelSizeFollowsAResize)
{
    const std::string packet = R"(<x:xmpmeta><rdf:Description exif:PixelXDimension="4" exif:PixelYDimension="2" )"
                               R"(tiff:ImageWidth="4" tiff:ImageLength="2" dc:creator="Ada"/></x:xmpmeta>)";
    std::vector<uint8_t> itxt{'X', 'M', 'L', ':', 'c', 'o', 'm', '.', 'a', 'd', 'o', 'b', 'e', '.', 'x', 'm', 'p',
                              0, 0, 0, 0, 0};
    itxt.insert(itxt.end(), packet.begin(), packet.end());
    CLfImagePNG png;
    ASSERT_TRUE(DecodeBytes(png, MakePng(4, 2, 8, 0, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {{"iTXt", itxt}})));
    ASSERT_TRUE(png.Resample(2, 1, 3));
    CLfImagePNG back;
    ASSERT_TRUE(DecodeBytes(back, EncodeToBytes(png)));
    ASSERT_TRUE(back.info.pngMetadata);
    ASSERT_EQ(back.info.pngMetadata->texts.size(), 1u);
    EXPECT_EQ(back.info.pngMetadata->texts[0].Value(),
              R"(<x:xmpmeta><rdf:Description exif:PixelXDimension="2" exif:PixelYDimension="1" )"
              R"(tiff:ImageWidth="2" tiff:ImageLength="1" dc:creator="Ada"/></x:xmpmeta>)");
}

// --- The orientation of the camera block ---------------------------------------------

// A 3 x 2 picture whose stored pixel (x, y) is (40x + 1, 100y + 1, 7), with a camera block
// of the given Orientation and a resolution of 72 x 144 dpi.
std::vector<uint8_t> OrientedPng(uint16_t orientation)
{
    std::vector<std::vector<uint8_t>> rows(2);
    for (uint8_t y = 0; y < 2; ++y)
        for (uint8_t x = 0; x < 3; ++x) rows[y].insert(rows[y].end(), {uint8_t(40 * x + 1), uint8_t(100 * y + 1), 7});
    const lftest::CameraExif camera = lftest::MakeCameraExif(true, orientation, 3, 2);
    std::vector<uint8_t> phys;
    PutBE32(phys, 2835);
    PutBE32(phys, 5669);
    phys.push_back(1);
    return MakePng(3, 2, 8, 2, rows,
                   {{"pHYs", phys}, {"eXIf", std::vector<uint8_t>(camera.app1.begin() + 10, camera.app1.end())}});
}

// Where the upright picture's pixel (x, y) lies in the stored 3 x 2 rows, by the
// Orientation tag's definition.
std::pair<int, int> StoredPixel(int orientation, int x, int y)
{
    const int w = 3, h = 2;
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
    }
}

// The camera block of a written PNG, as a JPEG's APP1 body.
std::vector<uint8_t> WrittenExif(const std::vector<uint8_t>& png)
{
    std::vector<uint8_t> body{'E', 'x', 'i', 'f', 0, 0};
    for (const lftest::PngChunk& chunk : lftest::PngChunkList(png))
        if (chunk.type == "eXIf") body.insert(body.end(), chunk.data.begin(), chunk.data.end());
    return body;
}

// A PNG is turned at decode by its camera block's Orientation, as a JPEG is, and a file
// written from it stands upright and says so: Orientation 1, the thumbnail of the stored
// rows left out. Saved again, it is not turned twice.
TEST(CLfImagePNG, TheCameraBlocksOrientationTurnsThePicture)
{
    for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("Orientation " + std::to_string(orientation));
        const bool quarter = orientation >= 5;
        CLfImagePNG png;
        ASSERT_TRUE(DecodeBytes(png, OrientedPng(orientation))) << png.GetLastError();
        ASSERT_EQ(png.GetWidth(), quarter ? 2 : 3);
        ASSERT_EQ(png.GetHeight(), quarter ? 3 : 2);
        for (int y = 0; y < png.GetHeight(); ++y)
            for (int x = 0; x < png.GetWidth(); ++x) {
                const auto [sx, sy] = StoredPixel(orientation, x, y);
                // GetPixelColor counts rows from the bottom.
                const RGBQUAD c = png.GetPixelColor(x, png.GetHeight() - 1 - y);
                EXPECT_EQ(lftest::Str(c), lftest::Str(lftest::Rgb(uint8_t(40 * sx + 1), uint8_t(100 * sy + 1), 7)))
                    << "upright pixel " << x << "," << y;
            }
        EXPECT_EQ(png.info.xDpi, quarter ? 144 : 72);
        EXPECT_EQ(png.info.yDpi, quarter ? 72 : 144);
        EXPECT_EQ(png.info.exifReoriented, orientation != 1);

        const std::vector<uint8_t> saved = EncodeToBytes(png);
        const lftest::ExifFields fields(WrittenExif(saved));
        EXPECT_EQ(fields.Number(0x0112), 1u);
        EXPECT_EQ(fields.Text(0x010F), "Lanterncam");
        EXPECT_EQ(fields.NextDirectory() == 0, orientation != 1) << "the stored rows' thumbnail goes with the turn";
        CLfImagePNG back;
        ASSERT_TRUE(DecodeBytes(back, saved));
        EXPECT_EQ(lftest::ImageRgb(back), lftest::ImageRgb(png)) << "read again, the picture is not turned twice";
    }
    // Turned by the user after the decode turned it, it still says Orientation 1.
    CLfImagePNG mirrored;
    ASSERT_TRUE(DecodeBytes(mirrored, OrientedPng(6)));
    ASSERT_TRUE(mirrored.Mirror());
    EXPECT_EQ(lftest::ExifFields(WrittenExif(EncodeToBytes(mirrored))).Number(0x0112), 1u);
}

// What the decoder shows of a turned PNG, and what a save writes, are what Pillow shows
// of it when it turns pictures by their orientation.
TEST(CLfImagePNG, TurnedPicturesAreWhatPillowShows)
{
    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Pillow is not installed";
    lftest::TempDir dir;
    const auto pillow = [](const fs::path& file) {
        bool ok = false;
        const std::string said = lftest::RunCommand(
            "/usr/bin/python3 -c 'import sys; from PIL import Image, ImageOps; "
            "i = ImageOps.exif_transpose(Image.open(sys.argv[1])).convert(\"RGB\"); "
            "print(i.size[0], i.size[1], i.tobytes().hex())' '" + file.string() + "'", &ok);
        return ok ? said : "Pillow failed: " + said;
    };
    const auto ours = [](const CLfImage& image) {
        std::string hex;
        char two[3];
        for (const uint8_t b : lftest::ImageRgb(image)) {
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        return std::to_string(image.GetWidth()) + " " + std::to_string(image.GetHeight()) + " " + hex + "\n";
    };
    for (const uint16_t orientation : {3, 6, 8}) {
        SCOPED_TRACE("Orientation " + std::to_string(orientation));
        const fs::path original = dir / ("turned" + std::to_string(orientation) + ".png");
        lftest::WriteBytes(original, OrientedPng(orientation));
        CLfImagePNG png;
        ASSERT_TRUE(DecodeBytes(png, lftest::ReadBytes(original)));
        EXPECT_EQ(ours(png), pillow(original));
        const fs::path saved = dir / ("saved" + std::to_string(orientation) + ".png");
        lftest::WriteBytes(saved, EncodeToBytes(png));
        EXPECT_EQ(pillow(saved), pillow(original)) << "the saved file shows as the original does";
    }
}

}  // namespace
