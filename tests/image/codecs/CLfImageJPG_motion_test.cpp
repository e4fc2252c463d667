// A motion photo (the picture, then the MP4 of the moment, declared by the XMP)
// and any other bytes after a JPEG's picture: a save of the pixels as read
// writes them back at the file's end, so the lengths the XMP counts from the
// end stay true; a save of changed pixels names them first and writes a file
// whose XMP declares no video.
#include "image/codecs/CLfImageJPG.h"

#include "image/LfSaveLoss.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/JpegItemFixtures.h"

#include <gtest/gtest.h>

#include <string>

using lftest::Bytes;

namespace {

std::string XmpOf(const Bytes& jpeg)
{
    for (const auto& [marker, body] : lftest::HeadSegments(jpeg))
        if (marker == 0xE1 && lftest::BodyStarts(body, "http://ns.adobe.com/xap/1.0/", 29))
            return std::string(body.begin(), body.end());
    return "";
}

bool EndsWith(const Bytes& file, const Bytes& tail)
{
    return file.size() >= tail.size() && std::equal(tail.begin(), tail.end(), file.end() - long(tail.size()));
}

struct Form {
    const char* name;
    bool older;
    const char* length;  // the field that gives the video's length from the file's end
};
constexpr Form kForms[] = {
    {"container directory", false, R"(Item:Length="6032")"},
    {"micro video", true, R"(GCamera:MicroVideoOffset="6032")"},
};

}  // namespace

TEST(CLfImageJPGMotion, APlainSaveWritesTheVideoBackAtTheEnd)
{
    const Bytes video = lftest::VideoBytes();
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        for (const uint32_t options : {0u, uint32_t(kJpegProgressive)}) {
            CLfImage source(64, 48, 24);
            source.Clear(0x50);
            source.info.codecOption = options;
            Bytes plain;
            ASSERT_TRUE(lftest::EncodeTo<CLfImageJPG>(source, plain));
            const Bytes photo = lftest::MotionPhoto(plain, form.older, video);

            CLfImage picture;
            ASSERT_TRUE(picture.Decode(photo.data(), int64_t(photo.size()), lfimg::kTypeJPG));
            EXPECT_EQ(picture.info.fileSideData.Of(lfimg::kSideVideo), 1u);
            EXPECT_EQ(picture.info.fileSideData.Of(lfimg::kSideTrailer), 0u);
            const lfimg::FileHolding file = lfimg::FileHolding::Of(picture);
            EXPECT_EQ(lfimg::JoinLosses(lfimg::WhatASaveWouldLose(file, picture, lfimg::kTypeJPG)), "");

            Bytes written;
            ASSERT_TRUE(lftest::EncodeTo<CLfImageJPG>(picture, written));
            EXPECT_TRUE(EndsWith(written, video)) << "the video ends the file, byte for byte";
            EXPECT_EQ(lftest::TrailerOf(written), video);
            EXPECT_NE(XmpOf(written).find(form.length), std::string::npos) << "and the XMP still finds it";

            // Read again, it is the same motion photo.
            CLfImage again;
            ASSERT_TRUE(again.Decode(written.data(), int64_t(written.size()), lfimg::kTypeJPG));
            EXPECT_EQ(again.info.fileSideData.Of(lfimg::kSideVideo), 1u);
        }
    }
}

TEST(CLfImageJPGMotion, AfterAnEditTheQuestionNamesTheVideoAndTheFileDeclaresNone)
{
    const Bytes video = lftest::VideoBytes();
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        const Bytes photo = lftest::MotionPhoto(lftest::PlainJpeg(64, 48), form.older, video);
        CLfImage picture;
        ASSERT_TRUE(picture.Decode(photo.data(), int64_t(photo.size()), lfimg::kTypeJPG));
        const lfimg::FileHolding file = lfimg::FileHolding::Of(picture);
        picture.SetPixelColor(3, 3, RGBQUAD{1, 2, 3, 0});
        EXPECT_EQ(lfimg::JoinLosses(lfimg::WhatASaveWouldLose(file, picture, lfimg::kTypeJPG)),
                  "its motion-photo video would not be written");

        Bytes written;
        ASSERT_TRUE(lftest::EncodeTo<CLfImageJPG>(picture, written));
        EXPECT_TRUE(lftest::TrailerOf(written).empty());
        const std::string xmp = XmpOf(written);
        EXPECT_FALSE(lftest::XmpSpeaksOfVideo(written)) << xmp;
        // The rest of the packet stays.
        EXPECT_NE(xmp.find(lftest::kTestXmpCreator), std::string::npos);
        EXPECT_NE(xmp.find("</rdf:Description>"), std::string::npos);
        CLfImage again;
        ASSERT_TRUE(again.Decode(written.data(), int64_t(written.size()), lfimg::kTypeJPG));
        EXPECT_EQ(again.info.fileSideData.Kinds(), lfimg::kSideXmp);
    }
}

// A file cut inside its picture holds nothing after it; a file whose XMP
// declares a video it does not hold is written without the declaration, even as
// read.
TEST(CLfImageJPGMotion, NothingAfterTheEndIsNothingFollowingThePicture)
{
    const Bytes plain = lftest::PlainJpeg(64, 48);
    const Bytes cut(plain.begin(), plain.end() - 40);
    CLfImage picture;
    ASSERT_TRUE(picture.Decode(cut.data(), int64_t(cut.size()), lfimg::kTypeJPG));
    EXPECT_TRUE(picture.info.fileSideData.Empty());

    const Bytes promise = lftest::WithSegments(plain, {lftest::MotionPhotoXmp(false, 6032)});
    CLfImage declared;
    ASSERT_TRUE(declared.Decode(promise.data(), int64_t(promise.size()), lfimg::kTypeJPG));
    EXPECT_EQ(declared.info.fileSideData.Kinds(), lfimg::kSideXmp);
    EXPECT_EQ(lfimg::JoinLosses(lfimg::WhatASaveWouldLose(lfimg::FileHolding::Of(declared), declared, lfimg::kTypeJPG)),
              "");
    Bytes written;
    ASSERT_TRUE(lftest::EncodeTo<CLfImageJPG>(declared, written));
    EXPECT_FALSE(lftest::XmpSpeaksOfVideo(written));
    EXPECT_NE(XmpOf(written).find(lftest::kTestXmpCreator), std::string::npos);
}
