#include "image/CLfImage.h"
#include "image/codecs/CLfImageGIF.h"
#include "image/codecs/CLfImagePNG.h"

#include "tests/image/CodecTestUtil.h"
#include "tests/image/PaletteTransparencyTestUtil.h"
#include "tests/image/PictureTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using lftest::Bgr;

// A 24-bit image whose pixel (x, y) has the grey value values[y][x] (rows bottom-up).
CLfImage GreyRows(const std::vector<std::vector<int>>& rows)
{
    CLfImage img(int64_t(rows[0].size()), int64_t(rows.size()), 24);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const uint8_t v = uint8_t(rows[y][x]);
            img.SetPixelColor(int64_t(x), int64_t(y), Bgr(v, v, v));
        }
    return img;
}

std::vector<std::vector<int>> BlueRows(const CLfImage& img)
{
    std::vector<std::vector<int>> out(size_t(img.GetHeight()));
    for (int64_t y = 0; y < img.GetHeight(); ++y)
        for (int64_t x = 0; x < img.GetWidth(); ++x)
            out[size_t(y)].push_back(img.GetPixelColor(x, y).rgbBlue);
    return out;
}

void FillUniform(CLfImage& img, RGBQUAD c)
{
    for (int64_t y = 0; y < img.GetHeight(); ++y) {
        uint8_t* p = img.GetBits(uint32_t(y));
        for (int64_t x = 0; x < img.GetWidth(); ++x, p += 3) {
            p[0] = c.rgbBlue;
            p[1] = c.rgbGreen;
            p[2] = c.rgbRed;
        }
    }
}

// Every pixel equals c; reports the first one that does not.
::testing::AssertionResult IsUniform(const CLfImage& img, RGBQUAD c)
{
    for (int64_t y = 0; y < img.GetHeight(); ++y)
        for (int64_t x = 0; x < img.GetWidth(); ++x) {
            const RGBQUAD got = img.GetPixelColor(x, y);
            if (!lftest::SameColor(got, c))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(got.rgbRed) << ","
                                                     << int(got.rgbGreen) << "," << int(got.rgbBlue);
        }
    return ::testing::AssertionSuccess();
}

TEST(Resample, RefusalsAndSameSize)
{
    CLfImage empty;
    EXPECT_FALSE(empty.Resample(4, 4, 3));
    CLfImage img = GreyRows({{1, 2}, {3, 4}});
    EXPECT_FALSE(img.Resample(0, 10, 3));
    EXPECT_FALSE(img.Resample(10, 0, 3));
    EXPECT_FALSE(img.Resample(-2, 10, 3));

    const uint8_t* before = img.dib;
    EXPECT_TRUE(img.Resample(2, 2, 3));
    EXPECT_EQ(img.dib, before);  // nothing happened

    CLfImage copy;
    EXPECT_TRUE(img.Resample(2, 2, 3, &copy));
    EXPECT_EQ(BlueRows(copy), BlueRows(img));
    EXPECT_NE(copy.dib, img.dib);
}

TEST(Resample, AreaAverageOfTwoByTwoBlocksIsExact)
{
    CLfImage img = GreyRows({{0, 1, 10, 20}, {2, 4, 30, 41}, {255, 255, 0, 0}, {255, 254, 0, 3}});
    ASSERT_TRUE(img.Resample(2, 2, 3));
    // (0+1+2+4)/4 = 1.75, (10+20+30+41)/4 = 25.25, (255*3+254)/4 = 254.75, 3/4: truncated.
    EXPECT_EQ(BlueRows(img), (std::vector<std::vector<int>>{{1, 25}, {254, 0}}));
}

