// The records of a Windows metafile (16-bit): parameters are stored last first.

#include "image/codecs/CLfImageWMF_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lfwmf {

namespace {

// Plays a 16-bit Windows metafile. PlayWmf steps through the records after the header, checks each
// record's size against the file, and switches on the function number into the Player's mapping
// state, clip, object table and drawing calls. The helpers above it read point lists, brushes, old
// device-dependent bitmaps, region scans and fonts out of a record's Params. A record's parameters
// run last first, so y comes before x and a rectangle is bottom, right, top, left. Each played
// record sits between BeginRecord and EndRecord, and CheckEscape runs before each one and can end
// playback early.
constexpr size_t kMetaHeaderSize = 18;

// Reads count points, each an x and a y of signed 16 bits, from offset first. NeedPoints fails
// before the reserve, so a large count cannot allocate past the record. For example, count 3 at
// first 2 needs bytes 2 through 13.
std::vector<PointD> Points16(const Params& p, size_t first, uint64_t count)
{
    p.NeedPoints(first, count, 4);
    std::vector<PointD> out;
    out.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const size_t at = first + size_t(i) * 4;
        out.push_back({double(p.I16(at)), double(p.I16(at + 2))});
    }
    return out;
}

// Style 0 keeps the default solid brush, 1 is hollow, 2 is hatched, and any other style falls to
// hollow. The colour is set in every case, and a hatch number above 5 is clamped to 5.
Brush MakeBrush(uint32_t style, uint32_t colour, uint32_t hatch)
{
    Brush brush;
    brush.colour = ColourRef(colour);
    if (style == 1)
        brush.style = Brush::Hollow;
    else if (style == 2)
        brush.style = Brush::Hatched;
    else if (style != 0)
        brush.style = Brush::Hollow;  // pattern styles without their picture
    brush.hatch = int(std::min<uint32_t>(hatch, 5));
    return brush;
}

// An old device-dependent bitmap: one bit (0 the text colour, 1 the background) or
// 24 bits a pixel, rows from the top.
Surface Bitmap16(const Params& p, size_t at, RGBQUAD text, RGBQUAD back)
{
    // Width is at at+2, height at at+4 and bytes per row at at+6. Planes and bits per pixel follow
    // at at+8 and at+9, and the pixels start at at+10.
    const int w = p.I16(at + 2), h = p.I16(at + 4), rowBytes = p.I16(at + 6);
    const int planes = p.U8(at + 8), bits = p.U8(at + 9);
    if (w <= 0 || h <= 0 || rowBytes <= 0 || planes != 1 || (bits != 1 && bits != 24))
        return nullptr;
    // A row must hold w times bits bits, so w 10 at 24 bits needs rowBytes of at least 30. All h
    // rows must fit in the record, and the products are taken in 64 bits so they cannot overflow.
    if (uint64_t(rowBytes) * 8 < uint64_t(w) * uint64_t(bits) || !p.Has(at + 10, uint64_t(rowBytes) * uint64_t(h)))
        return nullptr;
    CLfImage picture;
    if (!picture.Create(w, h, 24, 0))
        return nullptr;
    const uint8_t* data = p.Data(at + 10, size_t(rowBytes) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + size_t(y) * size_t(rowBytes);
        for (int x = 0; x < w; ++x) {
            RGBQUAD c;
            // Pixel x is bit 7 - (x & 7) of byte x >> 3, so the high bit comes first. A set bit
            // takes the background and a clear bit takes the text colour.
            if (bits == 1)
                c = (row[x >> 3] >> (7 - (x & 7))) & 1 ? back : text;
            else
                c = RGBQUAD{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
            // Data row y is written to picture row h - 1 - y.
            picture.SetPixelColor(x, h - 1 - y, c);
        }
    }
    return SurfaceOf(picture);
}

// A region object: its scans of left-right pairs between a top and a bottom.
std::vector<Box> RegionBoxes(const Params& p)
{
    // The scan count is at offset 10 and the scans start at offset 22. Each scan holds a value
    // count, a top, a bottom, count values as left-right pairs, and one more 16-bit word, hence
    // the step of 6 + count * 2 + 2. Running out of bytes ends the loops quietly instead of
    // failing, and an odd count drops its last value.
    std::vector<Box> boxes;
    const uint16_t scans = p.U16(10);
    size_t at = 22;
    for (uint32_t i = 0; i < scans && p.Has(at, 6); ++i) {
        const uint16_t count = p.U16(at);
        const double top = p.I16(at + 2), bottom = p.I16(at + 4);
        for (uint32_t k = 0; k + 1 < count && p.Has(at + 6 + 2 * k, 4); k += 2)
            boxes.push_back({double(p.I16(at + 6 + 2 * k)), top, double(p.I16(at + 8 + 2 * k)), bottom});
        at += 6 + size_t(count) * 2 + 2;
    }
    return boxes;
}

// Height keeps its sign, width is made positive, and a weight of 0 becomes 400. The face name is
// up to 32 non-zero bytes from offset 18, decoded in the font's own character set. Because U8(17)
// is read first, a record shorter than 18 bytes fails before Data(18, n).
Font MakeFont(const Params& p)
{
    Font f;
    f.height = p.I16(0);
    f.width = std::abs(p.I16(2));
    f.escapement = p.I16(4);
    f.weight = p.I16(8) == 0 ? 400 : p.I16(8);
    f.italic = p.U8(10) != 0;
    f.underline = p.U8(11) != 0;
    f.strikeOut = p.U8(12) != 0;
    f.charset = p.U8(13);
    f.pitchAndFamily = p.U8(17);
    size_t n = 0;
    while (n < 32 && p.Has(18 + n, 1) && p.U8(18 + n)) ++n;
    f.face = Utf8(AnsiText(p.Data(18, n), n, f.charset));
    return f;
}

}  // namespace

