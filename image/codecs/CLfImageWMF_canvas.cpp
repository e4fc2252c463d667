#include "image/codecs/CLfImageWMF_priv.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace lfwmf {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Coordinates far outside the picture are pulled in: cairo's fixed-point
// coordinates end near eight million.
constexpr double kFar = 1e6;
// Glyphs larger than this (pixels) are not drawn: their rendering alone would
// take more memory than any picture here.
constexpr double kLargestGlyph = 16000;
// Segments stroked at a time: the time cairo takes for one path grows with the
// square of its self-crossings, so long paths are stroked in pieces (the joins
// inside a piece stay exact).
constexpr int kPieceSegments = 200;
// Work charged, in pixels of painting that take the same time (measured): a
// stroke or fill call, a segment (or a dash) of a path, and a row that a line
// crosses when filled, smoothed or not.
constexpr double kCallWork = 200;
constexpr double kSegmentWork = 100;
constexpr double kRowWork = 10;
constexpr double kSmoothRowWork = 40;
// A raster operation's pixel, and each layer it is drawn in besides: the source or the
// mask resampled, the brush's tile read, and each source pixel a smoothed source shrinks.
constexpr uint64_t kRasterWork = 3;
constexpr uint64_t kSourceLayerWork = 1;
constexpr uint64_t kTileLayerWork = 1;
constexpr uint64_t kSmoothReadWork = 1;
// A picture's pixel laid through its alpha smoothed, beyond laying it unsmoothed.
constexpr uint64_t kSmoothPixelWork = 2;
// A pixel of a shaded triangle's box: its colour worked out, then painted.
constexpr uint64_t kShadeWork = 2;
// The pixels of one band of a raster operation's layers.
constexpr uint64_t kBandPixels = uint64_t(1) << 16;
// A pixel of a path drawn in another binary raster operation than copy: drawn into a
// group, copied out of it, and met by the operation (kRasterWork).
constexpr uint64_t kGroupWork = 2;
// A clip: each rectangle of a region made from a path, and of the clip each time it is
// put in force; a clip of more rectangles than kMaxClipRects (a path crossing itself
// thousands of times over a large picture) spends the whole budget, since its memory
// grows with them.
constexpr uint64_t kClipRunWork = 50;
constexpr uint64_t kClipRectWork = 100;
constexpr uint64_t kMaxClipRects = uint64_t(1) << 20;
// A flood fill: reading each pixel of the picture, each run of pixels it finds, and
// each pixel of its box made into a mask and painted. Runs are charged in groups.
constexpr double kFloodPixelWork = 0.5;
constexpr uint64_t kFloodRunWork = 4;
constexpr double kFloodMaskWork = 0.5;
constexpr uint64_t kFloodRunsCharged = 4096;
// A font match, and the most matches for characters a face lacks one picture makes.
constexpr uint64_t kMatchWork = 100000;
constexpr uint32_t kMaxFallbacks = 64;
// Building the shaping face and font for a right-to-left run.
constexpr uint64_t kShapeWork = 30000;
// Strokes: one-pixel pens and long paths are drawn unsmoothed (as the metafiles'
// own system draws them all), shorter paths of wider pens smoothed at several
// times the cost per segment, per pixel of the pen's track and per crossing of the
// path with itself.
// Each dash is a shape of its own: besides the track it costs a dash, the pixels it
// covers (its ends included, as many a pixel as the track's smoothed) and the pixels
// of the outline of its ends: a round end's arc several times a flat end's edge.
// Round ends that meet their neighbours' cost more in long paths (the pieces
// unsmoothed), as each pair's outlines cross, up to `overlap` for an arc of
// kArcPixels. Weighed against the solid twin's time (BM_CanvasDashCost): a dotted
// 3-pixel pen takes 2 to 10 times its solid line's time, a 40-pixel pen dashed 30/20
// 2 to 8 times.
struct StrokeWork {
    double call, segment, pixel, crossing;
    double dash, dashPixel, roundEnd, straightEnd, overlap;
};
constexpr StrokeWork kThinWork{100, 100, 1.0 / 3, 25, 100, 1, 0, 0, 0};
constexpr StrokeWork kRoughWork{100, 100, 0.5, 25, 100, 1, 10, 2, 2500};
constexpr StrokeWork kSmoothWork{200, 300, 3, 20, 100, 3, 40, 15, 0};
constexpr double kArcPixels = 40;
// Dash patterns whose dashes and gaps average less than a pixel are stretched until
// they average one (two pixels at least): finer ones show as little more than a grey
// line, and each dash costs more than a segment. Whole-pixel patterns keep their
// lengths at any pen width.
constexpr double kMinDashPeriod = 2;
// A wide pen's pattern of a pixel or less is drawn as the grey line it shows, in one
// stroke; one-pixel pens and other raster operations than copy keep whole pixels.
constexpr double kGreyPeriod = 1;
// One-pixel pens' dashes this close to whole pixels (a share of their length) are
// whole pixels: what the picture frame's rounding leaves of a whole-pixel pattern.
constexpr double kWholeDash = 0.01;

double Tame(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -kFar, kFar);
}
PointD Tame(PointD p)
{
    return {Tame(p.x), Tame(p.y)};
}

void SetColour(cairo_t* cr, RGBQUAD c)
{
    cairo_set_source_rgb(cr, c.rgbRed / 255.0, c.rgbGreen / 255.0, c.rgbBlue / 255.0);
}

uint32_t Pack(RGBQUAD c)
{
    return (uint32_t(c.rgbRed) << 16) | (uint32_t(c.rgbGreen) << 8) | c.rgbBlue;
}

// A ternary raster operation, bit by bit: bit i of the code is the result for
// pattern bit i & 4, source bit i & 2, destination bit i & 1. Whole pixels go through
// at once, each bit on its own.
inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    switch (code) {
    case 0x00: return 0;
    case 0xFF: return ~uint32_t(0);
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0x33: return ~s;
    default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (code & (1 << i))
            r |= (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
    return r;
}
bool UsesPattern(uint8_t code)
{
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}
bool UsesSource(uint8_t code)
{
    return ((code >> 2) & 0x33) != (code & 0x33);
}

using Owned = std::unique_ptr<cairo_t, CairoFree>;
using OwnedSurface = std::unique_ptr<cairo_surface_t, CairoFree>;
using OwnedPattern = std::unique_ptr<cairo_pattern_t, CairoFree>;

void AddRegion(cairo_t* cr, const cairo_region_t* region)
{
    const int n = cairo_region_num_rectangles(region);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
}

// Calls run(x, y, length) for each run of pixels at or above threshold of an 8-bit
// mask, row by row.
template <class Run>
void ForEachRun(cairo_surface_t* mask, uint8_t threshold, Run run)
{
    cairo_surface_flush(mask);
    const uint8_t* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    const int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
    for (int y = 0; data && y < h; ++y) {
        const uint8_t* row = data + size_t(y) * size_t(stride);
        for (int x = 0; x < w;) {
            if (row[x] < threshold) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && row[x] >= threshold) ++x;
            run(start, y, x - start);
        }
    }
}

// How many runs of pixels at or above threshold an 8-bit mask holds.
uint64_t CountRuns(cairo_surface_t* mask, uint8_t threshold)
{
    uint64_t runs = 0;
    ForEachRun(mask, threshold, [&runs](int, int, int) { ++runs; });
    return runs;
}

// The pixels of an 8-bit mask at or above threshold, as rectangles placed at (left, top).
Region RunsOf(cairo_surface_t* mask, int left, int top, uint8_t threshold)
{
    std::vector<cairo_rectangle_int_t> runs;
    ForEachRun(mask, threshold,
               [&](int x, int y, int length) { runs.push_back({left + x, top + y, length, 1}); });
    return Region(cairo_region_create_rectangles(runs.data(), int(runs.size())));
}

// A brush tile repeated from origin on.
cairo_pattern_t* Tiled(cairo_pattern_t* p, PointD origin)
{
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    Affine shift;
    cairo_matrix_init_translate(&shift, -Tame(origin.x), -Tame(origin.y));
    cairo_pattern_set_matrix(p, &shift);
    return p;
}

// A tiled brush's pixels, read where each picture pixel falls: the pixel of the tile
// whose centre the brush's origin puts there, as the renderer's nearest filter takes it
// (a centre on an edge takes the pixel before it).
struct TileReader {
    OwnedPattern pattern;  // holds the tile
    const uint8_t* data = nullptr;
    int w = 0, h = 0, stride = 0;
    bool alpha = false;  // transparent pixels (a hatch's gaps) leave the picture as it is
    PointD origin;

    // pattern: a brush's pattern, owned from here on; no tile for one of a colour.
    TileReader(cairo_pattern_t* brushPattern, PointD brushOrigin) : pattern(brushPattern), origin(brushOrigin)
    {
        cairo_surface_t* tile = nullptr;
        if (!pattern || cairo_pattern_get_surface(pattern.get(), &tile) != CAIRO_STATUS_SUCCESS || !tile)
            return;
        cairo_surface_flush(tile);
        w = cairo_image_surface_get_width(tile);
        h = cairo_image_surface_get_height(tile);
        stride = cairo_image_surface_get_stride(tile);
        alpha = cairo_image_surface_get_format(tile) == CAIRO_FORMAT_ARGB32;
        data = w > 0 && h > 0 ? cairo_image_surface_get_data(tile) : nullptr;
    }
    static int Start(int at, double origin, int size)
    {
        const double v = std::ceil(at + 0.5 - Tame(origin)) - 1;
        return int(v - std::floor(v / size) * size);
    }
    const uint32_t* Row(int y) const
    {
        return reinterpret_cast<const uint32_t*>(data + size_t(Start(y, origin.y, h)) * size_t(stride));
    }
    int Column(int x) const { return Start(x, origin.x, w); }
};

// Lays a brush (its colour, or its tile's pixels; a hatch's clear gaps lay nothing) over
// the picture's pixels of the box within the clip (null: none) for which set(x, y)
// holds, each becoming meet(its pixel, the brush's).
template <class Set, class Meet>
void LayBrush(cairo_surface_t* picture, cairo_rectangle_int_t box, const cairo_region_t* clip, const TileReader& tile,
              uint32_t colour, Set set, Meet meet)
{
    Region where(cairo_region_create_rectangle(&box));
    if (clip)
        cairo_region_intersect(where.get(), clip);
    cairo_surface_flush(picture);
    uint8_t* pixels = cairo_image_surface_get_data(picture);
    const size_t stride = size_t(cairo_image_surface_get_stride(picture));
    for (int i = 0; pixels && i < cairo_region_num_rectangles(where.get()); ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(where.get(), i, &r);
        for (int y = r.y; y < r.y + r.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride);
            const uint32_t* tileRow = tile.data ? tile.Row(y) : nullptr;
            int column = tile.data ? tile.Column(r.x) : 0;
            for (int x = r.x; x < r.x + r.width; ++x) {
                const uint32_t p = tileRow ? tileRow[column] : colour;
                if (tileRow && ++column == tile.w)
                    column = 0;
                if (set(x, y) && !(tile.alpha && (p >> 24) == 0))
                    row[x] = meet(row[x], p) & 0xFFFFFF;
            }
        }
    }
    cairo_surface_mark_dirty_rectangle(picture, box.x, box.y, box.width, box.height);
}

// The binary raster operation (1..16) as a ternary code that ignores the source.
uint8_t Rop2Code(int rop2)
{
    const int table = std::clamp(rop2, 1, 16) - 1;  // bit (pen * 2 + destination) is the result
    uint8_t code = 0;
    for (int i = 0; i < 8; ++i)
        if (table & (1 << (((i >> 2) & 1) * 2 + (i & 1))))
            code |= uint8_t(1 << i);
    return code;
}

bool PlainCopy(int rop2)
{
    return rop2 == kRop2Copy || rop2 < 1 || rop2 > 16;
}

}  // namespace

Affine Identity()
{
    Affine m;
    cairo_matrix_init_identity(&m);
    return m;
}

Affine Then(const Affine& first, const Affine& second)
{
    Affine m;
    cairo_matrix_multiply(&m, &first, &second);
    return m;
}

PointD Apply(const Affine& m, PointD p)
{
    double x = p.x, y = p.y;
    cairo_matrix_transform_point(&m, &x, &y);
    return {x, y};
}

bool Usable(const Affine& m)
{
    for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
        if (!std::isfinite(v) || std::fabs(v) > 1e12)
            return false;
    const double det = m.xx * m.yy - m.xy * m.yx;
    return std::isfinite(det) && std::fabs(det) > 1e-18;
}

