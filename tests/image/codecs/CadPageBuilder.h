#pragma once
// A drawing page as CAD and map programs write them, built to a given size: mostly
// short polylines (2 to 50 points), then filled polygons, text labels and now and
// then a small bitmap, scattered over the page but for its bottom-right corner,
// where the last record paints a red marker square. The same page as EMF or as
// placeable WMF, the same bytes every time. Shared by tests and benchmarks.

#include "tests/image/codecs/MetafileBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace lftest {

struct CadPage {
    int width = 4000;  // pixels (96 units an inch for the WMF)
    int height = 2828;
    size_t bytes = 1000000;  // the file's size, about
    // The marker square: left, top, side (pixels).
    int MarkerX() const { return width - 60; }
    int MarkerY() const { return height - 60; }
    static constexpr int kMarkerSide = 40;
};

namespace cadpage {

struct Random {
    uint32_t seed = 2024;
    int Next(int range)
    {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(std::max(range, 1)));
    }
};

// One shape of the page, in pixels, kind by kind.
struct Shape {
    enum Kind { Line, Fill, Label, Picture } kind = Line;
    std::vector<std::pair<int, int>> points;  // Line and Fill; Label and Picture: the first is the place
    std::string text;
    int style = 0;  // the pen or brush used
};

// The shapes, until addBytes has counted bytes (the caller's own measure of a shape).
template <class Size>
std::vector<Shape> Shapes(const CadPage& page, size_t budget, Size addBytes)
{
    Random r;
    std::vector<Shape> shapes;
    const int w = page.width - 120, h = page.height - 120;  // the marker's corner stays free
    size_t used = 0;
    while (used < budget) {
        Shape s;
        const int pick = r.Next(100);
        int x = r.Next(w), y = r.Next(h);
        s.style = r.Next(4);
        if (pick < 70) {
            const int n = 2 + r.Next(49);
            for (int i = 0; i < n; ++i) {
                s.points.emplace_back(x, y);
                x = std::clamp(x + r.Next(41) - 20, 0, w);
                y = std::clamp(y + r.Next(41) - 20, 0, h);
            }
        } else if (pick < 85) {
            s.kind = Shape::Fill;
            const int n = 3 + r.Next(10), radius = 5 + r.Next(40);
            for (int i = 0; i < n; ++i) {
                // Around the centre in order, so the outline does not cross itself.
                const double angle = 6.283185307179586 * i / n;
                s.points.emplace_back(std::clamp(x + int(radius * std::cos(angle)), 0, w),
                                      std::clamp(y + int(radius * std::sin(angle)), 0, h));
            }
        } else if (pick < 99) {
            s.kind = Shape::Label;
            s.points.emplace_back(x, y);
            const int n = 3 + r.Next(10);
            for (int i = 0; i < n; ++i) s.text += char(i == 0 ? 'A' + r.Next(26) : 'a' + r.Next(26));
        } else {
            s.kind = Shape::Picture;
            s.points.emplace_back(std::min(x, w - 64), std::min(y, h - 64));
        }
        used += addBytes(s);
        shapes.push_back(std::move(s));
    }
    return shapes;
}

inline Bytes Tile()
{
    return Dib24(16, 16, [](int x, int y) { return RGBQUAD{uint8_t(x * 16), uint8_t(y * 16), uint8_t((x ^ y) * 16), 0}; });
}

}  // namespace cadpage

