// Resampling: nearest pixel, cubic B-spline, area averaging for reducing true-colour
// images (the thumbnail and batch path), and bilinear for everything else.
// A palette picture whose palette carries transparency is mixed as premultiplied
// colour and opacity and written back as the entry that looks nearest over any
// background, so that no visible pixel turns into an invisible entry of the same
// colour and no half clear edge into an opaque dark one.

#include "image/CLfImage.h"

#include "image/ops/LfImageWork.h"
#include "image/ops/LfPaletteOpacity.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Area averaging works in thousandths of a source pixel.
constexpr int64_t kUnit = 1000;

// How the source columns (or rows) of one axis fall into the target cells: cell k
// covers the source interval [k x size / n, (k + 1) x size / n) in thousandths.
// Source pixel i gives `first[i]` thousandths to cell `cell[i]` and the rest of
// its thousand to the next cell; `total[k]` is the width of cell k.
struct AreaAxis {
    std::vector<int32_t> cell;
    std::vector<int32_t> first;
    std::vector<int64_t> total;
};

AreaAxis MakeAreaAxis(int64_t size, int64_t n)
{
    AreaAxis axis;
    axis.cell.resize(size_t(size));
    axis.first.resize(size_t(size));
    axis.total.resize(size_t(n));
    int64_t k = 0;
    int64_t edge = size * kUnit / n;  // right edge of cell k
    for (int64_t i = 0; i < size; ++i) {
        const int64_t start = i * kUnit;
        const int64_t end = start + kUnit;
        axis.cell[size_t(i)] = int32_t(k);
        axis.first[size_t(i)] = int32_t(std::min(edge, end) - start);
        // Shrinking: a cell is wider than a pixel, so at most one edge falls in here.
        if (edge <= end && k + 1 < n) {
            ++k;
            edge = (k + 1) * size * kUnit / n;
        }
    }
    for (int64_t j = 0; j < n; ++j)
        axis.total[size_t(j)] = ((j + 1) * size * kUnit / n) - (j * size * kUnit / n);
    return axis;
}

// The source columns of one target column: the pixels wholly inside it, and the
// shares of the pixels cut by its left and right edges (-1: none).
struct Span {
    int32_t head = -1;
    int32_t headWeight = 0;
    int32_t begin = 0;
    int32_t end = 0;
    int32_t tail = -1;
    int32_t tailWeight = 0;
};

std::vector<Span> MakeSpans(const AreaAxis& axis, int64_t n)
{
    std::vector<Span> spans(static_cast<size_t>(n));
    std::vector<bool> started(static_cast<size_t>(n), false);
    for (size_t i = 0; i < axis.cell.size(); ++i) {
        const size_t k = size_t(axis.cell[i]);
        const int32_t f = axis.first[i];
        if (f == kUnit) {
            if (!started[k]) {
                spans[k].begin = int32_t(i);
                started[k] = true;
            }
            spans[k].end = int32_t(i + 1);
            continue;
        }
        spans[k].tail = int32_t(i);
        spans[k].tailWeight = f;
        if (k + 1 < size_t(n)) {
            spans[k + 1].head = int32_t(i);
            spans[k + 1].headWeight = int32_t(kUnit) - f;
        }
    }
    return spans;
}

