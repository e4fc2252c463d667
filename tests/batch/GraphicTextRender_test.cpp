#include "graphictext/model/GraphicTextRender.h"

#include "FakeRasterizer.h"
#include "TextTestImages.h"
#include "image/CLfImage.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace texttest;

namespace {

const RGBQUAD kWhite = Rgb(255, 255, 255);

GraphicTextSettings Pixels(const std::string& text, int height)
{
    GraphicTextSettings s;
    s.text = text;
    s.unit = "Pixels";
    s.heightText = std::to_string(height);
    s.visibility = 100;
    return s;
}

TEST(GraphicTextRender, StartRowAndRowMapping)
{
    struct Case {
        BlendRule rule;
        size_t lines;
        int expected;
    } cases[] = {
        {BlendRule::Manager, 1, 899},  // 900 less 230 / 1000: 899.77
        {BlendRule::Editor, 1, 899},
        {BlendRule::Manager, 2, 879},  // 899.99998 less the font height
        {BlendRule::Editor, 2, 880},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FullSizeStartRow(1000, 90.0f, 230, 20.0, c.lines, c.rule), c.expected)
            << int(c.rule) << " " << c.lines;
    // Raster rows 0 to 19 of a line starting at row 899 land on rows 121 down to 102.
    EXPECT_EQ(FullSizeRow(1000, 0, 899, 20.0), 121);
    EXPECT_EQ(FullSizeRow(1000, 19, 899, 20.0), 102);
    EXPECT_EQ(FullSizeRow(1000, 0, 899, 20.5), 121);
}

TEST(GraphicTextRender, FullSizeBlendsTheBlockAtTheComputedRows)
{
    for (BlendRule rule : {BlendRule::Manager, BlendRule::Editor}) {
        CLfImage image = Plain(200, 1000, kWhite);
        GraphicTextSettings s = Pixels("A", 20);
        TextPosition position;  // 10 % from the left, 90 % down
        FakeRasterizer rasterizer;
        const TextStyle style = rule == BlendRule::Manager ? kManagerTextStyle : kEditorTextStyle;
        ASSERT_EQ(RenderFullSize(image, s, position, 230, rasterizer, style), RenderOutcome::Done);
        // Column 20 on, the glyph's 4 columns; rows 102 to 121 from the bottom.
        EXPECT_EQ(Changed(image, kWhite), Box(20, 23, 102, 121));
        EXPECT_TRUE(Same(image.GetPixelColor(20, 110), Rgb(0, 0, 0)));
        ASSERT_EQ(rasterizer.fonts.size(), 1u);
        EXPECT_EQ(rasterizer.fonts[0].height, 20);
        EXPECT_EQ(rasterizer.fonts[0].weight, style.weight);
        EXPECT_EQ(rasterizer.fonts[0].face, "Arial");
    }
}

TEST(GraphicTextRender, FullSizeLinesGoDownByFontHeightAndSpacing)
{
    CLfImage image = Plain(100, 400, kWhite);
    GraphicTextSettings s = Pixels("A\r\nB", 10);
    s.lineSpacingText = "5";
    TextPosition position;
    position.leftPercent = 50;
    position.bottomPercent = 50;
    FakeRasterizer rasterizer;
    ASSERT_EQ(RenderFullSize(image, s, position, 100, rasterizer, kEditorTextStyle), RenderOutcome::Done);
    // Start row 200 - 10 = 190; first line rows 400 - k - 190 + 10 = 220..211, the second
    // 15 rows lower: 205..196.
    auto expected = Box(50, 53, 196, 205);
    auto first = Box(50, 53, 211, 220);
    expected.insert(expected.end(), first.begin(), first.end());
    EXPECT_EQ(Changed(image, kWhite), expected);
}

TEST(GraphicTextRender, FullSizeCentresEachLineAndDropsWhatLiesOutside)
{
    CLfImage image = Plain(100, 100, kWhite);
    GraphicTextSettings s = Pixels("AB\r\nC", 10);
    s.centred = true;
    TextPosition position;
    position.bottomPercent = 50;
    FakeRasterizer rasterizer;
    ASSERT_EQ(RenderFullSize(image, s, position, 100, rasterizer, kEditorTextStyle), RenderOutcome::Done);
    // "AB" is 10 wide: columns 45..48 and 50..53; "C" is 5 wide: 47..50.
    const auto changed = Changed(image, kWhite);
    for (const auto& [x, y] : changed)
        EXPECT_TRUE((x >= 45 && x <= 53 && x != 49) || (x >= 47 && x <= 50)) << x << "," << y;
    EXPECT_EQ(changed.size(), size_t(8 * 10 + 4 * 10));

    // A centred line wider than the image starts left of it: nothing lands outside.
    CLfImage narrow = Plain(10, 40, kWhite);
    GraphicTextSettings wide = Pixels("ABCDEF", 10);
    wide.centred = true;
    ASSERT_EQ(RenderFullSize(narrow, wide, position, 40, rasterizer, kEditorTextStyle), RenderOutcome::Done);
    EXPECT_TRUE(Changed(narrow, kWhite).empty());
}

TEST(GraphicTextRender, FullSizeStopsOnRequestOrRefusal)
{
    CLfImage image = Plain(50, 50, kWhite);
    GraphicTextSettings s = Pixels("A\r\nB", 10);
    TextPosition position;
    FakeRasterizer rasterizer;
    std::atomic<bool> stop{true};
    EXPECT_EQ(RenderFullSize(image, s, position, 50, rasterizer, kEditorTextStyle, &stop), RenderOutcome::Stopped);
    EXPECT_TRUE(Changed(image, kWhite).empty());

    rasterizer.refuseAfter = 1;
    stop = false;
    EXPECT_EQ(RenderFullSize(image, s, position, 50, rasterizer, kEditorTextStyle, &stop), RenderOutcome::Stopped);
}

// Lines x block height passes 16 bits on a tall image; the range stays whole.
TEST(GraphicTextRender, ProgressRangeIsNotCutTo16Bits)
{
    CLfImage image = Plain(1, 20000, kWhite);
    GraphicTextSettings s = Pixels("a\r\nb\r\nc\r\nd", 0);
    s.unit = "Percent";
    s.heightText = "25";
    FakeRasterizer rasterizer(1);
    int range = -1;
    int last = 0;
    FullSizeProgress progress{[&](int r) { range = r; }, [&](int p) { last = p; }};
    ASSERT_EQ(RenderFullSize(image, s, TextPosition{}, 100, rasterizer, kManagerTextStyle, nullptr, progress),
              RenderOutcome::Done);
    EXPECT_EQ(range, 4 * (4 * 5000 + 3 * 5));
    EXPECT_EQ(last, 4);  // one column per line
}

TEST(GraphicTextRender, FreePreviewSetsTheDefaultPositionAndBlendsTheBlock)
{
    const CLfImage reduced = Plain(100, 80, kWhite);
    CLfImage working;
    GraphicTextSettings s = Pixels("AB\r\nC", 10);
    s.colour = RGB(0, 0, 0);
    TextPosition position;
    FakeRasterizer rasterizer;
    const PreviewRendering out = RenderFreePreview(reduced, working, s, position, rasterizer, kEditorTextStyle);
    ASSERT_TRUE(out.drawn);
    EXPECT_FLOAT_EQ(position.leftPercent, 10);
    EXPECT_FLOAT_EQ(position.bottomPercent, 90);
    EXPECT_EQ(out.blockWidth, 10);
    EXPECT_EQ(out.blockHeight, 25);
    // Where the full-size rendering puts it: start row 72 - 10 = 62, so "AB" on rows
    // 80 - k - 62 + 10 = 28..19 and "C" 15 rows lower, 13..4; the origin is the block's
    // bottom row.
    EXPECT_EQ(position.originX, 10);
    EXPECT_EQ(position.originY, 4);
    EXPECT_TRUE(Changed(reduced, kWhite).empty());
    auto expected = Box(10, 13, 4, 13);
    for (auto [x, y] : Box(10, 13, 19, 28))
        expected.push_back({x, y});
    for (auto [x, y] : Box(15, 18, 19, 28))
        expected.push_back({x, y});
    std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
    EXPECT_EQ(Changed(working, kWhite), expected);
    // The pane's overlay of the block at the origin covers the same points.
    EXPECT_TRUE(out.raster.IsText(0, 0));   // "A", the top row
    EXPECT_TRUE(out.raster.IsText(0, 24));  // "C", the bottom row
    EXPECT_FALSE(out.raster.IsText(0, 12));

    // Percentages set by a drag are kept.
    position.leftPercent = 50;
    position.bottomPercent = 100;
    RenderFreePreview(reduced, working, s, position, rasterizer, kEditorTextStyle);
    EXPECT_EQ(position.originX, 50);
    EXPECT_FLOAT_EQ(position.leftPercent, 50);
    EXPECT_EQ(Changed(working, kWhite).front(), std::make_pair(50, 0));
}

TEST(GraphicTextRender, FreePreviewOriginAtTheCornerCountsAsUnset)
{
    const CLfImage reduced = Plain(60, 40, kWhite);
    CLfImage working;
    GraphicTextSettings s = Pixels("A", 5);
    TextPosition position;
    position.originX = 0;
    position.originY = 0;
    position.leftPercent = 0;
    position.bottomPercent = 100;
    FakeRasterizer rasterizer;
    RenderFreePreview(reduced, working, s, position, rasterizer, kEditorTextStyle);
    EXPECT_FLOAT_EQ(position.leftPercent, 10);
    EXPECT_FLOAT_EQ(position.bottomPercent, 90);
    // Start row 36 - 40 / 40 = 35: the line on rows 40 - k - 35 + 5 = 10..6.
    EXPECT_EQ(position.originX, 6);
    EXPECT_EQ(position.originY, 6);
}

TEST(GraphicTextRender, CentredPreviewCentresEveryLine)
{
    const CLfImage reduced = Plain(100, 80, kWhite);
    CLfImage working;
    GraphicTextSettings s = Pixels("AB\r\nC", 10);
    TextPosition position;
    FakeRasterizer rasterizer;
    const PreviewRendering out = RenderCentredPreview(reduced, working, s, position, rasterizer, kEditorTextStyle);
    ASSERT_TRUE(out.drawn);
    EXPECT_FALSE(s.centred) << "the settings' own choice stays";
    // The last line's origin stays: (100 - 5) / 2.
    EXPECT_EQ(position.originX, 47);
    EXPECT_EQ(position.originY, 4);
    const auto changed = Changed(working, kWhite);
    EXPECT_EQ(changed.size(), size_t(8 * 10 + 4 * 10));
    for (const auto& [x, y] : changed) {
        if (y >= 19)
            EXPECT_TRUE(x >= 45 && x <= 53 && x != 49 && y <= 28) << x << "," << y;
        else
            EXPECT_TRUE(x >= 47 && x <= 50 && y >= 4 && y <= 13) << x << "," << y;
    }
    // The pane overlays the last line only.
    EXPECT_TRUE(out.raster.IsText(0, 15));
    EXPECT_FALSE(out.raster.IsText(0, 0));
}

// A picture whose every point has a colour of its own, so a blend shows wherever it lands.
CLfImage Gradient(int width, int height)
{
    CLfImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelColor(x, y, Rgb(x * 7 % 256, y * 5 % 256, (x ^ y) % 256));
    return image;
}

// The preview shows what the full-size rendering draws: on a picture that needs no
// reduction (280 x 200 fits the pane) the preview is the applied picture, point for
// point, for one line, several, a block far taller than the picture, centred lines and
// positions past the edges; and the pane's overlay at the origin lies on the text.
TEST(GraphicTextRender, PreviewIsThePictureTheFullSizeRenderingMakes)
{
    struct Case {
        const char* name;
        std::string text;
        const char* unit;
        const char* height;
        const char* charSpacing;
        const char* lineSpacing;
        float left, bottom;  // the default: 10, 90
        bool centred;
    } cases[] = {
        {"one line", "Text", "Percent", "10", "1", "5", 10, 90, false},
        {"two lines", "Text\r\nab", "Percent", "10", "1", "5", 10, 90, false},
        {"W and 79 line feeds", "W" + std::string(79, '\n'), "Percent", "10", "1", "5", 10, 90, false},
        {"a fractional font height", "Text\r\nab\r\nc", "Percent", "7", "1", "3", 10, 90, false},
        {"centred", "Watermark\r\nxy\r\nlast", "Pixels", "14", "2", "9", 10, 90, true},
        {"past the right and top edges", "Watermark\r\nxy\r\nlast", "Pixels", "14", "2", "9", 80, 5, false},
        {"past the bottom edge", "ABCDE\r\nF", "Pixels", "10", "1", "5", 0, 104, false},
        {"dialog limits", "abcd\r\nefgh\r\nijkl\r\nmnop\r\nqrst\r\nuvwx\r\nyzAB\r\nCDEF\r\nGHIJ\r\nKLMN", "Pixels",
         "99", "999", "999", 10, 90, false},
        {"dialog limits, centred", "abcd\r\nefgh\r\nijkl\r\nmnop\r\nqrst\r\nuvwx\r\nyzAB\r\nCDEF\r\nGHIJ\r\nKLMN",
         "Pixels", "99", "20", "999", 10, 90, true},
    };
    const CLfImage picture = Gradient(280, 200);
    for (const TextStyle& style : {kManagerTextStyle, kEditorTextStyle})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (style.rule == BlendRule::Manager ? ", manager" : ", editor"));
            GraphicTextSettings s;
            s.text = c.text;
            s.unit = c.unit;
            s.heightText = c.height;
            s.charSpacingText = c.charSpacing;
            s.lineSpacingText = c.lineSpacing;
            s.colour = RGB(250, 20, 120);
            s.visibility = 60;
            s.centred = c.centred;
            TextPosition position;
            position.originX = 1;  // set: the percentages stand
            position.leftPercent = c.left;
            position.bottomPercent = c.bottom;
            FakeRasterizer rasterizer;
            CLfImage working;
            const PreviewRendering out =
                c.centred ? RenderCentredPreview(picture, working, s, position, rasterizer, style)
                          : RenderFreePreview(picture, working, s, position, rasterizer, style);
            ASSERT_TRUE(out.drawn);

