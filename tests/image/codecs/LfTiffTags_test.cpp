// A TIFF written over the file it was read from holds every tag of the file beyond the
// coding of its pixels (georeferencing, colorimetry, private tags), or the question asked
// first names it: real GeoTIFFs and pages made here with libtiff, each saved as read,
// turned and cropped, and read back by a directory walker of the test's own.

#include "image/codecs/LfTiffTags.h"

#include "image/CLfImage.h"
#include "image/LfSaveLoss.h"
#include "image/codecs/CLfImageTIF.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/SaveEdits.h"
#include "tests/image/TiffDirectory.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using lftest::Bytes;
using lftest::TiffEntry;
using lftest::FirstDirectory;
using lftest::SameValues;

// ---- Pages made with libtiff -----------------------------------------------------------

constexpr uint32_t kPrivateLong = 65000;
constexpr uint32_t kPrivateText = 65001;
constexpr uint32_t kTiePoint = 33922;
constexpr uint32_t kNoData = 42113;

// An 8-bit grey 6 x 4 page with the given orientation, and more tags set by tags.
Bytes GreyPage(uint16_t orientation, const std::function<void(TIFF*)>& tags)
{
    lftest::TempDir dir;
    const std::string path = (dir / "page.tif").string();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    if (!tif)
        return {};
    // The tags libtiff does not know, as a program that writes them tells it.
    static char names[][16] = {"private", "private text", "tie point", "no data"};
    const TIFFFieldInfo fields[] = {
        {kPrivateLong, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_LONG, FIELD_CUSTOM, 1, 1, names[0]},
        {kPrivateText, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_ASCII, FIELD_CUSTOM, 1, 1, names[1]},
        {kTiePoint, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, names[2]},
        {kNoData, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_ASCII, FIELD_CUSTOM, 1, 1, names[3]},
    };
    EXPECT_EQ(TIFFMergeFieldInfo(tif, fields, 4), 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 6u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4u);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4u);
    tags(tif);
    for (uint32_t y = 0; y < 4; ++y) {
        uint8_t row[6];
        for (uint32_t x = 0; x < 6; ++x)
            row[x] = uint8_t(x * 40 + y * 5);
        EXPECT_EQ(TIFFWriteScanline(tif, row, y, 0), 1);
    }
    TIFFClose(tif);
    return lftest::ReadBytes(path);
}

// Colorimetry, a place on the page, halftone hints, two private tags and a no-data value.
void DescriptiveTags(TIFF* tif)
{
    const float white[2] = {0.3127f, 0.329f};
    const float primaries[6] = {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f};
    const uint32_t longs[3] = {7, 70000, 1};
    TIFFSetField(tif, TIFFTAG_WHITEPOINT, white);
    TIFFSetField(tif, TIFFTAG_PRIMARYCHROMATICITIES, primaries);
    TIFFSetField(tif, TIFFTAG_XPOSITION, 1.5);
    TIFFSetField(tif, TIFFTAG_YPOSITION, 0.25);
    TIFFSetField(tif, TIFFTAG_HALFTONEHINTS, 16, 240);
    TIFFSetField(tif, kPrivateLong, 3u, longs);
    TIFFSetField(tif, kPrivateText, 6u, "lamps");
    TIFFSetField(tif, kNoData, 4u, "255");
}

void TiePoint(TIFF* tif)
{
    const double tie[6] = {0, 0, 0, 181000.5, 333000.25, 0};
    TIFFSetField(tif, kTiePoint, 6u, tie);
    TIFFSetField(tif, kPrivateLong, 1u, std::vector<uint32_t>{42}.data());
}

struct Fixture {
    const char* name;
    Bytes file;
    // The tags the record names, by number, in tag order.
    std::vector<std::pair<uint32_t, std::string>> named;
    // What the question names for a save as read, after a turn, after a crop.
    std::string question[3];
};

const std::string kDrop = "its tags ";
const std::string kEnd = " would not be written";