TEST(Resample, AreaAverageWeighsPartialPixelsByTheirOverlap)
{
    // 4 -> 3 columns: each target covers 4/3 source pixels. Vertically uniform, so
    // the result shows the horizontal weights alone: (1/3 x 255) / (4/3) = 63.75,
    // (2/3 x 255) / (4/3) = 127.5, 255 / (4/3) = 191.25.
    std::vector<std::vector<int>> rows(4, std::vector<int>{0, 255, 0, 255});
    CLfImage img = GreyRows(rows);
    ASSERT_TRUE(img.Resample(3, 3, 3));
    EXPECT_EQ(BlueRows(img), (std::vector<std::vector<int>>(3, std::vector<int>{63, 127, 191})));

    // The same along the rows.
    CLfImage tall = GreyRows({{0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0}, {255, 255, 255, 255}});
    ASSERT_TRUE(tall.Resample(3, 3, 3));
    for (const auto& [y, v] : {std::pair{0, 63}, std::pair{1, 127}, std::pair{2, 191}})
        EXPECT_EQ(tall.GetPixelColor(1, y).rgbBlue, v) << y;
}

struct Uniform {
    int64_t width, height;
    int32_t nw, nh;
};
void PrintTo(const Uniform& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << "->" << c.nw << "x" << c.nh;
}

class ResampleUniform : public ::testing::TestWithParam<Uniform> {};

// Bright pictures reduced by large factors: the sums of a cell pass 2^32, and every
// cell must come out as the picture's colour, whatever the ratio.
TEST_P(ResampleUniform, BrightImageStaysUniform)
{
    const Uniform c = GetParam();
    CLfImage img(c.width, c.height, 24);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    const RGBQUAD colour = Bgr(255, 254, 251);
    FillUniform(img, colour);
    ASSERT_TRUE(img.Resample(c.nw, c.nh, 3));
    EXPECT_EQ(img.GetWidth(), c.nw);
    EXPECT_EQ(img.GetHeight(), c.nh);
    EXPECT_TRUE(IsUniform(img, colour));
}

INSTANTIATE_TEST_SUITE_P(Ratios, ResampleUniform,
                         ::testing::Values(Uniform{12000, 600, 88, 4},  // the thumbnail ratio of 12000 x 9000
                                           Uniform{600, 9000, 4, 66}, Uniform{1500, 1500, 10, 10},
                                           Uniform{1237, 1111, 9, 7}, Uniform{4, 4, 3, 3}, Uniform{101, 67, 88, 66}));

TEST(Resample, PaletteImageTakesBilinearAndNearestIndices)
{
    CLfImage img(4, 4, 8);
    img.SetGrayPalette();
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 4; ++x)
            img.SetPixelIndex(x, y, uint8_t(x * 10 + y * 50));
    ASSERT_TRUE(img.Resample(2, 2, 3));
    ASSERT_EQ(img.GetBpp(), 8u);
    // Bilinear at whole source positions: exactly the pixels (0, 0), (2, 0), (0, 2), (2, 2).
    EXPECT_EQ(img.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(img.GetPixelIndex(1, 0), 20);
    EXPECT_EQ(img.GetPixelIndex(0, 1), 100);
    EXPECT_EQ(img.GetPixelIndex(1, 1), 120);
}

// ---- Palette pictures -------------------------------------------------------------------

