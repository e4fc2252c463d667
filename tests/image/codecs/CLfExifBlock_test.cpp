#include "image/codecs/CLfExifBlock.h"

#include "image/CLfImage.h"
#include "tests/image/ExifFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using lftest::ExifBuilder;
using lftest::ExifFields;

namespace {

std::vector<uint8_t> BodyOf(const std::vector<uint8_t>& app1)
{
    return std::vector<uint8_t>(app1.begin() + 4, app1.end());
}

std::vector<uint8_t> Rewrite(const std::vector<uint8_t>& body, uint32_t w, uint32_t h, bool reoriented, bool changed)
{
    return CLfExifBlock(body, 0).ForWrite(w, h, reoriented, changed);
}

}  // namespace

// The fields that describe the pixels follow them; everything else stays byte for byte,
// in both byte orders.
TEST(CLfExifBlock, ForWriteBringsThePixelFieldsInLine)
{
    struct Case {
        const char* name;
        uint32_t width, height;
        bool reoriented, changed;
        uint32_t orientation;
        bool thumbnailKept;
    } cases[] = {
        {"saved as read", 640, 480, false, false, 6, true},
        {"resized", 320, 240, false, true, 6, false},
        {"turned", 480, 640, true, true, 1, false},
        {"flipped in place, same size", 640, 480, true, true, 1, false},
    };
    for (bool motorola : {false, true}) {
        const lftest::CameraExif camera = lftest::MakeCameraExif(motorola, 6, 640, 480);
        const std::vector<uint8_t> body = BodyOf(camera.app1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (motorola ? " MM" : " II"));
            const std::vector<uint8_t> out = Rewrite(body, c.width, c.height, c.reoriented, c.changed);
            ASSERT_EQ(out.size(), body.size());
            const ExifFields fields(out);
            EXPECT_EQ(fields.Number(0x0112), c.orientation);
            EXPECT_EQ(fields.Number(0xA002), c.width);
            EXPECT_EQ(fields.Number(0xA003), c.height);
            EXPECT_EQ(fields.Text(0x010F), "Lanterncam");
            EXPECT_EQ(fields.Text(0x9003), "2023:06:01 12:34:56");
            EXPECT_TRUE(fields.Number(0x8825).has_value());  // the GPS link stays
            if (c.thumbnailKept) {
                EXPECT_EQ(out, body);
            } else {
                // Unlinked, and the old picture is gone from the bytes too.
                EXPECT_EQ(fields.NextDirectory(), 0u);
                for (uint32_t i = 0; i < camera.thumbnailSize; ++i)
                    ASSERT_EQ(fields.ByteAt(camera.thumbnailAt + i), 0) << i;
            }
        }
    }
}

TEST(CLfExifBlock, ForWriteWithoutThePixelFieldsLeavesTheBlockAlone)
{
    ExifBuilder b(false);
    b.AddDirectory({b.Ascii(0x010F, "Plain"), b.Rational(0x011A, 72, 1)});
    const std::vector<uint8_t> body = b.Segment();
    EXPECT_FALSE(CLfExifBlock::HasThumbnail(body));
    EXPECT_EQ(Rewrite(body, 10, 10, true, true), body);
}