// Box filter for pictures that shrink in both directions, over rows of N bytes a
// pixel: in(r) gives source row r, out(row, bytes) takes a finished target row.
// Sums are 64-bit (a 255-valued cell of 136 x 136 source pixels already needs 2^32
// thousandths) and every cell is divided by its own covered area, so a uniform image
// stays exactly uniform whatever the ratio.
template <int N, class RowIn, class RowOut>
void AreaAverage(CLfImage& src, int64_t nw, int64_t nh, RowIn in, RowOut out)
{
    const int64_t w = src.GetWidth();
    const int64_t h = src.GetHeight();
    const AreaAxis xs = MakeAreaAxis(w, nw);
    const AreaAxis ys = MakeAreaAxis(h, nh);

    const std::vector<Span> spans = MakeSpans(xs, nw);
    std::vector<int64_t> rowSum(size_t(N * nw));        // one source row, per target column
    std::vector<int64_t> current(size_t(N * nw));       // the target row being filled
    std::vector<int64_t> next(size_t(N * nw));          // the share of the next target row
    std::vector<uint8_t> line(size_t(N * nw));
    int64_t targetRow = 0;

    auto emit = [&](int64_t row) {
        const int64_t rowArea = ys.total[size_t(row)];
        for (int64_t k = 0; k < nw; ++k) {
            const int64_t area = xs.total[size_t(k)] * rowArea;
            for (int c = 0; c < N; ++c)
                line[size_t(N * k + c)] = uint8_t(std::min<int64_t>(current[size_t(N * k + c)] / area, 255));
        }
        out(row, line.data());
    };

    for (int64_t r = 0; r < h; ++r) {
        if (lfimg::RowStep(src, r, h))
            return;
        // Horizontal pass: the row's pixels summed into target columns, whole pixels
        // first and the two cut pixels by their shares.
        const uint8_t* row = in(r);
        for (int64_t k = 0; k < nw; ++k) {
            const Span& span = spans[size_t(k)];
            uint64_t a[N] = {};
            const uint8_t* p = row + N * int64_t(span.begin);
            // 32-bit sums run faster; they hold 2^24 pixels of 255 at least.
            for (int32_t i = span.begin; i < span.end;) {
                const int32_t stop = std::min(span.end, i + (1 << 24));
                uint32_t b[N] = {};
                for (; i < stop; ++i, p += N) {
                    for (int c = 0; c < N; ++c)
                        b[c] += p[c];
                }
                for (int c = 0; c < N; ++c)
                    a[c] += b[c];
            }
            int64_t sum[N];
            for (int c = 0; c < N; ++c)
                sum[c] = int64_t(a[c]) * kUnit;
            for (const auto& [pixel, weight] : {std::pair{span.head, span.headWeight}, std::pair{span.tail, span.tailWeight}}) {
                if (pixel < 0)
                    continue;
                const uint8_t* q = row + N * int64_t(pixel);
                for (int c = 0; c < N; ++c)
                    sum[c] += q[c] * int64_t(weight);
            }
            for (int c = 0; c < N; ++c)
                rowSum[size_t(N * k + c)] = sum[c];
        }
        // Vertical pass: the row's share of the current and of the next target row.
        const int32_t k = ys.cell[size_t(r)];
        const int64_t f = ys.first[size_t(r)];
        const int64_t g = kUnit - f;
        const size_t n3 = size_t(N * nw);
        for (size_t i = 0; i < n3; ++i)
            current[i] += rowSum[i] * f;
        if (g > 0) {
            for (size_t i = 0; i < n3; ++i)
                next[i] += rowSum[i] * g;
        }
        const bool closes = r + 1 == h || ys.cell[size_t(r + 1)] != k;
        if (closes && targetRow < nh) {
            emit(targetRow++);
            current.swap(next);
            std::fill(next.begin(), next.end(), 0);
        }
    }
}

// How the filters reach pixels that they do not read as 24-bit bytes: Fetch gives
// kChannels bytes of a source pixel, Store writes a mixed pixel into the target.

// A palette picture's colours, written back as the entry nearest by colour.
struct ColourAccess {
    static constexpr int kChannels = 3;
    const CLfImage& src;
    CLfImage& dst;
    void Fetch(int64_t x, int64_t y, uint8_t* v) const
    {
        const RGBQUAD c = src.GetPixelColor(x, y);
        v[0] = c.rgbBlue;
        v[1] = c.rgbGreen;
        v[2] = c.rgbRed;
    }
    void Store(int64_t x, int64_t y, const uint8_t* v) { dst.SetPixelColor(x, y, RGBQUAD{v[0], v[1], v[2], 0}); }
};

