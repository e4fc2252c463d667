/*
 * Exercises CLfExifReader at two levels: ParseExifSegment on a single EXIF segment body built with
 * ExifBuilder, and DecodeExif on a whole JPEG byte stream read marker by marker from a
 * CLfMemoryStream. Each case builds its bytes, lets the reader fill an ExifInfo through the
 * pointer it was given, and checks the fields along with LastError. LastError can hold a message
 * even when the parse reports success, because a fault in one entry or link does not stop the rest
 * of the walk. Directories are added first and linked afterwards with Patch32, so a link can point
 * anywhere, including past the end or back into a loop.
 */
#include "image/codecs/CLfExifReader.h"
#include "image/CLfMemoryStream.h"
#include "platform/Dib.h"
#include "tests/image/ExifBuilder.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using lftest::ExifBuilder;
using Entry = ExifBuilder::Entry;

namespace {

// Parses a segment body held in a buffer of exactly its size, so any read past the
// end shows up under the address sanitizer.
struct Parsed {
    bool ok = false;
    ExifInfo info{};
    std::string error;
};

// Takes the body by value, so a case can damage its own copy. LastError is copied even on success,
// since several cases expect a message next to a true result. Tests that check the thumbnail
// pointer do not use this helper: they keep the body alive themselves, because that pointer refers
// into it.
Parsed Parse(std::vector<uint8_t> body)
{
    Parsed p;
    CLfExifReader reader(&p.info);
    p.ok = reader.ParseExifSegment(body.data(), static_cast<uint32_t>(body.size()));
    p.error = reader.LastError();
    return p;
}

// IFD0 fields shared by the byte-order test. YResolution 144/2 must come out as 72, and unit code
// 2 must give the factor 1.
std::vector<Entry> CameraEntries(const ExifBuilder& b)
{
    return {
        b.Ascii(0x010F, "Lanterncam"),
        b.Ascii(0x0110, "Model with a rather long name"),
        b.Short(0x0112, 6),
        b.Rational(0x011A, 72, 1),
        b.Rational(0x011B, 144, 2),
        b.Short(0x0128, 2),
    };
}

}  // namespace

TEST(CLfExifReader, BothByteOrdersGiveTheSameFields)
{
    // Runs the same entries in little-endian (II) and big-endian (MM) order, so each multi-byte
    // read has to honour the header's byte order.
    for (bool motorola : {false, true}) {
        SCOPED_TRACE(motorola ? "MM" : "II");
        ExifBuilder b(motorola);
        std::vector<Entry> ifd0 = CameraEntries(b);
        // The link to the EXIF sub-directory is zero until that directory's offset is known. It is
        // the last entry, hence index size()-1 in the Patch32 call.
        ifd0.push_back(b.Long(0x8769, 0));  // patched below
        const uint32_t dir0 = b.AddDirectory(ifd0);
        const uint32_t sub = b.AddDirectory({
            b.Undefined(0x9000, "0230"),
            b.Ascii(0x9003, "2024:05:06 07:08:09"),
            b.Rational(0x829D, 28, 10),
            b.Short(0x8827, 2),
            b.Short(0x9209, 0x19),
            b.SRational(0x9204, -2, 3),
            b.Rational(0x920A, 50, 1),
            b.Long(0xA002, 4000),
            b.Long(0xA003, 3000),
            b.Rational(0xA20E, 2000, 1),
            b.Short(0xA210, 3),
            b.SRational(0x9201, 7, 1),
        });
        b.Patch32(ExifBuilder::ValueOffset(dir0, static_cast<int>(ifd0.size()) - 1), sub);

        const Parsed p = Parse(b.Segment());
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_STREQ(p.info.cameraMake, "Lanterncam");
        EXPECT_STREQ(p.info.cameraModel, "Model with a rather long name");
        EXPECT_EQ(p.info.orientation, 6);
        EXPECT_FLOAT_EQ(p.info.xResolution, 72.0f);
        EXPECT_FLOAT_EQ(p.info.yResolution, 72.0f);
        EXPECT_FLOAT_EQ(p.info.resolutionUnit, 1.0f);
        EXPECT_STREQ(p.info.version, "0230");
        EXPECT_STREQ(p.info.dateTime, "2024:05:06 07:08:09");
        // The aperture rational 28/10 reads as 2.8.
        EXPECT_FLOAT_EQ(p.info.apertureFNumber, 2.8f);
        EXPECT_EQ(p.info.isoEquivalent, 400);  // values under 50 are scaled by 200
        EXPECT_EQ(p.info.flashUsed, 1);
        // A signed rational: -2/3 has to keep its sign through the conversion.
        EXPECT_FLOAT_EQ(p.info.exposureBias, -2.0f / 3.0f);
        EXPECT_FLOAT_EQ(p.info.focalLength, 50.0f);
        // The shutter value 7/1 yields 2^-7, which is 1/128 of a second.
        EXPECT_FLOAT_EQ(p.info.exposureTime, 1.0f / 128.0f);
        // The focal-plane X resolution 2000 uses unit code 3, with factor 0.3937008. A width of
        // 4000 pixels over 2000 per unit is 2 units, and 2 * 0.3937008 ≈ 0.787.
        EXPECT_NEAR(p.info.ccdWidth, 4000 * 0.3937008f / 2000.0f, 1e-5);
    }
}