Region CopyRegion(const cairo_region_t* r)
{
    return Region(r ? cairo_region_copy(r) : nullptr);
}

std::string Utf8(const std::u32string& text)
{
    std::string utf8;
    for (char32_t c : text) {
        if (c < 0x20 && c != '\t')
            c = ' ';
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            utf8 += char(c);
        } else if (c < 0x800) {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += char(0xE0 | (c >> 12));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        } else {
            utf8 += char(0xF0 | (c >> 18));
            utf8 += char(0x80 | ((c >> 12) & 0x3F));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

Surface SurfaceOf(const CLfImage& picture)
{
    if (!picture.IsValid())
        return nullptr;
    const int w = int(picture.GetWidth()), h = int(picture.GetHeight());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    Surface out(s, [](cairo_surface_t* p) { cairo_surface_destroy(p); });
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) row[x] = Pack(picture.GetPixelColor(x, h - 1 - y));
    }
    cairo_surface_mark_dirty(s);
    return out;
}

Canvas::Canvas(uint32_t width, uint32_t height, RGBQUAD background, uint64_t workBudget,
               std::function<bool()> cancelled)
    : m_width(width), m_height(height), m_budget(workBudget), m_isCancelled(std::move(cancelled)),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(width), int(height)))
{
    if (cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::bad_alloc();
    m_cr.reset(cairo_create(m_surface.get()));
    if (cairo_status(m_cr.get()) != CAIRO_STATUS_SUCCESS)
        throw std::bad_alloc();
    SetColour(m_cr.get(), background);
    cairo_paint(m_cr.get());
}

bool Canvas::Spend(uint64_t work)
{
    m_drawn = work > UINT64_MAX - m_drawn ? UINT64_MAX : m_drawn + work;
    return Take(work);
}

bool Canvas::Take(uint64_t work)
{
    if (m_budget <= work) {
        m_budget = 0;
        return false;
    }
    m_budget -= work;
    return true;
}

void Canvas::CheckCancel()
{
    if (!m_cancelled && m_isCancelled && m_isCancelled()) {
        m_cancelled = true;
        m_budget = 0;
    }
}

void Canvas::AddLength(PointD to)
{
    if (HasPoint()) {
        m_pathLength += std::hypot(to.x - m_last.x, to.y - m_last.y);
        ++m_pathSegments;
        const double top = std::max(std::min(to.y, m_last.y), 0.0);
        const double bottom = std::min(std::max(to.y, m_last.y), double(m_height));
        if (bottom >= top)
            m_pathRows += bottom - top + 1;
    }
    m_last = to;
}

void Canvas::MoveTo(PointD p)
{
    p = Tame(p);
    if ((++m_steps & 0xFFF) == 0)
        CheckCancel();
    if (!Spend(1))
        return;
    m_last = p;
    cairo_move_to(m_cr.get(), p.x, p.y);
}

void Canvas::LineTo(PointD p)
{
    p = Tame(p);
    if ((++m_steps & 0xFFF) == 0)
        CheckCancel();
    if (!Spend(1))
        return;
    AddLength(p);
    cairo_line_to(m_cr.get(), p.x, p.y);
}

void Canvas::CurveTo(PointD a, PointD b, PointD c)
{
    a = Tame(a);
    b = Tame(b);
    c = Tame(c);
    if (!Spend(8))
        return;
    if (!HasPoint())
        MoveTo(a);
    AddLength(a);
    AddLength(b);
    AddLength(c);
    cairo_curve_to(m_cr.get(), a.x, a.y, b.x, b.y, c.x, c.y);
}

void Canvas::ClosePath()
{
    cairo_close_path(m_cr.get());
}

void Canvas::NewPath()
{
    cairo_new_path(m_cr.get());
    m_pathLength = 0;
    m_pathSegments = 0;
    m_pathRows = 0;
}

bool Canvas::HasPoint() const
{
    return cairo_has_current_point(m_cr.get());
}

PointD Canvas::CurrentPoint() const
{
    PointD p;
    cairo_get_current_point(m_cr.get(), &p.x, &p.y);
    return p;
}

// The scan conversion walks each line through the rows it crosses; the painting
// touches the box.
bool Canvas::SpendOnFill(double area, bool smooth)
{
    return Spend(uint64_t(kCallWork + area + double(m_pathSegments) * kSegmentWork +
                          m_pathRows * (smooth ? kSmoothRowWork : kRowWork)));
}

bool Canvas::PathBox(double widen, double& area) const
{
    double x0, y0, x1, y1;
    cairo_path_extents(m_cr.get(), &x0, &y0, &x1, &y1);
    x0 = std::max(0.0, x0 - widen);
    y0 = std::max(0.0, y0 - widen);
    x1 = std::min(double(m_width), x1 + widen);
    y1 = std::min(double(m_height), y1 + widen);
    if (x1 <= x0 || y1 <= y0)
        return false;
    area = (x1 - x0 + 1) * (y1 - y0 + 1);
    return true;
}

void Canvas::SetClip(const cairo_region_t* region)
{
    m_clip = CopyRegion(region);
    m_clipDirty = true;
}

void Canvas::ApplyClip()
{
    if (!m_clipDirty)
        return;
    cairo_t* cr = m_cr.get();
    std::unique_ptr<cairo_path_t, CairoFree> path(cairo_copy_path(cr));
    cairo_new_path(cr);
    cairo_reset_clip(cr);
    const uint64_t rects = m_clip ? uint64_t(cairo_region_num_rectangles(m_clip.get())) : 0;
    if (m_clip && (rects > kMaxClipRects || !Spend(rects * kClipRectWork))) {
        // Too costly to put in force: the drawing ends here, and nothing more passes.
        m_budget = 0;
        cairo_rectangle(cr, 0, 0, 0, 0);
        cairo_clip(cr);
    } else if (m_clip) {
        AddRegion(cr, m_clip.get());
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
    }
    if (path && path->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(cr, path.get());
    m_clipDirty = false;
}

cairo_pattern_t* Canvas::BrushPattern(const Brush& brush, RGBQUAD text, RGBQUAD back, bool opaque)
{
    if (brush.style == Brush::Hatched) {
        cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        cairo_surface_flush(tile);
        uint8_t* data = cairo_image_surface_get_data(tile);
        const int stride = cairo_image_surface_get_stride(tile);
        const uint32_t line = 0xFF000000u | Pack(brush.colour);
        const uint32_t gap = opaque ? 0xFF000000u | Pack(back) : 0;
        for (int y = 0; y < 8 && data; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
            for (int x = 0; x < 8; ++x) {
                bool on = false;
                switch (brush.hatch) {
                case 0: on = y == 0; break;                        // horizontal
                case 1: on = x == 0; break;                        // vertical
                case 2: on = x == y; break;                        // downward diagonal
                case 3: on = x + y == 7; break;                    // upward diagonal
                case 4: on = x == 0 || y == 0; break;              // cross
                default: on = x == y || x + y == 7; break;         // diagonal cross
                }
                row[x] = on ? line : gap;
            }
        }
        cairo_surface_mark_dirty(tile);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
        cairo_surface_destroy(tile);
        return Tiled(p, m_brushOrigin);
    }
    if ((brush.style == Brush::Pattern || brush.style == Brush::MonoPattern) && brush.pattern) {
        cairo_surface_t* source = brush.pattern.get();
        OwnedSurface mono;
        if (brush.style == Brush::MonoPattern) {
            // Black bits take the text colour, white ones the background colour.
            const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
            mono.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
            cairo_surface_flush(mono.get());
            cairo_surface_flush(source);
            const uint8_t* in = cairo_image_surface_get_data(source);
            uint8_t* out = cairo_image_surface_get_data(mono.get());
            for (int y = 0; y < h && in && out; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint32_t v = reinterpret_cast<const uint32_t*>(
                        in + size_t(y) * size_t(cairo_image_surface_get_stride(source)))[x];
                    reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(cairo_image_surface_get_stride(mono.get())))[x] =
                        (v & 0xFFFFFF) ? Pack(back) : Pack(text);
                }
            cairo_surface_mark_dirty(mono.get());
            source = mono.get();
        }
        return Tiled(cairo_pattern_create_for_surface(source), m_brushOrigin);
    }
    return cairo_pattern_create_rgb(brush.colour.rgbRed / 255.0, brush.colour.rgbGreen / 255.0,
                                    brush.colour.rgbBlue / 255.0);
}

void Canvas::Fill(const Brush& brush, bool winding, RGBQUAD text, RGBQUAD back, bool opaque, int rop2)
{
    double area = 0;
    if (brush.style == Brush::Hollow || !WithinBudget() || !PathBox(0, area))
        return;
    const bool smooth = m_pathSegments <= uint64_t(kPieceSegments);
    if (!SpendOnFill(area, smooth))
        return;
    ApplyClip();
    cairo_t* cr = m_cr.get();
    OwnedPattern pattern(BrushPattern(brush, text, back, opaque));
    cairo_set_source(cr, pattern.get());
    if (smooth) {
        cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        PaintPath(false, rop2);
        return;
    }
    // Long paths are filled unsmoothed by a scan of our own: the renderer's time grows
    // with the square of the lines a row crosses, ours with the rows the lines cross.
    int left, top, right, bottom;
    if (!PixelBox(left, top, right, bottom))
        return;
    if (auto mask = ScanMask(winding, left, top, right - left, bottom - top))
        PaintMask(mask.get(), left, top, rop2, brush, text, back, opaque);
}

bool Canvas::PixelBox(int& left, int& top, int& right, int& bottom) const
{
    double x0, y0, x1, y1;
    cairo_path_extents(m_cr.get(), &x0, &y0, &x1, &y1);
    left = int(std::clamp(std::floor(x0), 0.0, double(m_width)));
    top = int(std::clamp(std::floor(y0), 0.0, double(m_height)));
    right = int(std::clamp(std::ceil(x1), 0.0, double(m_width)));
    bottom = int(std::clamp(std::ceil(y1), 0.0, double(m_height)));
    return right > left && bottom > top;
}

std::unique_ptr<cairo_surface_t, CairoFree> Canvas::ScanMask(bool winding, int left, int top, int w, int h)
{
    OwnedSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    std::unique_ptr<cairo_path_t, CairoFree> path(cairo_copy_path_flat(m_cr.get()));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS || !path || path->status != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_surface_flush(mask.get());
    uint8_t* out = cairo_image_surface_get_data(mask.get());
    const size_t stride = size_t(cairo_image_surface_get_stride(mask.get()));
    if (!out)
        return nullptr;
    // A group of rows at a time (a few megabytes of sums): each line of the path, upwards
    // or downwards, adds its direction where it crosses the centre line of each of the
    // group's rows (its top end in, its bottom end out, so that lines meeting at a
    // point count once), and the running sum along a row is the winding number of each
    // pixel's centre (odd or even as the crossings are).
    const int bottom = top + h;
    const int groupRows = std::clamp((1 << 20) / (w + 1), 1, h);
    std::vector<int32_t> sums(size_t(groupRows) * size_t(w + 1), 0);
    const double shift = 0.5 - left;
    for (int rowTop = top; rowTop < bottom && !m_cancelled; rowTop += groupRows) {
        const int rowEnd = std::min(rowTop + groupRows, bottom);
        const auto add = [&](PointD a, PointD b) {
            if (a.y == b.y)
                return;
            int dir = 1;
            if (a.y > b.y) {
                std::swap(a, b);
                dir = -1;
            }
            const int first = std::max(rowTop, int(std::ceil(a.y - 0.5)));
            const int last = std::min(rowEnd, int(std::ceil(b.y - 0.5)));
            if (first >= last)
                return;
            // The first pixel whose centre lies right of the crossing (those left of
            // the box count at its left edge, those right of it not at all).
            const double dxdy = (b.x - a.x) / (b.y - a.y);
            const double x = a.x + (first + 0.5 - a.y) * dxdy + shift;
            int32_t* row = sums.data() + size_t(first - rowTop) * size_t(w + 1);
            for (int r = first; r < last; ++r, row += w + 1)
                row[int(std::clamp(x + (r - first) * dxdy, 0.0, double(w)))] += dir;
        };
        PointD start, at;
        bool open = false;
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t& d = path->data[i];
            if (d.header.type == CAIRO_PATH_CLOSE_PATH) {
                add(at, start);
                at = start;
                continue;
            }
            const PointD p{path->data[i + 1].point.x, path->data[i + 1].point.y};
            if (d.header.type == CAIRO_PATH_MOVE_TO) {
                if (open)
                    add(at, start);  // a fill closes every figure
                start = at = p;
                open = true;
            } else {
                add(at, p);
                at = p;
            }
        }
        if (open)
            add(at, start);
        for (int r = rowTop; r < rowEnd; ++r) {
            int32_t* row = sums.data() + size_t(r - rowTop) * size_t(w + 1);
            uint8_t* line = out + size_t(r - top) * stride;
            int32_t n = 0;
            for (int x = 0; x < w; ++x) {
                n += row[x];
                row[x] = 0;
                line[x] = (winding ? n != 0 : (n & 1) != 0) ? 255 : 0;
            }
            row[w] = 0;
        }
        CheckCancel();
    }
    cairo_surface_mark_dirty(mask.get());
    return mask;
}