// The entries of a palette that carries transparency, and the entry that looks most
// like a mixed pixel. Pixels are mixed as premultiplied blue, green, red and opacity
// (a clear pixel adds no colour to its neighbours), but they are matched by what
// they show laid over any background: premultiplied colour alone is the look over
// black only, where a half clear light pixel and an opaque dark one agree. So the
// colour is compared unpremultiplied and only as far as both pixels are seen
// (weighted by both opacities), the opacity always, and a mostly clear pixel never
// takes an opaque entry nor a mostly covered one a clear one.
class EntryMatcher {
public:
    EntryMatcher(const CLfImage& image, const LfOpacityTable& opacity)
    {
        const RGBQUAD* palette = image.GetPalette();
        const uint32_t colours = std::min<uint32_t>(image.GetNumColors(), 256);
        // As the nearest-colour search: never past the important colours, except for
        // entries that are not fully opaque (the transparent index may lie past them,
        // and a see-through pixel must not turn into an opaque one).
        uint32_t important = colours;
        if (image.header.biClrImportant != 0 && image.header.biClrImportant < colours)
            important = image.header.biClrImportant;
        for (uint32_t i = 0; i < 256; ++i) {
            const RGBQUAD c = i < image.GetNumColors() ? palette[i] : RGBQUAD{};
            const uint32_t a = opacity[i];
            m_straight[i] = {c.rgbBlue, c.rgbGreen, c.rgbRed, uint8_t(a)};
            m_premul[i] = {uint8_t((c.rgbBlue * a + 127) / 255), uint8_t((c.rgbGreen * a + 127) / 255),
                           uint8_t((c.rgbRed * a + 127) / 255), uint8_t(a)};
            if (i < important || (i < colours && a < 255))
                m_search[m_count++] = uint8_t(i);
        }
    }

    const uint8_t* Premultiplied(uint8_t index) const { return m_premul[index].data(); }

    // The lowest index at the least distance for a mixed pixel v (premultiplied);
    // mixed pixels repeat, so results are kept in a small direct-mapped cache.
    uint8_t Nearest(const uint8_t* v)
    {
        const uint32_t key = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
        Slot& slot = m_cache[(key * 2654435761u) >> (32 - kCacheBits)];
        if (slot.filled && slot.key == key)
            return slot.index;
        const int64_t a = v[3];
        int64_t colour[3] = {0, 0, 0};
        for (int c = 0; c < 3 && a > 0; ++c)
            colour[c] = std::min<int64_t>((v[c] * 255 + a / 2) / a, 255);
        int64_t best = INT64_MAX;
        uint8_t found = 0;
        for (uint32_t n = 0; n < m_count; ++n) {
            const uint8_t i = m_search[n];
            const std::array<uint8_t, 4>& e = m_straight[i];
            int64_t shade = 0;
            for (int c = 0; c < 3; ++c) {
                const int64_t d = colour[c] - e[size_t(c)];
                shade += d * d;
            }
            const int64_t cover = a - e[3];
            // Both terms in units of 255^2: colour seen through both opacities, and
            // the opacity difference as it shows over a background far off.
            int64_t d = shade * a * e[3] + kOpacityWeight * 255 * 255 * cover * cover;
            // An entry on the other side of half cover (opaque for a mostly clear
            // pixel, clear for a mostly covered one) only when there is no other.
            if (cover >= 128 || cover <= -128)
                d += kOtherSide;
            if (d < best) {
                best = d;
                found = i;
                if (d == 0)
                    break;
            }
        }
        slot = Slot{key, found, true};
        return found;
    }

private:
    // An opacity step shows, on each of the three channels, as that part of the
    // distance between the colour and the background: weighed as over a background
    // as far off as colours can be.
    static constexpr int64_t kOpacityWeight = 3;
    static constexpr int64_t kOtherSide = int64_t(1) << 50;  // beyond any distance (< 2^40)
    static constexpr int kCacheBits = 12;
    struct Slot {
        uint32_t key = 0;
        uint8_t index = 0;
        bool filled = false;
    };
    std::array<std::array<uint8_t, 4>, 256> m_premul{};
    std::array<std::array<uint8_t, 4>, 256> m_straight{};  // blue, green, red, opacity
    std::array<uint8_t, 256> m_search{}; // the entries searched, in index order
    uint32_t m_count = 0;
    std::array<Slot, size_t(1) << kCacheBits> m_cache;
};

