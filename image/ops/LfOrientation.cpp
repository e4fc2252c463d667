#include "image/ops/LfOrientation.h"

#include "image/ops/LfImageWork.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Where the upright picture's pixel (x, y), counted from the top left, lies in the
// stored rows (also from the top left): sx = x0 + x * xx + y * xy, sy = y0 + x * yx + y * yy.
struct SourceMap {
    int64_t x0, xx, xy;
    int64_t y0, yx, yy;
};

SourceMap MapFor(int orientation, int64_t w, int64_t h)
{
    switch (orientation) {
    case 2: return {w - 1, -1, 0, 0, 0, 1};
    case 3: return {w - 1, -1, 0, h - 1, 0, -1};
    case 4: return {0, 1, 0, h - 1, 0, -1};
    case 5: return {0, 0, 1, 0, 1, 0};
    case 6: return {0, 0, 1, h - 1, -1, 0};
    case 7: return {w - 1, 0, -1, h - 1, -1, 0};
    case 8: return {w - 1, 0, -1, 0, 1, 0};
    default: return {0, 1, 0, 0, 0, 1};
    }
}

template <int Bytes>
void CopyPixels(uint8_t* dst, const uint8_t* src, int64_t count, int64_t step)
{
    for (int64_t i = 0; i < count; ++i, dst += Bytes, src += step)
        std::memcpy(dst, src, Bytes);
}

// Rows [first, last) of the upright picture from the stored one. Tiles of the target
// keep the source rows a quarter turn walks across in the cache.
template <int Bytes>
void TurnRows(const CLfImage& src, CLfImage& dst, const SourceMap& m, int64_t first, int64_t last)
{
    const int64_t sh = src.GetHeight();
    const int64_t dw = dst.GetWidth();
    const int64_t dh = dst.GetHeight();
    const int64_t srcRow = src.GetRowBytes();
    const int64_t dstRow = dst.GetRowBytes();
    const uint8_t* sbits = src.info.bits;
    uint8_t* dbits = dst.info.bits;
    // A step of one target pixel to the right, in source bytes (rows are stored bottom-up).
    const int64_t step = m.xx * Bytes - m.yx * srcRow;
    constexpr int64_t kTile = 64;
    const int64_t tile = m.xx == 0 ? kTile : dw;
    for (int64_t x0 = 0; x0 < dw; x0 += tile) {
        const int64_t count = std::min(tile, dw - x0);
        for (int64_t y = first; y < last; ++y) {
            const int64_t sx = m.x0 + x0 * m.xx + y * m.xy;
            const int64_t sy = m.y0 + x0 * m.yx + y * m.yy;
            const uint8_t* s = sbits + (sh - 1 - sy) * srcRow + sx * Bytes;
            uint8_t* d = dbits + (dh - 1 - y) * dstRow + x0 * Bytes;
            CopyPixels<Bytes>(d, s, count, step);
        }
    }
}

// The turn of the common pictures (8 and 24 bits, no alpha plane) in one pass,
// large ones on several threads, each over rows of its own.
bool TurnInOnePass(CLfImage& image, int orientation)
{
    const int64_t w = image.GetWidth();
    const int64_t h = image.GetHeight();
    const bool quarter = lfimg::OrientationTransposes(orientation);
    CLfImage result;
    if (!lfimg::CreateWorkImage(image, result, quarter ? h : w, quarter ? w : h, image.GetBpp()))
        return false;
    const SourceMap m = MapFor(orientation, w, h);
    const int64_t rows = result.GetHeight();
    auto run = [&](int64_t first, int64_t last) {
        if (image.GetBpp() == 24)
            TurnRows<3>(image, result, m, first, last);
        else
            TurnRows<1>(image, result, m, first, last);
    };
    constexpr uint64_t kThreadedMinPixels = 1'000'000;
    const unsigned threads =
        uint64_t(w) * uint64_t(h) >= kThreadedMinPixels ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : 1u;
    {
        std::vector<std::jthread> workers;
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back(run, rows * t / threads, rows * (t + 1) / threads);
        run(0, rows / threads);
    }
    if (quarter) {
        result.SetXDPI(image.info.yDpi);
        result.SetYDPI(image.info.xDpi);
    }
    result.info.exifReoriented = true;
    image.Transfer(result);
    return true;
}

}  // namespace

namespace lfimg {

bool OrientationTransposes(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

bool ApplyOrientation(CLfImage& image, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return true;
    if (!image.IsValid())
        return false;
    if ((image.GetBpp() == 24 || image.GetBpp() == 8) && !image.alpha && !image.info.ghostOf)
        return TurnInOnePass(image, orientation);
    // Other depths and pictures with an alpha plane: the quarter turns and flips, which
    // carry the plane along. Each step is whole or leaves the image as it was.
    CLfImage turned(image, true, true, true);
    if (!turned.IsValid())
        return false;
    bool ok = true;
    switch (orientation) {
    case 2: ok = turned.Mirror(); break;
    case 3: ok = turned.Flip() && turned.Mirror(); break;
    case 4: ok = turned.Flip(); break;
    case 5: ok = turned.RotateRight() && turned.Mirror(); break;
    case 6: ok = turned.RotateRight(); break;
    case 7: ok = turned.RotateLeft() && turned.Mirror(); break;
    case 8: ok = turned.RotateLeft(); break;
    default: break;
    }
    if (!ok) {
        image.SetLastError(turned.GetLastError());
        return false;
    }
    image.Transfer(turned);
    return true;
}

}  // namespace lfimg