void Canvas::PaintMask(cairo_surface_t* mask, int left, int top, int rop2, const Brush& brush, RGBQUAD text,
                       RGBQUAD back, bool opaque)
{
    cairo_t* cr = m_cr.get();
    if (PlainCopy(rop2)) {
        cairo_mask_surface(cr, mask, left, top);
        return;
    }
    // Other operations meet the picture's pixels where the mask is set, within the clip:
    // with the brush's colour or its tile's pixels (a hatch's clear gaps leave them).
    const int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
    const TileReader tile(brush.style != Brush::Solid ? BrushPattern(brush, text, back, opaque) : nullptr,
                          m_brushOrigin);
    if (!Spend(uint64_t(w) * uint64_t(h) * (kRasterWork + (tile.data ? kTileLayerWork : 0))))
        return;
    const std::vector<uint8_t>& table = Rop2Table(rop2);
    cairo_surface_flush(mask);
    const uint8_t* in = cairo_image_surface_get_data(mask);
    const size_t inStride = size_t(cairo_image_surface_get_stride(mask));
    if (!in)
        return;
    LayBrush(
        m_surface.get(), {left, top, w, h}, m_clip.get(), tile, Pack(brush.colour),
        [&](int x, int y) { return in[size_t(y - top) * inStride + size_t(x - left)] >= 128; },
        [&](uint32_t d, uint32_t p) {
            uint32_t result = 0;
            for (int k = 0; k < 24; k += 8) result |= uint32_t(table[((p >> k) & 0xFF) << 8 | ((d >> k) & 0xFF)]) << k;
            return result;
        });
}

void Canvas::FillPattern(cairo_pattern_t* pattern)
{
    double area = 0;
    if (!PathBox(0, area) || !Spend(uint64_t(kCallWork + area)))
        return;
    ApplyClip();
    cairo_t* cr = m_cr.get();
    cairo_save(cr);
    cairo_set_source(cr, pattern);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);  // whole pixels, as the edges of a gradient meet
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill_preserve(cr);
    cairo_restore(cr);
}

void Canvas::ShadedTriangle(const PointD (&corners)[3], const double (&colours)[3][3])
{
    NewPath();
    MoveTo(corners[0]);
    LineTo(corners[1]);
    LineTo(corners[2]);
    ClosePath();
    const PointD a = Tame(corners[0]), b = Tame(corners[1]), c = Tame(corners[2]);
    const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    double x0, y0, x1, y1;
    cairo_path_extents(m_cr.get(), &x0, &y0, &x1, &y1);
    const int left = int(std::clamp(std::floor(x0), 0.0, double(m_width)));
    const int top = int(std::clamp(std::floor(y0), 0.0, double(m_height)));
    const int right = int(std::clamp(std::ceil(x1), 0.0, double(m_width)));
    const int bottom = int(std::clamp(std::ceil(y1), 0.0, double(m_height)));
    // Each pixel of the box is shaded (its three channels worked out) and painted.
    if (!(std::fabs(det) >= 1e-9) || right <= left || bottom <= top ||
        !Spend(uint64_t(right - left) * uint64_t(bottom - top) * kShadeWork)) {
        NewPath();
        return;
    }
    // Each channel is linear in x and y: v = base + gx x + gy y (in 0..255).
    double base[3], gx[3], gy[3];
    for (int k = 0; k < 3; ++k) {
        const double ca = colours[0][k] * 255, cb = colours[1][k] * 255, cc = colours[2][k] * 255;
        gx[k] = ((cb - ca) * (c.y - a.y) - (cc - ca) * (b.y - a.y)) / det;
        gy[k] = ((cc - ca) * (b.x - a.x) - (cb - ca) * (c.x - a.x)) / det;
        base[k] = ca - gx[k] * a.x - gy[k] * a.y;
        if (!std::isfinite(base[k]) || !std::isfinite(gx[k]) || !std::isfinite(gy[k]))
            base[k] = ca, gx[k] = gy[k] = 0;  // a sliver: its first corner's colour
    }
    const PointD edges[3][2] = {{a, b}, {b, c}, {c, a}};
    ApplyClip();
    cairo_t* cr = m_cr.get();
    std::unique_ptr<cairo_path_t, CairoFree> path(cairo_copy_path(cr));
    // The colours of a band of rows at a time, pixel by pixel, in a buffer reused from
    // band to band, then the triangle filled from them within the band.
    const int bandRows = std::clamp(int(kBandPixels / uint64_t(right - left)), 1, bottom - top);
    OwnedSurface shade(cairo_image_surface_create(CAIRO_FORMAT_RGB24, right - left, bandRows));
    uint8_t* data = cairo_image_surface_get_data(shade.get());
    const size_t stride = size_t(cairo_image_surface_get_stride(shade.get()));
    for (int bandTop = top; data && path && path->status == CAIRO_STATUS_SUCCESS && bandTop < bottom;
         bandTop += bandRows) {
        const int bandBottom = std::min(bandTop + bandRows, bottom);
        cairo_surface_flush(shade.get());
        for (int y = bandTop; y < bandBottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y - bandTop) * stride);
            // Only the row's span inside the triangle (its pixel centres), a pixel wider.
            const double centre = y + 0.5;
            double from = kFar, to = -kFar;
            for (const auto& [p, q] : edges) {
                if ((p.y <= centre) == (q.y <= centre))
                    continue;
                const double x = p.x + (centre - p.y) * (q.x - p.x) / (q.y - p.y);
                from = std::min(from, x), to = std::max(to, x);
            }
            const int first = int(std::clamp(std::floor(from) - 1, double(left), double(right)));
            const int last = int(std::clamp(std::ceil(to) + 1, double(left), double(right)));
            double v[3];
            for (int k = 0; k < 3; ++k) v[k] = base[k] + gx[k] * first + gy[k] * y;
            for (int x = first; x < last; ++x) {
                uint32_t pixel = 0;
                for (int k = 0; k < 3; ++k) {
                    pixel = pixel << 8 | uint32_t(std::clamp(v[k], 0.0, 255.0) + 0.5);
                    v[k] += gx[k];
                }
                row[x - left] = pixel;
            }
        }
        cairo_surface_mark_dirty(shade.get());
        OwnedPattern pattern(cairo_pattern_create_for_surface(shade.get()));
        Affine shift;
        cairo_matrix_init_translate(&shift, -left, -bandTop);
        cairo_pattern_set_matrix(pattern.get(), &shift);
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, left, bandTop, right - left, bandBottom - bandTop);
        cairo_clip(cr);
        cairo_append_path(cr, path.get());
        cairo_set_source(cr, pattern.get());
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    NewPath();
}

// Paints the current path (kept) with the source and line settings of m_cr. Other
// raster operations than copy go through a group the size of the painted box, whose
// colours and coverage then meet the picture's pixels: cairo has no operator for them.

void Canvas::PaintPath(bool stroke, int rop2)
{
    cairo_t* cr = m_cr.get();
    if (PlainCopy(rop2)) {
        stroke ? cairo_stroke_preserve(cr) : cairo_fill_preserve(cr);
        return;
    }
    double x0, y0, x1, y1;
    stroke ? cairo_stroke_extents(cr, &x0, &y0, &x1, &y1) : cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    // The extents are in user units: their four corners in pixels (the pen's matrix may turn).
    double minX = kFar, minY = kFar, maxX = -kFar, maxY = -kFar;
    for (PointD c : {PointD{x0, y0}, PointD{x1, y0}, PointD{x1, y1}, PointD{x0, y1}}) {
        cairo_user_to_device(cr, &c.x, &c.y);
        minX = std::min(minX, Tame(c.x)), maxX = std::max(maxX, Tame(c.x));
        minY = std::min(minY, Tame(c.y)), maxY = std::max(maxY, Tame(c.y));
    }
    const int left = int(std::clamp(std::floor(minX) - 1, 0.0, double(m_width)));
    const int top = int(std::clamp(std::floor(minY) - 1, 0.0, double(m_height)));
    const int right = int(std::clamp(std::ceil(maxX) + 1, 0.0, double(m_width)));
    const int bottom = int(std::clamp(std::ceil(maxY) + 1, 0.0, double(m_height)));
    if (right <= left || bottom <= top ||
        !Spend(uint64_t(right - left) * uint64_t(bottom - top) * (kGroupWork + kRasterWork)))
        return;
    // A band of rows at a time, each drawn into a group of its own that covers the band
    // alone, so memory follows the band, not the box.
    std::unique_ptr<cairo_path_t, CairoFree> path(cairo_copy_path(cr));
    Affine matrix;
    cairo_get_matrix(cr, &matrix);
    const int bandRows = std::clamp(int(kBandPixels / uint64_t(right - left)), 1, bottom - top);
    for (int bandTop = top; bandTop < bottom; bandTop += bandRows) {
        const int bandBottom = std::min(bandTop + bandRows, bottom);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, left, bandTop, right - left, bandBottom - bandTop);
        cairo_clip(cr);
        // Whole pixels, as the operation meets each pixel once: the same drawing twice
        // in exclusive-or gives the picture back.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // Begun in pixels: the group takes as its own the matrix in force when it
        // begins, and its layer is to meet the picture pixel on pixel, not resampled
        // through the pen's scale.
        cairo_push_group(cr);
        cairo_set_matrix(cr, &matrix);
        if (path && path->status == CAIRO_STATUS_SUCCESS)
            cairo_append_path(cr, path.get());
        stroke ? cairo_stroke_preserve(cr) : cairo_fill_preserve(cr);
        OwnedPattern group(cairo_pop_group(cr));
        cairo_restore(cr);
        CombineLayer(group.get(), left, bandTop, right, bandBottom, rop2);
    }
}

const std::vector<uint8_t>& Canvas::Rop2Table(int rop2)
{
    std::vector<uint8_t>& table = m_rop2Tables[rop2];
    if (table.empty()) {
        const uint8_t code = Rop2Code(rop2);
        table.resize(65536);
        for (int pen = 0; pen < 256; ++pen)
            for (int was = 0; was < 256; ++was)
                table[size_t(pen) << 8 | size_t(was)] = uint8_t(Rop3(code, uint32_t(pen), 0, uint32_t(was)));
    }
    return table;
}

void Canvas::CombineLayer(cairo_pattern_t* group, int left, int top, int right, int bottom, int rop2)
{
    OwnedSurface layer(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top));
    {
        Owned c(cairo_create(layer.get()));
        cairo_translate(c.get(), -left, -top);
        cairo_set_source(c.get(), group);
        cairo_set_operator(c.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(c.get());
    }
    cairo_surface_flush(layer.get());
    cairo_surface_flush(m_surface.get());
    const uint8_t* in = cairo_image_surface_get_data(layer.get());
    uint8_t* out = cairo_image_surface_get_data(m_surface.get());
    if (!in || !out)
        return;
    const int inStride = cairo_image_surface_get_stride(layer.get());
    const int outStride = cairo_image_surface_get_stride(m_surface.get());
    const std::vector<uint8_t>& table = Rop2Table(rop2);
    for (int y = top; y < bottom; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(in + size_t(y - top) * size_t(inStride));
        auto* dst = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(outStride));
        for (int x = left; x < right; ++x) {
            const uint32_t s = src[x - left];
            const uint32_t a = s >> 24;
            if (a == 0)
                continue;
            const uint32_t d = dst[x];
            uint32_t result = 0;
            for (int k = 0; k < 24; k += 8) {
                const uint32_t was = (d >> k) & 0xFF;
                if (a == 255) {
                    result |= uint32_t(table[((s >> k) & 0xFF) << 8 | was]) << k;
                    continue;
                }
                const uint32_t pen = std::min<uint32_t>(255, (((s >> k) & 0xFF) * 255 + a / 2) / a);
                // Smoothed edges take the operation's result in part.
                result |= ((was * (255 - a) + table[pen << 8 | was] * a + 127) / 255) << k;
            }
            dst[x] = result;
        }
    }
    cairo_surface_mark_dirty_rectangle(m_surface.get(), left, top, right - left, bottom - top);
}

