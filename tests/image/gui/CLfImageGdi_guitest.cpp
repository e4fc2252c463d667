#include "image/CLfImage.h"

#include "tests/image/PictureTestUtil.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/image.h>

#include <string>

using lftest::Rgb;

namespace {

std::string Text(int r, int g, int b) { return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b); }
std::string Text(RGBQUAD c) { return Text(c.rgbRed, c.rgbGreen, c.rgbBlue); }

// A 24-bit bitmap on a memory DC, filled with one colour; the DC's background
// brush (the blend's background) can differ from that fill.
class Canvas {
public:
    Canvas(int w, int h, const wxColour& fill, const wxColour& background) : m_bitmap(w, h, 24)
    {
        m_dc.SelectObject(m_bitmap);
        m_dc.SetBackground(wxBrush(fill));
        m_dc.Clear();
        m_dc.SetBackground(wxBrush(background));
    }
    wxDC* dc() { return &m_dc; }
    // The picture so far, read from the bitmap (not from the DC).
    const wxImage& Read()
    {
        m_dc.SelectObject(wxNullBitmap);
        m_image = m_bitmap.ConvertToImage();
        m_dc.SelectObject(m_bitmap);
        return m_image;
    }
    std::string At(int x, int y)
    {
        const wxImage& image = Read();
        return Text(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

private:
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
    wxImage m_image;
};

const wxColour kFill(1, 2, 3);
const wxColour kBackground(10, 20, 30);
const std::string kFillText = "1,2,3";

}  // namespace

TEST(CLfImageGdi, NaturalSizePaintsThePictureTopRowFirst)
{
    auto img = lftest::MakePicture(4, 3, 24);
    Canvas canvas(16, 12, kFill, kBackground);
    ASSERT_TRUE(img->Draw(canvas.dc(), 5, 6));
    const wxImage& out = canvas.Read();
    for (int line = 0; line < 3; ++line)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Text(out.GetRed(5 + c, 6 + line), out.GetGreen(5 + c, 6 + line), out.GetBlue(5 + c, 6 + line)),
                      Text(lftest::Colour(*img, c, 2 - line)))
                << c << "," << line;
    EXPECT_EQ(canvas.At(4, 6), kFillText);
    EXPECT_EQ(canvas.At(9, 6), kFillText);
    EXPECT_EQ(canvas.At(5, 9), kFillText);
}

TEST(CLfImageGdi, RefusalsPaintNothing)
{
    auto img = lftest::MakePicture(4, 3, 24);
    Canvas canvas(8, 8, kFill, kBackground);
    EXPECT_FALSE(img->Draw(canvas.dc(), 0, 0, 0, 3));
    EXPECT_FALSE(img->Draw(nullptr, 0, 0));
    EXPECT_FALSE(CLfImage().Draw(canvas.dc(), 0, 0));
    img->info.enabled = false;
    EXPECT_FALSE(img->Draw(canvas.dc(), 0, 0));
    EXPECT_FALSE(img->Draw2(canvas.dc(), 0, 0));
    EXPECT_EQ(canvas.At(0, 0), kFillText);
    EXPECT_EQ(canvas.At(3, 2), kFillText);
}

TEST(CLfImageGdi, ScaledDrawingIsNearestPixel)
{
    CLfImage img;
    // Bottom row red, green; top row blue, white.
    lftest::MakeRgb(img, 2, 2, [](int x, int y) {
        return y == 0 ? (x == 0 ? Rgb(255, 0, 0) : Rgb(0, 255, 0)) : (x == 0 ? Rgb(0, 0, 255) : Rgb(255, 255, 255));
    });
    Canvas canvas(8, 6, kFill, kBackground);
    ASSERT_TRUE(img.Draw(canvas.dc(), 1, 1, 6, 4));
    const char* expected[4][6] = {
        {"0,0,255", "0,0,255", "0,0,255", "255,255,255", "255,255,255", "255,255,255"},
        {"0,0,255", "0,0,255", "0,0,255", "255,255,255", "255,255,255", "255,255,255"},
        {"255,0,0", "255,0,0", "255,0,0", "0,255,0", "0,255,0", "0,255,0"},
        {"255,0,0", "255,0,0", "255,0,0", "0,255,0", "0,255,0", "0,255,0"},
    };
    for (int line = 0; line < 4; ++line)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(canvas.At(1 + c, 1 + line), expected[line][c]) << c << "," << line;
    EXPECT_EQ(canvas.At(7, 1), kFillText);
    EXPECT_EQ(canvas.At(1, 5), kFillText);
}

