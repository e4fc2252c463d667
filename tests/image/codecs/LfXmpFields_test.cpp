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