inline Bytes CadPageEmf(const CadPage& page)
{
    using namespace cadpage;
    const Bytes tile = Tile();
    std::vector<EmfRecord> records = {
        {38, Ints({1, 0, 1, 0, 0x000000})}, {38, Ints({2, 0, 3, 0, 0x0000C0})}, {38, Ints({3, 0, 1, 0, 0x808080})},
        {38, Ints({4, 0, 2, 0, 0x008000})}, {39, Ints({5, 0, 0xE0E0E0, 0})},   {39, Ints({6, 0, 0xC0FFC0, 0})},
        {39, Ints({7, 0, 0xFFE0C0, 0})},    {39, Ints({8, 0, 0xC0C0FF, 0})},   EmfFont(9, -11),
        {37, Ints({9})},                    {22, Ints({1})},  // transparent text background
    };
    const auto emfBytes = [](const Shape& s) -> size_t {
        if (s.kind == Shape::Label)
            return 8 + 76 + 2 * s.text.size() + 4 + 16;
        if (s.kind == Shape::Picture)
            return 8 + 72 + 40 + 16 * 16 * 3;
        return 8 + 20 + 4 * s.points.size() + 12;
    };
    for (const Shape& s : Shapes(page, page.bytes > 4096 ? page.bytes - 4096 : 0, emfBytes)) {
        const auto points = [&] {
            Bytes b = Ints({0, 0, 0, 0, int64_t(s.points.size())});
            for (const auto& [x, y] : s.points) {
                Put16(b, x);
                Put16(b, y);
            }
            return b;
        };
        if (s.kind == Shape::Line) {
            records.push_back({37, Ints({1 + s.style})});
            records.push_back({87, points()});
        } else if (s.kind == Shape::Fill) {
            records.push_back({37, Ints({5 + s.style})});
            records.push_back({86, points()});
        } else if (s.kind == Shape::Label) {
            records.push_back(EmfText(s.points[0].first, s.points[0].second, s.text));
        } else {
            Bytes fixed = Ints({0, 0, 0, 0, s.points[0].first, s.points[0].second, 0, 0, 16, 16, 0, 0, 0, 0, 0,
                                0x00CC0020, 64, 64});
            records.push_back(EmfWithDib(81, fixed, 40, tile));
        }
    }
    // The marker: a red square in the free corner.
    records.push_back({39, Ints({10, 0, 0x0000FF, 0})});
    records.push_back({37, Ints({10})});
    records.push_back({37, Ints({int64_t(0x80000008)})});  // no pen
    records.push_back({43, Ints({page.MarkerX(), page.MarkerY(), page.MarkerX() + CadPage::kMarkerSide,
                                 page.MarkerY() + CadPage::kMarkerSide})});
    return Emf(0, 0, page.width, page.height, records);
}

inline Bytes CadPageWmf(const CadPage& page)
{
    using namespace cadpage;
    const Bytes tile = Tile();
    // Objects take the first free slots: pens 0-3, brushes 4-7, the font 8, the marker's brush 9.
    std::vector<WmfRecord> records = {
        {0x02FA, {0, 1, 0, 0x0000, 0x0000}}, {0x02FA, {0, 3, 0, 0xC000, 0x0000}}, {0x02FA, {0, 1, 0, 0x8080, 0x0080}},
        {0x02FA, {0, 2, 0, 0x8000, 0x0000}}, {0x02FC, {0, 0xE0E0, 0x00E0, 0}},   {0x02FC, {0, 0xFFC0, 0x00C0, 0}},
        {0x02FC, {0, 0xE0C0, 0x00FF, 0}},    {0x02FC, {0, 0xC0C0, 0x00FF, 0}},   {0x02FB, WmfFont(-11)},
        {0x012D, {8}},                       {0x0102, {1}},  // transparent text background
    };
    const auto wmfBytes = [](const Shape& s) -> size_t {
        if (s.kind == Shape::Label)
            return 6 + 2 + ((s.text.size() + 1) & ~size_t(1)) + 4 + 4;
        if (s.kind == Shape::Picture)
            return 6 + 22 + 40 + 16 * 16 * 3;
        return 6 + 2 + 4 * s.points.size() + 8;
    };
    for (const Shape& s : Shapes(page, page.bytes > 4096 ? page.bytes - 4096 : 0, wmfBytes)) {
        const auto points = [&] {
            std::vector<int> words = {int(s.points.size())};
            for (const auto& [x, y] : s.points) {
                words.push_back(x);
                words.push_back(y);
            }
            return words;
        };
        if (s.kind == Shape::Line) {
            records.push_back({0x012D, {s.style}});
            records.push_back({0x0325, points()});
        } else if (s.kind == Shape::Fill) {
            records.push_back({0x012D, {4 + s.style}});
            records.push_back({0x0324, points()});
        } else if (s.kind == Shape::Label) {
            records.push_back({0x0521, std::vector<int>{int(s.text.size())} + Words(s.text) +
                                           std::vector<int>{s.points[0].second, s.points[0].first}});
        } else {
            records.push_back({0x0F43, std::vector<int>{0x0020, 0x00CC, 0, 16, 16, 0, 0, 64, 64, s.points[0].second,
                                                        s.points[0].first} +
                                           Words(tile)});
        }
    }
    records.push_back({0x02FC, {0, 0x00FF, 0x0000, 0}});
    records.push_back({0x012D, {9}});
    records.push_back({0x02FA, {5, 0, 0, 0, 0}});  // no pen
    records.push_back({0x012D, {10}});
    records.push_back({0x041B, {page.MarkerY() + CadPage::kMarkerSide + 1, page.MarkerX() + CadPage::kMarkerSide + 1,
                                page.MarkerY(), page.MarkerX()}});
    return PlaceableWmf(0, 0, page.width, page.height, 96, records);
}

}  // namespace lftest
