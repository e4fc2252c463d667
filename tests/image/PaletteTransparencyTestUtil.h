#pragma once
// Palette pictures whose palette carries their transparency, and how a scaling of
// them is judged: against a straightforward scaling of the same picture as
// premultiplied colour and opacity, both laid over a coloured background.

#include "image/CLfImage.h"
#include "tests/image/PictureTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace lftest {

// A logo stored as one colour at many opacity levels, the way icon themes keep
// antialiased pictures in a palette: entry 0 is a hidden black that is wholly
// transparent, entries 1..63 white and 64..126 red at rising opacity. A white disc
// on the left and a red one on the right, both with soft edges, apart: where the
// two colours met, a mix of them would be a colour the palette does not hold.
inline CLfImage AlphaPaletteLogo(int width, int height)
{
    CLfImage img(width, height, 8);
    img.SetPaletteColor(0, 0, 0, 0, 0);
    for (int i = 1; i < 64; ++i) {
        const uint8_t a = uint8_t(std::min(255, i * 4 + 3));
        img.SetPaletteColor(uint8_t(i), 255, 255, 255, a);
        img.SetPaletteColor(uint8_t(i + 63), 220, 30, 40, a);
    }
    img.info.alphaPalette = true;
    const double cy = height / 2.0, radius = std::min(width / 4.0, height / 2.0) * 0.75;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double cx = x < width / 2 ? width / 4.0 : width * 3 / 4.0;
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::clamp(radius - d, 0.0, 3.0) / 3.0;  // a three-pixel soft edge
            const int level = int(cover * 63 + 0.5);
            img.SetPixelIndex(x, y, uint8_t(level == 0 ? 0 : x < width / 2 ? level : level + 63));
        }
    return img;
}

// A GIF-like picture: 16 colours, index 0 transparent and black, index 1 the same
// black but opaque, drawn as a black ring around a yellow disc, clear between them
// (where two opaque colours met, their mix would be a colour the palette lacks).
inline CLfImage KeyedRing(int width, int height)
{
    CLfImage img(width, height, 4);
    img.SetPaletteColor(0, 0, 0, 0);
    img.SetPaletteColor(1, 0, 0, 0);
    img.SetPaletteColor(2, 250, 220, 20);
    img.info.transIndex = 0;
    const double cx = width / 2.0, cy = height / 2.0, radius = std::min(width, height) * 0.4;
    const double ring = radius / 4, gap = radius * 5 / 16;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            uint8_t index = 0;
            if (d < radius - ring - gap)
                index = 2;
            else if (d >= radius - ring && d < radius)
                index = 1;
            img.SetPixelIndex(x, y, index);
        }
    return img;
}

// Colour and opacity (0..255), the colour already multiplied by the opacity / 255.
using Premul = std::array<double, 4>;  // blue, green, red, opacity

// The opacity of a pixel of any picture the library holds: alpha plane, palette
// alpha, transparent index (palette pictures by index).
inline Premul PremulPixel(const CLfImage& img, int64_t x, int64_t y)
{
    const RGBQUAD c = img.GetPixelColor(x, y);
    double a = 255;
    if (img.GetNumColors() != 0) {
        const uint8_t index = img.GetPixelIndex(x, y);
        if (img.info.alphaPalette)
            a = img.GetPaletteColor(index).rgbReserved;
        if (index == img.info.transIndex)
            a = 0;
    }
    if (img.alpha)
        a = a * img.AlphaGet(x, y) / 255;
    return {c.rgbBlue * a / 255, c.rgbGreen * a / 255, c.rgbRed * a / 255, a};
}