TEST(CLfExifReader, TextFieldsAreCutToTheirSize)
{
    ExifBuilder b(false);
    // All three strings are longer than their ExifInfo fields. The date has extra text after its
    // 19 characters.
    b.AddDirectory({b.Ascii(0x010F, std::string(60, 'M')), b.Ascii(0x0110, std::string(60, 'L')),
                    b.Ascii(0x9003, "2024:05:06 07:08:09 and more")});
    const Parsed p = Parse(b.Segment());
    ASSERT_TRUE(p.ok) << p.error;
    // Only the first 31 characters of the make and the first 39 of the model are kept, and each
    // stays terminated.
    EXPECT_EQ(std::string(p.info.cameraMake), std::string(31, 'M'));
    EXPECT_EQ(std::string(p.info.cameraModel), std::string(39, 'L'));
    EXPECT_STREQ(p.info.dateTime, "2024:05:06 07:08:09");
}

TEST(CLfExifReader, ResolutionUnitCodes)
{
    struct Case {
        int code;
        float factor;  // 0: the field keeps its value
    } cases[] = {{2, 1.0f}, {3, 0.3937008f}, {4, 0.03937008f}, {5, 0.00003937008f}, {1, 0.0f}, {9, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ExifBuilder b(true);
        // XResolution 2835/100 = 28.35. Code 3 then gives 28.35 / 0.3937008 ≈ 72.009, which
        // truncates to 72 in the check below. Codes 1 and 9 leave resolutionUnit at zero.
        b.AddDirectory({b.Rational(0x011A, 2835, 100), b.Short(0x0128, c.code)});
        const Parsed p = Parse(b.Segment());
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_FLOAT_EQ(p.info.resolutionUnit, c.factor);
        if (c.code == 3) {
            EXPECT_EQ(static_cast<int>(p.info.xResolution / p.info.resolutionUnit), 72);
        }
    }
}

// The picture's orientation and resolution are its first directory's: the thumbnail's
// directory (IFD1) and the EXIF directory describe other things. Of two Orientation
// entries in the first directory the last counts, as the writer sets them all.
TEST(CLfExifReader, OrientationAndResolutionComeOnlyFromTheFirstDirectory)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> first;  // Orientation entries of IFD0
        int thumbnail;                // IFD1's Orientation, 0: none
        int expected;
    } cases[] = {
        {"IFD0 6, IFD1 1", {6}, 1, 6}, {"IFD0 1, IFD1 6", {1}, 6, 1}, {"IFD1 6 alone", {}, 6, 0},
        {"IFD0 6, IFD1 8", {6}, 8, 6}, {"two in IFD0, 6 then 3", {6, 3}, 0, 3},
        {"two in IFD0, 1 then 8", {1, 8}, 6, 8},
    };
    // Each case runs in both byte orders. IFD0 always holds 300 dpi with unit code 2; the
    // thumbnail directory holds different values, so reading the wrong one shows up.
    for (bool motorola : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (motorola ? " MM" : " II"));
            ExifBuilder b(motorola);
            std::vector<Entry> first{b.Rational(0x011A, 300, 1), b.Rational(0x011B, 300, 1), b.Short(0x0128, 2),
                                     b.Long(0x8769, 0)};
            for (uint16_t o : c.first)
                first.push_back(b.Short(0x0112, o));
            const uint32_t dir0 = b.AddDirectory(first);
            // The EXIF sub-directory carries decoy Orientation 5 and XResolution 10, which must
            // not reach the picture's fields.
            const uint32_t exif = b.AddDirectory({b.Short(0x0112, 5), b.Rational(0x011A, 10, 1)});
            std::vector<Entry> thumb{b.Rational(0x011A, 72, 1), b.Short(0x0128, 3)};
            if (c.thumbnail)
                thumb.push_back(b.Short(0x0112, uint16_t(c.thumbnail)));
            const uint32_t dir1 = b.AddDirectory(thumb);
            // Entry 3 of IFD0 is the sub-directory link, written once the EXIF directory exists.
            // The Orientation entries come after it.
            b.Patch32(ExifBuilder::ValueOffset(dir0, 3), exif);
            // IFD1 is reached through IFD0's next link. Its XResolution 72 and unit code 3 must
            // not replace IFD0's values.
            b.Patch32(ExifBuilder::NextLinkOffset(dir0, int(first.size())), dir1);
            const Parsed p = Parse(b.Segment());
            ASSERT_TRUE(p.ok) << p.error;
            EXPECT_EQ(p.info.orientation, c.expected);
            EXPECT_FLOAT_EQ(p.info.xResolution, 300.0f);
            EXPECT_FLOAT_EQ(p.info.resolutionUnit, 1.0f);
        }
}