// The road of a palette picture without transparency, step by step: colours taken
// from the palette, mixed as the mode says, and written back as the entry nearest
// by colour.
CLfImage PaletteRoad(const CLfImage& src, int nw, int nh, int mode)
{
    const int64_t w = src.GetWidth(), h = src.GetHeight();
    const float xs = float(w) / float(nw), ys = float(h) / float(nh);
    CLfImage out(nw, nh, src.GetBpp());
    out.SetPalette(src.GetPalette(), src.GetNumColors());
    auto at = [&](int64_t x, int64_t y) { return src.GetPixelColor(x, y); };
    for (int64_t y = 0; y < nh; ++y)
        for (int64_t x = 0; x < nw; ++x) {
            RGBQUAD c{};
            if (mode == 1) {
                c = at(int64_t(float(x) * xs), int64_t(float(y) * ys));
            } else if (mode == 2) {
                const float fx = float(x) * xs - 0.5f, fy = float(y) * ys - 0.5f;
                const int64_t ix = int64_t(std::floor(fx)), iy = int64_t(std::floor(fy));
                const float dx = fx - float(ix), dy = fy - float(iy);
                float sum[3] = {0, 0, 0};
                for (int m = -1; m <= 2; ++m)
                    for (int n = -1; n <= 2; ++n) {
                        const float k = CLfImage::KernelBSpline(float(m) - dy) * CLfImage::KernelBSpline(dx - float(n));
                        const RGBQUAD p = at(std::clamp<int64_t>(ix + n, 0, w - 1), std::clamp<int64_t>(iy + m, 0, h - 1));
                        sum[0] += k * p.rgbBlue;
                        sum[1] += k * p.rgbGreen;
                        sum[2] += k * p.rgbRed;
                    }
                auto byte = [](float v) { return uint8_t(std::clamp(v + 1.0f / 1024, 0.0f, 255.0f)); };
                c = RGBQUAD{byte(sum[0]), byte(sum[1]), byte(sum[2]), 0};
            } else {
                const float fy = float(y) * ys, fx = float(x) * xs;
                const int64_t iy = int64_t(fy), ix = int64_t(fx);
                const int64_t iy1 = std::min(iy + 1, h - 1), ix1 = std::min(ix + 1, w - 1);
                const float dy = fy - float(iy), dx = fx - float(ix);
                const RGBQUAD c00 = at(ix, iy), c01 = at(ix, iy1), c10 = at(ix1, iy), c11 = at(ix1, iy1);
                auto lerp = [&](uint8_t a, uint8_t b, uint8_t d, uint8_t e) {
                    const float v = (1 - dx) * ((1 - dy) * a + dy * b) + dx * ((1 - dy) * d + dy * e);
                    return uint8_t(std::clamp(v, 0.0f, 255.0f));
                };
                c = RGBQUAD{lerp(c00.rgbBlue, c01.rgbBlue, c10.rgbBlue, c11.rgbBlue),
                            lerp(c00.rgbGreen, c01.rgbGreen, c10.rgbGreen, c11.rgbGreen),
                            lerp(c00.rgbRed, c01.rgbRed, c10.rgbRed, c11.rgbRed), 0};
            }
            out.SetPixelColor(x, y, c);
        }
    return out;
}

// Palette pictures that show no transparency keep their road exactly, whatever
// their depth and whatever transparency fields they carry without using them.
TEST(Resample, OpaquePalettePicturesKeepTheirRoadByteForByte)
{
    struct Case {
        const char* name;
        uint32_t bpp;
        bool alphaPaletteAllOpaque;
        int32_t transIndex;
    };
    const Case cases[] = {{"8 bits", 8, false, -1},
                          {"4 bits", 4, false, -1},
                          {"1 bit", 1, false, -1},
                          {"palette alpha, every entry opaque", 8, true, -1},
                          {"transparent index past the palette", 4, false, 20}};
    struct Size {
        int nw, nh, mode;
    };
    const Size sizes[] = {{8, 5, 3}, {7, 4, 0}, {20, 14, 3}, {6, 9, 3}, {8, 5, 1}, {8, 5, 2}, {19, 11, 2}};
    for (const Case& c : cases) {
        auto src = lftest::MakePicture(13, 9, c.bpp);
        if (c.alphaPaletteAllOpaque) {
            for (uint32_t i = 0; i < src->GetNumColors(); ++i) {
                RGBQUAD e = src->GetPaletteColor(uint8_t(i));
                e.rgbReserved = 255;
                src->SetPaletteColor(uint8_t(i), e);
            }
            src->info.alphaPalette = true;
        }
        src->info.transIndex = c.transIndex;
        for (const Size& s : sizes) {
            CLfImage out;
            ASSERT_TRUE(src->Resample(s.nw, s.nh, s.mode, &out)) << c.name;
            const CLfImage want = PaletteRoad(*src, s.nw, s.nh, s.mode);
            EXPECT_EQ(lftest::RawBits(out), lftest::RawBits(want)) << c.name << ", " << s.nw << "x" << s.nh << " mode " << s.mode;
        }
    }
}