namespace {

// A one-pixel pen's path runs through pixel centres; its dash pattern begins half a
// pixel before each figure, so that the ends of its dashes fall between pixels: on
// the centres, the least drift of the pattern along a line gives a dash a pixel more
// or less. An open figure is lengthened by half a pixel at either end (its end pixels
// are wholly inside, as a solid line's square ends hold them); a closed one begins on
// its closing side, half a pixel before its first corner.
void StartDashesBetweenPixels(cairo_t* cr)
{
    std::unique_ptr<cairo_path_t, CairoFree> flat(cairo_copy_path_flat(cr));
    if (!flat || flat->status != CAIRO_STATUS_SUCCESS)
        return;
    cairo_new_path(cr);
    // Half a pixel from a towards b, or a when they meet.
    const auto towards = [](PointD a, PointD b) {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        return length > 0 ? PointD{a.x + (b.x - a.x) / (2 * length), a.y + (b.y - a.y) / (2 * length)} : a;
    };
    std::vector<PointD> figure;
    const auto put = [&](bool closed) {
        if (closed) {
            while (figure.size() > 1 && figure.back().x == figure[0].x && figure.back().y == figure[0].y)
                figure.pop_back();
            const PointD start = towards(figure[0], figure.back());
            cairo_move_to(cr, start.x, start.y);
            for (const PointD& p : figure) cairo_line_to(cr, p.x, p.y);
            cairo_close_path(cr);
        } else if (figure.size() > 1) {
            const auto differs = [](PointD a, PointD b) { return a.x != b.x || a.y != b.y; };
            const auto next = std::find_if(figure.begin() + 1, figure.end(), [&](PointD p) { return differs(p, figure[0]); });
            const auto before = std::find_if(figure.rbegin() + 1, figure.rend(), [&](PointD p) { return differs(p, figure.back()); });
            if (next != figure.end() && before != figure.rend()) {
                const PointD first = figure[0], last = figure.back();
                figure[0] = towards(first, {2 * first.x - next->x, 2 * first.y - next->y});
                figure.back() = towards(last, {2 * last.x - before->x, 2 * last.y - before->y});
            }
            cairo_move_to(cr, figure[0].x, figure[0].y);
            for (size_t i = 1; i < figure.size(); ++i) cairo_line_to(cr, figure[i].x, figure[i].y);
        }
        figure.clear();
    };
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t& d = flat->data[i];
        if (d.header.type == CAIRO_PATH_CLOSE_PATH) {
            if (!figure.empty())
                put(true);
            continue;
        }
        if (d.header.type == CAIRO_PATH_MOVE_TO && !figure.empty())
            put(false);
        figure.push_back({flat->data[i + 1].point.x, flat->data[i + 1].point.y});
    }
    put(false);
}

}  // namespace

void Canvas::Stroke(const Pen& pen, const Affine& toDevice, bool keep, int rop2)
{
    if (!pen.visible || pen.style == 5 || !WithinBudget())
        return;
    cairo_t* cr = m_cr.get();
    const double scale = std::sqrt(std::fabs(toDevice.xx * toDevice.yy - toDevice.xy * toDevice.yx));
    const double deviceWidth = pen.width * scale;
    const bool thin = !(deviceWidth >= 1.5) || !Usable(toDevice);
    const double width = thin ? 1 : std::min(deviceWidth, kFar);  // pixels
    double area = 0;
    if (!PathBox(width, area))
        return;

    // Dashes in pixels: one-pixel pens' styles in pixels, wider ones' in multiples of
    // their width, user styles in logical units.
    static const std::vector<double> kStyles[] = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    static const std::vector<double> kWide[] = {{}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
    std::vector<double> dashes;
    if (pen.style >= 1 && pen.style <= 4)
        for (double d : thin ? kStyles[pen.style] : kWide[pen.style]) dashes.push_back(thin ? d : d * width);
    if (pen.style == 7)
        for (double d : pen.dashes) dashes.push_back(std::fabs(d) * scale);
    if (thin)
        for (double& d : dashes) {
            const double whole = std::round(d);
            if (whole >= 1 && std::fabs(d - whole) <= kWholeDash * whole)
                d = whole;
        }
    double period = 0;
    for (double d : dashes) period += d;
    // Of a pattern finer than a pixel on a wide pen, the even grey line it shows: the
    // share of the line its dashes cover (flat ends; others close every gap).
    double grey = 1;
    if (!(period > 0) || !std::isfinite(period)) {
        dashes.clear();
    } else if (!thin && PlainCopy(rop2) && period <= kGreyPeriod) {
        if (pen.cap == 2) {
            double on = 0;
            for (size_t i = 0; i < dashes.size(); i += 2) on += dashes[i];
            // An odd count takes turns: each length is a dash one time, a gap the next.
            grey = dashes.size() % 2 ? 0.5 : on / period;
        }
        dashes.clear();
    } else if (period < std::max(kMinDashPeriod, double(dashes.size()))) {
        const double floor = std::max(kMinDashPeriod, double(dashes.size()));
        for (double& d : dashes) d *= floor / period;
        period = floor;
    }
    if (!thin && !dashes.empty()) {
        // Round or square caps that close every gap draw the line solid.
        double gap = 0;
        for (size_t i = dashes.size() % 2 ? 0 : 1; i < dashes.size(); i += dashes.size() % 2 ? 1 : 2)
            gap = std::max(gap, dashes[i]);
        if ((pen.cap == 1 && gap <= width) || (pen.cap == 0 && gap <= width / 4))
            dashes.clear();
    }

    std::unique_ptr<cairo_path_t, CairoFree> kept(cairo_copy_path(cr));
    if (!kept || kept->status != CAIRO_STATUS_SUCCESS)
        return;
    if (thin) {
        // One-pixel pens run through pixel centres, so straight lines stay one pixel wide.
        cairo_new_path(cr);
        for (int i = 0; i < kept->num_data; i += kept->data[i].header.length) {
            const cairo_path_data_t& d = kept->data[i];
            const auto at = [&](int k) {
                return PointD{std::floor(kept->data[i + k].point.x + 0.5) + 0.5,
                              std::floor(kept->data[i + k].point.y + 0.5) + 0.5};
            };
            switch (d.header.type) {
            case CAIRO_PATH_MOVE_TO: cairo_move_to(cr, at(1).x, at(1).y); break;
            case CAIRO_PATH_LINE_TO: cairo_line_to(cr, at(1).x, at(1).y); break;
            case CAIRO_PATH_CURVE_TO:
                cairo_curve_to(cr, at(1).x, at(1).y, at(2).x, at(2).y, at(3).x, at(3).y);
                break;
            case CAIRO_PATH_CLOSE_PATH: cairo_close_path(cr); break;
            }
        }
        if (!dashes.empty())
            StartDashesBetweenPixels(cr);
    }

    // The pen's shape follows the logical units (user space); the path stays in pixels.
    Affine linear = Identity();
    if (!thin) {
        linear = toDevice;
        linear.x0 = linear.y0 = 0;
    }
    Affine toUser = linear;
    cairo_matrix_invert(&toUser);
    std::vector<double> userDashes;
    for (double d : dashes) userDashes.push_back(thin ? d : d / scale);

    ApplyClip();
    cairo_save(cr);
    SetColour(cr, pen.colour);
    if (grey < 1)
        cairo_set_source_rgba(cr, pen.colour.rgbRed / 255.0, pen.colour.rgbGreen / 255.0, pen.colour.rgbBlue / 255.0,
                              grey);
    if (thin) {
        cairo_set_line_width(cr, 1);
        // Whole pixels, unsmoothed: an outline so drawn bounds a flood fill as its colour alone.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_cap(cr, dashes.empty() ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    } else {
        cairo_set_line_width(cr, std::min(pen.width, kFar / scale));
        static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_CAP_BUTT};
        static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_MITER};
        cairo_set_line_cap(cr, caps[std::clamp(pen.cap, 0, 2)]);
        cairo_set_line_join(cr, joins[std::clamp(pen.join, 0, 2)]);
        cairo_set_miter_limit(cr, 10);
    }
    // Round ends that reach past the gaps meet their neighbours', and the outlines of
    // every such pair cross: stroked as one shape, those crossings cost the rasteriser
    // far more than the dashes themselves. Stroked in two passes instead, every other
    // dash each (patterns of the dashes in turns, the second begun a dash on), no two
    // dashes of one pass meet. The passes overlap only where ink is laid anyway.
    std::vector<double> turns[2];
    double turnShift = 0;
    if (!thin && pen.cap == 0 && !dashes.empty() && PlainCopy(rop2)) {
        double gap = kFar;
        for (size_t i = dashes.size() % 2 ? 0 : 1; i < dashes.size(); i += dashes.size() % 2 ? 1 : 2)
            gap = std::min(gap, dashes[i]);
        if (gap <= width) {
            // Whole dash-gap pairs, an even count of them.
            std::vector<double> pairs = userDashes;
            if (pairs.size() % 2)
                pairs.insert(pairs.end(), userDashes.begin(), userDashes.end());
            if (pairs.size() / 2 % 2) {
                const std::vector<double> once = pairs;
                pairs.insert(pairs.end(), once.begin(), once.end());
            }
            const size_t count = pairs.size() / 2;
            for (int pass = 0; pass < 2; ++pass)
                for (size_t i = size_t(pass); i < count; i += 2) {
                    const size_t next = (i + 1) % count;
                    turns[pass].push_back(pairs[2 * i]);
                    turns[pass].push_back(pairs[2 * i + 1] + pairs[2 * next] + pairs[2 * next + 1]);
                }
            turnShift = pairs[0] + pairs[1];
        }
    }
    // Strokes the path built so far, its dashes begun at offset (user units).
    int strokeRop2 = rop2;
    const auto strokeNow = [&](double offset) {
        cairo_set_matrix(cr, &linear);
        if (turns[0].empty()) {
            cairo_set_dash(cr, userDashes.data(), int(userDashes.size()), offset);
            PaintPath(true, strokeRop2);
        } else {
            std::unique_ptr<cairo_path_t, CairoFree> piece(cairo_copy_path(cr));
            for (int pass = 0; pass < 2; ++pass) {
                if (pass) {
                    cairo_new_path(cr);
                    cairo_append_path(cr, piece.get());
                }
                cairo_set_dash(cr, turns[pass].data(), int(turns[pass].size()), offset - pass * turnShift);
                PaintPath(true, strokeRop2);
            }
        }
        cairo_new_path(cr);
        cairo_identity_matrix(cr);
    };
    // A dash of the pattern on average (an odd count takes turns, each length a dash
    // one time, a gap the next): its length, the gap after it, the pixels its ends
    // reach past it and the outline of its ends.
    const double dashesPerPeriod = double(dashes.size()) / 2;
    double meanDash = 0;
    if (!dashes.empty()) {
        double on = 0;
        for (size_t i = 0; i < dashes.size(); i += 2) on += dashes[i];
        meanDash = (dashes.size() % 2 ? period / 2 : on) / dashesPerPeriod;
    }
    const double meanGap = dashes.empty() ? 0 : period / dashesPerPeriod - meanDash;
    const bool roundEnds = !thin && pen.cap == 0;
    const double endsReach = thin || pen.cap == 2 ? 0 : width;
    const double endsOutline = thin ? 0 : roundEnds ? kPi * width : 2 * width;
    // What one stroke costs: the call, its segments, the pixels of its track, its
    // crossings (as many as lines of that length thrown at random into its box would
    // make) and its dashes.
    const StrokeWork* cost = thin ? &kThinWork : &kSmoothWork;
    const auto spendOn = [&](int segments, double length, double w, double h) {
        const double dashCount = dashes.empty() ? 0 : length / period * dashesPerPeriod;
        const double crossings = std::min(length * length / (kPi * (w + width) * (h + width)),
                                          double(segments) * segments / 2);
        const double meeting = roundEnds && meanGap <= width ? std::min(endsOutline / kArcPixels, 1.0) : 0;
        const double eachDash = cost->dash + (meanDash + endsReach) * (width + 2) * cost->dashPixel +
                                endsOutline * (roundEnds ? cost->roundEnd : cost->straightEnd) +
                                meeting * cost->overlap;
        const double work = cost->call + segments * cost->segment + (length + 2 * width) * (width + 2) * cost->pixel +
                            crossings * cost->crossing + dashCount * eachDash;
        // Far beyond any budget, yet within what the count holds.
        return Spend(work < 1e18 ? uint64_t(work) : uint64_t(1e18));
    };

    int segments = 0;
    for (int i = 0; i < kept->num_data; i += kept->data[i].header.length)
        segments += kept->data[i].header.type != CAIRO_PATH_MOVE_TO;
    if (segments <= kPieceSegments) {
        double x0, y0, x1, y1;
        cairo_path_extents(cr, &x0, &y0, &x1, &y1);
        if (spendOn(segments, m_pathLength, x1 - x0, y1 - y0))
            strokeNow(0);
    } else {
        // Another raster operation than copy, or a grey line, meets each pixel once for
        // the whole path: the pieces are drawn into one layer of the path's box (the
        // pixels where they join would otherwise take the operation, or the grey, twice)
        // and the layer meets the picture after them.
        int boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
        const bool oneLayer = !PlainCopy(rop2) || grey < 1;
        std::unique_ptr<cairo_path_t, CairoFree> flat(cairo_copy_path_flat(cr));
        if (oneLayer) {
            double x0, y0, x1, y1;
            cairo_path_extents(cr, &x0, &y0, &x1, &y1);
            const double margin = 5 * width + 2;  // joins up to the miter limit
            boxLeft = int(std::clamp(std::floor(Tame(x0) - margin), 0.0, double(m_width)));
            boxTop = int(std::clamp(std::floor(Tame(y0) - margin), 0.0, double(m_height)));
            boxRight = int(std::clamp(std::ceil(Tame(x1) + margin), 0.0, double(m_width)));
            boxBottom = int(std::clamp(std::ceil(Tame(y1) + margin), 0.0, double(m_height)));
            // The layer's pixels: drawn, copied out and laid on the picture (meeting it by the
            // operation).
            if (boxRight <= boxLeft || boxBottom <= boxTop ||
                !Spend(uint64_t(boxRight - boxLeft) * uint64_t(boxBottom - boxTop) *
                       (PlainCopy(rop2) ? kGroupWork : kGroupWork + kRasterWork))) {
                cairo_restore(cr);
                cairo_new_path(cr);
                if (keep)
                    cairo_append_path(cr, kept.get());
                return;
            }
            cairo_new_path(cr);
            cairo_rectangle(cr, boxLeft, boxTop, boxRight - boxLeft, boxBottom - boxTop);
            cairo_clip(cr);
            SetColour(cr, pen.colour);
            cairo_push_group(cr);
        }
        if (oneLayer)
            strokeRop2 = kRop2Copy;
        cairo_new_path(cr);
        // Long paths go unsmoothed, as long fills do: smoothing costs several times more.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        if (!thin)
            cost = &kRoughWork;
        // Piece by piece; a figure carried on from the piece before goes on at its
        // place in the dash pattern. Pieces end in the middle of a segment, where one
        // stroke would have no join, so that every vertex keeps its join; a segment
        // shorter than the pen (whose round or square ends would show past it) is
        // passed over for a while.
        int inPiece = 0;
        double pieceLength = 0, along = 0, offset = 0;
        double left = kFar, top = kFar, right = -kFar, bottom = -kFar;  // the piece's box
        bool figureInPiece = true;
        PointD at, start;
        // A closed figure without dashes that may reach past its piece is begun and
        // ended in the middle of its first segment, so its first vertex is a join too.
        bool turned = false;
        PointD turnAt;
        const bool flatEnds = thin || pen.cap == 2;
        const auto flush = [&] {
            if (inPiece > 0) {
                CheckCancel();
                if (!spendOn(inPiece, pieceLength, right - left, bottom - top))
                    return false;
                strokeNow(offset);
            }
            cairo_new_path(cr);
            inPiece = 0;
            pieceLength = 0;
            left = top = kFar;
            right = bottom = -kFar;
            return true;
        };
        const auto lineTo = [&](PointD p) {
            cairo_line_to(cr, p.x, p.y);
            double dx = p.x - at.x, dy = p.y - at.y;
            pieceLength += std::hypot(dx, dy);
            cairo_matrix_transform_distance(&toUser, &dx, &dy);
            along += std::hypot(dx, dy);
            left = std::min({left, p.x, at.x}), right = std::max({right, p.x, at.x});
            top = std::min({top, p.y, at.y}), bottom = std::max({bottom, p.y, at.y});
            at = p;
            ++inPiece;
        };
        bool going = flat && flat->status == CAIRO_STATUS_SUCCESS;
        const auto segmentTo = [&](PointD p) {
            if (inPiece >= kPieceSegments &&
                (flatEnds || inPiece >= 2 * kPieceSegments || std::hypot(p.x - at.x, p.y - at.y) >= width)) {
                const PointD middle{(at.x + p.x) / 2, (at.y + p.y) / 2};
                lineTo(middle);
                going = flush();
                cairo_move_to(cr, middle.x, middle.y);
                offset = along;
                figureInPiece = false;
            }
            lineTo(p);
        };
        for (int i = 0; going && i < flat->num_data; i += flat->data[i].header.length) {
            const cairo_path_data_t& d = flat->data[i];
            if (d.header.type == CAIRO_PATH_MOVE_TO) {
                // A dashed figure carried on sets the piece's offset: new figures,
                // which begin the pattern afresh, go into a piece of their own.
                if ((offset != 0 && !dashes.empty()) || inPiece >= kPieceSegments)
                    going = flush();
                if (inPiece == 0)
                    offset = 0;
                figureInPiece = true;
                at = start = PointD{flat->data[i + 1].point.x, flat->data[i + 1].point.y};
                along = 0;
                // The figure's segments and whether it closes.
                int count = 0;
                bool closed = false;
                for (int k = i + d.header.length; k < flat->num_data && !closed; k += flat->data[k].header.length) {
                    if (flat->data[k].header.type == CAIRO_PATH_MOVE_TO)
                        break;
                    closed = flat->data[k].header.type == CAIRO_PATH_CLOSE_PATH;
                    ++count;
                }
                const int next = i + d.header.length;
                turned = closed && dashes.empty() && count >= 3 && inPiece + count > kPieceSegments &&
                         flat->data[next].header.type == CAIRO_PATH_LINE_TO;
                if (turned) {
                    const PointD second{flat->data[next + 1].point.x, flat->data[next + 1].point.y};
                    turned = flatEnds || std::hypot(second.x - at.x, second.y - at.y) >= width;
                    turnAt = {(at.x + second.x) / 2, (at.y + second.y) / 2};
                }
                if (turned)
                    at = turnAt;
                cairo_move_to(cr, at.x, at.y);
                continue;
            }
            if (d.header.type == CAIRO_PATH_LINE_TO) {
                segmentTo({flat->data[i + 1].point.x, flat->data[i + 1].point.y});
            } else if (d.header.type == CAIRO_PATH_CLOSE_PATH) {
                if (turned) {
                    segmentTo(start);
                    segmentTo(turnAt);
                    turned = false;
                } else if (figureInPiece) {
                    cairo_close_path(cr);
                    ++inPiece;
                    at = start;
                } else {
                    segmentTo(start);
                }
            }
        }
        if (going)
            flush();
        cairo_new_path(cr);
        if (oneLayer) {
            OwnedPattern layer(cairo_pop_group(cr));
            if (PlainCopy(rop2)) {
                cairo_set_source(cr, layer.get());
                cairo_paint_with_alpha(cr, grey);
            } else {
                CombineLayer(layer.get(), boxLeft, boxTop, boxRight, boxBottom, rop2);
            }
        }
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    if (keep)
        cairo_append_path(cr, kept.get());
}