// A transparent palette's pixels as premultiplied colour and opacity, written back
// as the entry that looks nearest.
struct PremultipliedAccess {
    static constexpr int kChannels = 4;
    const CLfImage& src;
    CLfImage& dst;
    EntryMatcher& match;
    void Fetch(int64_t x, int64_t y, uint8_t* v) const
    {
        std::memcpy(v, match.Premultiplied(src.GetPixelIndex(x, y)), 4);
    }
    void Store(int64_t x, int64_t y, const uint8_t* v) { dst.SetPixelIndex(x, y, match.Nearest(v)); }
};

// Bilinear interpolation of one channel, as single-precision products.
inline uint8_t Lerp2(float dx, float dy, uint8_t c00, uint8_t c01, uint8_t c10, uint8_t c11)
{
    const float v = (1 - dx) * ((1 - dy) * c00 + dy * c01) + dx * ((1 - dy) * c10 + dy * c11);
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

template <class Access>
void Bilinear(CLfImage& src, CLfImage& dst, float xScale, float yScale, Access access)
{
    constexpr int N = Access::kChannels;
    const int64_t w = src.GetWidth();
    const int64_t h = src.GetHeight();
    const int64_t nw = dst.GetWidth();
    const int64_t nh = dst.GetHeight();
    const bool direct = src.GetBpp() == 24;
    for (int64_t y = 0; y < nh; ++y) {
        if (lfimg::RowStep(src, y, nh))
            return;
        const float fy = float(y) * yScale;
        const int64_t iy = int64_t(fy);
        const int64_t iy1 = std::min(iy + 1, h - 1);
        const float dy = fy - float(iy);
        for (int64_t x = 0; x < nw; ++x) {
            const float fx = float(x) * xScale;
            const int64_t ix = int64_t(fx);
            const int64_t ix1 = std::min(ix + 1, w - 1);
            const float dx = fx - float(ix);
            if (direct) {
                const uint8_t* r0 = src.GetBits(uint32_t(std::min(iy, h - 1)));
                const uint8_t* r1 = src.GetBits(uint32_t(iy1));
                const int64_t x0 = std::min(ix, w - 1);
                uint8_t* out = dst.GetBits(uint32_t(y)) + 3 * x;
                for (int c = 0; c < 3; ++c)
                    out[c] = Lerp2(dx, dy, r0[3 * x0 + c], r1[3 * x0 + c], r0[3 * ix1 + c], r1[3 * ix1 + c]);
            } else {
                uint8_t c00[N], c01[N], c10[N], c11[N], v[N];
                access.Fetch(ix, iy, c00);
                access.Fetch(ix, iy1, c01);
                access.Fetch(ix1, iy, c10);
                access.Fetch(ix1, iy1, c11);
                for (int c = 0; c < N; ++c)
                    v[c] = Lerp2(dx, dy, c00[c], c01[c], c10[c], c11[c]);
                access.Store(x, y, v);
            }
        }
    }
}

// byIndex: palette pictures take the very index of the source pixel (a transparent
// palette may hold one colour under several opacities); otherwise its colour.
void Nearest(CLfImage& src, CLfImage& dst, float xScale, float yScale, bool byIndex)
{
    const int64_t w = src.GetWidth();
    const int64_t h = src.GetHeight();
    const int64_t nw = dst.GetWidth();
    const int64_t nh = dst.GetHeight();
    const bool direct = src.GetBpp() == 24;
    for (int64_t y = 0; y < nh; ++y) {
        if (lfimg::RowStep(src, y, nh))
            return;
        const int64_t sy = int64_t(float(y) * yScale);
        for (int64_t x = 0; x < nw; ++x) {
            const int64_t sx = int64_t(float(x) * xScale);
            if (direct && src.IsInside(sx, sy))
                std::memcpy(dst.GetBits(uint32_t(y)) + 3 * x, src.GetBits(uint32_t(sy)) + 3 * sx, 3);
            else if (byIndex)
                dst.SetPixelIndex(x, y, src.GetPixelIndex(std::min(sx, w - 1), std::min(sy, h - 1)));
            else
                dst.SetPixelColor(x, y, src.GetPixelColor(sx, sy));
        }
    }
}

// The weights sum to 1, but in single precision a uniform neighbourhood of v may
// sum to a hair below v; the small bias keeps such sums from truncating to v - 1.
inline uint8_t ToByte(float sum)
{
    return uint8_t(std::clamp(sum + 1.0f / 1024, 0.0f, 255.0f));
}

// Cubic B-spline over the 4 x 4 neighbourhood; the weights of each axis depend only
// on the target column or row, so they are computed once per column and per row.
// The column table covers at most kBicubicBlock columns at a time: a table for a
// target row of a billion 1-bit pixels would need tens of gigabytes.
constexpr int64_t kBicubicBlock = 65536;

template <class Access>
void Bicubic(CLfImage& src, CLfImage& dst, float xScale, float yScale, Access access)
{
    constexpr int N = Access::kChannels;
    const int64_t w = src.GetWidth();
    const int64_t h = src.GetHeight();
    const int64_t nw = dst.GetWidth();
    const int64_t nh = dst.GetHeight();
    const bool direct = src.GetBpp() == 24;
    struct Taps {
        int64_t pos[4];
        float weight[4];
    };
    const int64_t blocks = (nw + kBicubicBlock - 1) / kBicubicBlock;
    std::vector<Taps> columns(static_cast<size_t>(std::min(nw, kBicubicBlock)));
    for (int64_t block = 0; block < blocks; ++block) {
        const int64_t x0 = block * kBicubicBlock;
        const int64_t x1 = std::min(nw, x0 + kBicubicBlock);
        for (int64_t x = x0; x < x1; ++x) {
            Taps& col = columns[size_t(x - x0)];
            const float fx = float(x) * xScale - 0.5f;
            const int64_t ix = int64_t(std::floor(fx));
            const float dx = fx - float(ix);
            for (int n = -1; n <= 2; ++n) {
                col.pos[n + 1] = std::clamp<int64_t>(ix + n, 0, w - 1);
                col.weight[n + 1] = CLfImage::KernelBSpline(dx - float(n));
            }
        }
        for (int64_t y = 0; y < nh; ++y) {
            if (lfimg::RowStep(src, block * nh + y, blocks * nh))
                return;
            const float fy = float(y) * yScale - 0.5f;
            const int64_t iy = int64_t(std::floor(fy));
            const float dy = fy - float(iy);
            Taps rows;
            for (int m = -1; m <= 2; ++m) {
                rows.pos[m + 1] = std::clamp<int64_t>(iy + m, 0, h - 1);
                rows.weight[m + 1] = CLfImage::KernelBSpline(float(m) - dy);
            }
            for (int64_t x = x0; x < x1; ++x) {
                const Taps& col = columns[size_t(x - x0)];
                float sum[N] = {};
                for (int m = 0; m < 4; ++m) {
                    const uint8_t* row = direct ? src.GetBits(uint32_t(rows.pos[m])) : nullptr;
                    for (int n = 0; n < 4; ++n) {
                        const float k = rows.weight[m] * col.weight[n];
                        uint8_t fetched[N];
                        const uint8_t* p = fetched;
                        if (direct)
                            p = row + 3 * col.pos[n];
                        else
                            access.Fetch(col.pos[n], rows.pos[m], fetched);
                        for (int c = 0; c < (direct ? 3 : N); ++c)
                            sum[c] += k * p[c];
                    }
                }
                uint8_t v[N];
                for (int c = 0; c < N; ++c)
                    v[c] = ToByte(sum[c]);
                if (direct)
                    std::memcpy(dst.GetBits(uint32_t(y)) + 3 * x, v, 3);
                else
                    access.Store(x, y, v);
            }
        }
    }
}

// A palette picture whose palette carries transparency, by the road its mode names,
// in premultiplied colour and opacity: area averaging when an automatic mode shrinks
// both sides, as it does for true colour.
void TransparentPalette(CLfImage& src, CLfImage& dst, int32_t mode, float xScale, float yScale,
                        const LfOpacityTable& opacity)
{
    EntryMatcher match(src, opacity);
    const PremultipliedAccess access{src, dst, match};
    const int64_t w = src.GetWidth(), h = src.GetHeight();
    const int64_t nw = dst.GetWidth(), nh = dst.GetHeight();
    if (mode == 1) {
        Nearest(src, dst, xScale, yScale, true);
    } else if (mode == 2) {
        Bicubic(src, dst, xScale, yScale, access);
    } else if (nw < w && nh < h) {
        std::vector<uint8_t> indices(size_t(std::max(w, nw)));
        std::vector<uint8_t> premultiplied(size_t(4 * w));
        auto in = [&](int64_t r) {
            lfimg::UnpackRow(src, r, indices.data());
            for (int64_t x = 0; x < w; ++x)
                std::memcpy(&premultiplied[size_t(4 * x)], match.Premultiplied(indices[size_t(x)]), 4);
            return static_cast<const uint8_t*>(premultiplied.data());
        };
        auto out = [&](int64_t row, const uint8_t* line) {
            for (int64_t k = 0; k < nw; ++k)
                indices[size_t(k)] = match.Nearest(line + 4 * k);
            lfimg::PackRow(dst, row, indices.data());
        };
        AreaAverage<4>(src, nw, nh, in, out);
    } else {
        Bilinear(src, dst, xScale, yScale, access);
    }
}

}  // namespace