struct TransparentCase {
    const char* picture;
    int nw, nh, mode;
    double meanLimit;
};
void PrintTo(const TransparentCase& c, std::ostream* os)
{
    *os << c.picture << " to " << c.nw << "x" << c.nh << " mode " << c.mode;
}

class ResampleTransparentPalette : public ::testing::TestWithParam<TransparentCase> {};

// A palette picture whose palette carries transparency keeps its look in every mode:
// laid over a coloured background it shows what a scaling of its colour and opacity
// shows, within what its palette can hold. It stays a palette picture with the same
// palette and transparency fields, so an encoder writes it as it was.
TEST_P(ResampleTransparentPalette, LooksLikeAScalingOfColourAndOpacity)
{
    const TransparentCase c = GetParam();
    const bool logo = std::string(c.picture) == "logo";
    CLfImage src = logo ? lftest::AlphaPaletteLogo(48, 40) : lftest::KeyedRing(48, 40);
    CLfImage out;
    ASSERT_TRUE(src.Resample(c.nw, c.nh, c.mode, &out));
    ASSERT_EQ(out.GetBpp(), src.GetBpp());
    EXPECT_EQ(out.info.alphaPalette, src.info.alphaPalette);
    EXPECT_EQ(out.info.transIndex, src.info.transIndex);
    for (uint32_t i = 0; i < src.GetNumColors(); ++i)
        ASSERT_EQ(lftest::Str(out.GetPaletteColor(uint8_t(i))), lftest::Str(src.GetPaletteColor(uint8_t(i)))) << i;

    const auto reference = lftest::ReferenceScale(src, c.nw, c.nh, c.mode);
    for (const RGBQUAD background : {lftest::Rgb(123, 142, 148), lftest::Rgb(255, 0, 255), lftest::Rgb(0, 0, 0)}) {
        const lftest::OverError e = lftest::CompareOver(out, reference, background);
        EXPECT_LE(e.mean, c.meanLimit) << lftest::Str(background);
        EXPECT_LE(e.excess, 8) << lftest::Str(background);
    }
}

// Soft edges (the logo) stay within a few levels: its palette holds the opacities in
// steps of four. A hard-edged picture (the ring) can only be in or out where the
// reference is partly covered, which weighs on its mean.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ResampleTransparentPalette,
    ::testing::Values(TransparentCase{"logo", 24, 20, 3, 1.0}, TransparentCase{"logo", 36, 30, 0, 1.0},
                      TransparentCase{"logo", 72, 60, 3, 1.0}, TransparentCase{"logo", 30, 40, 3, 1.0},
                      TransparentCase{"logo", 24, 20, 1, 0.0}, TransparentCase{"logo", 24, 20, 2, 1.0},
                      TransparentCase{"ring", 24, 20, 3, 12}, TransparentCase{"ring", 36, 30, 0, 12},
                      TransparentCase{"ring", 72, 60, 3, 12}, TransparentCase{"ring", 30, 40, 3, 12},
                      TransparentCase{"ring", 24, 20, 1, 0.0}, TransparentCase{"ring", 24, 20, 2, 12}));