Region Canvas::PathRegion(bool winding)
{
    Region region(cairo_region_create());
    int left, top, right, bottom;
    if (!PixelBox(left, top, right, bottom) ||
        !SpendOnFill(double(right - left) * double(bottom - top), false)) {
        NewPath();
        return region;
    }
    auto mask = ScanMask(winding, left, top, right - left, bottom - top);
    NewPath();
    if (!mask)
        return region;
    const uint64_t runs = CountRuns(mask.get(), 128);
    if (runs > kMaxClipRects || !Spend(runs * kClipRunWork)) {
        m_budget = 0;
        return region;
    }
    return RunsOf(mask.get(), left, top, 128);
}

void Canvas::RasterOp(const cairo_surface_t* source, double sx, double sy, double sw, double sh,
                      const Affine& sourceToDevice, uint32_t rop, const Brush* brush, RGBQUAD text, RGBQUAD back,
                      const cairo_surface_t* mask, bool smooth)
{
    if (!Usable(sourceToDevice) || sw == 0 || sh == 0)
        return;
    // The destination's pixels: the source rectangle's corners mapped, clipped.
    cairo_t* cr = m_cr.get();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_set_matrix(cr, &sourceToDevice);
    cairo_rectangle(cr, sx, sy, sw, sh);
    cairo_restore(cr);
    std::unique_ptr<cairo_path_t, CairoFree> shape(cairo_copy_path_flat(cr));
    cairo_new_path(cr);
    for (int i = 0; shape && i < shape->num_data; ++i)
        if (shape->data[i].header.type != CAIRO_PATH_CLOSE_PATH) {
            cairo_path_data_t& pt = shape->data[i + 1];
            pt.point.x = Tame(pt.point.x);
            pt.point.y = Tame(pt.point.y);
            i += shape->data[i].header.length - 1;
        }
    if (!shape || shape->status != CAIRO_STATUS_SUCCESS)
        return;
    double x0 = kFar, y0 = kFar, x1 = -kFar, y1 = -kFar;
    for (int i = 0; i < shape->num_data; i += shape->data[i].header.length)
        if (shape->data[i].header.type != CAIRO_PATH_CLOSE_PATH) {
            const cairo_path_data_t& pt = shape->data[i + 1];
            x0 = std::min(x0, pt.point.x), x1 = std::max(x1, pt.point.x);
            y0 = std::min(y0, pt.point.y), y1 = std::max(y1, pt.point.y);
        }
    cairo_rectangle_int_t box{int(std::clamp(std::floor(x0), 0.0, double(m_width))),
                              int(std::clamp(std::floor(y0), 0.0, double(m_height))), 0, 0};
    box.width = int(std::clamp(std::ceil(x1), 0.0, double(m_width))) - box.x;
    box.height = int(std::clamp(std::ceil(y1), 0.0, double(m_height))) - box.y;
    if (box.width <= 0 || box.height <= 0)
        return;
    Region area;
    if (sourceToDevice.xy == 0 && sourceToDevice.yx == 0) {
        // Pixels whose centres the rectangle covers.
        const auto edge = [](double v) { return int(std::ceil(Tame(v) - 0.5)); };
        const int l = edge(x0), r = edge(x1), t = edge(y0), bt = edge(y1);
        const cairo_rectangle_int_t rect{l, t, r - l, bt - t};
        area.reset(cairo_region_create_rectangle(&rect));
    } else {
        // Only the box of the shape is rasterised.
        OwnedSurface cover(cairo_image_surface_create(CAIRO_FORMAT_A8, box.width, box.height));
        Owned m(cairo_create(cover.get()));
        cairo_translate(m.get(), -box.x, -box.y);
        cairo_append_path(m.get(), shape.get());
        cairo_set_antialias(m.get(), CAIRO_ANTIALIAS_NONE);
        cairo_fill(m.get());
        area = RunsOf(cover.get(), box.x, box.y, 1);
    }
    Combine(source, &sourceToDevice, sx, sy, sw, sh, area.get(), rop, brush, text, back, mask, smooth);
}

void Canvas::RegionOp(const cairo_region_t* region, uint32_t rop, const Brush* brush, RGBQUAD text, RGBQUAD back)
{
    Combine(nullptr, nullptr, 0, 0, 0, 0, region, rop, brush, text, back, nullptr, false);
}