// The first directory is read where the header puts it, as the writer finds it, not
// only right after the header.
TEST(CLfExifReader, TheFirstDirectoryIsReadWhereTheHeaderSays)
{
    ExifBuilder b(true);
    // 40 filler bytes directly after the 8-byte TIFF header push IFD0 to offset 48.
    const uint32_t filler = b.AddBytes(std::vector<uint8_t>(40, 0xEE));
    const uint32_t dir0 = b.AddDirectory({b.Short(0x0112, 8), b.Rational(0x011A, 300, 1), b.Short(0x0128, 2)});
    // Offset 4 of the TIFF header holds the first-directory offset. It is overwritten here to
    // point past the filler.
    b.Patch32(4, dir0);
    ASSERT_EQ(filler, 8u);
    const Parsed p = Parse(b.Segment());
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.info.orientation, 8);
    EXPECT_FLOAT_EQ(p.info.xResolution, 300.0f);
}

TEST(CLfExifReader, BadOrientationIsZeroAndTheWalkGoesOn)
{
    ExifBuilder b(false);
    // Orientation 9 sits between two good entries. The make before it and the resolution after it
    // must both still be read.
    b.AddDirectory({b.Ascii(0x010F, "Before"), b.Short(0x0112, 9), b.Rational(0x011A, 300, 1)});
    const Parsed p = Parse(b.Segment());
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.info.orientation, 0);
    EXPECT_EQ(p.error, "Undefined rotation value");
    EXPECT_FLOAT_EQ(p.info.xResolution, 300.0f);

    // An Orientation that is no whole number (a fraction 6/1) is none: a save could not
    // set it upright, so the picture is not turned by it.
    ExifBuilder f(true);
    f.AddDirectory({f.Rational(0x0112, 6, 1)});
    // The value 6 stored as a rational is refused, but the same 6 stored as a LONG is accepted.
    EXPECT_EQ(Parse(f.Segment()).info.orientation, 0);
    ExifBuilder l(true);
    l.AddDirectory({l.Long(0x0112, 6)});
    EXPECT_EQ(Parse(l.Segment()).info.orientation, 6);
}