float CLfImage::KernelBSpline(float t)
{
    // All five terms: without the last one the weight turns negative beyond t = 2.
    auto p3 = [](float u) { return u > 0 ? u * u * u : 0.0f; };
    return (p3(t + 2) - 4 * p3(t + 1) + 6 * p3(t) - 4 * p3(t - 1) + p3(t - 2)) / 6;
}

bool CLfImage::Resample(int32_t newWidth, int32_t newHeight, int32_t mode, CLfImage* destination)
{
    if (!dib || newWidth <= 0 || newHeight <= 0)
        return false;
    const int64_t w = header.biWidth;
    const int64_t h = header.biHeight;
    if (newWidth == w && newHeight == h) {
        if (destination && destination != this)
            destination->Copy(*this, true, true, true);
        return true;
    }
    const float xScale = float(w) / float(newWidth);
    const float yScale = float(h) / float(newHeight);
    CLfImage result;
    if (!lfimg::CreateWorkImage(*this, result, newWidth, newHeight, header.biBitCount))
        return false;
    LfOpacityTable opacity;
    const ColourAccess colours{*this, result};
    if (LfPaletteOpacity(*this, opacity))
        TransparentPalette(*this, result, mode, xScale, yScale, opacity);
    else if (mode == 1)
        Nearest(*this, result, xScale, yScale, false);
    else if (mode == 2)
        Bicubic(*this, result, xScale, yScale, colours);
    else if (header.biBitCount == 24 && newWidth < w && newHeight < h)
        AreaAverage<3>(
            *this, newWidth, newHeight, [this](int64_t r) { return static_cast<const uint8_t*>(GetBits(uint32_t(r))); },
            [&result](int64_t row, const uint8_t* line) { std::memcpy(result.GetBits(uint32_t(row)), line, size_t(3) * size_t(result.GetWidth())); });
    else
        Bilinear(*this, result, xScale, yScale, colours);

    if (alpha) {
        result.AlphaCreate();
        if (!result.alpha)
            return false;
        for (int64_t y = 0; y < newHeight; ++y) {
            const int64_t sy = std::min<int64_t>(int64_t(float(y) * yScale), h - 1);
            for (int64_t x = 0; x < newWidth; ++x) {
                const int64_t sx = std::min<int64_t>(int64_t(float(x) * xScale), w - 1);
                result.alpha[y * newWidth + x] = alpha[sy * w + sx];
            }
        }
    }
    lfimg::DeliverResult(*this, result, destination);
    return true;
}