void PlayWmf(const std::vector<uint8_t>& data, Player& player)
{
    const Params header(data.data(), data.size(), false);
    // The header word at offset 2 gives the header size in 16-bit words. It is clamped between the
    // 18-byte minimum and the file size, so a value of 9 gives 18, and a value past the end leaves
    // no records.
    size_t pos = std::clamp<size_t>(size_t(header.U16(2)) * 2, kMetaHeaderSize, data.size());
    for (uint64_t record = 0; pos < data.size(); ++record) {
        if (!player.CheckEscape(record))
            break;
        // A record head is a 32-bit size in words followed by a 16-bit function.
        if (data.size() - pos < 6)
            lfcodec::Fail("WMF record overruns the file");
        const Params head(data.data() + pos, data.size() - pos, false);
        const uint64_t bytes = uint64_t(head.U32(0)) * 2;
        const uint16_t function = head.U16(4);
        // A size under 6 bytes cannot hold its own head. A size of 0 would also leave pos
        // unchanged and loop forever.
        if (bytes < 6 || bytes > data.size() - pos)
            lfcodec::Fail("WMF record overruns the file");
        // The end record is checked before BeginRecord, so it is never charged.
        if (function == 0x0000)
            break;  // end of file
        player.BeginRecord();
        // p covers only the parameters, after the 6-byte head.
        const Params p(data.data() + pos + 6, size_t(bytes - 6), false);
        State& s = player.state;
        const auto box = [&](size_t at) {  // bottom, right, top, left
            return Box{double(p.I16(at + 6)), double(p.I16(at + 4)), double(p.I16(at + 2)), double(p.I16(at))};
        };
        // Null when the index names no object or an object that is not a region.
        const auto region = [&](uint32_t index) -> Region {
            const Object* o = player.Find(index);
            return o && o->kind == Kind::Region ? player.LogicalRegion(o->region) : nullptr;
        };
        // Rectangles stored as height, width, y, x at `at`.
        const auto blitPattern = [&](size_t dest) {
            // The 32-bit raster operation is at offset 0, and there is no source picture.
            player.Blit(nullptr, 0, 0, 0, 0, p.I16(dest + 6), p.I16(dest + 4), p.I16(dest + 2), p.I16(dest), p.U32(0));
        };
        const auto blit = [&](const Surface& picture, size_t sourceYX, size_t sourceHW, size_t dest) {
            // The source y and x are at sourceYX, and its height and width are at sourceHW.
            player.Blit(picture, p.I16(sourceYX + 2), p.I16(sourceYX), p.I16(sourceHW + 2), p.I16(sourceHW),
                        p.I16(dest + 6), p.I16(dest + 4), p.I16(dest + 2), p.I16(dest), p.U32(0));
        };
        switch (function) {
        // mapping
        case 0x0103: player.SetMapMode(p.I16(0)); break;
        case 0x020B: s.woy = p.I16(0), s.wox = p.I16(2); break;
        case 0x020C:
            // A zero extent is ignored, because it would collapse the page mapping.
            if (p.I16(0) != 0 && p.I16(2) != 0)
                s.wey = p.I16(0), s.wex = p.I16(2);
            break;
        case 0x020F: s.woy += p.I16(0), s.wox += p.I16(2); break;
        case 0x020D: s.voy = p.I16(0), s.vox = p.I16(2); break;
        case 0x020E:
            if (p.I16(0) != 0 && p.I16(2) != 0)
                s.vey = p.I16(0), s.vex = p.I16(2);
            break;
        case 0x0211: s.voy += p.I16(0), s.vox += p.I16(2); break;
        case 0x0410:    // scale window extent: y denominator, y numerator, x denominator, x numerator
        case 0x0412: {  // scale viewport extent
            // Any zero numerator or denominator skips the record. For example, a window x extent
            // of 1000 scaled by 3 over 2 becomes 1500.
            if (p.I16(0) == 0 || p.I16(4) == 0 || p.I16(2) == 0 || p.I16(6) == 0)
                break;
            double& ex = function == 0x0410 ? s.wex : s.vex;
            double& ey = function == 0x0410 ? s.wey : s.vey;
            ex = ex * p.I16(6) / p.I16(4);
            ey = ey * p.I16(2) / p.I16(0);
            break;
        }
        // context
        case 0x0106: s.winding = p.U16(0) == 2; break;
        // Only stretch mode 4 (halftone) turns on smoothing.
        case 0x0107: s.smooth = p.U16(0) == 4; break;
        case 0x0209: s.text = ColourRef(p.U32(0)); break;
        case 0x0201: s.back = ColourRef(p.U32(0)); break;
        // Background mode 2 is opaque, and any other value is transparent.
        case 0x0102: s.opaque = p.U16(0) == 2; break;
        case 0x012E: s.align = p.U16(0); break;
        case 0x0108: s.extra = p.I16(0); break;
        case 0x0104:
            // Values outside 1 to 16 leave the previous raster operation in place.
            if (p.U16(0) >= 1 && p.U16(0) <= 16)
                s.rop2 = p.U16(0);
            break;
        case 0x001E: player.Save(); break;
        case 0x0127: player.Restore(p.I16(0)); break;
        // clipping
        case 0x0416: player.CombineClip(player.LogicalRegion({box(0)}), 1); break;
        case 0x0415: player.CombineClip(player.LogicalRegion({box(0)}), 4); break;
        case 0x0220: player.OffsetClip(p.I16(2), p.I16(0)); break;
        // A null region, from an index that names no region, is passed on as it is.
        case 0x012C: player.CombineClip(region(p.U16(0)), 5); break;
        // lines and shapes
        case 0x0214: player.MoveTo(p.I16(2), p.I16(0)); break;
        case 0x0213: player.LineTo(p.I16(2), p.I16(0)); break;
        case 0x041B: player.BoxShape(box(0), 0); break;
        case 0x0418: player.BoxShape(box(0), 1); break;
        case 0x061C: player.BoxShape(box(4), 2, p.I16(2), p.I16(0)); break;
        case 0x0817:  // arc, pie, chord: end, start, box
        case 0x081A:
        case 0x0830:
            player.ArcShape(box(8), {double(p.I16(6)), double(p.I16(4))}, {double(p.I16(2)), double(p.I16(0))},
                            function == 0x0817 ? 0 : function == 0x0830 ? 1 : 2);
            break;
        case 0x0325: player.Polyline(Points16(p, 2, p.U16(0)), false); break;
        case 0x0324: player.Polyline(Points16(p, 2, p.U16(0)), true); break;
        case 0x0538: {
            const uint32_t polygons = p.U16(0);
            // The polygon count is followed by one 16-bit point count per polygon, then all the
            // points. Two polygons of 3 and 4 points have their counts at 2 and 4, with points
            // from 6 and from 18.
            p.NeedPoints(2, polygons, 2);
            size_t at = 2 + size_t(polygons) * 2;
            std::vector<std::vector<PointD>> outlines;
            for (uint32_t i = 0; i < polygons; ++i) {
                const uint16_t count = p.U16(2 + 2 * i);
                outlines.push_back(Points16(p, at, count));
                at += size_t(count) * 4;
            }
            player.PolyPolygon(outlines);
            break;
        }
        case 0x0419: player.FloodFill(p.I16(6), p.I16(4), ColourRef(p.U32(0)), false); break;  // colour, y, x
        case 0x0548: player.FloodFill(p.I16(8), p.I16(6), ColourRef(p.U32(2)), p.U16(0) == 1); break;  // mode first
        case 0x041F: player.SetPixel(p.I16(6), p.I16(4), ColourRef(p.U32(0))); break;
        // objects
        case 0x02FA: {
            Object o;
            o.kind = Kind::Pen;
            // The style is at 0, the width at 2 (the word at 4 is not read) and the colour at 6.
            o.pen = MakePen(p.U16(0), p.I16(2), p.U32(6));
            player.Store(o);
            break;
        }
        case 0x02FC: {
            Object o;
            o.kind = Kind::Brush;
            // The hatch is read only when the record carries it.
            o.brush = MakeBrush(p.U16(0), p.U32(2), p.Length() >= 8 ? p.U16(6) : 0);
            player.Store(o);
            break;
        }
        case 0x0142: {  // pattern brush from a packed DIB
            Object o;
            o.kind = Kind::Brush;
            // The brush stays hollow unless the DIB decodes, so an unreadable or refused bitmap
            // still takes a slot, as a hollow brush.
            o.brush.style = Brush::Hollow;
            if (p.Length() > 4)
                o.brush.pattern = player.Dib(p.Data(4, p.Length() - 4), p.Length() - 4);
            if (o.brush.pattern)
                o.brush.style = Brush::Pattern;
            player.Store(o);
            break;
        }
        case 0x01F9: {  // pattern brush from an old bitmap: 14 bytes of header, 18 reserved
            Object o;
            o.kind = Kind::Brush;
            o.brush.style = Brush::Hollow;
            if (p.Length() > 32) {
                // Rebuilds the layout Bitmap16 expects: the first 10 header bytes, then the pixels
                // from offset 32, dropping bytes 10 to 31.
                std::vector<uint8_t> bitmap(p.Data(0, 10), p.Data(0, 10) + 10);
                bitmap.insert(bitmap.end(), p.Data(32, p.Length() - 32), p.Data(32, p.Length() - 32) + p.Length() - 32);
                const Params b(bitmap.data(), bitmap.size(), false);
                o.brush.pattern = Bitmap16(b, 0, RGBQUAD{}, RGBQUAD{255, 255, 255, 0});
                if (o.brush.pattern)
                    o.brush.style = Brush::MonoPattern;
            }
            player.Store(o);
            break;
        }
        case 0x02FB: {
            Object o;
            o.kind = Kind::Font;
            o.font = MakeFont(p);
            player.Store(o);
            break;
        }
        case 0x06FF: {
            Object o;
            o.kind = Kind::Region;
            o.region = RegionBoxes(p);
            player.Store(o);
            break;
        }
        // A palette takes an object slot so that later object indices still line up.
        case 0x00F7: player.Store(Object{Kind::Other, {}, {}, {}, {}}); break;  // palette
        case 0x012D: player.Select(p.U16(0)); break;
        case 0x01F0: player.Delete(p.U16(0)); break;
        // regions
        case 0x0228:
        case 0x0429: {
            // The brush index is at offset 2 and the region index at offset 0. Nothing is painted
            // unless the brush index names a brush.
            const Object* brush = player.Find(p.U16(2));
            if (!brush || brush->kind != Kind::Brush)
                break;
            const Region r = region(p.U16(0));
            if (function == 0x0228)
                player.PaintRegion(r.get(), 0, brush->brush);
            else
                player.PaintRegion(r.get(), 1, brush->brush, p.I16(6), p.I16(4));
            break;
        }
        case 0x012B: player.PaintRegion(region(p.U16(0)).get(), 2, s.brush); break;
        case 0x012A: player.PaintRegion(region(p.U16(0)).get(), 3, s.brush); break;
        // text
        case 0x0521: {
            const uint16_t length = p.U16(0);
            // The string is padded to an even length, with y and then x after it. For example,
            // length 5 puts y at 8 and x at 10.
            const size_t after = 2 + ((size_t(length) + 1) & ~size_t(1));
            player.Text(AnsiText(p.Data(2, length), length, s.font.charset), {}, p.I16(after + 2), p.I16(after), 0,
                        nullptr);
            break;
        }
        case 0x0A32: {
            const uint16_t length = p.U16(4), options = p.U16(6);
            size_t at = 8;
            Box rect;
            // Either option bit 2 or bit 4 brings a rectangle after the options.
            const bool hasRect = options & 6;
            if (hasRect) {
                rect = {double(p.I16(8)), double(p.I16(10)), double(p.I16(12)), double(p.I16(14))};
                at = 16;
            }
            std::vector<size_t> units;
            const std::u32string text = RecordText(p.Data(at, length), length, false, options, s.font.charset, &units);
            at += (size_t(length) + 1) & ~size_t(1);
            std::vector<double> dx;
            // Advances are used only if all length of them are present. Otherwise dx stays empty
            // and the font's own advances apply. PerCharacter sums them into characters through
            // units.
            if (p.Has(at, size_t(length) * 2))
                for (size_t i = 0; i < length; ++i) dx.push_back(p.I16(at + 2 * i));
            player.Text(text, PerCharacter(dx, units), p.I16(2), p.I16(0), options, hasRect ? &rect : nullptr);
            break;
        }
        // bitmaps
        case 0x061D: blitPattern(4); break;
        case 0x0F43:  // stretched DIB, rows from the bottom
            if (p.Length() > 22) {
                const Surface picture = player.Dib(p.Data(22, p.Length() - 22), p.Length() - 22);
                if (!picture)
                    break;
                // Turns a bottom-up source y into one from the top. For example, a 100-row DIB
                // with ySrc 10 and height 20 gives sy 70.
                const double sh = p.I16(6), sy = cairo_image_surface_get_height(picture.get()) - p.I16(10) - sh;
                player.Blit(picture, p.I16(12), sy, p.I16(8), sh, p.I16(20), p.I16(18), p.I16(16), p.I16(14),
                            p.U32(0));
            }
            break;
        case 0x0D33:  // DIB at its size, rows from the bottom
            if (p.Length() > 18) {
                const Surface picture = player.Dib(p.Data(18, p.Length() - 18), p.Length() - 18);
                if (!picture)
                    break;
                const double h = p.I16(10), sy = cairo_image_surface_get_height(picture.get()) - p.I16(6) - h;
                // The destination takes the source's width and height, and is always a plain copy
                // (0x00CC0020).
                player.Blit(picture, p.I16(8), sy, p.I16(12), h, p.I16(16), p.I16(14), p.I16(12), h, 0x00CC0020);
            }
            break;
        // The blits without a bitmap are a parameter shorter and paint the brush.
        case 0x0B41:  // DIB stretched between rectangles
            // Exactly 22 bytes means the record carries no bitmap.
            if (p.Length() == 22)
                blitPattern(14);
            else if (p.Length() > 20)
                blit(player.Dib(p.Data(20, p.Length() - 20), p.Length() - 20), 8, 4, 12);
            break;
        case 0x0940:  // DIB copied at its size
            if (p.Length() == 18)
                blitPattern(10);
            else if (p.Length() > 16)
                blit(player.Dib(p.Data(16, p.Length() - 16), p.Length() - 16), 4, 8, 8);
            break;
        case 0x0922:  // old bitmap copied at its size
            if (p.Length() == 18)
                blitPattern(10);
            else if (p.Length() > 26)
                blit(Bitmap16(p, 16, s.text, s.back), 4, 8, 8);
            break;
        case 0x0B23:  // old bitmap stretched
            if (p.Length() == 22)
                blitPattern(14);
            else if (p.Length() > 30)
                blit(Bitmap16(p, 20, s.text, s.back), 8, 4, 12);
            break;
        default: break;  // palettes, comments, escapes and the rest change nothing on the picture
        }
        // The record is charged after it is played. pos then moves by the size checked above,
        // which stays within the file.
        player.EndRecord(bytes);
        pos += size_t(bytes);
    }
}

}  // namespace lfwmf
