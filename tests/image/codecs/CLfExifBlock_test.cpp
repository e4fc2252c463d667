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
