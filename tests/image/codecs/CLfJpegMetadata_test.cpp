#include "image/codecs/CLfJpegMetadata.h"

#include "image/CLfMemoryStream.h"
#include "tests/image/JpegItemFixtures.h"
#include "tests/image/JpegSegments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

// SOI, the segments, then a start of scan (the reader stops there).
Bytes FileWith(const std::vector<Bytes>& segments)
{
    static const uint8_t kStart[] = {0xFF, 0xD8};
    static const uint8_t kScan[] = {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34};
    Bytes file(std::begin(kStart), std::end(kStart));
    for (const Bytes& s : segments)
        file.insert(file.end(), s.begin(), s.end());
    file.insert(file.end(), std::begin(kScan), std::end(kScan));
    return file;
}

std::unique_ptr<CLfJpegMetadata> ReadFrom(const Bytes& file, int64_t skip = 0)
{
    CLfMemoryStream stream(file.data(), int64_t(file.size()));
    stream.Seek(skip, CLfStream::kSeekSet);
    auto metadata = CLfJpegMetadata::Read(&stream);
    if (!file.empty()) {
        EXPECT_EQ(stream.Tell(), skip);  // back where it began
    }
    return metadata;
}

Bytes Chunk(int number, int count, const Bytes& data)
{
    Bytes body(14 + data.size());
    std::memcpy(body.data(), "ICC_PROFILE", 12);
    body[12] = uint8_t(number);
    body[13] = uint8_t(count);
    std::copy(data.begin(), data.end(), body.begin() + 14);
    return lftest::SegmentOf(0xE2, body);
}

}  // namespace