// Blocks whose directories cannot be walked are left out; blocks broken only where the
// edit does not go are written. Nothing is read or written outside the block.
TEST(CLfExifBlock, HostileBlocksAreLeftOutNeverOverrun)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        bool written;
    };
    std::vector<Case> cases;
    {
        ExifBuilder b(true);
        b.Patch32(4, 0xFFFFFFF0u);
        cases.push_back({"first directory past the end", b.Segment(), false});
    }
    {
        ExifBuilder b(false);
        b.AddDirectory({b.Short(0x0112, 6)});
        std::vector<uint8_t> body = b.Segment();
        body[6 + 8] = 0xFF;  // 255 entries claimed, few there
        body[6 + 9] = 0x00;
        cases.push_back({"directory longer than the block", body, false});
    }
    {
        ExifBuilder b(false);
        b.AddDirectory({b.Short(0x0112, 6), b.Long(0x8769, 0x7FFFFFF0u)});
        cases.push_back({"EXIF directory past the end", b.Segment(), false});
    }
    {
        ExifBuilder b(true);
        b.AddDirectory({ExifBuilder::Entry{0x0112, 3, 1000, {0xFF, 0xFF, 0xFF, 0xF0}}});
        cases.push_back({"orientation values past the end", b.Segment(), false});
    }
    {
        ExifBuilder b(false);
        const uint32_t d = b.AddDirectory({b.Short(0x0112, 6), b.Long(0x8769, 0)});
        b.Patch32(ExifBuilder::ValueOffset(d, 1), d);  // the EXIF directory is the first one
        b.Patch32(ExifBuilder::NextLinkOffset(d, 2), d);  // and the next one too
        cases.push_back({"directories linked in a loop", b.Segment(), true});
    }
    {
        ExifBuilder b(false);
        const uint32_t d = b.AddDirectory({b.Short(0x0112, 6)});
        b.Patch32(ExifBuilder::NextLinkOffset(d, 1), 0xFFFFFF00u);
        cases.push_back({"thumbnail link past the end", b.Segment(), true});
    }
    {
        ExifBuilder b(false);
        const uint32_t d = b.AddDirectory({b.Short(0x0112, 6)});
        const uint32_t t = b.AddDirectory({b.Long(0x0201, 0xFFFFFFF0u), b.Long(0x0202, 0x100)});
        b.Patch32(ExifBuilder::NextLinkOffset(d, 1), t);
        cases.push_back({"thumbnail bytes past the end", b.Segment(), true});
    }
    {
        ExifBuilder b(false);
        const uint32_t d = b.AddDirectory({b.Short(0x0112, 6)});
        const uint32_t t = b.AddDirectory({b.Long(0x0201, 0), b.Long(0x0202, 0x40)});
        b.Patch32(ExifBuilder::NextLinkOffset(d, 1), t);  // the thumbnail "is" the first directory
        cases.push_back({"thumbnail over the kept directory", b.Segment(), true});
    }
    cases.push_back({"no TIFF header", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}, false});
    cases.push_back({"not EXIF", {'X', 'M', 'P', 0, 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, false});
    cases.push_back({"wrong magic", {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 43, 0, 0, 0, 8, 0, 0}, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)CLfExifBlock::HasThumbnail(c.body);
        const std::vector<uint8_t> out = Rewrite(c.body, 33, 44, true, true);
        if (!c.written) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), c.body.size());
        EXPECT_EQ(ExifFields(out).Number(0x0112), 1u);
        EXPECT_EQ(ExifFields(out).NextDirectory(), 0u);
    }
    // Every cut of a camera block: whatever comes out is never longer than went in.
    const std::vector<uint8_t> whole = BodyOf(lftest::MakeCameraExif(true, 8, 64, 48).app1);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        const std::vector<uint8_t> out = Rewrite(part, 1, 2, true, true);
        ASSERT_TRUE(out.empty() || out.size() == part.size()) << cut;
    }
}

