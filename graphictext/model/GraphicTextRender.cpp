#include "graphictext/model/GraphicTextRender.h"

#include "image/CLfImage.h"

#include <algorithm>
#include <climits>
#include <cmath>

void TextPosition::SetDefault(int width, int height)
{
    originX = width / 10;
    originY = height / 10;
    leftPercent = 10.0f;
    bottomPercent = 90.0f;
}

namespace {

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

TextFont FontOf(const GraphicTextSettings& settings, int fontHeight, const TextStyle& style)
{
    return TextFont{settings.fontFace, fontHeight, style.weight, settings.underline};
}

}  // namespace

int FullSizeStartRow(int imageHeight, float bottomPercent, int reducedHeight, double fontHeight, size_t lineCount,
                     BlendRule rule)
{
    long double base = 0;
    if (rule == BlendRule::Manager) {
        constexpr float kPercent = 0.01f;
        base = static_cast<long double>(imageHeight) * bottomPercent * kPercent;
    } else {
        const float product = static_cast<float>(imageHeight) * bottomPercent;
        base = static_cast<long double>(product) / 100;
    }
    if (lineCount == 1)
        base -= imageHeight > 0 ? static_cast<long double>(reducedHeight) / imageHeight : 0;
    else
        base -= fontHeight;
    return static_cast<int>(base);
}

namespace {

// One line as the full-size rendering drew it: its raster (the line at row offset 0),
// its width and its start column.
struct DrawnLine {
    const TextRaster& raster;
    size_t index;
    int width;
    int x0;
};

// The full-size rendering on image, whose height is the font's reference height;
// onLine sees every line once it is blended.
RenderOutcome RenderLines(CLfImage& image, GraphicTextSettings& settings, const TextPosition& position,
                          int reducedHeight, TextLineRasterizer& rasterizer, const TextStyle& style,
                          const std::atomic<bool>* stop, const FullSizeProgress& progress,
                          const std::function<void(const DrawnLine&)>& onLine)
{
    const int W = image.GetWidth();
    const int H = image.GetHeight();
    settings.CutLines();
    const double f = settings.FontHeight(H);
    const int fi = IntegerFontHeight(f);
    const int lineSpacing = settings.LineSpacing();
    const int lineCount = static_cast<int>(settings.lines.size());
    const int blockHeight = BlockHeight(lineCount, fi, lineSpacing);
    int y = FullSizeStartRow(H, position.bottomPercent, reducedHeight, f, settings.lines.size(), style.rule);
    // Lines x block height can pass 16 bits on a tall image: the range is kept whole.
    const long long range = static_cast<long long>(lineCount) * std::max(0, blockHeight);
    if (progress.start)
        progress.start(static_cast<int>(std::min<long long>(range, 0x7fffffff)));
    const TextFont font = FontOf(settings, fi, style);
    const int rows = std::min(blockHeight, H);
    int blockWidth = 0;
    int steps = 0;
    for (size_t i = 0; i < settings.lines.size(); ++i) {
        if (Stopped(stop))
            return RenderOutcome::Stopped;
        TextRaster raster(W, H, rows);
        const int width = rasterizer.DrawLine(raster, 0, settings.lines[i], font, settings.CharSpacing());
        if (width < 0 || Stopped(stop))
            return RenderOutcome::Stopped;
        blockWidth = std::max(blockWidth, width);
        const int x0 = settings.centred ? (W - width) / 2 : FullSizeStartColumn(W, position.leftPercent);
        const int columns = std::min(blockWidth, W);
        for (int x = 0; x < columns; ++x) {
            if (Stopped(stop))
                return RenderOutcome::Stopped;
            for (int k = 0; k < rows; ++k) {
                if (!raster.IsText(x, k))
                    continue;
                const long long px = static_cast<long long>(x0) + x;
                const long long py = FullSizeRow(H, k, y, f);
                if (px < 0 || py < 0 || px >= W || py >= H)
                    continue;
                image.SetPixelColor(px, py, BlendColor(settings.colour, image.GetPixelColor(px, py), settings.visibility,
                                                       style.rule));
            }
            if (progress.step)
                progress.step(++steps);
        }
        if (onLine)
            onLine(DrawnLine{raster, i, width, x0});
        y += lineSpacing + fi;
    }
    return RenderOutcome::Done;
}

// The block's origin row on an image of height H (rows from the bottom up to the block's
// bottom row) when the full-size rendering starts its first line at row y: raster row r
// of the block lands on row r + y - fi - 1 from the top.
int OriginRow(int H, int y, const BlockMetrics& block)
{
    const int fi = IntegerFontHeight(block.fontHeight);
    const long long row = static_cast<long long>(H) + 1 + fi -
                          BlockHeight(static_cast<int>(block.lines), fi, block.lineSpacing) - y;
    return static_cast<int>(std::clamp<long long>(row, INT_MIN, INT_MAX));
}

int PlacedOriginRow(int H, float bottomPercent, const BlockMetrics& block, BlendRule rule)
{
    return OriginRow(H, FullSizeStartRow(H, bottomPercent, H, block.fontHeight, block.lines, rule), block);
}

// Copies a line's raster into a block raster, its top at row y0.
void CopyLine(const TextRaster& line, int y0, TextRaster& block)
{
    const int rows = std::min(line.StoredRows(), block.StoredRows() - y0);
    for (int k = 0; k < rows; ++k)
        for (int x = 0; x < std::min(line.Width(), block.Width()); ++x)
            if (line.IsText(x, k))
                block.SetText(x, y0 + k);
}

PreviewRendering RenderPreview(const CLfImage& reduced, CLfImage& working, GraphicTextSettings& settings,
                               bool centred, TextPosition& position, TextLineRasterizer& rasterizer,
                               const TextStyle& style)
{
    // The rendering reads "Center" from the settings; the caller's choice stands for it.
    struct Centring {
        GraphicTextSettings& settings;
        bool was;
        ~Centring() { settings.centred = was; }
    } centring{settings, settings.centred};
    settings.centred = centred;
    PreviewRendering out;
    working.Copy(reduced);
    const int w = reduced.GetWidth();
    const int h = reduced.GetHeight();
    if (position.IsUnset())
        position.SetDefault(w, h);
    settings.CutLines();
    const double f = settings.FontHeight(h);
    const int fi = IntegerFontHeight(f);
    out.metrics = BlockMetrics{settings.lines.size(), f, settings.LineSpacing()};
    out.blockHeight = BlockHeight(static_cast<int>(settings.lines.size()), fi, settings.LineSpacing());
    // The pane overlays the whole block, or the last line alone when each is centred.
    out.raster = TextRaster(w, h, out.blockHeight);
    int originX = position.originX;
    const auto overlay = [&](const DrawnLine& line) {
        out.blockWidth = std::max(out.blockWidth, line.width);
        originX = line.x0;
        if (settings.centred)
            out.raster.Clear();
        CopyLine(line.raster, static_cast<int>(line.index) * (settings.LineSpacing() + fi), out.raster);
    };
    if (RenderLines(working, settings, position, h, rasterizer, style, nullptr, {}, overlay) != RenderOutcome::Done)
        return out;
    position.originX = originX;
    position.originY = PlacedOriginRow(h, position.bottomPercent, out.metrics, style.rule);
    out.drawn = true;
    return out;
}

}  // namespace