// A palette whose see-through entries lie past the important colours: the mixed
// pixels still find them, so what was clear stays clear and what was half clear
// stays half clear, instead of taking the nearest opaque colour.
TEST(Resample, SeeThroughEntriesPastTheImportantColoursAreStillFound)
{
    struct Case {
        const char* name;
        bool alphaPalette;
    };
    for (const Case c : {Case{"transparent index", false}, Case{"palette alpha", true}}) {
        CLfImage src(24, 8, 8);
        for (int i = 0; i < 16; ++i)
            src.SetPaletteColor(uint8_t(i), uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 8), 255);
        src.SetPaletteColor(200, 0, 0, 0, c.alphaPalette ? 0 : 255);
        src.SetPaletteColor(201, 200, 0, 0, c.alphaPalette ? 128 : 255);
        if (c.alphaPalette)
            src.info.alphaPalette = true;
        else
            src.info.transIndex = 200;
        src.SetClrImportant(16);
        // Left third clear, middle third half clear (palette alpha) or clear, right third opaque.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x)
                src.SetPixelIndex(x, y, uint8_t(x < 8 ? 200 : x < 16 ? (c.alphaPalette ? 201 : 200) : 3));
        for (const int mode : {3, 0}) {
            CLfImage out;
            ASSERT_TRUE(src.Resample(48, 16, mode, &out)) << c.name;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 12; ++x)
                    ASSERT_EQ(lftest::PremulPixel(out, x, y)[3], 0) << c.name << " mode " << mode << " at " << x << "," << y;
                for (int x = 20; x < 28; ++x)
                    ASSERT_NEAR(lftest::PremulPixel(out, x, y)[3], c.alphaPalette ? 128 : 0, 0.5)
                        << c.name << " mode " << mode << " at " << x << "," << y;
                for (int x = 36; x < 48; ++x)
                    ASSERT_EQ(lftest::PremulPixel(out, x, y)[3], 255) << c.name << " mode " << mode << " at " << x << "," << y;
            }
        }
    }
}

// ---- Hard-edged transparent palettes, as icons and GIFs keep them ------------------------

// An 8-bit picture whose index 0 is transparent, with the given palette and the
// index of each pixel (x from the left, y from the bottom).
CLfImage KeyedPicture(int width, int height, const std::vector<RGBQUAD>& palette,
                      const std::function<uint8_t(int x, int y)>& index)
{
    CLfImage img(width, height, 8);
    for (size_t i = 0; i < palette.size(); ++i)
        img.SetPaletteColor(uint8_t(i), palette[i]);
    img.info.transIndex = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.SetPixelIndex(x, y, index(x, y));
    return img;
}

// A light drawing on a clear background whose palette also holds the dark colours
// of an icon's frame and text: index 0 clear (black under it), 1 light grey, 2 a
// near-black, 3 white.
const std::vector<RGBQUAD> kIconPalette = {lftest::Rgb(0, 0, 0), lftest::Rgb(211, 215, 207), lftest::Rgb(46, 52, 54),
                                           lftest::Rgb(255, 255, 255)};

// On that palette a grey field from column 1, a white dot and a dark one on the
// clear ground, each apart from the others: where two opaque colours meet, a mix of
// them would be a colour the palette lacks, which is no fault of the matching.
CLfImage LightOnClear(int width, int height)
{
    return KeyedPicture(width, height, kIconPalette, [=](int x, int y) {
        const bool field = x >= 1 && x < width - 6 && y >= 3 && y < height - 2;
        const bool dot = x >= width - 4 && x < width - 1;
        const bool white = dot && y >= 3 && y < 6;
        const bool dark = dot && y >= height - 6 && y < height - 2;
        return uint8_t(field ? 1 : white ? 3 : dark ? 2 : 0);
    });
}

// A black drawing on a transparent index that is black too: index 0 clear black,
// 1 opaque black, 2 white; a thick black frame around a white square, clear between
// them and outside.
CLfImage BlackOnClearBlack(int width, int height)
{
    return KeyedPicture(width, height, {lftest::Rgb(0, 0, 0), lftest::Rgb(0, 0, 0), lftest::Rgb(255, 255, 255)},
                        [=](int x, int y) {
                            const int edge = std::min({x - 1, y - 1, width - 2 - x, height - 2 - y});
                            return uint8_t(edge < 0 ? 0 : edge < 3 ? 1 : edge < 5 ? 0 : 2);
                        });
}

// The picture through a palette coder and back, as a file of that kind would come.
template <class Codec>
std::unique_ptr<Codec> ThroughFile(const CLfImage& picture)
{
    lftest::Bytes bytes;
    std::string error;
    EXPECT_TRUE(lftest::EncodeTo<Codec>(picture, bytes, &error)) << error;
    auto decoded = lftest::DecodeFrom<Codec>(bytes);
    EXPECT_TRUE(decoded->IsValid()) << decoded->GetLastError();
    return decoded;
}