// The picture scaled to nw x nh in premultiplied colour, by the road the library's
// mode names: 1 nearest pixel, 2 cubic B-spline, otherwise the area each target pixel
// covers when both sides shrink and bilinear else. Rows bottom-up.
inline std::vector<Premul> ReferenceScale(const CLfImage& img, int nw, int nh, int mode)
{
    const int64_t w = img.GetWidth(), h = img.GetHeight();
    const float xs = float(w) / float(nw), ys = float(h) / float(nh);
    auto at = [&](int64_t x, int64_t y) {
        return PremulPixel(img, std::clamp<int64_t>(x, 0, w - 1), std::clamp<int64_t>(y, 0, h - 1));
    };
    std::vector<Premul> out(size_t(nw) * size_t(nh));
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            Premul sum{};
            auto add = [&sum](const Premul& p, double weight) {
                for (int c = 0; c < 4; ++c)
                    sum[size_t(c)] += weight * p[size_t(c)];
            };
            if (mode == 1) {
                sum = at(int64_t(float(x) * xs), int64_t(float(y) * ys));
            } else if (mode == 2) {
                const double fx = double(x) * xs - 0.5, fy = double(y) * ys - 0.5;
                const double ix = std::floor(fx), iy = std::floor(fy);
                for (int m = -1; m <= 2; ++m)
                    for (int n = -1; n <= 2; ++n)
                        add(at(int64_t(ix) + n, int64_t(iy) + m),
                            CLfImage::KernelBSpline(float(m - (fy - iy))) * CLfImage::KernelBSpline(float(fx - ix - n)));
            } else if (nw < w && nh < h) {
                const double x0 = double(x) * w / nw, x1 = double(x + 1) * w / nw;
                const double y0 = double(y) * h / nh, y1 = double(y + 1) * h / nh;
                for (int64_t sy = int64_t(y0); sy < h && sy < y1; ++sy)
                    for (int64_t sx = int64_t(x0); sx < w && sx < x1; ++sx) {
                        const double cover = (std::min(x1, sx + 1.0) - std::max(x0, double(sx))) *
                                             (std::min(y1, sy + 1.0) - std::max(y0, double(sy)));
                        add(at(sx, sy), cover / ((x1 - x0) * (y1 - y0)));
                    }
            } else {
                const double fx = double(x) * xs, fy = double(y) * ys;
                const int64_t ix = int64_t(fx), iy = int64_t(fy);
                const double dx = fx - ix, dy = fy - iy;
                add(at(ix, iy), (1 - dx) * (1 - dy));
                add(at(ix, std::min(iy + 1, h - 1)), (1 - dx) * dy);
                add(at(std::min(ix + 1, w - 1), iy), dx * (1 - dy));
                add(at(std::min(ix + 1, w - 1), std::min(iy + 1, h - 1)), dx * dy);
            }
            out[size_t(y) * size_t(nw) + size_t(x)] = sum;
        }
    return out;
}

// A premultiplied pixel laid over the background: blue, green, red.
inline std::array<double, 3> Over(const Premul& p, RGBQUAD background)
{
    const double rest = 1 - p[3] / 255;
    return {p[0] + background.rgbBlue * rest, p[1] + background.rgbGreen * rest, p[2] + background.rgbRed * rest};
}

struct OverError {
    double mean = 0;    // over every channel of every pixel
    double excess = 0;  // the largest error beyond what the pixel's partial cover allows
};

// How far the picture laid over the background lies from the reference laid over it.
// Where the reference is partly covered (opacity a of 255), a palette that holds only
// some opacities (a transparent index holds two) may show the pixel more or less
// covered: up to min(a, 255 - a) of error there is no fault. Where the reference is
// wholly covered or wholly clear, every level of error is.
inline OverError CompareOver(const CLfImage& img, const std::vector<Premul>& reference, RGBQUAD background)
{
    OverError e;
    const int w = img.GetWidth(), h = img.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Premul& ref = reference[size_t(y) * size_t(w) + size_t(x)];
            const auto got = Over(PremulPixel(img, x, y), background);
            const auto want = Over(ref, background);
            const double partial = std::min(ref[3], 255 - ref[3]);
            for (int c = 0; c < 3; ++c) {
                const double d = std::abs(got[size_t(c)] - want[size_t(c)]);
                e.mean += d;
                e.excess = std::max(e.excess, d - partial);
            }
        }
    e.mean /= std::max(1.0, 3.0 * w * h);
    return e;
}

}  // namespace lftest
