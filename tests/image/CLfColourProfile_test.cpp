// The picture's colour profile: read from every format that holds one, and written into
// every format that holds one where it describes the pixels written.

#include "image/CLfColourProfile.h"

#include "image/CLfImage.h"
#include "image/LfSideData.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/JpegSegments.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Adobe RGB (1998) as Ghostscript ships it (the tests install Ghostscript).
const char* const kAdobeRgb = "/usr/share/color/icc/ghostscript/a98.icc";
const char* const kAdobeRgbName = "Artifex Software A98 ICC Profile";

std::shared_ptr<const CLfColourProfile> ProfileFrom(const char* file)
{
    return std::make_shared<const CLfColourProfile>(lftest::ReadBytes(file));
}

// A 24-bit picture, or an 8-bit grey one.
std::unique_ptr<CLfImage> Picture(bool grey)
{
    auto image = std::make_unique<CLfImage>();
    EXPECT_TRUE(image->Create(16, 12, grey ? 8 : 24, 0));
    if (grey) image->SetGrayPalette();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t v = uint8_t(x * 15 + y * 3);
            image->SetPixelColor(x, y, lftest::Rgb(v, grey ? v : uint8_t(255 - v), grey ? v : uint8_t(y * 20)));
        }
    return image;
}

struct Format {
    const char* name;
    uint32_t type;
};
const Format kFormats[] = {{"jpg", lfimg::kTypeJPG}, {"png", lfimg::kTypePNG}, {"tif", lfimg::kTypeTIF}};

bool HaveExiftool()
{
    static const bool have = std::system("exiftool -ver >/dev/null 2>&1") == 0;
    return have;
}

// What exiftool names the file's profile.
std::string ExiftoolProfileName(const fs::path& file)
{
    std::string said = lftest::RunCommand("exiftool -s -s -s -ICC_Profile:ProfileDescription '" + file.string() + "'");
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    return said;
}

}  // namespace

TEST(CLfColourProfile, FitsPixelsOfItsColourSpace)
{
    const struct {
        const char* space;
        size_t size;
        int components;
        bool fits;
    } cases[] = {
        {"RGB ", 3000, 3, true},  {"GRAY", 3000, 1, true},  {"RGB ", 3000, 1, false}, {"GRAY", 3000, 3, false},
        {"CMYK", 3000, 3, false}, {"CMYK", 3000, 1, false}, {"RGB ", 127, 3, false},  {"RGB ", 3000, 4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLfColourProfile::Fits(lftest::TestProfile(c.size, c.space), c.components), c.fits)
            << c.space << " " << c.size << " bytes, " << c.components << " components";

    auto picture = Picture(false);
    EXPECT_EQ(CLfColourProfile::For(*picture, 3), nullptr) << "a picture without a profile";
    picture->info.colourProfile = std::make_shared<const CLfColourProfile>(lftest::TestProfile(3000, "RGB "));
    EXPECT_EQ(CLfColourProfile::For(*picture, 3), picture->info.colourProfile.get());
    EXPECT_EQ(CLfColourProfile::For(*picture, 1), nullptr);
}

// From each format that holds a profile into each: read back, the written file holds
// the profile the first one held, and each writer says it writes it.
TEST(CLfColourProfile, TheProfileFollowsThePictureIntoEveryFormat)
{
    const std::shared_ptr<const CLfColourProfile> adobe = ProfileFrom(kAdobeRgb);
    ASSERT_FALSE(adobe->Bytes().empty()) << "an ICC profile from the system";
    lftest::TempDir dir;
    for (const Format& from : kFormats) {
        auto picture = Picture(false);
        picture->info.colourProfile = adobe;
        const fs::path source = dir / (std::string("source.") + from.name);
        ASSERT_TRUE(picture->Save(source.c_str(), from.type)) << picture->GetLastError();
        CLfImage read;
        ASSERT_TRUE(read.Load(source.c_str(), from.type)) << read.GetLastError();
        ASSERT_NE(read.info.colourProfile, nullptr) << "the " << from.name << " reader fills it";
        EXPECT_EQ(read.info.colourProfile->Bytes(), adobe->Bytes());
        EXPECT_EQ(read.info.fileSideData.Of(lfimg::kSideIcc), 1u);
        for (const Format& to : kFormats) {
            SCOPED_TRACE(std::string(from.name) + " to " + to.name);
            EXPECT_EQ(lfimg::SideDataCarried(read, to.type).Of(lfimg::kSideIcc), 1u);
            const fs::path target = dir / (std::string(from.name) + "-to." + to.name);
            ASSERT_TRUE(read.Save(target.c_str(), to.type)) << read.GetLastError();
            CLfImage written;
            ASSERT_TRUE(written.Load(target.c_str(), to.type)) << written.GetLastError();
            ASSERT_NE(written.info.colourProfile, nullptr);
            EXPECT_EQ(written.info.colourProfile->Bytes(), adobe->Bytes());
            if (HaveExiftool()) {
                EXPECT_EQ(ExiftoolProfileName(target), kAdobeRgbName);
            }
        }
    }
}

// A profile of other colours than the pixels written is left out, and each writer says
// so: a CMYK file's profile, a grey one on colour pixels, an RGB one on grey pixels (a
// PNG writes grey pixels as a palette of colours); and one libpng finds unsound is left
// out of a PNG.
TEST(CLfColourProfile, AProfileOfOtherColoursIsLeftOut)
{
    const struct {
        const char* name;
        const char* space;
        bool grey;
        bool jpg, png, tif;  // written into each
    } cases[] = {
        {"RGB profile, colour pixels", "RGB ", false, true, true, true},
        {"RGB profile, grey pixels", "RGB ", true, false, true, false},
        {"grey profile, grey pixels", "GRAY", true, true, false, true},
        {"grey profile, colour pixels", "GRAY", false, false, false, false},
        {"CMYK profile, colour pixels", "CMYK", false, false, false, false},
        {"RGB bytes without a profile's header", "none", false, true, false, true},
    };
    const std::vector<uint8_t> adobe = lftest::ReadBytes(kAdobeRgb);
    const std::vector<uint8_t> grey = lftest::ReadBytes("/usr/share/color/icc/ghostscript/default_gray.icc");
    const std::vector<uint8_t> cmyk = lftest::ReadBytes("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    ASSERT_FALSE(adobe.empty() || grey.empty() || cmyk.empty());
    lftest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = Picture(c.grey);
        const std::string space = c.space;
        picture->info.colourProfile =
            std::make_shared<const CLfColourProfile>(space == "RGB "   ? adobe
                                                     : space == "GRAY" ? grey
                                                     : space == "CMYK" ? cmyk
                                                                       : lftest::TestProfile(3000, "RGB "));
        for (const Format& to : kFormats) {
            const bool expected = to.type == lfimg::kTypeJPG ? c.jpg : to.type == lfimg::kTypePNG ? c.png : c.tif;
            EXPECT_EQ(lfimg::SideDataCarried(*picture, to.type).Of(lfimg::kSideIcc), expected ? 1u : 0u) << to.name;
            const fs::path target = dir / (std::string("written.") + to.name);
            ASSERT_TRUE(picture->Save(target.c_str(), to.type)) << picture->GetLastError();
            CLfImage written;
            ASSERT_TRUE(written.Load(target.c_str(), to.type)) << written.GetLastError();
            EXPECT_EQ(written.info.colourProfile != nullptr, expected) << to.name;
        }
    }
}