// A scaled picture never shows an opaque pixel where a scaling of its colour and
// opacity is mostly clear, nor a clear one where that is mostly covered, and laid
// over magenta and over green it looks like that scaling, within what two opacity
// levels allow.
::testing::AssertionResult LooksLikeTrueColourScaling(const CLfImage& src, const CLfImage& out, int mode,
                                                      double meanLimit)
{
    const int nw = int(out.GetWidth()), nh = int(out.GetHeight());
    const auto reference = lftest::ReferenceScale(src, nw, nh, mode);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            const double want = reference[size_t(y) * size_t(nw) + size_t(x)][3];
            const double got = lftest::PremulPixel(out, x, y)[3];
            if ((want < 0.4 * 255 && got >= 128) || (want > 0.6 * 255 && got < 128))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " has opacity " << got
                                                     << " where the true-colour scaling has " << want;
        }
    for (const RGBQUAD background : {lftest::Rgb(255, 0, 255), lftest::Rgb(0, 255, 0)}) {
        const lftest::OverError e = lftest::CompareOver(out, reference, background);
        if (e.mean > meanLimit || e.excess > 8)
            return ::testing::AssertionFailure() << "over " << lftest::Str(background) << ": mean error " << e.mean
                                                 << ", excess " << e.excess;
    }
    return ::testing::AssertionSuccess();
}

// The smallest case of a mixed edge: a clear column beside a light grey field.
// Halved, the target column that is half of each must not become the dark entry
// that no pixel of the picture uses, after the PNG or the GIF coder alike.
TEST(Resample, HalfClearLightPixelsDoNotTurnIntoAnUnusedDarkEntry)
{
    const CLfImage picture = KeyedPicture(4, 4, kIconPalette, [](int x, int) { return uint8_t(x == 0 ? 0 : 1); });
    const std::unique_ptr<CLfImage> files[] = {ThroughFile<CLfImagePNG>(picture), ThroughFile<CLfImageGIF>(picture)};
    for (const auto& file : files) {
        for (const int mode : {0, 2, 3}) {
            CLfImage out;
            ASSERT_TRUE(file->Resample(2, 2, mode, &out));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    EXPECT_NE(lftest::Str(out.GetPixelColor(x, y)), lftest::Str(lftest::Rgb(46, 52, 54)))
                        << "type " << file->GetType() << " mode " << mode << " at " << x << "," << y;
            EXPECT_TRUE(LooksLikeTrueColourScaling(*file, out, mode, 60)) << "type " << file->GetType() << " mode " << mode;
        }
    }
}

struct HardEdgeCase {
    const char* picture;
    int nw, nh;
};
void PrintTo(const HardEdgeCase& c, std::ostream* os) { *os << c.picture << " to " << c.nw << "x" << c.nh; }

class ResampleHardEdgedPalette : public ::testing::TestWithParam<HardEdgeCase> {};

TEST_P(ResampleHardEdgedPalette, KeepsItsOpacityInEveryModeAndFile)
{
    const HardEdgeCase c = GetParam();
    const CLfImage picture = std::string(c.picture) == "light" ? LightOnClear(17, 16) : BlackOnClearBlack(17, 16);
    const std::unique_ptr<CLfImage> files[] = {ThroughFile<CLfImagePNG>(picture), ThroughFile<CLfImageGIF>(picture)};
    for (const auto& file : files)
        for (const int mode : {0, 1, 2, 3}) {
            CLfImage out;
            ASSERT_TRUE(file->Resample(c.nw, c.nh, mode, &out));
            // Two opacities only: where the reference is partly covered the result is
            // wholly in or out, which weighs on the mean (half of a small picture's
            // pixels are edges); the opacity and excess checks carry the fault.
            EXPECT_TRUE(LooksLikeTrueColourScaling(*file, out, mode, 45)) << "type " << file->GetType() << " mode " << mode;
        }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ResampleHardEdgedPalette,
                         ::testing::Values(HardEdgeCase{"light", 8, 8}, HardEdgeCase{"light", 6, 11},
                                           HardEdgeCase{"light", 30, 24}, HardEdgeCase{"black", 8, 8},
                                           HardEdgeCase{"black", 6, 11}, HardEdgeCase{"black", 30, 24}));