void Canvas::Combine(const cairo_surface_t* source, const Affine* sourceToDevice, double sx, double sy, double sw,
                     double sh, const cairo_region_t* area, uint32_t rop, const Brush* brush, RGBQUAD text,
                     RGBQUAD back, const cairo_surface_t* mask, bool smooth)
{
    if (!area)
        return;
    Region target(cairo_region_copy(area));
    const cairo_rectangle_int_t all{0, 0, int(m_width), int(m_height)};
    cairo_region_intersect_rectangle(target.get(), &all);
    if (m_clip)
        cairo_region_intersect(target.get(), m_clip.get());
    if (cairo_region_is_empty(target.get()))
        return;
    cairo_rectangle_int_t box;
    cairo_region_get_extents(target.get(), &box);

    const uint8_t fore = uint8_t(rop >> 16), backOp = uint8_t(rop >> 24);
    const bool needSource = (UsesSource(fore) || (mask && UsesSource(backOp))) && source && sourceToDevice;
    const bool needPattern = UsesPattern(fore) || (mask && UsesPattern(backOp));
    const bool needMask = mask && sourceToDevice;
    // A brush of one colour (or none: black) is that colour; a tiled one is read from
    // its tile where each pixel falls.
    const bool tiledBrush = needPattern && brush &&
                            (brush->style == Brush::Hatched ||
                             ((brush->style == Brush::Pattern || brush->style == Brush::MonoPattern) && brush->pattern));
    // Every pixel of the box is met by the operation, and drawn in each layer it needs
    // (the source and the mask resampled, the brush's tile read), and a smoothed source
    // reads the source pixels it shrinks.
    const uint64_t pixels = uint64_t(box.width) * uint64_t(box.height);
    const uint64_t layers = uint64_t(needSource) * kSourceLayerWork + uint64_t(needMask) * kSourceLayerWork +
                            uint64_t(tiledBrush) * kTileLayerWork;
    double read = 0;
    if (smooth && needSource) {
        const double pw = cairo_image_surface_get_width(const_cast<cairo_surface_t*>(source));
        const double ph = cairo_image_surface_get_height(const_cast<cairo_surface_t*>(source));
        read = std::min(std::fabs(sw), pw) * std::min(std::fabs(sh), ph);
    }
    if (!Spend(pixels * (kRasterWork + layers) + uint64_t(std::min(read, 1e15)) * kSmoothReadWork))
        return;

    const uint32_t brushColour = brush ? Pack(brush->colour) : 0;
    const TileReader tile(tiledBrush ? BrushPattern(*brush, text, back, true) : nullptr, m_brushOrigin);

    // The source and the mask are resampled a band of rows at a time into buffers of a
    // few hundred kilobytes, reused from band to band: a blit over the whole picture
    // would otherwise take buffers as large as the picture, again for every blit.
    const int bandRows = std::clamp(int(kBandPixels / uint64_t(box.width)), 1, box.height);
    struct Layer {
        OwnedSurface band;
        Owned cr;
        OwnedPattern pattern;
    };
    const auto makeLayer = [&](const cairo_surface_t* picture) {
        Layer layer;
        layer.band.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, box.width, bandRows));
        layer.cr.reset(cairo_create(layer.band.get()));
        layer.pattern.reset(cairo_pattern_create_for_surface(const_cast<cairo_surface_t*>(picture)));
        Affine inverse = *sourceToDevice;
        cairo_matrix_invert(&inverse);
        // Source pixel (sx, sy) is the rectangle's corner; PAD keeps edge pixels whole.
        cairo_pattern_set_matrix(layer.pattern.get(), &inverse);
        cairo_pattern_set_extend(layer.pattern.get(), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(layer.pattern.get(), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        // Each band replaces the one before (an opaque picture's pixels as they are, one
        // with alpha as if laid over black).
        cairo_set_operator(layer.cr.get(), CAIRO_OPERATOR_SOURCE);
        return layer;
    };
    Layer src = needSource ? makeLayer(source) : Layer{};
    Layer msk = needMask ? makeLayer(mask) : Layer{};
    (void)sx, (void)sy;
    // Row y of a layer's band that begins at row top, indexed from the box's left edge;
    // null for a layer not drawn.
    const auto rowOf = [](const Layer& layer, int y, int top) -> const uint32_t* {
        const uint8_t* d = layer.band ? cairo_image_surface_get_data(layer.band.get()) : nullptr;
        return d ? reinterpret_cast<const uint32_t*>(d + size_t(y - top) *
                                                         size_t(cairo_image_surface_get_stride(layer.band.get())))
                 : nullptr;
    };
    const auto drawBand = [&](Layer& layer, int top) {
        if (!layer.cr)
            return;
        cairo_identity_matrix(layer.cr.get());
        cairo_translate(layer.cr.get(), -box.x, -top);
        // A source keeps the user space in force when it is set: set again for each band.
        cairo_set_source(layer.cr.get(), layer.pattern.get());
        cairo_paint(layer.cr.get());
        cairo_surface_flush(layer.band.get());
    };

    cairo_surface_flush(m_surface.get());
    uint8_t* data = cairo_image_surface_get_data(m_surface.get());
    const int stride = cairo_image_surface_get_stride(m_surface.get());
    const int n = cairo_region_num_rectangles(target.get());
    std::vector<cairo_rectangle_int_t> rects(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) cairo_region_get_rectangle(target.get(), i, &rects[size_t(i)]);
    // The region's rectangles come in bands from the top, so those ending above a band
    // of rows end above every later band too.
    size_t first = 0;
    for (int top = box.y; data && top < box.y + box.height; top += bandRows) {
        const int bottom = std::min(top + bandRows, box.y + box.height);
        while (first < rects.size() && rects[first].y + rects[first].height <= top) ++first;
        if (first == rects.size())
            break;
        if (rects[first].y >= bottom)
            continue;
        drawBand(src, top);
        drawBand(msk, top);
        for (size_t i = first; i < rects.size() && rects[i].y < bottom; ++i) {
            const cairo_rectangle_int_t& r = rects[i];
            for (int y = std::max(r.y, top); y < std::min(r.y + r.height, bottom); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
                const uint32_t* srcRow = rowOf(src, y, top);
                const uint32_t* mskRow = rowOf(msk, y, top);
                const uint32_t* tileRow = tile.data ? tile.Row(y) : nullptr;
                int column = tile.data ? tile.Column(r.x) : 0;
                for (int x = r.x; x < r.x + r.width; ++x) {
                    const size_t at = size_t(x - box.x);
                    const uint32_t s = srcRow ? srcRow[at] : 0;
                    uint32_t p = brushColour;
                    if (tileRow) {
                        p = tileRow[column];
                        if (++column == tile.w)
                            column = 0;
                    }
                    const uint8_t code = mask && (mskRow ? mskRow[at] & 0xFFFFFF : 0) == 0 ? backOp : fore;
                    row[x] = Rop3(code, p, s, row[x]) & 0xFFFFFF;
                }
            }
        }
    }
    cairo_surface_mark_dirty_rectangle(m_surface.get(), box.x, box.y, box.width, box.height);
}

void Canvas::SetPixel(int64_t x, int64_t y, RGBQUAD colour)
{
    if (x < 0 || y < 0 || x >= int64_t(m_width) || y >= int64_t(m_height))
        return;
    const cairo_rectangle_int_t r{int(x), int(y), 1, 1};
    Region one(cairo_region_create_rectangle(&r));
    Brush solid;
    solid.colour = colour;
    RegionOp(one.get(), 0x00F00021, &solid, colour, colour);
}

void Canvas::Composite(const cairo_surface_t* source, double sx, double sy, double sw, double sh,
                       const Affine& sourceToDevice, double alpha, bool smooth)
{
    if (!source || !Usable(sourceToDevice) || sw == 0 || sh == 0 || !(alpha > 0))
        return;
    cairo_t* cr = m_cr.get();
    NewPath();
    ApplyClip();  // outside the save below, which would undo it
    cairo_save(cr);
    cairo_set_matrix(cr, &sourceToDevice);
    cairo_rectangle(cr, sx, sy, sw, sh);
    cairo_identity_matrix(cr);
    // Every pixel of the box, each smoothed one mixing its neighbours, and the source
    // pixels a smoothed picture shrinks.
    double area = 0, read = 0;
    if (smooth) {
        const double pw = cairo_image_surface_get_width(const_cast<cairo_surface_t*>(source));
        const double ph = cairo_image_surface_get_height(const_cast<cairo_surface_t*>(source));
        read = std::min(std::fabs(sw), pw) * std::min(std::fabs(sh), ph);
    }
    if (!PathBox(0, area) ||
        !Spend(uint64_t(kCallWork + area * double(1 + (smooth ? kSmoothPixelWork : 0)) +
                        std::min(read, 1e15) * double(kSmoothReadWork)))) {
        cairo_restore(cr);
        NewPath();
        return;
    }
    // The pattern is locked to the source's own pixels.
    cairo_set_matrix(cr, &sourceToDevice);
    cairo_set_source_surface(cr, const_cast<cairo_surface_t*>(source), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, std::min(alpha, 1.0));
    cairo_restore(cr);
    NewPath();
}

void Canvas::FloodFill(int64_t x, int64_t y, RGBQUAD colour, bool surface, const Brush& brush, RGBQUAD text,
                       RGBQUAD back, bool opaque, int rop2)
{
    if (x < 0 || y < 0 || x >= int64_t(m_width) || y >= int64_t(m_height) || brush.style == Brush::Hollow)
        return;
    if (m_clip && !cairo_region_contains_point(m_clip.get(), int(x), int(y)))
        return;
    const int w = int(m_width), h = int(m_height);
    if (!Spend(uint64_t(kCallWork + double(w) * double(h) * kFloodPixelWork)))
        return;
    cairo_surface_flush(m_surface.get());
    const uint8_t* data = cairo_image_surface_get_data(m_surface.get());
    if (!data)
        return;
    const size_t stride = size_t(cairo_image_surface_get_stride(m_surface.get()));
    // A byte a pixel (a quarter of the picture): 1 where the fill may go, 2 where it
    // went, 0 elsewhere and after each row, so that runs are found by the C library's
    // byte searches.
    constexpr uint8_t kOpen = 1, kFound = 2;
    const size_t line = size_t(w) + 1;
    // Kept for the picture's next fill: memory the system hands out afresh costs about
    // as much again as the fill's own reading of it.
    std::vector<uint8_t>& state = m_floodState;
    state.assign(line * size_t(h), 0);
    const uint32_t key = Pack(colour);
    for (int py = 0; py < h; ++py) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(py) * stride);
        uint8_t* out = state.data() + size_t(py) * line;
        for (int px = 0; px < w; ++px) out[px] = uint8_t(((row[px] & 0xFFFFFF) == key) == surface);
    }
    static const char kOpenRun[] = {char(kOpen), 0};
    // The length of the run of open pixels from p on (the row's 0 ends it).
    const auto openRun = [](const uint8_t* p) { return int(std::strspn(reinterpret_cast<const char*>(p), kOpenRun)); };
    if (state[size_t(y) * line + size_t(x)] != kOpen)
        return;
    // Run by run: a run is marked found when first seen and waits once to have the
    // rows above and below searched. Its work (growing it, marking it, the searches it
    // starts) is what a fill of many short runs costs beyond reading the picture: it
    // is charged as the runs are found, and a fill whose runs outrun the budget stops
    // there and paints nothing.
    struct Run {
        int l, r, y;
    };
    std::vector<Run> waiting;
    int left = w, top = h, right = 0, bottom = 0;
    uint64_t unpaid = 0;
    const auto found = [&](uint8_t* row, int l, int r, int ry) {
        std::memset(row + l, kFound, size_t(r - l));
        waiting.push_back({l, r, ry});
        left = std::min(left, l), right = std::max(right, r);
        top = std::min(top, ry), bottom = std::max(bottom, ry + 1);
        ++unpaid;
    };
    {
        uint8_t* row = state.data() + size_t(y) * line;
        int l = int(x);
        while (l > 0 && row[l - 1] == kOpen) --l;
        found(row, l, int(x) + openRun(row + x), int(y));
    }
    while (!waiting.empty()) {
        const Run run = waiting.back();
        waiting.pop_back();
        for (const int ny : {run.y - 1, run.y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            uint8_t* next = state.data() + size_t(ny) * line;
            for (int px = run.l; px < run.r;) {
                const void* open = std::memchr(next + px, kOpen, size_t(run.r - px));
                if (!open)
                    break;
                px = int(static_cast<const uint8_t*>(open) - next);
                int l = px;
                // Only a run met at the left end may reach further left.
                if (px == run.l)
                    while (l > 0 && next[l - 1] == kOpen) --l;
                const int r = px + openRun(next + px);
                found(next, l, r, ny);
                px = r;
            }
        }
        if (unpaid >= kFloodRunsCharged) {
            CheckCancel();
            if (!Spend(unpaid * kFloodRunWork))
                return;
            unpaid = 0;
        }
    }
    // The box painted, and read from the brush's tile when it has one.
    TileReader tile(brush.style != Brush::Solid ? BrushPattern(brush, text, back, opaque) : nullptr, m_brushOrigin);
    const double box = double(right - left) * double(bottom - top);
    if (right <= left || bottom <= top ||
        !Spend(unpaid * kFloodRunWork + uint64_t(box * kFloodMaskWork) + (tile.data ? uint64_t(box) * kTileLayerWork : 0)))
        return;
    if (PlainCopy(rop2)) {
        // Painted straight from the fill's bytes, within the clip: the brush's colour, or
        // its tile's pixels, where the fill went.
        LayBrush(
            m_surface.get(), {left, top, right - left, bottom - top}, m_clip.get(), tile, Pack(brush.colour),
            [&](int px, int py) { return state[size_t(py) * line + size_t(px)] == kFound; },
            [](uint32_t, uint32_t p) { return p; });
        return;
    }
    OwnedSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top));
    cairo_surface_flush(mask.get());
    uint8_t* mark = cairo_image_surface_get_data(mask.get());
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS || !mark)
        return;
    const size_t maskStride = size_t(cairo_image_surface_get_stride(mask.get()));
    for (int py = top; py < bottom; ++py) {
        const uint8_t* in = state.data() + size_t(py) * line + size_t(left);
        uint8_t* out = mark + size_t(py - top) * maskStride;
        for (int px = 0; px < right - left; ++px) out[px] = in[px] == kFound ? 255 : 0;
    }
    cairo_surface_mark_dirty(mask.get());
    PaintMask(mask.get(), left, top, rop2, brush, text, back, opaque);
}