            CLfImage applied(picture);
            ASSERT_EQ(RenderFullSize(applied, s, position, picture.GetHeight(), rasterizer, style),
                      RenderOutcome::Done);
            size_t differing = 0;
            size_t blended = 0;
            for (int y = 0; y < picture.GetHeight(); ++y)
                for (int x = 0; x < picture.GetWidth(); ++x) {
                    differing += !Same(working.GetPixelColor(x, y), applied.GetPixelColor(x, y));
                    blended += !Same(applied.GetPixelColor(x, y), picture.GetPixelColor(x, y));
                }
            EXPECT_EQ(differing, 0u);
            EXPECT_GT(blended, 0u) << "some text lands on the picture";

            // Every overlay point that lands on the picture lies on a blended point, as
            // the pane places it: raster row r on row h - origin y - block height + r
            // from the top.
            size_t overlaid = 0;
            for (int r = 0; r < out.raster.StoredRows(); ++r)
                for (int x = 0; x < std::min(out.blockWidth, out.raster.Width()); ++x) {
                    const long long px = position.originX + x;
                    const long long top = static_cast<long long>(picture.GetHeight()) - position.originY - out.blockHeight + r;
                    if (!out.raster.IsText(x, r) || px < 0 || px >= picture.GetWidth() || top < 0 ||
                        top >= picture.GetHeight())
                        continue;
                    ++overlaid;
                    const int row = picture.GetHeight() - 1 - static_cast<int>(top);
                    EXPECT_FALSE(Same(applied.GetPixelColor(int(px), row), picture.GetPixelColor(int(px), row)))
                        << px << "," << top;
                }
            if (!c.centred) {
                EXPECT_GT(overlaid, 0u);
            }
        }
}