TEST(Resample, AutomaticModePicksBilinearUnlessBothSidesShrink)
{
    // Enlarging: bilinear between the two pixels, clamped at the right edge.
    CLfImage wide = GreyRows({{0, 200}});
    ASSERT_TRUE(wide.Resample(4, 1, 3));
    EXPECT_EQ(BlueRows(wide), (std::vector<std::vector<int>>{{0, 100, 200, 200}}));

    // Shrinking the width only: bilinear samples whole pixels, no averaging.
    CLfImage narrow = GreyRows({{10, 20, 30, 40}, {50, 60, 70, 80}});
    ASSERT_TRUE(narrow.Resample(2, 2, 3));
    EXPECT_EQ(BlueRows(narrow), (std::vector<std::vector<int>>{{10, 30}, {50, 70}}));
}

TEST(Resample, NearestPixel)
{
    CLfImage img = GreyRows({{1, 2, 3}, {4, 5, 6}});
    ASSERT_TRUE(img.Resample(2, 1, 1));
    EXPECT_EQ(BlueRows(img), (std::vector<std::vector<int>>{{1, 2}}));  // x 1.5 -> 1

    CLfImage pal(3, 1, 4);
    pal.SetPaletteColor(0, 0, 0, 0);
    pal.SetPaletteColor(7, 255, 0, 0);
    pal.SetPixelIndex(2, 0, 7);
    ASSERT_TRUE(pal.Resample(6, 1, 1));
    EXPECT_EQ(pal.GetBpp(), 4u);
    EXPECT_EQ(pal.GetPixelIndex(4, 0), 7);
    EXPECT_EQ(pal.GetPixelIndex(3, 0), 0);
}

TEST(Resample, BicubicKeepsUniformImagesAndItsKernelSumsToOne)
{
    // The four taps of a position t lie at distances t + 1, t, t - 1 and t - 2.
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f}) {
        const float sum = CLfImage::KernelBSpline(t + 1) + CLfImage::KernelBSpline(t) +
                          CLfImage::KernelBSpline(t - 1) + CLfImage::KernelBSpline(t - 2);
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << t;
    }
    EXPECT_NEAR(CLfImage::KernelBSpline(0), 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(CLfImage::KernelBSpline(1.5f), 1.0f / 48, 1e-6f);
    EXPECT_NEAR(CLfImage::KernelBSpline(-1.5f), 1.0f / 48, 1e-6f);
    // Zero, never negative, from a distance of 2 on.
    for (float t : {2.0f, 2.5f, 3.0f, 7.0f, -2.5f})
        EXPECT_EQ(CLfImage::KernelBSpline(t), 0.0f) << t;

    for (auto [nw, nh] : {std::pair{13, 9}, std::pair{3, 2}}) {
        CLfImage img(7, 5, 24);
        FillUniform(img, Bgr(10, 200, 77));
        ASSERT_TRUE(img.Resample(nw, nh, 2));
        EXPECT_TRUE(IsUniform(img, Bgr(10, 200, 77)));
    }
}

TEST(Resample, BicubicSmoothsAStep)
{
    CLfImage img = GreyRows({{0, 0, 0, 0, 255, 255, 255, 255}});
    ASSERT_TRUE(img.Resample(16, 1, 2));
    const auto row = BlueRows(img)[0];
    EXPECT_EQ(row.front(), 0);
    EXPECT_EQ(row.back(), 255);
    for (size_t i = 1; i < row.size(); ++i)
        EXPECT_GE(row[i], row[i - 1]) << i;  // non-negative weights: no ringing
    EXPECT_GT(row[8], 0);
    EXPECT_LT(row[8], 255);
}