void Canvas::WidenPath(const Pen& pen, const Affine& toDevice)
{
    cairo_t* cr = m_cr.get();
    const double scale = std::sqrt(std::fabs(toDevice.xx * toDevice.yy - toDevice.xy * toDevice.yx));
    if (!pen.visible || pen.style == 5 || !Usable(toDevice) || (!pen.geometric && !(pen.width * scale > 1)))
        return;
    const double widen = std::min(pen.width * scale, kFar);
    double area = 0;
    if (!PathBox(widen, area) || !Spend(uint64_t(kCallWork + area))) {
        NewPath();
        return;
    }
    // The pen's coverage, unclipped, in a mask of the stroke's box.
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    const int left = int(std::clamp(std::floor(x0 - widen) - 1, 0.0, double(m_width)));
    const int top = int(std::clamp(std::floor(y0 - widen) - 1, 0.0, double(m_height)));
    const int right = int(std::clamp(std::ceil(x1 + widen) + 1, 0.0, double(m_width)));
    const int bottom = int(std::clamp(std::ceil(y1 + widen) + 1, 0.0, double(m_height)));
    if (right <= left || bottom <= top) {
        NewPath();
        return;
    }
    const int w = right - left, h = bottom - top;
    OwnedSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    {
        // The group covers the box alone.
        std::unique_ptr<cairo_path_t, CairoFree> path(cairo_copy_path(cr));
        // A clip still to be applied would be applied by the stroke inside the group.
        ApplyClip();
        cairo_save(cr);
        cairo_reset_clip(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, left, top, w, h);
        cairo_clip(cr);
        if (path && path->status == CAIRO_STATUS_SUCCESS)
            cairo_append_path(cr, path.get());
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        Stroke(pen, toDevice, true);
        OwnedPattern group(cairo_pop_group(cr));
        cairo_restore(cr);
        m_clipDirty = true;
        Owned c(cairo_create(mask.get()));
        cairo_translate(c.get(), -left, -top);
        cairo_set_source(c.get(), group.get());
        cairo_paint(c.get());
    }
    cairo_surface_flush(mask.get());
    const uint8_t* data = cairo_image_surface_get_data(mask.get());
    const size_t stride = size_t(cairo_image_surface_get_stride(mask.get()));
    NewPath();
    if (!data)
        return;
    const auto inside = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < w && py < h && data[size_t(py) * stride + size_t(px)] >= 128;
    };
    // The covered pixels' boundary as closed outlines, inside on the right: outer
    // outlines run clockwise, holes the other way, so either fill rule gives the area.
    // seen: bit d of a pixel marks its side d (0 top, 1 right, 2 bottom, 3 left) traced.
    static const int kDx[] = {1, 0, -1, 0}, kDy[] = {0, 1, 0, -1};
    std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
    // The pixel on the right of the edge leaving vertex (vx, vy) in direction d.
    const auto rightOf = [&](int vx, int vy, int d) {
        const int sx = kDx[d] + kDx[(d + 1) % 4], sy = kDy[d] + kDy[(d + 1) % 4];
        return std::pair{vx + (sx > 0 ? 0 : -1), vy + (sy > 0 ? 0 : -1)};
    };
    const auto leftOf = [&](int vx, int vy, int d) {
        const int sx = kDx[d] + kDx[(d + 3) % 4], sy = kDy[d] + kDy[(d + 3) % 4];
        return std::pair{vx + (sx > 0 ? 0 : -1), vy + (sy > 0 ? 0 : -1)};
    };
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            if (!inside(px, py) || inside(px, py - 1) || (seen[size_t(py) * size_t(w) + size_t(px)] & 1))
                continue;
            int vx = px, vy = py, d = 0;
            MoveTo({double(left + vx), double(top + vy)});
            for (;;) {
                const auto [rx, ry] = rightOf(vx, vy, d);
                uint8_t& mark = seen[size_t(ry) * size_t(w) + size_t(rx)];
                if (mark & (1 << d))
                    break;
                mark = uint8_t(mark | (1 << d));
                vx += kDx[d];
                vy += kDy[d];
                // Turn left when the pixel ahead-left is inside, go on when the one
                // ahead-right is, else turn right.
                const auto [ax, ay] = leftOf(vx, vy, d);
                const auto [bx, by] = rightOf(vx, vy, d);
                int next = (d + 1) % 4;
                if (inside(ax, ay))
                    next = (d + 3) % 4;
                else if (inside(bx, by))
                    next = d;
                if (next != d)
                    LineTo({double(left + vx), double(top + vy)});
                d = next;
                if (!Spend(1))
                    break;
            }
            ClosePath();
        }
}

namespace {

// Text with right-to-left letters as the system draws it: the bidirectional
// algorithm puts its runs in reading order, and each run is shaped (letters joined,
// brackets mirrored). Each cluster of glyphs takes the advances the record gives its
// characters (the font's own when it gives none), right-aligned in a right-to-left
// run. Fills glyphs (x along the baseline, y downwards, logical units) and advance;
// false, with nothing filled, when the text has no right-to-left letter or charge refuses the work.
bool ShapeBidi(const TextRun& run, cairo_scaled_font_t* font, double sizeX, double sizeY,
               std::vector<cairo_glyph_t>& glyphs, double& advance, const std::function<bool(uint64_t)>& charge)
{
    const std::u32string& text = run.text;
    if (text.empty() || text.size() > (1u << 20))
        return false;
    const auto n = FriBidiStrIndex(text.size());
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    fribidi_get_bidi_types(chars, n, types.data());
    if (std::none_of(types.begin(), types.end(), [](FriBidiCharType t) { return FRIBIDI_IS_RTL(t) != 0; }))
        return false;
    // Shaping builds its face anew for each run: charged like painting that long.
    if (!charge(kShapeWork))
        return false;
    std::vector<FriBidiBracketType> brackets(text.size());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType base = run.rtlReading ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    std::vector<FriBidiLevel> levels(text.size());
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
        return false;
    const std::vector<FriBidiLevel> logical = levels;
    std::vector<FriBidiStrIndex> map(text.size());
    for (FriBidiStrIndex i = 0; i < n; ++i) map[size_t(i)] = i;
    if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, base, levels.data(), nullptr, map.data()))
        return false;
    // Runs in visual order: logical ranges of one level.
    struct Piece {
        size_t start, end;
        bool rtl;
    };
    std::vector<Piece> pieces;
    for (size_t v = 0; v < text.size();) {
        const size_t first = size_t(map[v]);
        const FriBidiLevel level = logical[first];
        const bool rtl = level & 1;
        size_t lo = first, hi = first, w = v + 1;
        while (w < text.size() && logical[size_t(map[w])] == level &&
               size_t(map[w]) == (rtl ? lo - 1 : hi + 1)) {
            (rtl ? lo : hi) = size_t(map[w]);
            ++w;
        }
        pieces.push_back({lo, hi + 1, rtl});
        v = w;
    }

    FT_Face ftFace = cairo_ft_scaled_font_lock_face(font);
    if (!ftFace)
        return false;
    hb_face_t* hbFace = hb_ft_face_create_referenced(ftFace);
    hb_blob_t* characterMap = hb_face_reference_table(hbFace, HB_TAG('c', 'm', 'a', 'p'));
    const bool mapped = hb_blob_get_length(characterMap) > 0;
    hb_blob_destroy(characterMap);
    if (!mapped) {
        // A face without the tables shaping reads (Type 1): drawn as it stands.
        hb_face_destroy(hbFace);
        cairo_ft_scaled_font_unlock_face(font);
        return false;
    }
    hb_font_t* hbFont = hb_font_create(hbFace);
    const double upem = std::max(1u, hb_face_get_upem(hbFace));
    hb_font_set_scale(hbFont, int(upem), int(upem));
    hb_buffer_t* buffer = hb_buffer_create();
    const double perUnitX = sizeX / upem, perUnitY = sizeY / upem;
    const auto cell = [&](size_t from, size_t to, double natural) {
        double width = run.extra * double(to - from);
        if (run.dx.empty())
            return width + natural;
        for (size_t i = from; i < to; ++i) width += i < run.dx.size() ? run.dx[i] : 0;
        return width;
    };
    double pen = 0;
    for (const Piece& piece : pieces) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()),
                            unsigned(piece.start), int(piece.end - piece.start));
        hb_buffer_set_direction(buffer, piece.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // The language is fixed: left to guessing it reads the process locale, which
        // another thread may be changing, and the drawing would follow the locale.
        hb_buffer_set_language(buffer, hb_language_from_string("und", -1));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(hbFont, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
        // The characters of each cluster run to the next cluster up in logical order.
        std::vector<uint32_t> starts;
        for (unsigned g = 0; g < count; ++g) starts.push_back(info[g].cluster);
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        for (unsigned g = 0; g < count;) {
            unsigned end = g;
            double natural = 0;
            while (end < count && info[end].cluster == info[g].cluster) natural += pos[end++].x_advance * perUnitX;
            const auto next = std::upper_bound(starts.begin(), starts.end(), info[g].cluster);
            const size_t to = next == starts.end() ? piece.end : size_t(*next);
            const double width = cell(info[g].cluster, to, natural);
            double x = pen + (piece.rtl ? width - natural : 0);
            for (unsigned k = g; k < end; ++k) {
                glyphs.push_back({info[k].codepoint, x + pos[k].x_offset * perUnitX, -pos[k].y_offset * perUnitY});
                x += pos[k].x_advance * perUnitX;
            }
            pen += width;
            g = end;
        }
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(hbFont);
    hb_face_destroy(hbFace);
    cairo_ft_scaled_font_unlock_face(font);
    advance = pen;
    return true;
}

// Characters no face needs to draw: spaces, controls and format marks.
bool Invisible(char32_t c)
{
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || c == 0xFFFD;
}

}  // namespace