// A drag leaves the origin where the block's bottom-left corner was dropped; the
// percentages it gives make the full-size rendering put the block there, so the next
// preview shows it where it was left.
TEST(GraphicTextRender, PercentagesPutTheBlockWhereADragLeftIt)
{
    struct Case {
        const char* name;
        std::string text;
        const char* unit;
        const char* height;
    } cases[] = {
        {"one line", "Text", "Pixels", "12"},
        {"two lines", "Text\r\nab", "Pixels", "12"},
        {"three lines, a fractional font height", "a\r\nb\r\nc", "Percent", "7"},
        {"taller than the picture", "W" + std::string(79, '\n'), "Percent", "10"},
    };
    const CLfImage picture = Gradient(283, 197);
    for (const TextStyle& style : {kManagerTextStyle, kEditorTextStyle})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (style.rule == BlendRule::Manager ? ", manager" : ", editor"));
            GraphicTextSettings s = Pixels(c.text, 0);
            s.unit = c.unit;
            s.heightText = c.height;
            TextPosition position;
            FakeRasterizer rasterizer;
            CLfImage working;
            const PreviewRendering out = RenderFreePreview(picture, working, s, position, rasterizer, style);
            ASSERT_TRUE(out.drawn);
            for (int originY = -2; originY < picture.GetHeight(); ++originY)
                for (int originX : {1, 7, 133, 282}) {
                    TextPosition dropped = position;
                    dropped.originX = originX;
                    dropped.originY = originY;
                    dropped.TakePercentages(picture.GetWidth(), picture.GetHeight(), out.metrics, style.rule);
                    TextPosition placed = dropped;
                    placed.PlaceBlock(picture.GetWidth(), picture.GetHeight(), out.metrics, style.rule);
                    ASSERT_EQ(placed.originX, originX) << originY;
                    ASSERT_EQ(placed.originY, originY) << originX;
                }
            // The whole road once: dropped, previewed again, still there.
            position.originX = 40;
            position.originY = 30;
            position.TakePercentages(picture.GetWidth(), picture.GetHeight(), out.metrics, style.rule);
            RenderFreePreview(picture, working, s, position, rasterizer, style);
            EXPECT_EQ(position.originX, 40);
            EXPECT_EQ(position.originY, 30);
        }
    // With no lines the percentages are the plain shares of the origin.
    TextPosition position;
    position.originX = 25;
    position.originY = 20;
    position.TakePercentages(100, 80, BlockMetrics{}, BlendRule::Editor);
    EXPECT_FLOAT_EQ(position.leftPercent, 25);
    EXPECT_FLOAT_EQ(position.bottomPercent, 75);
}