TEST(Resample, BicubicRowsWiderThanItsColumnTable)
{
    // Past 65536 columns the column weights are made block by block: columns on
    // both sides of the block edge still weigh the right source pixels.
    const std::vector<int> source = {0, 0, 0, 0, 255, 255, 255, 255};
    CLfImage img = GreyRows({source});
    const int32_t nw = 140000;
    ASSERT_TRUE(img.Resample(nw, 1, 2));
    const auto row = BlueRows(img)[0];
    const float scale = float(source.size()) / float(nw);
    for (int64_t x : {0, 65535, 65536, 65537, 100000, 139999}) {
        const float fx = float(x) * scale - 0.5f;
        const int64_t ix = int64_t(std::floor(fx));
        double expected = 0;
        for (int n = -1; n <= 2; ++n) {
            const int64_t at = std::clamp<int64_t>(ix + n, 0, int64_t(source.size()) - 1);
            expected += CLfImage::KernelBSpline(fx - float(ix) - float(n)) * source[size_t(at)];
        }
        EXPECT_NEAR(row[size_t(x)], expected, 1.0) << x;
    }

    // A target row of two billion 1-bit pixels passes the size gate; the weights
    // must not need memory in proportion to it (stopped at once to stay quick).
    CLfImage bits(1, 1, 1);
    bits.info.escape = 1;
    ASSERT_TRUE(bits.Resample(2000000000, 1, 2));
    EXPECT_EQ(bits.GetWidth(), 2000000000);
}

TEST(Resample, AlphaFollowsByNearestPixelInEveryMode)
{
    for (int mode : {0, 1, 2, 3}) {
        CLfImage img(4, 4, 24);
        ASSERT_TRUE(img.AlphaCreate());
        for (int64_t y = 0; y < 4; ++y)
            for (int64_t x = 0; x < 4; ++x)
                img.AlphaSet(x, y, uint8_t(x + 10 * y));
        ASSERT_TRUE(img.Resample(2, 2, mode));
        ASSERT_NE(img.alpha, nullptr) << mode;
        EXPECT_EQ(img.AlphaGet(0, 0), 0) << mode;
        EXPECT_EQ(img.AlphaGet(1, 0), 2) << mode;
        EXPECT_EQ(img.AlphaGet(0, 1), 20) << mode;
        EXPECT_EQ(img.AlphaGet(1, 1), 22) << mode;
    }
}

TEST(Resample, DestinationLeavesTheSourceAndKeepsSettings)
{
    CLfImage img = GreyRows({{1, 2, 3, 4}, {5, 6, 7, 8}});
    img.SetXDPI(300);
    img.info.type = lfimg::kTypeBMP;
    CLfImage out;
    ASSERT_TRUE(img.Resample(8, 4, 3, &out));
    EXPECT_EQ(img.GetWidth(), 4);
    EXPECT_EQ(out.GetWidth(), 8);
    EXPECT_EQ(out.info.xDpi, 300);
    EXPECT_EQ(out.header.biXPelsPerMeter, 11811);
    EXPECT_EQ(out.GetType(), lfimg::kTypeBMP);
}

TEST(Resample, EscapeStopsEarlyButStillSucceeds)
{
    CLfImage img(64, 64, 24);
    FillUniform(img, Bgr(9, 9, 9));
    img.info.escape = 1;
    for (int mode : {1, 2, 3}) {
        CLfImage out;
        EXPECT_TRUE(img.Resample(16, 16, mode, &out)) << mode;
        EXPECT_EQ(out.GetWidth(), 16);
        // Stopped before the first row: the unwritten rows are blank.
        EXPECT_TRUE(lftest::SameColor(out.GetPixelColor(15, 15), Bgr(0, 0, 0))) << mode;
    }
}

}  // namespace