void TextPosition::PlaceBlock(int width, int height, const BlockMetrics& block, BlendRule rule)
{
    originX = FullSizeStartColumn(width, leftPercent);
    originY = PlacedOriginRow(height, bottomPercent, block, rule);
}

void TextPosition::TakePercentages(int width, int height, const BlockMetrics& block, BlendRule rule)
{
    if (width > 0) {
        leftPercent = static_cast<float>(originX * 100.0 / width);
        // Single precision can land a hair short of the column.
        for (int i = 0; i < 8 && FullSizeStartColumn(width, leftPercent) < originX; ++i)
            leftPercent = std::nextafter(leftPercent, 1e9f);
    }
    if (height <= 0)
        return;
    if (block.lines == 0) {
        bottomPercent = static_cast<float>(100.0 - originY * 100.0 / height);
        return;
    }
    // The start row that puts the block's bottom row on the origin, then the percentage
    // in the middle of the run that gives it (the start row is truncated toward zero).
    const int fi = IntegerFontHeight(block.fontHeight);
    const long long start = static_cast<long long>(height) + 1 + fi -
                            BlockHeight(static_cast<int>(block.lines), fi, block.lineSpacing) - originY;
    const double less = block.lines == 1 ? 1.0 : block.fontHeight;
    const double base = static_cast<double>(start) + less + (start >= 0 ? 0.5 : -0.5);
    bottomPercent = static_cast<float>(base * 100.0 / height);
    // Each program's own single-precision arithmetic decides: a quarter row more or less
    // where it lands elsewhere (a higher percentage starts lower).
    for (int i = 0; i < 4; ++i) {
        const int placed = PlacedOriginRow(height, bottomPercent, block, rule);
        if (placed == originY)
            break;
        bottomPercent += static_cast<float>((placed > originY ? 25.0 : -25.0) / height);
    }
}

PreviewRendering RenderFreePreview(const CLfImage& reduced, CLfImage& working, GraphicTextSettings& settings,
                                   TextPosition& position, TextLineRasterizer& rasterizer, const TextStyle& style)
{
    return RenderPreview(reduced, working, settings, false, position, rasterizer, style);
}

PreviewRendering RenderCentredPreview(const CLfImage& reduced, CLfImage& working, GraphicTextSettings& settings,
                                      TextPosition& position, TextLineRasterizer& rasterizer, const TextStyle& style)
{
    return RenderPreview(reduced, working, settings, true, position, rasterizer, style);
}

RenderOutcome RenderFullSize(CLfImage& image, GraphicTextSettings& settings, const TextPosition& position,
                             int reducedHeight, TextLineRasterizer& rasterizer, const TextStyle& style,
                             const std::atomic<bool>* stop, const FullSizeProgress& progress)
{
    return RenderLines(image, settings, position, reducedHeight, rasterizer, style, stop, progress, {});
}