// A thumbnail whose bytes are said to run over the camera's own values (its length
// too long, its offset too early): unlinking it must not clear the make or the GPS
// directory the kept directories still point at.
TEST(CLfExifBlock, AThumbnailOverTheKeptValuesLeavesThemWhole)
{
    for (bool motorola : {false, true}) {
        SCOPED_TRACE(motorola ? "MM" : "II");
        ExifBuilder b(motorola);
        const uint32_t ifd0 = b.AddDirectory({b.Ascii(0x010F, "Lanterncam"), b.Short(0x0112, 6), b.Long(0x8825, 0)});
        const uint32_t make = ifd0 + 2 + 12 * 3 + 4;  // the first out-of-line value
        const uint32_t gps = b.AddDirectory({b.Ascii(0x0001, "N"), b.Rational(0x0002, 52, 1)});
        const uint32_t ifd1 = b.AddDirectory({b.Long(0x0201, 0), b.Long(0x0202, 0)});
        const uint32_t thumb = b.AddBytes(std::vector<uint8_t>(64, 0xA7));
        b.Patch32(ExifBuilder::ValueOffset(ifd0, 2), gps);
        b.Patch32(ExifBuilder::NextLinkOffset(ifd0, 3), ifd1);
        b.Patch32(ExifBuilder::ValueOffset(ifd1, 0), make);
        b.Patch32(ExifBuilder::ValueOffset(ifd1, 1), thumb + 64 - make);
        const std::vector<uint8_t> body = b.Segment();

        const std::vector<uint8_t> out = Rewrite(body, 10, 10, false, true);
        ASSERT_EQ(out.size(), body.size());
        const ExifFields fields(out);
        EXPECT_EQ(fields.NextDirectory(), 0u);
        EXPECT_EQ(fields.Text(0x010F), "Lanterncam");
        // The GPS directory and its values, byte for byte.
        const size_t gpsEnd = 6 + size_t(ifd1);
        EXPECT_TRUE(std::equal(body.begin() + long(6 + gps), body.begin() + long(gpsEnd), out.begin() + long(6 + gps)));
    }
}

TEST(CLfExifBlock, PixelPrintSeesEveryPixelAndThePalette)
{
    CLfImage colour(37, 5, 24);
    CLfImage same(colour);
    EXPECT_EQ(CLfExifBlock::PixelPrint(colour), CLfExifBlock::PixelPrint(same));
    // The last pixel of the top row, past every whole 32-byte stretch.
    same.GetBits(4)[36 * 3 + 2] = 1;
    EXPECT_NE(CLfExifBlock::PixelPrint(colour), CLfExifBlock::PixelPrint(same));

    CLfImage grey(8, 8, 8);
    grey.SetGrayPalette();
    CLfImage brighter(grey);
    brighter.SetPaletteColor(0, 10, 10, 10);
    EXPECT_NE(CLfExifBlock::PixelPrint(grey), CLfExifBlock::PixelPrint(brighter));
    EXPECT_NE(CLfExifBlock::PixelPrint(CLfImage(8, 4, 24)), CLfExifBlock::PixelPrint(CLfImage(4, 8, 24)));
}

