#pragma once
// Small metafiles built byte by byte for the tests: placeable WMF files and EMF
// files with the records given. Needs no test framework: the benchmarks build their
// files with it too.

#include "image/CLfImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace lftest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, int v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(unsigned(v) >> 8));
}
inline void Put32(Bytes& b, int64_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint64_t(v) >> (8 * i)));
}

// A placeable WMF: the 22-byte header, the metafile header and the records given
// as (function, 16-bit parameters).
struct WmfRecord {
    uint16_t function;
    std::vector<int> words;  // 16-bit parameters; a 32-bit value takes two
};
inline Bytes PlaceableWmf(int left, int top, int right, int bottom, int inch, const std::vector<WmfRecord>& records,
                          int checksumFlip = 0)
{
    Bytes out;
    Put32(out, 0x9AC6CDD7);
    Put16(out, 0);
    Put16(out, left);
    Put16(out, top);
    Put16(out, right);
    Put16(out, bottom);
    Put16(out, inch);
    Put32(out, 0);
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= uint16_t(out[2 * i] | (out[2 * i + 1] << 8));
    Put16(out, sum ^ checksumFlip);
    Bytes body;
    for (const WmfRecord& r : records) {
        Put32(body, int64_t(3 + r.words.size()));
        Put16(body, r.function);
        for (int w : r.words) Put16(body, w);
    }
    Put32(body, 3);  // end of file
    Put16(body, 0);
    const size_t words = (18 + body.size()) / 2;
    Put16(out, 1);      // in memory
    Put16(out, 9);      // header words
    Put16(out, 0x300);  // version
    Put32(out, int64_t(words));
    Put16(out, 4);  // objects
    Put32(out, 16);
    Put16(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// An EMF: the header record with the bounds, then records of 32-bit parameters.
struct EmfRecord {
    uint32_t type;
    Bytes params;
};
inline Bytes Ints(std::initializer_list<int64_t> values)
{
    Bytes b;
    for (int64_t v : values) Put32(b, v);
    return b;
}
// The picture frame given in 0.01 mm; the reference device has 4 pixels a millimetre
// across and 1024 / 240 down.
inline Bytes EmfFramed(int left, int top, int right, int bottom, std::initializer_list<int64_t> frame,
                       const std::vector<EmfRecord>& records)
{
    Bytes body;
    for (const EmfRecord& r : records) {
        Put32(body, r.type);
        Put32(body, int64_t(8 + r.params.size()));
        body.insert(body.end(), r.params.begin(), r.params.end());
    }
    Put32(body, 14);  // end of file
    Put32(body, 20);
    Put32(body, 0);
    Put32(body, 0);
    Put32(body, 0);
    Bytes out;
    Put32(out, 1);
    Put32(out, 88);
    for (int v : {left, top, right, bottom}) Put32(out, v);
    for (int64_t v : frame) Put32(out, v);
    Put32(out, 0x464D4520);
    Put32(out, 0x10000);
    Put32(out, int64_t(88 + body.size()));
    Put32(out, int64_t(records.size() + 2));
    Put16(out, 4);
    Put16(out, 0);
    for (int v : {0, 0, 0, 1280, 1024, 320, 240}) Put32(out, v);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The frame covers the bounds (to the nearest 0.01 mm).
inline Bytes Emf(int left, int top, int right, int bottom, const std::vector<EmfRecord>& records)
{
    const auto across = [](int v) { return int64_t(v) * 25; };
    const auto down = [](int v) { return int64_t(std::llround(double(v) * 24000 / 1024)); };
    return EmfFramed(left, top, right, bottom, {across(left), down(top), across(right), down(bottom)}, records);
}

// ---- record parameters ----------------------------------------------------------------

inline Bytes Floats(std::initializer_list<float> values)
{
    Bytes b;
    for (float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Put32(b, bits);
    }
    return b;
}
inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The header of a packed DIB and its colours (0x00RRGGBB).
inline Bytes DibHeader(int w, int h, int bits, std::initializer_list<int64_t> colours)
{
    Bytes b = Ints({40, w, h});
    Put16(b, 1);
    Put16(b, bits);
    return b + Ints({0, 0, 0, 0, int64_t(colours.size()), 0}) + Ints(colours);
}

// A 24-bit packed DIB, bottom-up, colour(x, top-down y) for each pixel.
template <class F>
Bytes Dib24(int w, int h, F colour)
{
    Bytes b = DibHeader(w, h, 24, {});
    const int row = (w * 3 + 3) & ~3;
    for (int y = h - 1; y >= 0; --y) {
        Bytes line;
        for (int x = 0; x < w; ++x) {
            const RGBQUAD c = colour(x, y);
            line.push_back(c.rgbBlue);
            line.push_back(c.rgbGreen);
            line.push_back(c.rgbRed);
        }
        line.resize(size_t(row), 0);
        b = b + line;
    }
    return b;
}
// A 1-bit packed DIB (black, white), bottom-up; on(x, top-down y) picks white.
template <class F>
Bytes Dib1(int w, int h, F on)
{
    Bytes b = DibHeader(w, h, 1, {0, 0xFFFFFF});
    const int row = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        Bytes line(size_t(row), 0);
        for (int x = 0; x < w; ++x)
            if (on(x, y))
                line[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        b = b + line;
    }
    return b;
}

// EMF records with a packed DIB: the fixed parameters, then header and pixels.
// infoAt: where the four fields offBmi, cbBmi, offBits, cbBits sit in the fixed part.
inline EmfRecord EmfWithDib(uint32_t type, Bytes fixed, size_t infoAt, const Bytes& dib)
{
    const uint32_t header = dib.size() >= 40 ? 40 + (dib[32] | (dib[33] << 8)) * 4 : 0;
    const uint32_t start = uint32_t(8 + fixed.size());
    const Bytes fields = Ints({start, header, start + header, int64_t(dib.size() - header)});
    std::copy(fields.begin(), fields.end(), fixed.begin() + long(infoAt));
    return {type, fixed + dib};
}

// What pads a comb file: records that draw nothing, comments or state records (the
// background colour, the current position) of 4 KB each, or one background colour
// record as large as the padding; or records of 4 KB that each set one pixel; or
// polylines of 4 KB (a thousand short steps each), records that draw for their bytes.
enum class CombPadding { Comments, BackColours, Moves, OneBackColour, Pixels, Lines };

// Surface flood fills over a side x side comb: stripes `stripe` pixels wide and as
// far apart (a pattern brush), joined by their top rows; the fills turn it red and
// white again in turn, each finding every stripe's run of every row. Then, when
// marked, a blue square at (0, side / 2) of side / 4. Records that draw nothing pad
// the file to padTo bytes before the drawing. fillTile: the fills' brushes are
// pattern brushes of fillTile x fillTile tiles of their colour (0: solid brushes).
inline Bytes CombFillsEmf(int side, int stripe, int fills, bool marked = false, size_t padTo = 0,
                          CombPadding padding = CombPadding::Comments, int fillTile = 0)
{
    const Bytes tile = Dib1(2 * stripe, 8, [stripe](int x, int) { return x < stripe; });
    const Bytes patternBrush = EmfWithDib(94, Ints({1, 0, 0, 0, 0, 0}), 8, tile).params;
    std::vector<EmfRecord> records = {{94, patternBrush},
                                      {37, Ints({1})},
                                      {37, Ints({int64_t(0x80000008)})},
                                      {43, Ints({0, 0, side + 1, side + 1})},
                                      fillTile > 0 ? EmfWithDib(94, Ints({2, 0, 0, 0, 0, 0}), 8,
                                                                Dib24(fillTile, fillTile, [](int, int) {
                                                                    return RGBQUAD{255, 255, 255, 0};
                                                                }))
                                                   : EmfRecord{39, Ints({2, 0, 0xFFFFFF, 0})},
                                      fillTile > 0 ? EmfWithDib(94, Ints({3, 0, 0, 0, 0, 0}), 8,
                                                                Dib24(fillTile, fillTile, [](int, int) {
                                                                    return RGBQUAD{0, 0, 255, 0};
                                                                }))
                                                   : EmfRecord{39, Ints({3, 0, 0x0000FF, 0})},
                                      {39, Ints({4, 0, 0xFF0000, 0})},
                                      {37, Ints({2})},
                                      {43, Ints({0, 0, side + 1, 3})}};
    for (int n = 0; n < fills; ++n) {
        records.push_back({37, Ints({n % 2 ? 2 : 3})});
        records.push_back({53, Ints({0, 0, n % 2 ? 0x0000FF : 0xFFFFFF, 1})});
    }
    if (marked) {
        records.push_back({37, Ints({4})});
        records.push_back({43, Ints({0, side / 2, side / 4 + 1, side / 2 + side / 4 + 1})});
    }
    const Bytes unpadded = Emf(0, 0, side, side, records);
    if (padTo <= unpadded.size())
        return unpadded;
    const size_t pad = padTo - unpadded.size();
    constexpr size_t kRecord = 4096;
    switch (padding) {
    case CombPadding::Comments:
        records.insert(records.begin(), pad / kRecord, {70, Ints({kRecord - 12}) + Bytes(kRecord - 12, 0x20)});
        break;
    case CombPadding::BackColours:
        records.insert(records.begin(), pad / kRecord, {25, Ints({0x00FFFFFF}) + Bytes(kRecord - 12, 0)});
        break;
    case CombPadding::Moves:
        records.insert(records.begin(), pad / kRecord, {27, Ints({7, 9}) + Bytes(kRecord - 16, 0)});
        break;
    case CombPadding::OneBackColour:
        records.insert(records.begin(), {25, Ints({0x00FFFFFF}) + Bytes(pad - 12, 0)});
        break;
    case CombPadding::Pixels:
        records.insert(records.begin(), pad / kRecord, {15, Ints({side - 1, side - 1, 0}) + Bytes(kRecord - 20, 0)});
        break;
    case CombPadding::Lines: {
        constexpr int kPoints = int(kRecord - 28) / 4;
        Bytes line = Ints({0, 0, side, side, kPoints});
        for (int i = 0; i < kPoints; ++i) {
            Put16(line, i % side);  // steps up and down: the renderer merges no two of them
            Put16(line, 2 * (i / side) + i % 2);
        }
        records.insert(records.begin(), pad / kRecord, {87, line});
        break;
    }
    }
    return Emf(0, 0, side, side, records);
}

// EMR_GRADIENTFILL: vertices (x, y, red, green, blue of 16 bits), items of two vertex
// numbers (rectangles, mode 0 horizontal, 1 vertical) or three (mode 2, triangles).
inline EmfRecord GradientFill(const std::vector<std::array<int, 5>>& vertices,
                              const std::vector<std::vector<int64_t>>& items, int mode)
{
    Bytes b = Ints({0, 0, -1, -1, int64_t(vertices.size()), int64_t(items.size()), mode});
    for (const auto& v : vertices) {
        b = b + Ints({v[0], v[1]});
        for (int k = 2; k < 5; ++k) Put16(b, v[k]);
        Put16(b, 0);
    }
    for (const auto& item : items)
        for (int64_t n : item) Put32(b, n);
    return {118, b};
}

// A side x side 24-bit tile of many colours: a brush that shows its tiling.
inline Bytes ColourTile(int side)
{
    return Dib24(side, side, [](int x, int y) {
        return RGBQUAD{uint8_t(x * 37), uint8_t(y * 11), uint8_t((x ^ y) * 5), 0};
    });
}

// count blits without a source (raster operation rop, pattern-inverting by default)
// of a pattern brush of a tile x tile DIB (0: a green brush), each over the whole side x
// side picture, as EMF blits (EMR_BITBLT) or as WMF pattern blits (META_PATBLT). EMF
// blits may be clipped to the left clipWidth pixels (0: not clipped).
inline Bytes PatternBlitsEmf(int side, int count, int tile, uint32_t rop = 0x005A0049, int clipWidth = 0)
{
    std::vector<EmfRecord> records = {tile > 0 ? EmfWithDib(94, Ints({1, 0, 0, 0, 0, 0}), 8, ColourTile(tile))
                                               : EmfRecord{39, Ints({1, 0, 0x00FF00, 0})},
                                      {37, Ints({1})}};
    if (clipWidth > 0)
        records.push_back({30, Ints({0, 0, clipWidth, side})});
    const Bytes blit = Ints({0, 0, side, side, 0, 0, side, side, rop, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0,
                             0, 0, 0, 0, 0});
    for (int n = 0; n < count; ++n) records.push_back({76, blit});
    return Emf(0, 0, side, side, records);
}
inline Bytes PatternBlitsWmf(int side, int count, int tile, uint32_t rop = 0x005A0049)
{
    std::vector<WmfRecord> records;
    if (tile > 0) {
        const Bytes dib = ColourTile(tile);
        std::vector<int> brush = {3, 0};
        for (size_t i = 0; i < dib.size(); i += 2) brush.push_back(dib[i] | (i + 1 < dib.size() ? dib[i + 1] << 8 : 0));
        records.push_back({0x0142, brush});
    } else {
        records.push_back({0x02FC, {0, 0xFF00, 0x0000, 0}});
    }
    records.push_back({0x012D, {0}});
    for (int n = 0; n < count; ++n)
        records.push_back({0x061D, {int(rop & 0xFFFF), int(rop >> 16), side, side, 0, 0}});
    return PlaceableWmf(0, 0, side, side, 96, records);
}

// count stretch blits (EMR_STRETCHBLT, source copy) of a one-pixel bitmap onto the
// whole side x side picture.
inline Bytes StretchedPixelsEmf(int side, int count)
{
    const Bytes pixel = Dib24(1, 1, [](int, int) { return RGBQUAD{40, 160, 220, 0}; });
    Bytes fixed = Ints({0, 0, side, side, 0, 0, side, side, 0x00CC0020, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0,
                        0, 0, 0, 0, 0, 0, 1, 1});
    const EmfRecord blit = EmfWithDib(77, fixed, 76, pixel);
    return Emf(0, 0, side, side, std::vector<EmfRecord>(size_t(count), blit));
}

// Points scattered over a box, the same ones every run.
struct Scatter {
    uint32_t seed = 12345;
    int Next(int range)
    {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    }
};

// The last records of a page that must be drawn to its end: a red square over the
// 40 x 40 pixels of its top left corner, filled without a pen.
inline void AddEndMarker(std::vector<EmfRecord>& records)
{
    records.push_back({39, Ints({30, 0, 0x0000FF, 0})});
    records.push_back({37, Ints({30})});
    records.push_back({37, Ints({int64_t(0x80000008)})});
    records.push_back({43, Ints({0, 0, 41, 41})});
}

// The extended pen (EMR_EXTCREATEPEN) of slot 1: geometric, round ends and joins,
// penWidth pixels wide, black, dashed by the user style given (none: solid).
inline EmfRecord DashedPen(int penWidth, const std::vector<int>& dashes)
{
    Bytes pen = Ints({1, 0, 0, 0, 0, dashes.empty() ? 0x10000 : 0x10007, penWidth, 0, 0x000000, 0,
                      int64_t(dashes.size())});
    for (int d : dashes) Put32(pen, d);
    return {95, pen};
}

// count polylines (EMR_POLYLINE16) of `points` points scattered over the side x side
// picture, drawn with DashedPen (penWidth, dashes); marked: AddEndMarker after them.
inline Bytes ScatteredPolylinesEmf(int side, int count, int points, int penWidth, const std::vector<int>& dashes,
                                   bool marked = false)
{
    std::vector<EmfRecord> records = {DashedPen(penWidth, dashes), {37, Ints({1})}};
    Scatter s;
    for (int n = 0; n < count; ++n) {
        Bytes line = Ints({0, 0, side, side, points});
        for (int i = 0; i < points; ++i) {
            Put16(line, s.Next(side));
            Put16(line, s.Next(side));
        }
        records.push_back({87, line});
    }
    if (marked)
        AddEndMarker(records);
    return Emf(0, 0, side, side, records);
}

// A map of count roads over the side x side picture: each a polyline of `points`
// points walking up to 60 pixels a step, drawn with DashedPen (penWidth, dashes);
// marked: AddEndMarker after them.
inline Bytes RoadMapEmf(int side, int count, int points, int penWidth, const std::vector<int>& dashes,
                        bool marked = false)
{
    std::vector<EmfRecord> records = {DashedPen(penWidth, dashes), {37, Ints({1})}};
    Scatter s;
    for (int n = 0; n < count; ++n) {
        Bytes line = Ints({0, 0, side, side, points});
        int x = s.Next(side), y = s.Next(side);
        for (int i = 0; i < points; ++i) {
            x = std::clamp(x + s.Next(121) - 60, 0, side - 1);
            y = std::clamp(y + s.Next(121) - 60, 0, side - 1);
            Put16(line, x);
            Put16(line, y);
        }
        records.push_back({87, line});
    }
    if (marked)
        AddEndMarker(records);
    return Emf(0, 0, side, side, records);
}

// count straight lines (EMR_POLYLINE16 of two points) scattered over the side x side
// picture, each up to `reach` pixels long, drawn with a plain pen (EMR_CREATEPEN) of
// the stock style given (1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot) penWidth
// pixels wide; marked: AddEndMarker after them.
inline Bytes StyledLinesEmf(int side, int count, int reach, int style, int penWidth, bool marked = false)
{
    std::vector<EmfRecord> records = {{38, Ints({1, style, penWidth, 0, 0x000000})}, {37, Ints({1})}};
    Scatter s;
    for (int n = 0; n < count; ++n) {
        const int x = s.Next(side), y = s.Next(side);
        Bytes line = Ints({0, 0, side, side, 2});
        Put16(line, x);
        Put16(line, y);
        Put16(line, std::clamp(x + s.Next(2 * reach + 1) - reach, 0, side - 1));
        Put16(line, std::clamp(y + s.Next(2 * reach + 1) - reach, 0, side - 1));
        records.push_back({87, line});
    }
    if (marked)
        AddEndMarker(records);
    return Emf(0, 0, side, side, records);
}

// EMR_EXTCREATEFONTINDIRECTW: slot, the logical font, the face name.
// charset: the character set; pitchAndFamily: its pitch (low bits) and family.
inline EmfRecord EmfFont(int slot, int height, int width = 0, int escapement = 0, int weight = 400,
                         bool italic = false, bool underline = false, bool strike = false,
                         const std::string& face = "DejaVu Sans", int charset = 0, int pitchAndFamily = 0)
{
    Bytes b = Ints({slot, height, width, escapement, escapement, weight});
    b.push_back(italic);
    b.push_back(underline);
    b.push_back(strike);
    b.push_back(uint8_t(charset));
    b = b + Ints({int64_t(pitchAndFamily) << 24});
    for (size_t i = 0; i < 32; ++i) Put16(b, i < face.size() ? face[i] : 0);
    return {82, b};
}

// EMR_EXTTEXTOUTW (or A, wide false): reference point, options, rectangle, text and
// optional advances.
inline EmfRecord EmfText(int x, int y, const std::string& text, int options = 0,
                         std::initializer_list<int64_t> rect = {0, 0, -1, -1}, const std::vector<int>& dx = {},
                         bool wide = true)
{
    Bytes chars;
    for (char c : text) {
        chars.push_back(uint8_t(c));
        if (wide)
            chars.push_back(0);
    }
    while (chars.size() % 4) chars.push_back(0);
    const int64_t offString = 8 + 28 + 40;
    const int64_t offDx = dx.empty() ? 0 : offString + int64_t(chars.size());
    Bytes b = Ints({0, 0, -1, -1, 1}) + Floats({1, 1}) + Ints({x, y, int64_t(text.size()), offString, options}) +
              Ints(rect) + Ints({offDx}) + chars;
    for (int d : dx) Put32(b, d);
    return {uint32_t(wide ? 84 : 83), b};
}

// EMR_EXTTEXTOUTW of UTF-16 text: reference point, options and optional advances.
inline EmfRecord EmfWideText(int x, int y, const std::u16string& text, int options = 0, const std::vector<int>& dx = {})
{
    Bytes chars;
    for (char16_t c : text) Put16(chars, c);
    while (chars.size() % 4) chars.push_back(0);
    const int64_t offString = 8 + 28 + 40;
    const int64_t offDx = dx.empty() ? 0 : offString + int64_t(chars.size());
    Bytes b = Ints({0, 0, -1, -1, 1}) + Floats({1, 1}) + Ints({x, y, int64_t(text.size()), offString, options}) +
              Ints({0, 0, -1, -1, offDx}) + chars;
    for (int d : dx) Put32(b, d);
    return {84, b};
}

// WMF parameter words of a byte string (padded to whole words).
inline std::vector<int> Words(const std::string& bytes)
{
    std::vector<int> w;
    for (size_t i = 0; i < bytes.size(); i += 2)
        w.push_back(uint8_t(bytes[i]) | (i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) << 8 : 0));
    return w;
}
inline std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline std::vector<int> Words(const Bytes& bytes)
{
    return Words(std::string(bytes.begin(), bytes.end()));
}
// META_CREATEFONTINDIRECT parameters.
inline std::vector<int> WmfFont(int height, int width = 0, int escapement = 0, int weight = 400,
                                bool underline = false, const std::string& face = "DejaVu Sans")
{
    std::string name = face;
    name.resize(32, '\0');
    return std::vector<int>{height, width, escapement, escapement, weight, underline << 8, 0, 0, 0} + Words(name);
}

}  // namespace lftest
