// A JPEG written over the file it was read from holds every item of side data the file
// held, or the question asked before names the kind it leaves out: the writer's own
// account (the codec table's column) is what the written file is found to hold.
#include "image/codecs/CLfImageJPG.h"

#include "image/LfSaveLoss.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/JpegItemFixtures.h"
#include "tests/image/SaveEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using lftest::Bytes;

namespace {

constexpr char kCamera[] = "its EXIF camera data would not be written";
constexpr char kImages[] = "its embedded images would not be written";
constexpr char kIptc[] = "its IPTC would not be written";
constexpr char kPrivate[] = "its segments APP2 FPXR, APP5 would not be written";
constexpr char kCredentials[] = "its segments APP11 JUMBF would not be written";
constexpr char kVideo[] = "its motion-photo video would not be written";
constexpr char kImagesAndVideo[] = "its embedded images and motion-photo video would not be written";
constexpr char kTrailer[] = "its data after the picture would not be written";
constexpr char kImagesAndTrailer[] = "its embedded images and data after the picture would not be written";

// Camera EXIF with Orientation 6, so the decode turns the picture upright. The sideways fixtures
// show that this turn alone does not decide the reasons: some name nothing for a save as read, and
// others name a loss even then.
Bytes Sideways() { return lftest::MakeCameraExif(false, 6, 64, 48).app1; }

// named[e] is read with the same index as kEdits[e], so its three columns follow the order of
// lftest::kSaveEdits.
struct Fixture {
    const char* name;
    Bytes jpeg;
    // What the question names for a save as read, after a turn, after a crop.
    const char* named[3];
};

std::vector<Fixture> Fixtures()
{
    using namespace lftest;
    // The same small JPEG serves as the image after the first in several fixtures.
    const Bytes second = PlainJpeg(16, 12, 30);
    return {
        {"extended XMP", ExtendedXmpJpeg(), {"", "", ""}},
        {"an image after the first", WithEmbeddedImages(PlainJpeg(64, 48), {second}), {"", kImages, kImages}},
        {"two images after the first, big-endian index",
         WithEmbeddedImages(PlainJpeg(64, 48), {second, PlainJpeg(8, 8, 200)}, true),
         {"", kImages, kImages}},
        {"an image after a sideways first", WithEmbeddedImages(WithSegments(PlainJpeg(64, 48), {Sideways()}), {second}),
         {kImages, kImages, kImages}},
        {"damaged camera block", WithSegments(PlainJpeg(64, 48), {MakeDamagedCameraExif(false, 1).App1()}),
         {"", kCamera, kCamera}},
        {"damaged sideways camera block", WithSegments(PlainJpeg(64, 48), {MakeDamagedCameraExif(true, 6).App1()}),
         {"", kCamera, kCamera}},
        {"Orientation as text", WithSegments(PlainJpeg(64, 48), {OddOrientationExif(true)}), {"", kCamera, ""}},
        {"Orientation as a fraction", WithSegments(PlainJpeg(64, 48), {OddOrientationExif(false)}), {"", kCamera, ""}},
        {"colour-management APP13", WithSegments(PlainJpeg(64, 48), {ColourNoteSegment(), IptcSegment(true)}),
         {"", "", ""}},
        {"cut Photoshop block, sideways", WithSegments(PlainJpeg(64, 48), {Sideways(), CutPhotoshopSegment()}),
         {"", kIptc, kIptc}},
        {"Ducky, Meta and private segments",
         WithSegments(PlainJpeg(64, 48), {DuckySegment(), FlashPixSegment(), MetaSegment(), PrivateSegment()}),
         {"", kPrivate, kPrivate}},
        {"private segments, sideways", WithSegments(PlainJpeg(64, 48), {Sideways(), FlashPixSegment(), PrivateSegment()}),
         {kPrivate, kPrivate, kPrivate}},
        {"a motion photo", MotionPhoto(PlainJpeg(64, 48), false), {"", kVideo, kVideo}},
        {"a micro video", MotionPhoto(PlainJpeg(64, 48), true), {"", kVideo, kVideo}},
        {"a sideways motion photo", WithSegments(MotionPhoto(PlainJpeg(64, 48), false), {Sideways()}),
         {"", kVideo, kVideo}},
        {"a motion photo with an image after the first",
         MotionPhoto(WithEmbeddedImages(PlainJpeg(64, 48), {second}), false),
         {"", kImagesAndVideo, kImagesAndVideo}},
        {"bytes after the end", Appended(PlainJpeg(64, 48), VideoBytes(700)), {"", kTrailer, kTrailer}},
        {"bytes after the images after the first",
         Appended(WithEmbeddedImages(PlainJpeg(64, 48), {second}), VideoBytes(90)),
         {"", kImagesAndTrailer, kImagesAndTrailer}},
        {"content credentials in two pieces, and Ducky",
         WithSegments(PlainJpeg(64, 48), {CredentialsSegment(1), CredentialsSegment(2), DuckySegment()}),
         {kCredentials, kCredentials, kCredentials}},
    };
}

const auto& kEdits = lftest::kSaveEdits;

}  // namespace