// The profile comes back whole from its chunks in any order; a profile with a chunk
// missing, numbered out of range or counted differently is not kept half.
TEST(CLfJpegMetadata, TheProfileIsKeptOnlyWhole)
{
    const Bytes a(100, 1), b(50, 2), c(7, 3);
    Bytes abc = a;
    abc.insert(abc.end(), b.begin(), b.end());
    abc.insert(abc.end(), c.begin(), c.end());
    struct Case {
        const char* name;
        std::vector<Bytes> segments;
        Bytes profile;
    } cases[] = {
        {"in order", {Chunk(1, 3, a), Chunk(2, 3, b), Chunk(3, 3, c)}, abc},
        {"out of order", {Chunk(3, 3, c), Chunk(1, 3, a), Chunk(2, 3, b)}, abc},
        {"a chunk twice: the first counts", {Chunk(1, 3, a), Chunk(2, 3, b), Chunk(2, 3, c), Chunk(3, 3, c)}, abc},
        {"a chunk missing", {Chunk(1, 3, a), Chunk(3, 3, c)}, {}},
        {"chunk number 0", {Chunk(0, 1, a)}, {}},
        {"chunk number past the count", {Chunk(1, 1, a), Chunk(2, 1, b)}, {}},
        {"counts disagree", {Chunk(1, 2, a), Chunk(2, 3, b)}, {}},
        {"signature only", {lftest::SegmentOf(0xE2, Bytes{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0})}, {}},
        {"another APP2", {lftest::SegmentOf(0xE2, Bytes{'M', 'P', 'F', 0, 1, 2, 3})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto metadata = ReadFrom(FileWith(c.segments));
        if (c.profile.empty()) {
            EXPECT_TRUE(!metadata || metadata->Kept().icc.empty());
            continue;
        }
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->Kept().icc, c.profile);
    }
}

// The first XMP packet is kept, a segment whose signature only begins like an XMP
// extension's is not one (but a segment of no kind); APP13 segments are kept as read up to their limit; the walk stops at the scan or at a broken segment and
// reads nothing past the data.
TEST(CLfJpegMetadata, SegmentsAreReadWithinTheirBounds)
{
    const Bytes xmp = lftest::XmpSegment();
    const Bytes extended = lftest::SegmentOf(0xE1, Bytes{'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 'd', 'o', 'b',
                                                         'e', '.', 'c', 'o', 'm', '/', 'x', 'm', 'p', '/', 'e', 'x', 't', 0, 9});
    const Bytes iptc = lftest::IptcSegment();
    {
        const auto metadata = ReadFrom(FileWith({extended, xmp, lftest::XmpSegment(3), iptc}));
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->Kept().xmp, Bytes(xmp.begin() + 4, xmp.end()));
        ASSERT_EQ(metadata->Kept().app13.size(), 1u);
        EXPECT_EQ(metadata->Kept().app13[0], Bytes(iptc.begin() + 4, iptc.end()));
        // The would-be extension is a segment of no kind, kept as read; nothing tells
        // whether it describes the pixels.
        ASSERT_EQ(metadata->Kept().others.size(), 1u);
        EXPECT_EQ(metadata->Kept().others[0].second, Bytes(extended.begin() + 4, extended.end()));
        EXPECT_TRUE(metadata->NeedsPrint());
    }
    EXPECT_FALSE(ReadFrom(FileWith({xmp, iptc}))->NeedsPrint());
    std::vector<Bytes> many(CLfJpegMetadata::kMaxApp13 + 10, iptc);
    const auto bounded = ReadFrom(FileWith(many));
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->Kept().app13.size(), CLfJpegMetadata::kMaxApp13);
    // Read from where the stream stands, and back there after.
    Bytes shifted(5, 0x55);
    const Bytes file = FileWith({xmp});
    shifted.insert(shifted.end(), file.begin(), file.end());
    ASSERT_TRUE(ReadFrom(shifted, 5));
    // Nothing: no file, no segments, a segment past the end, segments after the scan.
    EXPECT_FALSE(ReadFrom(Bytes{}));
    EXPECT_FALSE(ReadFrom(FileWith({})));
    Bytes cut = FileWith({xmp});
    cut.resize(xmp.size() - 10);
    EXPECT_FALSE(ReadFrom(cut));
    Bytes after = FileWith({});
    after.insert(after.end(), xmp.begin(), xmp.end());
    EXPECT_FALSE(ReadFrom(after));
    // Every cut of a whole file: never a read past the end.
    const Bytes whole = FileWith({xmp, iptc, Chunk(1, 1, Bytes(300, 4))});
    for (size_t n = 0; n < whole.size(); ++n)
        (void)ReadFrom(Bytes(whole.begin(), whole.begin() + long(n)));
}

// What a written file carries: the XMP's Orientation 1 once the pixels stand upright,
// APP13 thumbnails only while the pixels are as read; the IPTC data always.
TEST(CLfJpegMetadata, ForWriteLeavesOutWhatNoLongerDescribesThePixels)
{
    for (size_t thumbnailBytes : {size_t(41), size_t(40)}) {
        SCOPED_TRACE(thumbnailBytes);
        const auto metadata = ReadFrom(FileWith({lftest::XmpSegment(8), lftest::IptcSegment(true, thumbnailBytes)}));
        ASSERT_TRUE(metadata);
        EXPECT_TRUE(metadata->NeedsPrint());
        const CLfJpegMetadata::Segments same = metadata->ForWrite(false, false, 64, 48);
        EXPECT_EQ(same.xmp, metadata->Kept().xmp);
        EXPECT_EQ(same.app13, metadata->Kept().app13);

        const CLfJpegMetadata::Segments turned = metadata->ForWrite(true, true, 64, 48);
        const std::string xmp(turned.xmp.begin(), turned.xmp.end());
        EXPECT_NE(xmp.find("tiff:Orientation=\"1\""), std::string::npos);
        EXPECT_EQ(xmp.find("tiff:Orientation=\"8\""), std::string::npos);
        ASSERT_EQ(turned.app13.size(), 1u);
        const Bytes plain = lftest::IptcSegment(false);
        EXPECT_EQ(turned.app13[0], Bytes(plain.begin() + 4, plain.end()));
    }
    // The element form of the Orientation, and values that are no orientation.
    const std::string packet = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                               "<tiff:Orientation>6</tiff:Orientation><tiff:Orientation>16</tiff:Orientation>";
    CLfJpegMetadata::Segments onlyXmp;
    onlyXmp.xmp.assign(packet.begin(), packet.end());
    const CLfJpegMetadata element(onlyXmp);
    const CLfJpegMetadata::Segments out = element.ForWrite(true, true, 64, 48);
    EXPECT_EQ(std::string(out.xmp.begin(), out.xmp.end()),
              std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                  "<tiff:Orientation>1</tiff:Orientation><tiff:Orientation>16</tiff:Orientation>");
    // An APP13 segment that cannot be walked might hold a thumbnail: kept only unchanged.
    Bytes broken = lftest::IptcSegment();
    broken.resize(broken.size() - 3);
    broken[2] = uint8_t((broken.size() - 2) >> 8);
    broken[3] = uint8_t(broken.size() - 2);
    const auto odd = ReadFrom(FileWith({broken}));
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->NeedsPrint());
    EXPECT_EQ(odd->ForWrite(false, false, 64, 48).app13.size(), 1u);
    EXPECT_TRUE(odd->ForWrite(false, true, 64, 48).app13.empty());
}