namespace {

// A camera block whose fields may be made to point where no value belongs. IFD0:
// Make, Model, Orientation 6, XResolution 300, YResolution 300, unit inches, EXIF
// link; EXIF: PixelXDimension (two LONGs, so stored out of line), PixelYDimension;
// IFD1: a thumbnail.
struct OddBlock {
    std::vector<uint8_t> body;
    uint32_t make = 0;         // offset of the Make string in the TIFF data
    uint32_t orientation = 0;  // offset of the Orientation entry
};

enum class Odd { kNone, kPixelXAtHeader, kPixelXAtMake, kPixelXAtOrientation, kThumbnailAtHeader,
                 kThumbnailAtMake, kXResolutionAtMake, kPixelXAtPixelY };

OddBlock MakeOddBlock(bool motorola, Odd odd)
{
    ExifBuilder b(motorola);
    const uint32_t ifd0 = b.AddDirectory({b.Ascii(0x010F, "Lanterncam"), b.Ascii(0x0110, "LC-1"), b.Short(0x0112, 6),
                                          b.Rational(0x011A, 300, 1), b.Rational(0x011B, 300, 1), b.Short(0x0128, 2),
                                          b.Long(0x8769, 0)});
    OddBlock block;
    block.make = ifd0 + 2 + 12 * 7 + 4;
    block.orientation = ifd0 + 2 + 12 * 2;
    ExifBuilder::Entry wide = b.Long(0xA002, 640);
    wide.count = 2;
    wide.value.resize(8, 0);
    const uint32_t exif = b.AddDirectory({wide, b.Short(0xA003, 480)});
    const uint32_t ifd1 = b.AddDirectory({b.Long(0x0201, 0), b.Long(0x0202, 0), b.Rational(0x011A, 72, 1)});
    const uint32_t thumb = b.AddBytes(std::vector<uint8_t>(64, 0xA7));
    b.Patch32(ExifBuilder::ValueOffset(ifd0, 6), exif);
    b.Patch32(ExifBuilder::NextLinkOffset(ifd0, 7), ifd1);
    b.Patch32(ExifBuilder::ValueOffset(ifd1, 0), thumb);
    b.Patch32(ExifBuilder::ValueOffset(ifd1, 1), 64);
    switch (odd) {
    case Odd::kNone: break;
    case Odd::kPixelXAtHeader: b.Patch32(ExifBuilder::ValueOffset(exif, 0), 0); break;
    case Odd::kPixelXAtMake: b.Patch32(ExifBuilder::ValueOffset(exif, 0), block.make); break;
    case Odd::kPixelXAtOrientation: b.Patch32(ExifBuilder::ValueOffset(exif, 0), block.orientation + 8); break;
    case Odd::kThumbnailAtHeader:
        b.Patch32(ExifBuilder::ValueOffset(ifd1, 0), 0);
        b.Patch32(ExifBuilder::ValueOffset(ifd1, 1), 8);
        break;
    case Odd::kThumbnailAtMake:
        b.Patch32(ExifBuilder::ValueOffset(ifd1, 0), block.make);
        b.Patch32(ExifBuilder::ValueOffset(ifd1, 1), 11);
        break;
    case Odd::kXResolutionAtMake: b.Patch32(ExifBuilder::ValueOffset(ifd0, 3), block.make); break;
    case Odd::kPixelXAtPixelY: b.Patch32(ExifBuilder::ValueOffset(exif, 0), exif + 2 + 12 + 8); break;
    }
    block.body = b.Segment();
    return block;
}

}  // namespace

// A field whose value is said to lie over the header, a directory or another value is
// left as it is; clearing a thumbnail said to lie there clears nothing of them. The
// block stays readable with everything the camera wrote, and the fields that lie apart
// still follow the pixels.
TEST(CLfExifBlock, OddBlocksKeepTheirHeaderDirectoriesAndValues)
{
    struct Case {
        const char* name;
        Odd odd;
        bool pixelXWritten;
        bool resolutionWritten;
    } cases[] = {
        {"a plain block", Odd::kNone, true, true},
        {"PixelXDimension over the header", Odd::kPixelXAtHeader, false, true},
        {"PixelXDimension over the Make string", Odd::kPixelXAtMake, false, true},
        {"PixelXDimension over the Orientation entry", Odd::kPixelXAtOrientation, false, true},
        {"PixelXDimension over PixelYDimension's entry", Odd::kPixelXAtPixelY, false, true},
        {"thumbnail over the header", Odd::kThumbnailAtHeader, true, true},
        {"thumbnail over the Make string", Odd::kThumbnailAtMake, true, true},
        {"XResolution over the Make string", Odd::kXResolutionAtMake, true, false},
    };
    for (bool motorola : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (motorola ? " MM" : " II"));
            const OddBlock block = MakeOddBlock(motorola, c.odd);
            const std::vector<uint8_t> out = CLfExifBlock(block.body, 0).ForWrite(320, 240, false, true, 96, 96);
            ASSERT_EQ(out.size(), block.body.size());
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + 6 + 8, block.body.begin()));  // the header
            const ExifFields fields(out);
            EXPECT_EQ(fields.Text(0x010F), "Lanterncam");
            EXPECT_EQ(fields.Text(0x0110), "LC-1");
            EXPECT_EQ(fields.Number(0x0112), 6u);
            // Two values over each other: neither is written.
            EXPECT_EQ(fields.Number(0xA003), c.odd == Odd::kPixelXAtPixelY ? 480u : 240u);
            EXPECT_EQ(fields.NextDirectory(), 0u);
            EXPECT_EQ(fields.Number(0xA002), c.pixelXWritten ? 320u : ExifFields(block.body).Number(0xA002));
            if (c.resolutionWritten) {
                EXPECT_EQ(fields.Fraction(0x011A), (std::pair<uint32_t, uint32_t>{96, 1}));
                EXPECT_EQ(fields.Fraction(0x011B), (std::pair<uint32_t, uint32_t>{96, 1}));
            } else {
                // Both axes stay as they were rather than one changing alone.
                EXPECT_EQ(fields.Fraction(0x011B), (std::pair<uint32_t, uint32_t>{300, 1}));
            }
            // The first directory's entries (its link to the thumbnail aside) and the
            // Make and Model strings, byte for byte.
            const size_t ifd0 = 6 + 8, link = ifd0 + 2 + 12 * 7, makeEnd = 6 + size_t(block.make) + 16;
            for (size_t i = ifd0; i < makeEnd; ++i) {
                if (i < link || i >= link + 4) {
                    ASSERT_EQ(out[i], block.body[i]) << i;
                }
            }
        }
    }
}