TEST(CLfImageJPGItems, EveryItemIsWrittenOrNamedFirst)
{
    for (const Fixture& f : Fixtures()) {
        // Counted from the raw bytes before any decode. The assertion keeps a fixture without side
        // data from passing every check below vacuously.
        const lfimg::SideDataCount held = lftest::ItemsOf(f.jpeg);
        ASSERT_FALSE(held.Empty()) << f.name;
        for (size_t e = 0; e < std::size(kEdits); ++e) {
            SCOPED_TRACE(std::string(f.name) + ", " + kEdits[e].name);
            CLfImage picture;
            // Each edit decodes afresh, because apply changes the picture and the next edit must
            // start from the file as read.
            ASSERT_TRUE(picture.Decode(f.jpeg.data(), int64_t(f.jpeg.size()), lfimg::kTypeJPG))
                << picture.GetLastError();
            EXPECT_EQ(picture.info.fileSideData, held) << "the record counts what the file holds";
            // The holding is taken before the edit, so the question compares what the file held
            // with the edited picture rather than with itself.
            const lfimg::FileHolding file = lfimg::FileHolding::Of(picture);
            ASSERT_TRUE(kEdits[e].apply(picture));

            // The joined reasons must equal the fixture's column exactly; an empty string means
            // the save is expected to lose nothing.
            const std::string reasons = lfimg::JoinLosses(lfimg::WhatASaveWouldLose(file, picture, lfimg::kTypeJPG));
            EXPECT_EQ(reasons, f.named[e]);
            Bytes written;
            std::string error;
            ASSERT_TRUE(lftest::EncodeTo<CLfImageJPG>(picture, written, &error)) << error;
            const lfimg::SideDataCount found = lftest::ItemsOf(written);
            // The writer's prediction, made from the picture alone, must match what is counted in
            // the bytes it actually wrote.
            EXPECT_EQ(CLfImageJPG::SideDataWritten(picture), found) << "the column says what is written";
            // Every kind present in held but short in found must be covered by a reason. Anything
            // left over is returned as text, so an empty string means no loss went unnamed.
            EXPECT_EQ(lftest::UnnamedLosses(held, found, reasons), "");

            // What is kept is kept byte for byte, and the images are where the index says.
            EXPECT_EQ(lftest::XmpExtensionsOf(written), lftest::XmpExtensionsOf(f.jpeg));
            // Images after the first are compared only when the written file holds any, since an
            // edit can leave them out.
            if (found.Of(lfimg::kSideImages) > 0) {
                EXPECT_EQ(lftest::EmbeddedImagesOf(written), lftest::EmbeddedImagesOf(f.jpeg));
            }
            // What followed the picture ends the written file as read, and its XMP declares
            // a video only when the file holds it.
            if (found.Of(lfimg::kSideVideo) + found.Of(lfimg::kSideTrailer) > 0) {
                EXPECT_EQ(lftest::TrailerOf(written), lftest::TrailerOf(f.jpeg));
            }
            // This holds in both directions: the XMP mentions a video exactly when the written
            // file holds one.
            EXPECT_EQ(lftest::XmpSpeaksOfVideo(written), found.Of(lfimg::kSideVideo) > 0);
            // APP13 (marker 0xED) bodies are compared byte for byte only on the first edit, and
            // only when no IPTC was dropped.
            if (found.Of(lfimg::kSideIptc) == held.Of(lfimg::kSideIptc) && e == 0) {
                EXPECT_EQ(lftest::BodiesOf(written, 0xED), lftest::BodiesOf(f.jpeg, 0xED));
            }
            // Each named segment the writer emits must match, byte for byte, one of the source's
            // segments with the same marker.
            for (const auto& [marker, body] : lftest::HeadSegments(written)) {
                if (!lftest::IsNamedSegment(marker, body))
                    continue;
                const std::vector<Bytes> read = lftest::BodiesOf(f.jpeg, marker);
                EXPECT_NE(std::find(read.begin(), read.end(), body), read.end())
                    << lftest::SegmentNameOf(marker, body) << " is written as read";
            }
            // The written file must decode, at the size of the edited picture.
            CLfImage again;
            ASSERT_TRUE(again.Decode(written.data(), int64_t(written.size()), lfimg::kTypeJPG));
            EXPECT_EQ(again.GetWidth(), picture.GetWidth());
            EXPECT_EQ(again.GetHeight(), picture.GetHeight());
        }
    }
}

// A file with images or a video after the first picture is written whole or reported as
// failed: a stream that takes only part of it, anywhere, fails the save.
TEST(CLfImageJPGItems, AShortWriteOfImagesAfterTheFirstFails)
{
    // Two inputs: one with an image after the first, and one motion photo whose video follows the
    // picture.
    for (const Bytes& jpeg : {lftest::WithEmbeddedImages(lftest::PlainJpeg(64, 48), {lftest::PlainJpeg(16, 12, 30)}),
                              lftest::MotionPhoto(lftest::PlainJpeg(64, 48), false)}) {
        CLfImage picture;
        ASSERT_TRUE(picture.Decode(jpeg.data(), int64_t(jpeg.size()), lfimg::kTypeJPG));
        Bytes whole;
        // A full write must carry the extra parts intact first. That way the failures below come
        // from the stream's limit and not from the parts being left out.
        ASSERT_TRUE(lftest::EncodeTo<CLfImageJPG>(picture, whole));
        ASSERT_EQ(lftest::EmbeddedImagesOf(whole), lftest::EmbeddedImagesOf(jpeg));
        ASSERT_EQ(lftest::TrailerOf(whole), lftest::TrailerOf(jpeg));
        // The limits stop the stream at the very start, inside the headers, midway, and one byte
        // before the end. The last of these falls in the final part of the file.
        for (size_t limit : {size_t(0), size_t(100), whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(limit);
            CLfImageJPG codec;
            codec.Ghost(&picture);
            lftest::ShortWriteStream stream(limit);
            // Every limit must make Encode return false with a non-empty message. A partial file
            // is never reported as a success.
            EXPECT_FALSE(codec.Encode(&stream));
            EXPECT_STRNE(codec.GetLastError(), "");
        }
    }
}