// Comments (COM) are kept in their order, each whole, up to their limit, and go to
// every write; a file with only a comment has metadata.
TEST(CLfJpegMetadata, CommentsAreKeptForEveryWrite)
{
    const Bytes first = lftest::SegmentOf(0xFE, Bytes{'C', 'r', 'e', 'a', 't', 'e', 'd'});
    const Bytes second = lftest::SegmentOf(0xFE, Bytes{'a', '\0', 0xE9});
    const auto metadata = ReadFrom(FileWith({first, lftest::XmpSegment(), second}));
    ASSERT_TRUE(metadata);
    ASSERT_EQ(metadata->Kept().comments.size(), 2u);
    EXPECT_EQ(metadata->Kept().comments[0], Bytes(first.begin() + 4, first.end()));
    EXPECT_EQ(metadata->Kept().comments[1], Bytes(second.begin() + 4, second.end()));
    for (bool changed : {false, true})
        EXPECT_EQ(metadata->ForWrite(changed, changed, 10, 10).comments, metadata->Kept().comments);
    const auto alone = ReadFrom(FileWith({first}));
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->Kept().comments.size(), 1u);
    const std::vector<Bytes> many(CLfJpegMetadata::kMaxComments + 5, first);
    EXPECT_EQ(ReadFrom(FileWith(many))->Kept().comments.size(), CLfJpegMetadata::kMaxComments);
}