// The link to the thumbnail said to lie inside the Make string: unlinking would change
// the Make, keeping the link would keep the old picture, so a changed picture's block is
// left out; an unchanged one is written as read.
TEST(CLfExifBlock, AThumbnailLinkInsideAValueLeavesTheChangedBlockOut)
{
    for (bool motorola : {false, true}) {
        SCOPED_TRACE(motorola ? "MM" : "II");
        ExifBuilder b(motorola);
        const uint32_t ifd0 = b.AddDirectory({b.Ascii(0x010F, "Lanterncam"), b.Short(0x0112, 6)});
        const uint32_t link = ExifBuilder::NextLinkOffset(ifd0, 2);
        const uint32_t ifd1 = b.AddDirectory({b.Long(0x0201, 0), b.Long(0x0202, 0)});
        const uint32_t thumb = b.AddBytes(std::vector<uint8_t>(16, 0xA7));
        b.Patch32(ExifBuilder::ValueOffset(ifd0, 0), link - 2);  // the Make runs over the link
        b.Patch32(link, ifd1);
        b.Patch32(ExifBuilder::ValueOffset(ifd1, 0), thumb);
        b.Patch32(ExifBuilder::ValueOffset(ifd1, 1), 16);
        const std::vector<uint8_t> body = b.Segment();
        ASSERT_TRUE(CLfExifBlock::HasThumbnail(body));
        EXPECT_TRUE(CLfExifBlock(body, 0).ForWrite(10, 10, false, true).empty());
        EXPECT_EQ(CLfExifBlock(body, 0).ForWrite(10, 10, false, false), body);
    }
}

// A block broken where the edit goes (the EXIF directory past the end, the first
// directory longer than the block) is written as read while the pixels are unchanged,
// with only its Orientation set to 1 for a picture turned upright at load; once the
// pixels change it is left out.
TEST(CLfExifBlock, ADamagedBlockIsWrittenAsReadWhileThePixelsAreUnchanged)
{
    for (bool motorola : {false, true}) {
        SCOPED_TRACE(motorola ? "MM" : "II");
        const uint32_t ifd0 = 8;
        const std::vector<uint8_t> body = lftest::MakeDamagedCameraExif(motorola, 6).Segment();
        ASSERT_TRUE(CLfExifBlock::NeedsPrint(body));

        EXPECT_EQ(CLfExifBlock(body, 0).ForWrite(64, 48, false, false, 96, 96), body);
        const std::vector<uint8_t> upright = CLfExifBlock(body, 0).ForWrite(48, 64, true, false);
        ASSERT_EQ(upright.size(), body.size());
        EXPECT_EQ(ExifFields(upright).Number(0x0112), 1u);
        const size_t orientationValue = 6 + ExifBuilder::ValueOffset(ifd0, 1);
        for (size_t i = 0; i < body.size(); ++i) {
            if (i < orientationValue || i >= orientationValue + 2) {
                ASSERT_EQ(upright[i], body[i]) << i;
            }
        }
        EXPECT_TRUE(CLfExifBlock(body, 0).ForWrite(64, 48, false, true).empty());

        // The first directory claims more entries than the block holds.
        std::vector<uint8_t> longer = body;
        longer[6 + ifd0 + (motorola ? 0 : 1)] = 0x7F;
        ASSERT_TRUE(CLfExifBlock::NeedsPrint(longer));
        EXPECT_EQ(CLfExifBlock(longer, 0).ForWrite(64, 48, false, false), longer);
        EXPECT_TRUE(CLfExifBlock(longer, 0).ForWrite(48, 64, true, false).empty());
        EXPECT_TRUE(CLfExifBlock(longer, 0).ForWrite(64, 48, false, true).empty());
    }
    // A whole block without a thumbnail needs no fingerprint.
    ExifBuilder whole(false);
    whole.AddDirectory({whole.Short(0x0112, 6)});
    EXPECT_FALSE(CLfExifBlock::NeedsPrint(whole.Segment()));
}