TEST(CLfExifReader, UserComment)
{
    struct Case {
        const char* name;
        std::string value;
        const char* expected;
    } cases[] = {
        {"ascii code, zeros, trailing blanks", std::string("ASCII\0\0\0Hello there  ", 21), "Hello there"},
        {"ascii code with only zeros", std::string("ASCII\0\0\0\0\0", 10), ""},
        {"no code", "plain words", "plain words"},
        {"long text", std::string(300, 'c'), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifBuilder b(false);
        // The comment lives in an UNDEFINED entry. The first case has 21 bytes: an 8-byte "ASCII"
        // code padded with zeros, then 13 bytes of text with two trailing blanks.
        b.AddDirectory({b.Undefined(0x9286, c.value)});
        const Parsed p = Parse(b.Segment());
        ASSERT_TRUE(p.ok) << p.error;
        if (c.expected)
            EXPECT_STREQ(p.info.comment, c.expected);
        else
            EXPECT_EQ(std::string(p.info.comment), std::string(199, 'c'));
    }
}

TEST(CLfExifReader, ThumbnailOfTheNextDirectory)
{
    ExifBuilder b(true);
    const uint32_t dir0 = b.AddDirectory({b.Rational(0x011A, 72, 1)});
    // The thumbnail directory holds the offset and length entries, with the offset as a
    // placeholder. Its XResolution 96 is a decoy.
    const uint32_t dir1 = b.AddDirectory({b.Long(0x0201, 0), b.Long(0x0202, 4), b.Rational(0x011A, 96, 1)});
    b.Patch32(ExifBuilder::NextLinkOffset(dir0, 1), dir1);
    // The thumbnail bytes are appended after both directories. Their offset, relative to the TIFF
    // header, then replaces the placeholder.
    const uint32_t thumb = b.AddBytes({0xFF, 0xD8, 0xFF, 0xD9});
    b.Patch32(ExifBuilder::ValueOffset(dir1, 0), thumb);

    std::vector<uint8_t> body = b.Segment();
    ExifInfo info{};
    CLfExifReader reader(&info);
    ASSERT_TRUE(reader.ParseExifSegment(body.data(), static_cast<uint32_t>(body.size())));
    EXPECT_FLOAT_EQ(info.xResolution, 72.0f);  // the picture's, not the thumbnail's
    ASSERT_EQ(info.thumbnailSize, 4u);
    // The 6 skips the "Exif" identifier and its two zero bytes that come before the TIFF header.
    // Thumbnail offsets count from the TIFF header, while the pointer is into the whole body.
    EXPECT_EQ(info.thumbnail, body.data() + 6 + thumb);
}

// A thumbnail offset or length may come in any numeric format: a value that is no
// 32-bit count (too large, negative, fractional, not a number) is refused like an
// offset beyond the segment, and the rest of the block is still read.
TEST(CLfExifReader, ThumbnailNumbersOutOfRangeAreRefused)
{
    // Produces the 8 raw bytes of a DOUBLE value as this machine stores it. The blocks below are
    // built little-endian, so they match on a little-endian host.
    auto asDouble = [](double v) {
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &v, 8);  // little-endian block on a little-endian machine
        return bytes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Directory at 8 with three entries, their three 8-byte values behind it, then
    // the thumbnail.
    const double thumbAt = 8 + 2 + 3 * 12 + 4 + 24;
    struct Case {
        const char* what;
        double offset, length;
        bool kept;
    } cases[] = {
        {"both in range", thumbAt, 4, true},
        {"huge length", thumbAt, 2.4e64, false},
        {"huge offset", 2.4e64, 4, false},
        {"length beyond 32 bits", thumbAt, 4294967296.0 + 4, false},
        {"negative offset", -thumbAt, 4, false},
        {"fractional length", thumbAt, 3.5, false},
        {"NaN offset", nan, 4, false},
        {"infinite length", thumbAt, inf, false},
        {"negative infinite offset", -inf, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExifBuilder b(false);
        // Format 12 is DOUBLE. With a count of 1 its 8 bytes do not fit in the entry, so they are
        // placed behind the directory.
        b.AddDirectory({Entry{0x0201, 12, 1, asDouble(c.offset)}, Entry{0x0202, 12, 1, asDouble(c.length)},
                        b.Rational(0x011A, 300, 1)});
        // 8 header bytes + 2 count bytes + 3 * 12 entry bytes + 4 link bytes + 3 * 8 value bytes =
        // 74. The thumbnail must land exactly there.
        ASSERT_EQ(b.AddBytes({0xFF, 0xD8, 0xFF, 0xD9}), uint32_t(thumbAt));
        std::vector<uint8_t> body = b.Segment();
        ExifInfo info{};
        CLfExifReader reader(&info);
        EXPECT_TRUE(reader.ParseExifSegment(body.data(), static_cast<uint32_t>(body.size())));
        EXPECT_FLOAT_EQ(info.xResolution, 300.0f) << "the entry after them is read";
        if (c.kept) {
            EXPECT_EQ(info.thumbnail, body.data() + 6 + uint32_t(thumbAt));
            EXPECT_EQ(info.thumbnailSize, 4u);
        } else {
            EXPECT_EQ(info.thumbnail, nullptr);
            EXPECT_EQ(info.thumbnailSize, 0u);
        }
    }
    // The same numbers as signed rationals and floats.
    ExifBuilder b(false);
    // Format 10 is a signed rational, so -40/2 gives the offset -20. Format 11 is a float, and the
    // bytes 0,0,0x80,0x7F are +inf in little-endian order. Both values are refused.
    b.AddDirectory({b.SRational(0x0201, -40, 2), Entry{0x0202, 11, 1, {0, 0, 0x80, 0x7F}}});  // -20, +inf
    std::vector<uint8_t> body = b.Segment();
    ExifInfo info{};
    CLfExifReader reader(&info);
    EXPECT_TRUE(reader.ParseExifSegment(body.data(), static_cast<uint32_t>(body.size())));
    EXPECT_EQ(info.thumbnail, nullptr);
}

// A valid block with one byte changed: the header checks each name their fault.
TEST(CLfExifReader, DamagedHeaders)
{
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
        const char* error;
    } cases[] = {
        {"bad identifier", 5, 1, "Incorrect Exif header"},
        {"bad byte order", 6, 'X', "Invalid Exif alignment marker."},
        {"not 42", 8, 43, "Invalid Exif start (1)"},
        {"first directory far away", 10, 200, "Suspicious offset of first IFD value"},
        {"first directory before the header", 10, 4, "Suspicious offset of first IFD value"},
        {"directory count beyond the segment", 14, 0xFF, "Illegally sized directory"},
    };
    // Each case changes one byte of a valid little-endian block. Byte 5 is the second zero after
    // "Exif", byte 6 starts the byte-order mark, and byte 8 is the low byte of 42. Bytes 10 to 13
    // hold the first directory offset, and byte 14 is the low byte of IFD0's entry count. Values
    // 200 and 4 put that offset past the block or before the 8-byte TIFF header.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifBuilder b(false);
        b.AddDirectory({b.Short(0x0112, 1)});
        std::vector<uint8_t> body = b.Segment();
        body[c.at] = c.value;
        const Parsed p = Parse(body);
        // Header faults end the parse with false, unlike the entry faults in the cases below.
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, c.error);
    }
}