TEST(CLfImageGdi, TransparentIndexLeavesTheTargetAsItWas)
{
    CLfImage img;
    ASSERT_NE(img.Create(3, 1, 8, 0), nullptr);
    img.SetPaletteColor(0, Rgb(255, 0, 0));
    img.SetPaletteColor(1, Rgb(255, 0, 0));  // same four bytes as the transparent entry
    img.SetPaletteColor(2, Rgb(0, 0, 255));
    for (int x = 0; x < 3; ++x)
        img.SetPixelIndex(x, 0, uint8_t(x));
    img.info.transIndex = 0;
    Canvas canvas(4, 2, kFill, kBackground);
    ASSERT_TRUE(img.Draw(canvas.dc(), 0, 0));
    EXPECT_EQ(canvas.At(0, 0), kFillText);
    EXPECT_EQ(canvas.At(1, 0), "255,0,0");  // the same colour under another index shows
    EXPECT_EQ(canvas.At(2, 0), "0,0,255");
}

// Partly transparent pixels blend with what the DC shows, not with its background
// brush: a pattern is painted first and each blended pixel must mix with the
// pattern's pixel under it.
TEST(CLfImageGdi, AlphaPlaneBlendsWithWhatTheTargetShows)
{
    CLfImage img;
    lftest::MakeRgb(img, 4, 1, [](int, int) { return Rgb(255, 0, 0); });
    ASSERT_TRUE(img.AlphaCreate());
    const int levels[4] = {0, 255, 128, 64};
    for (int c = 0; c < 4; ++c)
        img.AlphaSet(c, 0, uint8_t(levels[c]));

    Canvas canvas(8, 6, kFill, *wxWHITE);
    // Stripes: blue on even columns, green on odd ones, all over the canvas.
    for (int c = 0; c < 8; ++c) {
        canvas.dc()->SetPen(*wxTRANSPARENT_PEN);
        canvas.dc()->SetBrush(wxBrush(c % 2 == 0 ? wxColour(0, 0, 255) : wxColour(0, 255, 0)));
        canvas.dc()->DrawRectangle(c, 0, 1, 6);
    }
    const int under[2][3] = {{0, 0, 255}, {0, 255, 0}};
    const auto expectBlend = [&](int x, int y, int a) {
        const wxImage& out = canvas.Read();
        const int* d = under[x % 2];
        const int want[3] = {(255 * a + d[0] * (255 - a)) / 255, (d[1] * (255 - a)) / 255, (d[2] * (255 - a)) / 255};
        const int got[3] = {out.GetRed(x, y), out.GetGreen(x, y), out.GetBlue(x, y)};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], 2) << "pixel " << x << "," << y << " channel " << k << " alpha " << a;
    };

    ASSERT_TRUE(img.Draw(canvas.dc(), 0, 0));
    for (int c = 0; c < 4; ++c) expectBlend(c, 0, levels[c]);
    // The issue's own case: red at 128 over blue is about (128, 0, 127), not a halo of white.
    EXPECT_EQ(canvas.At(2, 0).substr(0, 4), "128,");

    // Global opacity 127 on a full plane: a = 255 x 128 >> 8 = 127 everywhere.
    img.AlphaSet(255);
    img.info.alphaMax = 127;
    ASSERT_TRUE(img.Draw(canvas.dc(), 0, 1));
    for (int c = 0; c < 4; ++c) expectBlend(c, 1, 127);

    // Scaled: each blended pixel covers two, over both colours of the stripes.
    ASSERT_TRUE(img.Draw(canvas.dc(), 0, 2, 8, 2));
    for (int c = 0; c < 8; ++c) expectBlend(c, 3, 127);
    // An opaque picture still takes the direct path and replaces the target.
    img.AlphaDelete();
    ASSERT_TRUE(img.Draw(canvas.dc(), 0, 4));
    EXPECT_EQ(canvas.At(1, 4), "255,0,0");
}

TEST(CLfImageGdi, ClipLimitsThePaintAndTheDcKeepsItsClipping)
{
    auto img = lftest::MakePicture(20, 20, 24);
    Canvas canvas(20, 20, kFill, kBackground);
    canvas.dc()->SetClippingRegion(2, 2, 10, 10);
    wxRect before;
    canvas.dc()->GetClippingBox(before);

    const wxRect clip(4, 5, 3, 2);
    ASSERT_TRUE(img->Draw(canvas.dc(), 0, 0, -1, -1, &clip));
    wxRect after;
    canvas.dc()->GetClippingBox(after);
    EXPECT_EQ(after, before);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = clip.Contains(x, y);
            const std::string want = inside ? Text(lftest::Colour(*img, x, 19 - y)) : kFillText;
            EXPECT_EQ(canvas.At(x, y), want) << x << "," << y;
        }

    // Without a clip of its own only the DC's clip box is painted (reading the
    // bitmap back reselected it, which dropped the DC's clipping).
    canvas.dc()->SetClippingRegion(2, 2, 10, 10);
    ASSERT_TRUE(img->Draw(canvas.dc(), 0, 0));
    EXPECT_EQ(canvas.At(1, 1), kFillText);
    EXPECT_EQ(canvas.At(12, 12), kFillText);
    EXPECT_EQ(canvas.At(11, 11), Text(lftest::Colour(*img, 11, 8)));
}