// A sideways photo whose thumbnail link points into IFD0, over its Orientation value:
// turning it upright at load is no edit of the block, so a plain save writes it back
// as read, only with Orientation 1 and the thumbnail unlinked (camera, date and GPS
// stay); a changed picture keeps it the same way.
TEST(CLfExifBlock, AThumbnailLinkIntoTheFirstDirectoryHoldsBackNoEdit)
{
    for (bool motorola : {false, true})
        for (bool changed : {false, true}) {
            SCOPED_TRACE(std::string(motorola ? "MM" : "II") + (changed ? " changed" : " as read"));
            const std::vector<uint8_t> body = BodyOf(lftest::MakeSidewaysExifLinkedIntoIfd0(motorola, 64, 48).app1);
            const std::vector<uint8_t> out = CLfExifBlock(body, 0, true).ForWrite(64, 48, true, changed);
            ASSERT_EQ(out.size(), body.size());
            const ExifFields fields(out);
            EXPECT_EQ(fields.Number(0x0112), 1u);
            EXPECT_EQ(fields.NextDirectory(), 0u);
            EXPECT_EQ(fields.Text(0x010F), "Lanterncam");
            EXPECT_EQ(fields.Text(0x0110), "LC-1");
            EXPECT_EQ(fields.Text(0x9003), "2023:06:01 12:34:56");
            EXPECT_EQ(fields.Number(0x8825), ExifFields(body).Number(0x8825));
            size_t differing = 0;
            for (size_t i = 0; i < body.size(); ++i)
                differing += out[i] != body[i];
            EXPECT_LE(differing, 5u);  // the Orientation's low byte and the link
        }
}

// Readers differ in which of two Orientation entries they take: a turned picture has
// every one that turns set to 1, and others left alone.
TEST(CLfExifBlock, EveryOrientationOfTheFirstDirectoryIsSet)
{
    struct Case {
        uint16_t first, second;
        uint32_t firstAfter, secondAfter;
    } cases[] = {{6, 3, 1, 1}, {1, 6, 1, 1}, {6, 9, 1, 9}, {0, 8, 0, 1}};
    for (bool motorola : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second) + (motorola ? " MM" : " II"));
            ExifBuilder b(motorola);
            const uint32_t ifd0 = b.AddDirectory({b.Short(0x0112, c.first), b.Short(0x0112, c.second)});
            const std::vector<uint8_t> out = Rewrite(b.Segment(), 10, 10, true, false);
            ASSERT_EQ(out.size(), b.Segment().size());
            auto valueOf = [&](int index) {
                const size_t at = 6 + ExifBuilder::ValueOffset(ifd0, index);
                return motorola ? uint32_t(out[at]) << 8 | out[at + 1] : uint32_t(out[at + 1]) << 8 | out[at];
            };
            EXPECT_EQ(valueOf(0), c.firstAfter);
            EXPECT_EQ(valueOf(1), c.secondAfter);
        }
}