TEST(TextRaster, PointsOutsideAreNeverText)
{
    TextRaster raster(4, 10, 3);
    raster.SetText(3, 2);
    raster.SetText(3, 5);   // below the stored rows: dropped
    raster.SetText(-1, 0);  // outside: dropped
    EXPECT_TRUE(raster.IsText(3, 2));
    EXPECT_FALSE(raster.IsText(3, 5));
    EXPECT_FALSE(raster.IsText(4, 2));
    EXPECT_FALSE(raster.IsText(-1, 0));
    EXPECT_FALSE(raster.IsText(0, -1));
}

TEST(TextRaster, ClipIndicesKeepsWhatLandsInside)
{
    struct Case {
        int count;
        long long start;
        int step;
        long long lo, hi;
        IndexSpan span;
    } cases[] = {
        {10, 0, 1, 0, 100, {0, 10}},          // all inside
        {10, -3, 1, 0, 100, {3, 10}},         // starts left of the picture
        {10, 95, 1, 0, 100, {0, 5}},          // runs past its right edge
        {10, 200, 1, 0, 100, {0, 0}},         // wholly outside
        {10, -50, 1, 0, 100, {0, 0}},
        {10, 4, 1, 1, 8, {0, 4}},             // strictly inside 0..8
        {10, 9, -1, 0, 100, {0, 10}},         // rows counted downwards
        {10, 120, -1, 0, 100, {21, 10}},      // all above: empty
        {10, 104, -1, 0, 100, {5, 10}},       // the top five above
        {10, 3, -1, 0, 100, {0, 4}},          // the last six below
        {1000000, 2000000000LL, 1, 0, 300, {0, 0}},
        {0, 0, 1, 0, 100, {0, 0}},
        {-5, 0, 1, 0, 100, {0, 0}},
    };
    for (const Case& c : cases) {
        const IndexSpan span = ClipIndices(c.count, c.start, c.step, c.lo, c.hi);
        // An empty span is any begin == end.
        const bool empty = c.span.begin >= c.span.end;
        EXPECT_EQ(span.begin >= span.end, empty) << c.count << " " << c.start << " " << c.step;
        if (!empty) {
            EXPECT_EQ(span.begin, c.span.begin) << c.count << " " << c.start << " " << c.step;
            EXPECT_EQ(span.end, c.span.end) << c.count << " " << c.start << " " << c.step;
        }
        // Every index kept lands inside, every one left out does not.
        for (int i = 0; i < std::min(c.count, 50); ++i) {
            const long long at = c.start + c.step * static_cast<long long>(i);
            EXPECT_EQ(i >= span.begin && i < span.end, at >= c.lo && at < c.hi) << i;
        }
    }
}

}  // namespace