TEST(CLfImageGdi, TileCoversTheRectangleCuttingTheLastRowAndColumn)
{
    auto img = lftest::MakePicture(10, 10, 24);
    Canvas canvas(32, 24, kFill, kBackground);
    const wxRect rect(3, 4, 25, 15);
    ASSERT_TRUE(img->Tile(canvas.dc(), &rect));
    const wxImage& out = canvas.Read();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const std::string got = Text(out.GetRed(x, y), out.GetGreen(x, y), out.GetBlue(x, y));
            const std::string want =
                rect.Contains(x, y) ? Text(lftest::Colour(*img, (x - 3) % 10, 9 - (y - 4) % 10)) : kFillText;
            EXPECT_EQ(got, want) << x << "," << y;
        }
    EXPECT_FALSE(img->Tile(canvas.dc(), nullptr));
}

TEST(CLfImageGdi, StretchIgnoresTransparencyAndDraw2KeysOnlyTheColour)
{
    CLfImage img;
    lftest::MakeRgb(img, 2, 1, [](int x, int) { return x == 0 ? Rgb(9, 9, 9) : Rgb(40, 50, 60); });
    ASSERT_TRUE(img.AlphaCreate());  // all transparent
    img.info.transIndex = 0;
    img.info.transColor = Rgb(9, 9, 9);

    Canvas canvas(4, 3, kFill, kBackground);
    ASSERT_TRUE(img.Stretch(canvas.dc(), 0, 0, 4, 1));
    EXPECT_EQ(canvas.At(1, 0), "9,9,9");
    EXPECT_EQ(canvas.At(2, 0), "40,50,60");
    ASSERT_TRUE(img.Draw(canvas.dc(), 0, 1, 4, 1));
    EXPECT_EQ(canvas.At(3, 1), kFillText);  // Draw: alpha 0 everywhere
    ASSERT_TRUE(img.Draw2(canvas.dc(), 0, 2, 4, 1));
    EXPECT_EQ(canvas.At(1, 2), kFillText);
    EXPECT_EQ(canvas.At(3, 2), "40,50,60");
}

TEST(CLfImageGdi, BitmapsAndIconsRoundTrip)
{
    for (uint32_t bpp : {8u, 24u}) {
        auto img = lftest::MakePicture(6, 5, bpp);
        const wxBitmap bitmap = img->MakeBitmap();
        ASSERT_TRUE(bitmap.IsOk());
        CLfImage back;
        back.CreateFromHBITMAP(bitmap);
        ASSERT_TRUE(back.IsValid());
        EXPECT_EQ(back.GetBpp(), 24u);
        EXPECT_EQ(lftest::Strs(lftest::Pixels(back)), lftest::Strs(lftest::Pixels(*img))) << bpp;
    }
    CLfImage none;
    none.CreateFromHBITMAP(wxNullBitmap);
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(CLfImage().MakeBitmap().IsOk());

    // An icon's mask becomes the alpha plane: masked pixels get 0.
    wxImage picture(4, 2);
    picture.SetRGB(wxRect(0, 0, 4, 2), 30, 60, 90);
    picture.SetRGB(0, 0, 255, 0, 255);
    picture.SetMaskColour(255, 0, 255);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(picture));
    CLfImage fromIcon;
    fromIcon.CreateFromHICON(icon);
    ASSERT_TRUE(fromIcon.IsValid());
    ASSERT_NE(fromIcon.alpha, nullptr);
    EXPECT_EQ(fromIcon.AlphaGet(0, 1), 0);  // top-left
    EXPECT_EQ(fromIcon.AlphaGet(1, 1), 255);
    EXPECT_EQ(Text(lftest::Colour(fromIcon, 3, 0)), "30,60,90");
}

TEST(CLfImageGdi, DrawStringRendersAboveTheBaselineRow)
{
    CLfImage img;
    lftest::MakeRgb(img, 80, 40, [](int, int) { return Rgb(0, 0, 0); });
    const int x = 5, y = 30;  // top-down row of the text's bottom line
    ASSERT_TRUE(img.DrawString(nullptr, x, y, "HI", Rgb(255, 0, 0), "Sans", 16, 700, false, false));
    int lit = 0;
    for (int row = 0; row < 40; ++row)
        for (int col = 0; col < 80; ++col) {
            const RGBQUAD c = lftest::Colour(img, col, row);
            if (c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0)
                continue;
            EXPECT_EQ(Text(c), "255,0,0");
            EXPECT_GE(col, x);
            EXPECT_LE(39 - row, y);  // never below the bottom line
            ++lit;
        }
    EXPECT_GT(lit, 20);
    EXPECT_TRUE(CLfImage().DrawString(nullptr, 0, 0, "x", Rgb(1, 1, 1), "Sans", 12, 400, false, false));
}