// The walk records every kind of side data it meets, kept or not: a profile missing a
// chunk is not kept, but the file held one.
TEST(CLfJpegMetadata, TheWalkRecordsEveryKindItMeets)
{
    const std::string exifText("Exif\0\0MM", 8);
    const Bytes exif = lftest::SegmentOf(0xE1, Bytes(exifText.begin(), exifText.end()));
    const Bytes comment = lftest::SegmentOf(0xFE, Bytes{'h', 'i'});
    const Bytes whole = Chunk(1, 1, Bytes(200, 5));
    const Bytes half = Chunk(1, 2, Bytes(200, 5));
    struct Case {
        const char* name;
        std::vector<Bytes> segments;
        lfimg::SideDataSet held;
        bool kept;
    };
    const Case cases[] = {
        {"nothing", {}, 0, false},
        {"camera block", {exif}, lfimg::kSideExif, false},
        {"XMP", {lftest::XmpSegment()}, lfimg::kSideXmp, true},
        {"IPTC", {lftest::IptcSegment()}, lfimg::kSideIptc, true},
        {"whole profile", {whole}, lfimg::kSideIcc, true},
        {"profile missing a chunk", {half}, lfimg::kSideIcc, false},
        {"comment", {comment}, lfimg::kSideComment, true},
        {"all", {comment, exif, lftest::XmpSegment(), lftest::IptcSegment(), whole},
         lfimg::kSideExif | lfimg::kSideXmp | lfimg::kSideIptc | lfimg::kSideIcc | lfimg::kSideComment, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = FileWith(c.segments);
        CLfMemoryStream stream(file.data(), int64_t(file.size()));
        lfimg::SideDataCount held = lfimg::SideDataCount::OneOfEach(lfimg::kSideAll);
        const auto metadata = CLfJpegMetadata::Read(&stream, &held);
        EXPECT_EQ(held.Kinds(), c.held);
        EXPECT_EQ(metadata != nullptr, c.kept);
    }
}

namespace {

struct ReadBack {
    std::unique_ptr<CLfJpegMetadata> metadata;
    lfimg::SideDataCount held;
};

// Reads a whole file's segments, then the images after the first when takeImages.
ReadBack ReadAll(const Bytes& file, bool takeImages = true)
{
    CLfMemoryStream stream(file.data(), int64_t(file.size()));
    ReadBack read;
    read.metadata = CLfJpegMetadata::Read(&stream, &read.held);
    if (read.metadata && takeImages) {
        stream.Seek(7, CLfStream::kSeekSet);
        read.metadata->TakeEmbeddedImages(&stream);
        EXPECT_EQ(stream.Tell(), 7) << "back where it was";
    }
    return read;
}

}  // namespace

// An XMP extension is one item per key, however many segments carry it; it is kept whole
// or not at all, within its bound, and goes to every write as read.
TEST(CLfJpegMetadata, AnXmpExtensionIsKeptWholeAndCountedByKey)
{
    const std::string otherKey(32, 'E');
    const Bytes two = lftest::XmpExtensionSegments(std::string(100000, 'a'));
    const Bytes one = lftest::XmpExtensionSegments(std::string(300, 'b'), 65400, otherKey);
    const ReadBack read = ReadAll(FileWith({lftest::XmpSegment(), two, one}));
    ASSERT_TRUE(read.metadata);
    EXPECT_EQ(read.held.Of(lfimg::kSideXmp), 3u);
    ASSERT_EQ(read.metadata->Kept().xmpExtension.size(), 3u);
    EXPECT_EQ(lftest::XmpExtensionsOf(FileWith({two, one})), read.metadata->Kept().xmpExtension);
    EXPECT_EQ(CLfJpegMetadata::Items(read.metadata->Kept()), read.held);
    EXPECT_FALSE(read.metadata->NeedsPrint()) << "it describes no pixels";
    for (bool changed : {false, true})
        EXPECT_EQ(read.metadata->ForWrite(changed, changed, 10, 10).xmpExtension, read.metadata->Kept().xmpExtension);

    // Past the bound: the extension that does not fit is counted and left out whole; the
    // one before it stays.
    const Bytes huge = lftest::XmpExtensionSegments(std::string(CLfJpegMetadata::kMaxXmpExtensionBytes, 'c'));
    const ReadBack bounded = ReadAll(FileWith({one, huge}));
    ASSERT_TRUE(bounded.metadata);
    EXPECT_EQ(bounded.held.Of(lfimg::kSideXmp), 2u);
    EXPECT_EQ(bounded.metadata->Kept().xmpExtension, lftest::XmpExtensionsOf(FileWith({one})));
    EXPECT_EQ(CLfJpegMetadata::Items(bounded.metadata->Kept()).Of(lfimg::kSideXmp), 1u);
}

// The images a multi-picture index lists after the first are read where it says and kept
// with it, only whole: an index that cannot be walked, an image outside the file, images
// past their bound, or a picture that is not written back as stored keep none, and the
// record still counts them.
TEST(CLfJpegMetadata, TheImagesAfterTheFirstAreKeptOnlyWhole)
{
    const Bytes first = lftest::PlainJpeg(32, 24);
    const std::vector<Bytes> images = {lftest::PlainJpeg(16, 8, 40), lftest::PlainJpeg(8, 8, 90)};
    const Bytes good = lftest::WithEmbeddedImages(first, images, true);
    Bytes outside = good;
    outside.resize(outside.size() - 10);
    Bytes disagreeing = good;  // NumberOfImages says 3 for a list of 3 entries... made 4
    const size_t countAt = 20 + 4 + 4 + 8 + 2 + 12 + 8;  // the second entry's value, big-endian
    ASSERT_EQ(disagreeing[countAt + 3], 3);
    disagreeing[countAt + 3] = 4;
    const Bytes huge(CLfJpegMetadata::kMaxEmbeddedBytes, 0x5A);
    const Bytes pastBound = lftest::WithEmbeddedImages(first, {images[0], huge});
    struct Case {
        const char* name;
        const Bytes* file;
        bool takeImages;
        uint32_t held;
        bool kept;
    } cases[] = {
        {"whole", &good, true, 2, true},
        {"an image outside the file", &outside, true, 2, false},
        {"an image count that disagrees", &disagreeing, true, 1, false},
        {"images past the bound", &pastBound, true, 2, false},
        {"not taken", &good, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadBack read = ReadAll(*c.file, c.takeImages);
        ASSERT_TRUE(read.metadata);
        EXPECT_EQ(read.held.Of(lfimg::kSideImages), c.held);
        const CLfJpegMetadata::Segments& kept = read.metadata->Kept();
        EXPECT_EQ(!kept.mpf.empty(), c.kept);
        EXPECT_EQ(read.metadata->NeedsPrint(), c.kept);
        if (!c.kept) {
            EXPECT_TRUE(kept.embedded.empty());
            EXPECT_EQ(CLfJpegMetadata::Items(kept).Of(lfimg::kSideImages), 0u);
            continue;
        }
        EXPECT_EQ(kept.embedded, images);
        EXPECT_EQ(CLfJpegMetadata::Items(kept), read.held);
        // Only with the pixels as stored.
        CLfJpegMetadata& metadata = *read.metadata;
        EXPECT_EQ(metadata.ForWrite(false, false, 32, 24).embedded, images);
        EXPECT_TRUE(metadata.ForWrite(false, true, 32, 24).mpf.empty());
        metadata.SetTurnedAtLoad(true);
        EXPECT_TRUE(metadata.ForWrite(false, false, 24, 32).mpf.empty());
    }
}

// A colour-management APP13 segment describes no pixels: it goes to every write. A
// Photoshop block cut short goes back as read while the pixels are, a photo turned
// upright as it was read included, and is left out once they changed.
TEST(CLfJpegMetadata, App13SegmentsGoAsFarAsTheyCan)
{
    const Bytes note = lftest::ColourNoteSegment();
    const Bytes cut = lftest::CutPhotoshopSegment();
    const ReadBack read = ReadAll(FileWith({note, cut}));
    ASSERT_TRUE(read.metadata);
    EXPECT_TRUE(read.metadata->NeedsPrint()) << "the cut block might hold a thumbnail";
    const Bytes noteBody(note.begin() + 4, note.end()), cutBody(cut.begin() + 4, cut.end());
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned at load" : "as stored");
        read.metadata->SetTurnedAtLoad(turned);
        EXPECT_EQ(read.metadata->ForWrite(turned, false, 8, 8).app13, (std::vector<Bytes>{noteBody, cutBody}));
        EXPECT_EQ(read.metadata->ForWrite(turned, true, 8, 8).app13, std::vector<Bytes>{noteBody});
    }
    EXPECT_FALSE(ReadAll(FileWith({note})).metadata->NeedsPrint());
}

// Every application segment of no kind is counted by its name; each is kept as read but
// the content credentials, which no write can keep true, and the coding's own JFIF header
// and colour transform, which a write says anew and the record does not count.
TEST(CLfJpegMetadata, EveryOtherApplicationSegmentIsCountedByItsName)
{
    const auto segment = [](uint8_t marker, const std::string& body) {
        return lftest::SegmentOf(marker, Bytes(body.begin(), body.end()));
    };
    struct Case {
        Bytes segment;
        const char* name;  // empty: not counted
        bool kept;
        bool describesFile;
    };
    const Case cases[] = {
        {lftest::DuckySegment(), "APP12 Ducky", true, true},
        {lftest::MetaSegment(), "APP3 Meta", true, true},
        {segment(0xE3, std::string("META\0\0", 6)), "APP3 META", true, true},
        {lftest::CredentialsSegment(1), "APP11 JUMBF", false, false},
        {lftest::PrivateSegment(), "APP5", true, false},
        {lftest::FlashPixSegment(), "APP2 FPXR", true, false},
        {segment(0xE0, std::string("JFXX\0\x10\xFF\xD8", 8)), "APP0 JFXX", true, false},
        {segment(0xE1, "QVCI"), "APP1 QVCI", true, false},
        {segment(0xEF, std::string(41, 'a') + '\0'), "APP15", true, false},
        {segment(0xE9, std::string("Tag\x01", 4)), "APP9", true, false},
        {segment(0xE6, std::string("X\0", 2)), "APP6", true, false},
        {segment(0xE7, ""), "APP7", true, false},
        {segment(0xE0, std::string("JFIF\0\1\2\0\0\1\0\1\0\0", 14)), "", false, false},
        {segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\1", 12)), "", false, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.name;
        SCOPED_TRACE(name.empty() ? "coding segment" : name);
        const ReadBack read = ReadAll(FileWith({c.segment, lftest::XmpSegment()}), false);
        ASSERT_TRUE(read.metadata);
        EXPECT_EQ(read.held.NamedItems().size(), name.empty() ? 0u : 1u);
        if (!name.empty()) {
            EXPECT_EQ(read.held.OfNamed(CLfJpegMetadata::kSegmentGroup, name), 1u);
        }
        const auto& others = read.metadata->Kept().others;
        ASSERT_EQ(others.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(CLfJpegMetadata::Items(read.metadata->Kept()) == read.held, c.kept || name.empty());
        if (!c.kept)
            continue;
        EXPECT_EQ(others[0].first, c.segment[1]);
        EXPECT_EQ(others[0].second, Bytes(c.segment.begin() + 4, c.segment.end()));
        EXPECT_EQ(read.metadata->NeedsPrint(), !c.describesFile);
        // Written with the pixels as read; after a change, or once turned at load, only
        // when it describes the file.
        EXPECT_EQ(read.metadata->ForWrite(false, false, 64, 48).others, others);
        EXPECT_EQ(read.metadata->ForWrite(false, true, 64, 48).others.size(), c.describesFile ? 1u : 0u);
    }

    // Past their bound, segments are counted and not kept; the ones before stay.
    const Bytes full = segment(0xE9, std::string(CLfJpegMetadata::kMaxSegmentBody, 'p'));
    std::vector<Bytes> many(CLfJpegMetadata::kMaxOtherBytes / CLfJpegMetadata::kMaxSegmentBody + 3, full);
    const ReadBack bounded = ReadAll(FileWith(many), false);
    ASSERT_TRUE(bounded.metadata);
    EXPECT_EQ(bounded.held.OfNamed(CLfJpegMetadata::kSegmentGroup, "APP9"), many.size());
    EXPECT_EQ(bounded.metadata->Kept().others.size(), CLfJpegMetadata::kMaxOtherBytes / CLfJpegMetadata::kMaxSegmentBody);
}
