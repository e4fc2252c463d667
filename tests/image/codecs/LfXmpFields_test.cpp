#include "image/codecs/LfXmpFields.h"

#include <gtest/gtest.h>

#include <string>

// The fields that describe the pixels follow the picture in both XMP forms; other
// fields, names that only begin like them, closing tags and values that are no number
// stay as they are.
TEST(LfXmpFields, PixelFieldsFollowThePicture)
{
    struct Case {
        const char* name;
        std::string packet;
        bool upright;
        std::string expected;
    } cases[] = {
        {"attributes", R"(<d exif:PixelXDimension="4000" exif:PixelYDimension='3000' tiff:ImageWidth="4000" tiff:ImageLength="3000" tiff:Orientation="6"/>)",
         true, R"(<d exif:PixelXDimension="640" exif:PixelYDimension='48' tiff:ImageWidth="640" tiff:ImageLength="48" tiff:Orientation="1"/>)"},
        {"elements", "<exif:PixelXDimension>4000</exif:PixelXDimension><tiff:ImageLength>3</tiff:ImageLength>", false,
         "<exif:PixelXDimension>640</exif:PixelXDimension><tiff:ImageLength>48</tiff:ImageLength>"},
        {"orientation left unless turned", R"(tiff:Orientation="8" tiff:ImageWidth="1")", false,
         R"(tiff:Orientation="8" tiff:ImageWidth="640")"},
        {"no numbers, longer names", R"(tiff:ImageWidth="wide" tiff:ImageWidthX="9" exif:PixelYDimension="" tiff:Orientation="16")",
         true, R"(tiff:ImageWidth="wide" tiff:ImageWidthX="9" exif:PixelYDimension="" tiff:Orientation="16")"},
        {"unclosed value", R"(tiff:ImageWidth="12)", false, R"(tiff:ImageWidth="12)"},
        {"no fields", "<x:xmpmeta/>", true, "<x:xmpmeta/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string packet = c.packet;
        if (c.upright)
            lfxmp::SetUpright(packet);
        lfxmp::SetPixelSize(packet, 640, 48);
        EXPECT_EQ(packet, c.expected);
    }
}

// A motion photo is declared by its flag set to 1, in either form and either XMP syntax;
// versions, offsets and flags of 0 declare nothing.
TEST(LfXmpFields, AMotionPhotoIsToldByItsFlag)
{
    const std::pair<const char*, bool> cases[] = {
        {R"(<d Camera:MotionPhoto="1" Camera:MotionPhotoVersion="1"/>)", true},
        {R"(<d GCamera:MotionPhoto='1'/>)", true},
        {R"(<d GCamera:MicroVideo="1" GCamera:MicroVideoOffset="6032"/>)", true},
        {"<Camera:MotionPhoto>1</Camera:MotionPhoto>", true},
        {R"(<d Camera:MotionPhoto="0" Camera:MotionPhotoVersion="1" GCamera:MicroVideoOffset="1"/>)", false},
        {R"(<d tiff:Orientation="1"/>)", false},
    };
    for (const auto& [packet, declared] : cases)
        EXPECT_EQ(lfxmp::DeclaresMotionPhoto(packet), declared) << packet;
}

// Every field that declares or locates the video goes, in both syntaxes; the rest of the
// packet, namespaces and fields of like names included, stays byte for byte.
TEST(LfXmpFields, DroppingTheVideoLeavesNoFieldThatPointsAtIt)
{
    const std::pair<std::string, std::string> cases[] = {
        {R"(<d xmlns:Camera="c" Camera:MotionPhoto="1" Camera:MotionPhotoVersion="1" )"
         R"(Camera:MotionPhotoPresentationTimestampUs="966000" dc:format="image/jpeg">)"
         R"(<Container:Directory><rdf:Seq><rdf:li><Container:Item Item:Mime="video/mp4" Item:Length="6032"/>)"
         R"(</rdf:li></rdf:Seq></Container:Directory><dc:title>t</dc:title></d>)",
         R"(<d xmlns:Camera="c" dc:format="image/jpeg"><dc:title>t</dc:title></d>)"},
        {R"(<d GCamera:MicroVideo='1' GCamera:MicroVideoVersion="1" GCamera:MicroVideoOffset="6032" x:Camera:MotionPhotoX="2"/>)",
         R"(<d x:Camera:MotionPhotoX="2"/>)"},
        {"<r><Camera:MotionPhoto>1</Camera:MotionPhoto>\n<GCamera:MicroVideoOffset>9</GCamera:MicroVideoOffset>"
         "<Container:DirectoryNote>n</Container:DirectoryNote><Container:Directory/></r>",
         "<r>\n<Container:DirectoryNote>n</Container:DirectoryNote></r>"},
        {R"(<d tiff:Orientation="1"/>)", R"(<d tiff:Orientation="1"/>)"},
        {R"(<d Camera:MotionPhoto="1)", R"(<d Camera:MotionPhoto="1)"},
    };
    for (const auto& [packet, expected] : cases) {
        std::string dropped = packet;
        lfxmp::DropMotionPhoto(dropped);
        EXPECT_EQ(dropped, expected) << packet;
        EXPECT_FALSE(lfxmp::DeclaresMotionPhoto(dropped)) << packet;
    }
}