// Hostile blocks: a broken header is refused with its message; a broken entry or link
// costs only itself, named, while the first directory's Orientation beside it still
// counts. Nothing outside the buffer is read.
TEST(CLfExifReader, HostileSegments)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> (*make)();
        const char* error;
        bool read;  // the block is read, Orientation 3 found
    } cases[] = {
        {"short header", [] { return std::vector<uint8_t>{'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}; },
         "Incorrect Exif header", false},
        {"format 13",
         [] {
             ExifBuilder b(false);
             // Format 13 is outside the codes the reader accepts. The entry is skipped and the
             // Orientation after it is still found.
             b.AddDirectory({Entry{0x011A, 13, 1, {0, 0, 0, 0}}, b.Short(0x0112, 3)});
             return b.Segment();
         },
         "Illegal format code in EXIF dir", true},
        {"count whose byte size overflows 32 bits",
         [] {
             // A rational is 8 bytes, so 0x20000001 * 8 = 0x100000008, which truncates to 8 in 32
             // bits. The size check has to catch this rather than treat the value as an 8-byte
             // one.
             ExifBuilder b(false);
             // 0x20000001 rationals: 8 bytes each wrap to 8 in 32 bits.
             b.AddDirectory({Entry{0x011A, 5, 0x20000001u, {8, 0, 0, 0}}, b.Short(0x0112, 3)});
             return b.Segment();
         },
         "Illegal pointer offset value in EXIF.", true},
        {"value two bytes past the end",
         [] {
             ExifBuilder b(false);
             const uint32_t dir = b.AddDirectory({b.Rational(0x011A, 72, 1), b.Short(0x0112, 3)});
             std::vector<uint8_t> v = b.Segment();
             const uint32_t tiffSize = static_cast<uint32_t>(v.size() - 6);
             const uint32_t at = 6 + ExifBuilder::ValueOffset(dir, 0);
             // The rational's offset is set to tiffSize - 6. Its 8 bytes would then end 2 bytes
             // beyond the TIFF data.
             lfdib::PutLE32(v.data() + at, tiffSize - 6);
             return v;
         },
         "Illegal pointer offset value in EXIF.", true},
        {"sub-directory beyond the segment",
         [] {
             ExifBuilder b(true);
             // The sub-directory offset points far past the segment. The entry is refused, but the
             // Orientation beside it is kept.
             b.AddDirectory({b.Long(0x8769, 0x7FFFFFF0), b.Short(0x0112, 3)});
             return b.Segment();
         },
         "Illegal subdirectory link", true},
        {"next directory beyond the segment",
         [] {
             ExifBuilder b(true);
             const uint32_t dir = b.AddDirectory({b.Short(0x0112, 3)});
             // The value written over IFD0's next link also points past the segment.
             b.Patch32(ExifBuilder::NextLinkOffset(dir, 1), 0xFFFFFFF0u);
             return b.Segment();
         },
         "Illegal subdirectory link", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = Parse(c.make());
        // Only the short header fails outright. Each other damaged block still parses, with its
        // fault named in LastError.
        EXPECT_EQ(p.ok, c.read);
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(p.info.orientation, c.read ? 3 : 0);
    }
}

TEST(CLfExifReader, ValueEndingExactlyAtTheSegmentEndIsRead)
{
    ExifBuilder b(false);
    b.AddDirectory({b.Rational(0x011A, 300, 1)});
    // This checks that the bounds test allows a value whose end equals the segment size. An
    // off-by-one there would drop the last value.
    const Parsed p = Parse(b.Segment());  // the rational is the segment's last 8 bytes
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_FLOAT_EQ(p.info.xResolution, 300.0f);
}

TEST(CLfExifReader, LinksThatLoopAreFollowedOnce)
{
    struct Case {
        const char* name;
        bool subDirectory;  // loop through an EXIF sub-directory link, else a next link
        bool toSelf;
    } cases[] = {{"next link to itself", false, true},
                 {"next link back to the first", false, false},
                 {"sub-directory to itself", true, true},
                 {"sub-directory back to the first", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifBuilder b(false);
        const uint32_t dir0 = b.AddDirectory({b.Rational(0x011A, 300, 1), b.Long(0x8769, 0)});
        // dir1 is the EXIF sub-directory of dir0. Its first entry is either a second sub-directory
        // link or a harmless Orientation. Its ISO 100 (not under 50, so not scaled) shows that
        // dir1 was read.
        const uint32_t dir1 = b.AddDirectory(
            {c.subDirectory ? b.Long(0x8769, 0) : b.Short(0x0112, 1), b.Short(0x8827, 100)});
        b.Patch32(ExifBuilder::ValueOffset(dir0, 1), dir1);
        const uint32_t target = c.toSelf ? dir1 : dir0;
        if (c.subDirectory)
            b.Patch32(ExifBuilder::ValueOffset(dir1, 0), target);
        else
            b.Patch32(ExifBuilder::NextLinkOffset(dir1, 2), target);

        const Parsed p = Parse(b.Segment());
        // The walk detects the directory already visited, records the message, and returns to the
        // outer walk, so the fields read so far stay.
        EXPECT_TRUE(p.ok);  // the loop ends only the inner walk
        EXPECT_EQ(p.error, "EXIF directory linked more than once");
        EXPECT_FLOAT_EQ(p.info.xResolution, 300.0f);
        EXPECT_EQ(p.info.isoEquivalent, 100);
    }
}

TEST(CLfExifReader, ChainOfDirectoriesIsBounded)
{
    // Hundreds of distinct directories, each linking to the next: the walk stops.
    ExifBuilder b(false);
    // 501 distinct directories, each one linked to the next by its next link.
    uint32_t previous = b.AddDirectory({b.Short(0x8827, 100)});
    for (int i = 0; i < 500; ++i) {
        const uint32_t dir = b.AddDirectory({b.Short(0x8827, 100)});
        b.Patch32(ExifBuilder::NextLinkOffset(previous, 1), dir);
        previous = dir;
    }
    const Parsed p = Parse(b.Segment());
    // The walk stops at a limit below 501 directories. The ISO from the first directory is still
    // kept.
    EXPECT_EQ(p.error, "Too many EXIF directories");
    EXPECT_EQ(p.info.isoEquivalent, 100);
}

TEST(CLfExifReader, ShortValuesAreNotReadBeyondTheirBytes)
{
    // A DOUBLE with no components has no value bytes: nothing beyond the entry is read.
    ExifBuilder b(false);
    // Both entries have a count of zero. The DOUBLE would otherwise need 8 bytes from behind the
    // directory. The SHORT has 9 in its inline bytes, which must not be taken as a value.
    b.AddDirectory({Entry{0x011A, 12, 0, {0, 0, 0, 0}}, Entry{0x8827, 3, 0, {9, 0, 0, 0}}});
    std::vector<uint8_t> body = b.Segment();
    // Cutting the 4-byte next link makes the last entry end exactly at the buffer end. Any read
    // past it trips the address sanitizer.
    body.resize(body.size() - 4);  // drop the next link: the last entry ends the segment
    const Parsed p = Parse(body);
    EXPECT_TRUE(p.ok) << p.error;
    EXPECT_FLOAT_EQ(p.info.xResolution, 0.0f);
    EXPECT_EQ(p.info.isoEquivalent, 0);
}

TEST(CLfExifReader, ValueAsNumberFormats)
{
    // A default-constructed reader reads values little-endian, as the signed short FE FF giving -2
    // shows. The third argument is the number of bytes available.
    CLfExifReader reader;
    const uint8_t rational[8] = {0, 0, 0, 3, 0, 0, 0, 0};
    // 0 is returned for the zero divisor rather than a division by zero.
    EXPECT_EQ(reader.ValueAsNumber(rational, 5), 0.0);  // zero divisor
    const uint8_t sshort[2] = {0xFE, 0xFF};
    EXPECT_EQ(reader.ValueAsNumber(sshort, 8, 2), -2.0);
    const uint8_t sbyte[1] = {0x80};
    EXPECT_EQ(reader.ValueAsNumber(sbyte, 6, 1), -128.0);
    const uint8_t ulong[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(reader.ValueAsNumber(ulong, 4, 4), 4294967295.0);
    EXPECT_EQ(reader.ValueAsNumber(ulong, 9, 4), -1.0);
    float f = 1.5f;
    uint8_t fbytes[4];
    std::memcpy(fbytes, &f, 4);
    EXPECT_EQ(reader.ValueAsNumber(fbytes, 11, 4), 1.5);
    // A DOUBLE (format 12) needs 8 bytes and UNDEFINED (format 7) is no number, so both give 0.
    EXPECT_EQ(reader.ValueAsNumber(ulong, 12, 4), 0.0);  // 4 bytes are not a double
    EXPECT_EQ(reader.ValueAsNumber(ulong, 7, 4), 0.0);
}

TEST(CLfExifReader, CommentSegment)
{
    const std::string text = "Line\r\nnext\ttab\x01\xff";
    // The body starts with its own two-byte big-endian length, which counts those two bytes.
    std::vector<uint8_t> data = {0, static_cast<uint8_t>(text.size() + 2)};
    data.insert(data.end(), text.begin(), text.end());
    CLfExifReader reader;
    reader.ReadComment(data.data(), static_cast<uint32_t>(data.size()));
    // CR LF becomes LF and the tab is kept. The control byte 0x01 and the byte 0xFF each become
    // '?'.
    EXPECT_STREQ(reader.Info()->comment, "Line\nnext\ttab??");
}

namespace {

// Builds one JPEG segment: 0xFF, the marker, then a big-endian length that counts its own two
// bytes plus the body.
std::vector<uint8_t> Seg(uint8_t marker, const std::vector<uint8_t>& body)
{
    const size_t length = body.size() + 2;
    return lftest::Joined({0xFF, marker, uint8_t(length >> 8), uint8_t(length)}, body);
}

std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint8_t> Repeat(int n, const std::vector<uint8_t>& segment)
{
    return Join(std::vector<std::vector<uint8_t>>(n, segment));
}

const std::vector<uint8_t> kSoi = {0xFF, 0xD8};
// A start-of-scan segment. The scan ends at it, so every stream below closes with it.
const std::vector<uint8_t> kSos = Seg(0xDA, {1, 1, 0, 0, 63, 0});

struct Scanned {
    bool ok = false;
    ExifInfo info{};
    std::string error;
    int sections = 0;
};

Scanned Scan(const std::vector<uint8_t>& bytes)
{
    Scanned s;
    CLfMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    CLfExifReader reader(&s.info);
    s.ok = reader.DecodeExif(&stream);
    s.error = reader.LastError();
    // SectionCount reports how many segments the reader kept, which is checked against the limit
    // below.
    s.sections = reader.SectionCount();
    return s;
}

}  // namespace

TEST(CLfExifReader, SegmentLimit)
{
    // Each APP2 segment is kept and counted. APP0, APP1 bodies without the EXIF identifier, and
    // comments after the first are skipped without counting.
    const std::vector<uint8_t> app2 = Seg(0xE2, {1, 2, 3});
    const std::vector<uint8_t> app0 = Seg(0xE0, {'J', 'F', 'I', 'F', 0});
    const std::vector<uint8_t> otherApp1 = Seg(0xE1, {'h', 't', 't', 'p'});
    struct Case {
        const char* name;
        std::vector<uint8_t> segments;
        bool ok;
    } cases[] = {
        {"19 kept, then the scan", (Repeat(19, app2)), true},
        {"20 kept", (Repeat(20, app2)), false},
        {"APP0 and foreign APP1 are not kept",
         Join({(Repeat(10, app0)), (Repeat(19, app2)), (Repeat(10, otherApp1))}), true},
        {"only the first comment is kept",
         Join({(Repeat(18, app2)), Seg(0xFE, {'h', 'i'}), (Repeat(5, Seg(0xFE, {'x'})))}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scanned s = Scan(Join({kSoi, c.segments, kSos}));
        EXPECT_EQ(s.ok, c.ok);
        // The count stops at 20 in every case. Nineteen kept segments plus the scan fill it
        // exactly; a twentieth segment before the scan makes DecodeExif fail.
        EXPECT_EQ(s.sections, 20);
        EXPECT_EQ(s.error, c.ok ? "" : "Too many sections in jpg file");
    }
}

TEST(CLfExifReader, ScanFailures)
{
    const std::vector<uint8_t> app2 = Seg(0xE2, {1, 2, 3});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        const char* error;
    } cases[] = {
        {"no start of image", Join({{0xFF, 0xD9}, app2, kSos}), false, ""},
        {"empty", {}, false, ""},
        {"end of image before the scan", Join({kSoi, app2, {0xFF, 0xD9, 0, 2}}), false, ""},
        {"six padding bytes", Join({kSoi, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, app2, kSos}), true, ""},
        {"seven padding bytes", Join({kSoi, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, app2, kSos}), false, ""},
        {"length below 2", Join({kSoi, {0xFF, 0xE2, 0, 1}, kSos}), false, "invalid marker"},
        {"segment longer than the file", Join({kSoi, {0xFF, 0xE2, 0x10, 0, 1, 2}}), false,
         "Premature end of file?"},
        {"file ends at a marker", Join({kSoi, app2, {0xFF}}), false, "Premature end of file?"},
        {"file ends in a length", Join({kSoi, app2, {0xFF, 0xE2, 0}}), false, "Premature end of file?"},
    };
    // Most failures leave LastError empty. Only an invalid length and a stream that runs out carry
    // a message. A run of six 0xFF bytes before a marker is allowed, counting the marker's own
    // 0xFF, but seven is not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scanned s = Scan(c.bytes);
        EXPECT_EQ(s.ok, c.ok);
        EXPECT_EQ(s.error, c.error);
    }
}

TEST(CLfExifReader, FrameHeaderCommentAndExif)
{
    ExifBuilder b(false);
    b.AddDirectory({b.Short(0x0112, 8), b.Ascii(0x010F, "Cam")});
    // App1 wraps the EXIF block as a complete APP1 segment with its marker and length, ready to
    // join into a stream.
    std::vector<uint8_t> app1 = b.App1();
    const Scanned s = Scan(Join({kSoi, Seg(0xFE, {'n', 'o', 't', 'e'}), app1,
                                 Seg(0xC2, {8, 0x01, 0x2C, 0x02, 0x58, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}),
                                 kSos}));
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(s.info.isExif);
    EXPECT_EQ(s.info.orientation, 8);
    EXPECT_STREQ(s.info.cameraMake, "Cam");
    // The SOF2 body is precision 8, height 0x012C = 300, width 0x0258 = 600, then 3 components,
    // which makes isColor 1. The marker 0xC2 is stored as the process.
    EXPECT_EQ(s.info.height, 300);
    EXPECT_EQ(s.info.width, 600);
    EXPECT_EQ(s.info.isColor, 1);
    EXPECT_EQ(s.info.process, 0xC2);
    // The comment segment comes before the EXIF block in the stream. Parsing the EXIF block later
    // resets the comment, because the block holds no user comment.
    EXPECT_STREQ(s.info.comment, "");  // the EXIF block, read after it, empties the comment
}

TEST(CLfExifReader, ShortFrameHeaderIsNotRead)
{
    // Four bytes of body: too short for the frame fields, so they stay zero.
    const Scanned s = Scan(Join({kSoi, Seg(0xC0, {8, 0, 10, 0}), Seg(0xFE, {'o', 'k'}), kSos}));
    // A short frame header is skipped, not treated as a fault. The comment after it is still read.
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.info.width, 0);
    EXPECT_EQ(s.info.process, 0);
    EXPECT_STREQ(s.info.comment, "ok");
}

TEST(CLfExifReader, ExifParsedBeforeALaterFaultStillCounts)
{
    ExifBuilder b(true);
    b.AddDirectory({b.Rational(0x011A, 240, 1), b.Short(0x0128, 2)});
    // The trailing APP2 claims 0x4000 bytes that are not there. The scan fails, but the EXIF
    // fields parsed before it remain.
    const Scanned s = Scan(Join({kSoi, b.App1(), {0xFF, 0xE2, 0x40, 0}}));
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.info.isExif);
    EXPECT_FLOAT_EQ(s.info.xResolution, 240.0f);
}

TEST(CLfExifReader, ThumbnailPointerDiesWithTheReader)
{
    ExifBuilder b(false);
    const uint32_t dir0 = b.AddDirectory({b.Short(0x0112, 1)});
    const uint32_t dir1 = b.AddDirectory({b.Long(0x0201, 0), b.Long(0x0202, 4)});
    b.Patch32(ExifBuilder::NextLinkOffset(dir0, 1), dir1);
    b.Patch32(ExifBuilder::ValueOffset(dir1, 0), b.AddBytes({0xFF, 0xD8, 0xFF, 0xD9}));
    // The thumbnail offset and length are in IFD1, reached from IFD0's next link. The stream lives
    // outside the inner scope, so only the reader's lifetime ends there.
    const std::vector<uint8_t> jpeg = Join({kSoi, b.App1(), kSos});

    ExifInfo info{};
    {
        CLfMemoryStream stream(jpeg.data(), static_cast<int64_t>(jpeg.size()));
        CLfExifReader reader(&info);
        ASSERT_TRUE(reader.DecodeExif(&stream));
        ASSERT_NE(info.thumbnail, nullptr);
        EXPECT_EQ(info.thumbnail[0], 0xFF);
        EXPECT_EQ(info.thumbnail[1], 0xD8);
    }
    // When the reader is destroyed, info.thumbnail is reset to null, but thumbnailSize keeps its
    // value. Callers must copy the thumbnail bytes while the reader is alive.
    EXPECT_EQ(info.thumbnail, nullptr);  // the segment it pointed into is gone
    EXPECT_EQ(info.thumbnailSize, 4u);
}