cairo_font_face_t* Canvas::FaceFor(const Font& font, const std::u32string* text)
{
    const std::string key = font.face + '\n' + std::to_string(font.weight) + (font.italic ? "i" : "") + '\n' +
                            std::to_string(font.pitchAndFamily);
    const auto store = [&](const std::string& slot, const FcPattern* match, const FaceRequest& request) -> FaceChoice* {
        cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(const_cast<FcPattern*>(match));
        if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face);
            return nullptr;
        }
        if (m_faces.size() >= 256)
            m_faces.clear();
        FaceChoice& choice = m_faces[slot];
        choice.face.reset(face);
        choice.request = request;
        // A copy of its own: a reference would hold the font cache's object, whose
        // release takes the cache's lock.
        FcCharSet* characters = nullptr;
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch && characters) {
            choice.characters.reset(FcCharSetCreate(), FcCharSetDestroy);
            if (choice.characters && !FcCharSetMerge(choice.characters.get(), characters, nullptr))
                choice.characters.reset();
        }
        return &choice;
    };
    FaceChoice* choice = nullptr;
    if (const auto found = m_faces.find(key); found != m_faces.end()) {
        choice = &found->second;
    } else {
        if (!Spend(kMatchWork))
            return nullptr;
        FaceRequest request;
        const OwnedFcPattern match = MatchFace(font, request);
        if (!match || !(choice = store(key, match.get(), request)))
            return nullptr;
    }
    if (!text || !choice->characters ||
        std::all_of(text->begin(), text->end(), [&](char32_t c) {
            return Invisible(c) || FcCharSetHasChar(choice->characters.get(), FcChar32(c));
        }))
        return choice->face.get();

    // Text with characters the face lacks: the same request with those characters,
    // for which fontconfig prefers the face that lacks the fewest.
    std::u32string chars;
    for (char32_t c : *text)
        if (!Invisible(c))
            chars += c;
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    const std::string slot = key + '\t' + Utf8(chars);
    if (const auto found = m_faces.find(slot); found != m_faces.end())
        return found->second.face.get();
    // Each match takes about as long as painting kMatchWork pixels; past a picture's share
    // of them, or for characters no face was found for, the name's face draws.
    if (m_fallbacks >= kMaxFallbacks || m_failedFallbacks.count(slot) != 0 || !Spend(kMatchWork))
        return choice->face.get();
    ++m_fallbacks;
    const FaceRequest request = choice->request;
    const std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> set(FcCharSetCreate(), FcCharSetDestroy);
    if (!set)
        return choice->face.get();
    for (char32_t c : chars) FcCharSetAddChar(set.get(), FcChar32(c));
    const OwnedFcPattern match = Matched(request.family.c_str(), request.weight, request.italic, set.get());
    FaceChoice* wider = match ? store(slot, match.get(), request) : nullptr;
    if (!wider)
        m_failedFallbacks.insert(slot);
    return wider ? wider->face.get() : FaceFor(font, nullptr);
}

double Canvas::Text(const TextRun& run, const Font& font, const Affine& toDevice, bool toPath, RGBQUAD colour,
                    RGBQUAD back, bool opaque)
{
    if (run.text.empty() || !Usable(toDevice))
        return 0;
    // Glyph numbers belong to the face of the font's own name.
    cairo_font_face_t* face = FaceFor(font, run.glyphs ? nullptr : &run.text);
    if (!face)
        return 0;
    // Glyph positions in logical units along the baseline, unhinted so they scale.
    std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)> options(cairo_font_options_create(),
                                                                                  cairo_font_options_destroy);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    const Affine identity = Identity();
    const auto scaled = [&](double sx, double sy, const Affine& ctm) {
        Affine m;
        cairo_matrix_init_scale(&m, sx, sy);
        return std::unique_ptr<cairo_scaled_font_t, CairoFree>(cairo_scaled_font_create(face, &m, &ctm, options.get()));
    };
    const double deviceScale = std::sqrt(std::fabs(toDevice.xx * toDevice.yy - toDevice.xy * toDevice.yx));
    double em = std::fabs(font.height);
    if (font.height == 0)
        em = 12 / deviceScale;
    if (!(em > 0) || !std::isfinite(em) || em * deviceScale > kLargestGlyph || em * deviceScale < 0.05)
        return 0;
    if (font.height > 0) {
        // A positive height is the cell: ascent and descent together.
        auto unit = scaled(1, 1, identity);
        cairo_font_extents_t fe;
        cairo_scaled_font_extents(unit.get(), &fe);
        if (fe.ascent + fe.descent > 0)
            em /= fe.ascent + fe.descent;
    }
    double stretch = 1;
    if (font.width > 0) {
        auto plain = scaled(em, em, identity);
        cairo_text_extents_t te;
        cairo_scaled_font_text_extents(plain.get(), "abcdefghijklmnopqrstuvwxyz", &te);
        if (te.x_advance > 0)
            stretch = std::clamp(font.width / (te.x_advance / 26), 0.01, 100.0);
    }
    auto metric = scaled(em * stretch, em, identity);
    if (cairo_scaled_font_status(metric.get()) != CAIRO_STATUS_SUCCESS)
        return 0;
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(metric.get(), &fe);

    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    std::vector<cairo_glyph_t> shaped;
    double shapedAdvance = 0;
    const bool bidi = !run.glyphs && ShapeBidi(run, metric.get(), em * stretch, em, shaped, shapedAdvance,
                                               [this](uint64_t work) { return Spend(work); });
    if (bidi) {
        count = int(shaped.size());
        glyphs = count > 0 ? cairo_glyph_allocate(count) : nullptr;
        if (!glyphs)
            return shapedAdvance;
        std::copy(shaped.begin(), shaped.end(), glyphs);
    } else if (run.glyphs) {
        // Glyph numbers of the face found: one past its last would put the renderer in error.
        FT_Face ftFace = cairo_ft_scaled_font_lock_face(metric.get());
        const unsigned long faceGlyphs = ftFace ? static_cast<unsigned long>(ftFace->num_glyphs) : 0;
        cairo_ft_scaled_font_unlock_face(metric.get());
        if (run.text.size() > (1u << 24))
            return 0;
        count = int(run.text.size());
        glyphs = cairo_glyph_allocate(count);
        if (!glyphs)
            return 0;
        for (int i = 0; i < count; ++i) {
            const unsigned long index = run.text[size_t(i)];
            glyphs[i] = {index < faceGlyphs ? index : 0, 0, 0};  // placed below, as characters are
        }
    } else {
        const std::string utf8 = Utf8(run.text);
        if (cairo_scaled_font_text_to_glyphs(metric.get(), 0, 0, utf8.data(), int(utf8.size()), &glyphs, &count,
                                             nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
            return 0;
    }
    std::unique_ptr<cairo_glyph_t, void (*)(cairo_glyph_t*)> owned(glyphs, cairo_glyph_free);
    double advance = shapedAdvance;
    if (count > 0 && !bidi) {
        cairo_text_extents_t te;
        cairo_scaled_font_glyph_extents(metric.get(), glyphs, count, &te);
        advance = glyphs[count - 1].x + 0;
        cairo_scaled_font_glyph_extents(metric.get(), glyphs + count - 1, 1, &te);
        advance += te.x_advance;
    }
    if (size_t(count) == run.text.size() && !bidi) {
        // The record's own spacing replaces the font's.
        double x = 0;
        for (int i = 0; i < count; ++i) {
            glyphs[i].x = x;
            x += (run.dx.size() > size_t(i) ? run.dx[size_t(i)] : 0) + run.extra;
            if (run.dx.size() <= size_t(i)) {
                cairo_text_extents_t te;
                cairo_scaled_font_glyph_extents(metric.get(), glyphs + i, 1, &te);
                x += te.x_advance;
            }
        }
        advance = x;
    }
    if (!Spend(uint64_t(count) * uint64_t(std::min(em * deviceScale * em * deviceScale,
                                                   double(m_width) * double(m_height))) + 1))
        return advance;

    // Baseline space (u along the text, v downwards on the page) to pixels.
    const double angle = font.escapement / 10 * kPi / 180;
    Affine rotate;
    cairo_matrix_init(&rotate, std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle), 0, 0);
    Affine flip = Identity();
    if (run.yUp)
        flip.yy = -1;
    Affine linear = toDevice;
    linear.x0 = linear.y0 = 0;
    const Affine basis = Then(Then(rotate, flip), linear);
    double u = 0, v = 0;
    const uint32_t horizontal = run.align & 6, vertical = run.align & 24;
    if (horizontal == 6)
        u = -advance / 2;
    else if (horizontal == 2)
        u = -advance;
    if (vertical == 0)
        v = fe.ascent;
    else if (vertical == 8)
        v = -fe.descent;
    const PointD origin = Apply(toDevice, run.origin);
    const auto place = [&](double gu, double gv) {
        const PointD d = Apply(basis, {u + gu, v + gv});
        return PointD{Tame(origin.x + d.x), Tame(origin.y + d.y)};
    };
    cairo_t* cr = m_cr.get();
    const auto band = [&](double top, double bottom) {
        const PointD a = place(0, top), b = place(advance, top), c = place(advance, bottom), d = place(0, bottom);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_line_to(cr, c.x, c.y);
        cairo_line_to(cr, d.x, d.y);
        cairo_close_path(cr);
    };
    std::unique_ptr<cairo_path_t, CairoFree> kept;
    if (!toPath) {
        kept.reset(cairo_copy_path(cr));
        cairo_new_path(cr);
    }
    ApplyClip();
    if (opaque && !toPath) {
        band(-fe.ascent, fe.descent);
        SetColour(cr, back);
        cairo_fill(cr);
    }
    for (int i = 0; i < count; ++i) {
        const PointD p = place(glyphs[i].x, glyphs[i].y);
        glyphs[i].x = p.x;
        glyphs[i].y = p.y;
    }
    Affine fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, em * stretch, em);
    fontMatrix = Then(fontMatrix, basis);
    cairo_save(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_matrix(cr, &fontMatrix);
    cairo_set_font_options(cr, options.get());
    SetColour(cr, colour);
    if (toPath)
        cairo_glyph_path(cr, glyphs, count);
    else
        cairo_show_glyphs(cr, glyphs, count);
    cairo_restore(cr);
    const double thickness = std::max(em / 14, 1 / deviceScale);
    if (font.underline)
        band(fe.descent * 0.3, fe.descent * 0.3 + thickness);
    if (font.strikeOut)
        band(-fe.ascent * 0.3 - thickness / 2, -fe.ascent * 0.3 + thickness / 2);
    if ((font.underline || font.strikeOut) && !toPath) {
        SetColour(cr, colour);
        cairo_fill(cr);
    }
    if (kept && kept->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(cr, kept.get());
    return advance;
}

void Canvas::CopyRow(uint32_t y, uint8_t* bgr)
{
    cairo_surface_flush(m_surface.get());
    const uint8_t* data = cairo_image_surface_get_data(m_surface.get());
    if (!data || y >= m_height)
        return;
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(cairo_image_surface_get_stride(m_surface.get())));
    for (uint32_t x = 0; x < m_width; ++x) {
        bgr[3 * x] = uint8_t(row[x]);
        bgr[3 * x + 1] = uint8_t(row[x] >> 8);
        bgr[3 * x + 2] = uint8_t(row[x] >> 16);
    }
}

PointD ArcPath(Canvas& canvas, const Affine& toDevice, double left, double top, double right, double bottom,
               PointD start, PointD end, bool clockwise, bool join, bool full)
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double rx = std::fabs(right - left) / 2, ry = std::fabs(bottom - top) / 2;
    const auto angleOf = [&](PointD p) {
        return std::atan2((p.y - cy) / std::max(ry, 1e-12), (p.x - cx) / std::max(rx, 1e-12));
    };
    const double a0 = full ? 0 : angleOf(start);
    const double a1 = full ? 0 : angleOf(end);
    // Angles grow clockwise with y downwards; the default direction runs against them.
    double sweep = clockwise ? a1 - a0 : a0 - a1;
    while (sweep <= 1e-12) sweep += 2 * kPi;
    while (sweep > 2 * kPi + 1e-12) sweep -= 2 * kPi;
    if (full)
        sweep = 2 * kPi;
    const double sign = clockwise ? 1 : -1;
    const int pieces = int(std::ceil(sweep / (kPi / 2) - 1e-9));
    const double step = sign * sweep / std::max(pieces, 1);
    const auto at = [&](double t) { return PointD{cx + rx * std::cos(t), cy + ry * std::sin(t)}; };
    const auto slope = [&](double t) { return PointD{-rx * std::sin(t), ry * std::cos(t)}; };
    const PointD first = Apply(toDevice, at(a0));
    if (join && canvas.HasPoint())
        canvas.LineTo(first);
    else
        canvas.MoveTo(first);
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        const double t0 = a0 + step * i, t1 = t0 + step;
        const PointD p0 = at(t0), p3 = at(t1), d0 = slope(t0), d1 = slope(t1);
        canvas.CurveTo(Apply(toDevice, {p0.x + k * d0.x, p0.y + k * d0.y}),
                       Apply(toDevice, {p3.x - k * d1.x, p3.y - k * d1.y}), Apply(toDevice, p3));
    }
    return at(a0 + sign * sweep);
}

}  // namespace lfwmf