std::vector<Fixture> Fixtures()
{
    const Bytes geomatrix = lftest::ReadBytes(lftest::Corpus("geotiff/geomatrix.tif"));
    const Bytes lc = lftest::ReadBytes(lftest::Corpus("geotiff/lc.tif"));
    const std::string matrix = kDrop + "ModelTransformation" + kEnd;
    const std::string privateTags = kDrop + "tag 65000, tag 65001" + kEnd;
    return {
        {"geomatrix.tif", geomatrix, {{34264, "ModelTransformation"}, {34735, "GeoKeyDirectory"}}, {"", matrix, matrix}},
        {"lc.tif",
         lc,
         {{33550, "ModelPixelScale"},
          {33922, "ModelTiePoint"},
          {34735, "GeoKeyDirectory"},
          {34736, "GeoDoubleParams"},
          {34737, "GeoAsciiParams"},
          {42112, "GDAL_METADATA"}},
         {"", kDrop + "ModelPixelScale, ModelTiePoint, GDAL_METADATA" + kEnd,
          kDrop + "ModelPixelScale, ModelTiePoint, GDAL_METADATA" + kEnd}},
        {"colorimetry, position, private tags",
         GreyPage(ORIENTATION_TOPLEFT, DescriptiveTags),
         {{286, "XPosition"},
          {287, "YPosition"},
          {318, "WhitePoint"},
          {319, "PrimaryChromaticities"},
          {321, "HalftoneHints"},
          {kNoData, "GDAL_NODATA"},
          {kPrivateLong, "tag 65000"},
          {kPrivateText, "tag 65001"}},
         {"", privateTags, privateTags}},
        // Turned upright as it was read: the tie point no longer fits the rows written.
        {"a tie point on a sideways page",
         GreyPage(ORIENTATION_RIGHTTOP, TiePoint),
         {{kTiePoint, "ModelTiePoint"}, {kPrivateLong, "tag 65000"}},
         {kDrop + "ModelTiePoint, tag 65000" + kEnd, kDrop + "ModelTiePoint, tag 65000" + kEnd,
          kDrop + "ModelTiePoint, tag 65000" + kEnd}},
    };
}

const auto& kEdits = lftest::kSaveEdits;

}  // namespace

TEST(LfTiffTags, EveryTagIsWrittenBackOrNamedFirst)
{
    for (const Fixture& f : Fixtures()) {
        ASSERT_FALSE(f.file.empty()) << f.name;
        const std::map<uint32_t, TiffEntry> original = FirstDirectory(f.file);
        for (size_t e = 0; e < std::size(kEdits); ++e) {
            SCOPED_TRACE(std::string(f.name) + ", " + kEdits[e].name);
            CLfImage picture;
            ASSERT_TRUE(picture.Decode(f.file.data(), int64_t(f.file.size()), lfimg::kTypeTIF))
                << picture.GetLastError();
            std::vector<std::pair<uint32_t, std::string>> named;
            for (const lfimg::SideDataCount::Named& item : picture.info.fileSideData.NamedItems()) {
                EXPECT_EQ(item.group, "tags");
                EXPECT_EQ(item.items, 1u);
                for (const auto& [tag, name] : f.named)
                    if (name == item.name)
                        named.emplace_back(tag, name);
            }
            EXPECT_EQ(named, f.named) << "the record names every tag beyond the pixels' coding";
            const lfimg::FileHolding file = lfimg::FileHolding::Of(picture);
            ASSERT_TRUE(kEdits[e].apply(picture));
            // As every road that writes over a file does.
            lfimg::PreferLosslessCompression(picture, lfimg::kTypeTIF);
            const std::string reasons =
                lfimg::JoinLosses(lfimg::WhatASaveWouldLose(file, picture, lfimg::kTypeTIF));
            EXPECT_EQ(reasons, f.question[e]);

            Bytes written;
            std::string error;
            ASSERT_TRUE(lftest::EncodeTo<CLfImageTIF>(picture, written, &error)) << error;
            const std::map<uint32_t, TiffEntry> found = FirstDirectory(written);
            lfimg::SideDataCount writtenTags;
            for (const auto& [tag, name] : f.named) {
                const auto kept = found.find(tag);
                if (kept == found.end()) {
                    EXPECT_NE(reasons.find(name), std::string::npos) << name << " is left out unnamed";
                    continue;
                }
                writtenTags.AddNamed("tags", name);
                EXPECT_EQ(reasons.find(name), std::string::npos) << name << " is named but written";
                const TiffEntry& read = original.at(tag);
                EXPECT_TRUE(SameValues(kept->second, read)) << name << " is written as read";
                // Text and whole numbers keep their type; a fraction may come back as
                // another type of fraction.
                if (read.type != 5 && read.type != 10) {
                    EXPECT_EQ(kept->second.type, read.type) << name;
                }
            }
            const lfimg::SideDataCount column = CLfImageTIF::SideDataWritten(picture);
            EXPECT_EQ(column.NamedItems(), writtenTags.NamedItems()) << "the column says what is written";

            CLfImage again;
            ASSERT_TRUE(again.Decode(written.data(), int64_t(written.size()), lfimg::kTypeTIF));
            EXPECT_EQ(again.GetWidth(), picture.GetWidth());
            EXPECT_EQ(lftest::Rgba(again), lftest::Rgba(picture));
        }
    }
}
