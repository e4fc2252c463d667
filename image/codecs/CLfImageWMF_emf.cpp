// The records of an enhanced metafile (32-bit).

#include "image/codecs/CLfImageWMF_player.h"

#include <algorithm>
#include <cmath>

namespace lfwmf {

namespace {

// Reads `count` points starting `first` bytes into the parameters. A wide point is two 32-bit
// coordinates (8 bytes) and a narrow one is two 16-bit coordinates (4 bytes); for example, first
// 20, count 3, narrow reads pairs at 20, 24 and 28.
std::vector<PointD> Points(const Params& p, size_t first, uint64_t count, bool wide)
{
    const size_t stride = wide ? 8 : 4;
    // NeedPoints gets the same first, count and stride that the loop below reads with, before any
    // coordinate is read.
    p.NeedPoints(first, count, uint32_t(stride));
    std::vector<PointD> out;
    out.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const size_t at = first + size_t(i) * stride;
        out.push_back(wide ? PointD{double(p.I32(at)), double(p.I32(at + 4))}
                           : PointD{double(p.I16(at)), double(p.I16(at + 2))});
    }
    return out;
}

// The record's packed DIB (header at offBmi, pixels at offBits, both from the
// record's start), or null when it has none.
Surface RecordDib(Player& player, const Params& whole, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                  uint32_t cbBits)
{
    // Offsets count from the record's start, whose first 8 bytes are the type and size, so an
    // offset below 8 would point into that head. A zero header size means the record carries no
    // bitmap, and the function returns null.
    if (cbBmi == 0 || offBmi < 8 || offBits < 8)
        return nullptr;
    // A bitmap whose bytes do not fit the record goes to lfcodec::Fail instead of returning null.
    if (!whole.Has(offBmi, cbBmi) || !whole.Has(offBits, cbBits))
        lfcodec::Fail("EMF bitmap outside its record");
    // The header and the pixels may lie apart in the record, so they are joined into one buffer
    // (header first) before it goes to player.Dib.
    std::vector<uint8_t> dib(whole.Data(offBmi, cbBmi), whole.Data(offBmi, cbBmi) + cbBmi);
    dib.insert(dib.end(), whole.Data(offBits, cbBits), whole.Data(offBits, cbBits) + cbBits);
    return player.Dib(dib.data(), dib.size());
}

// The record's picture with its alpha channel: a 32-bit DIB without compression (or
// with the usual masks) keeps its fourth byte, premultiplied as stored; other
// pictures are opaque.
Surface RecordAlphaDib(Player& player, const Params& whole, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                       uint32_t cbBits)
{
    // Headers shorter than the 40-byte BITMAPINFOHEADER, offsets into the record head, and bytes
    // outside the record are all left to RecordDib.
    if (cbBmi < 40 || offBmi < 8 || offBits < 8 || !whole.Has(offBmi, cbBmi) || !whole.Has(offBits, cbBits))
        return RecordDib(player, whole, offBmi, cbBmi, offBits, cbBits);
    // These are the BITMAPINFOHEADER fields: size at 0, width at 4, height at 8, bit count at 14
    // and compression at 16, all counted from the header's start.
    const uint32_t headerSize = whole.U32(offBmi);
    const int32_t w = whole.I32(offBmi + 4), h = whole.I32(offBmi + 8);
    const uint16_t bits = whole.U16(offBmi + 14);
    const uint32_t compression = whole.U32(offBmi + 16);
    // Compression 0 is BI_RGB and 3 is BI_BITFIELDS. A negative height means the rows are stored
    // top-down.
    bool plain = headerSize >= 40 && headerSize <= cbBmi && bits == 32 && w > 0 && w <= 32767 && h != 0 &&
                 h >= -32767 && h <= 32767 && (compression == 0 || compression == 3);
    if (plain && compression == 3) {
        const size_t masks = offBmi + 40;  // inside a longer header or right after a short one
        // Only the standard red, green and blue masks qualify, so that each pixel's bytes are
        // blue, green, red, alpha in the order the copy below expects.
        plain = whole.Has(masks, 12) && whole.U32(masks) == 0xFF0000 && whole.U32(masks + 4) == 0xFF00 &&
                whole.U32(masks + 8) == 0xFF;
    }
    // Rows take no padding, because 4-byte pixels keep every row 4-byte aligned. For example, w 3
    // and h -2 give rows 2 and rowBytes 12, so at least 24 pixel bytes are needed.
    const uint64_t rows = uint64_t(h < 0 ? -int64_t(h) : h), rowBytes = uint64_t(w) * 4;
    // Any other layout, or too few pixel bytes, goes through RecordDib instead and loses its
    // alpha.
    if (!plain || rowBytes * rows > cbBits)
        return RecordDib(player, whole, offBmi, cbBmi, offBits, cbBits);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, int(rows));
    Surface out(s, CairoFree{});
    // On failure the Surface still owns s and releases it when it goes out of scope.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Cairo requires a flush before its pixel buffer is written directly, and mark_dirty
    // afterwards, so that the surface sees the change.
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const size_t stride = size_t(cairo_image_surface_get_stride(s));
    const uint8_t* pixels = whole.Data(offBits, size_t(rowBytes * rows));
    for (uint64_t y = 0; data && y < rows; ++y) {
        // For a bottom-up picture (h > 0), output row y takes stored row rows-1-y. With rows 2,
        // output row 0 comes from stored row 1.
        const uint8_t* in = pixels + size_t(h > 0 ? rows - 1 - y : y) * size_t(rowBytes);
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int32_t x = 0; x < w; ++x, in += 4)
            row[x] = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
    }
    cairo_surface_mark_dirty(s);
    return out;
}

// The picture with the pixels of one colour left out (transparent).
Surface WithoutColour(const Surface& picture, RGBQUAD key)
{
    // A null picture, such as a RecordDib result with no bitmap, passes through as null.
    if (!picture)
        return nullptr;
    cairo_surface_t* in = picture.get();
    const int w = cairo_image_surface_get_width(in), h = cairo_image_surface_get_height(in);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    Surface out(s, CairoFree{});
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_surface_flush(in);
    cairo_surface_flush(s);
    const uint8_t* src = cairo_image_surface_get_data(in);
    uint8_t* dst = cairo_image_surface_get_data(s);
    // The key is packed as 0xRRGGBB, the same layout as the low 24 bits of a cairo pixel word.
    const uint32_t colour = (uint32_t(key.rgbRed) << 16) | (uint32_t(key.rgbGreen) << 8) | key.rgbBlue;
    for (int y = 0; src && dst && y < h; ++y) {
        // Each row address uses its own surface's stride.
        const auto* a = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(cairo_image_surface_get_stride(in)));
        auto* b = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(cairo_image_surface_get_stride(s)));
        // A pixel whose colour bits equal the key becomes 0, which is fully transparent. Every
        // other pixel gets full alpha: with key 255,0,0, the pixel 0xFFFF0000 becomes 0 and
        // 0x80112233 becomes 0xFF112233.
        for (int x = 0; x < w; ++x) b[x] = (a[x] & 0xFFFFFF) == colour ? 0 : (a[x] | 0xFF000000u);
    }
    cairo_surface_mark_dirty(s);
    return out;
}

// Rectangles of region data (in reference-device units).
std::vector<Box> RegionData(const Params& p, size_t at, uint32_t bytes)
{
    std::vector<Box> boxes;
    // Region data starts with a 32-byte header whose rectangle count is at +8. Anything shorter
    // than that header, or data outside the record, gives an empty list.
    if (bytes < 32 || !p.Has(at, bytes))
        return boxes;
    const uint64_t count = p.U32(at + 8);
    // Rectangles are 16 bytes each after the header. The loop stops at the first one that does not
    // fit, so a count of 5 with room for 3 yields 3 boxes.
    for (uint64_t i = 0; i < count && p.Has(at + 32 + i * 16, 16); ++i) {
        const size_t r = at + 32 + size_t(i) * 16;
        boxes.push_back({double(p.I32(r)), double(p.I32(r + 4)), double(p.I32(r + 8)), double(p.I32(r + 12))});
    }
    return boxes;
}

// Six 32-bit floats eM11, eM12, eM21, eM22, eDx, eDy map in order onto cairo's xx, yx, xy, yy, x0,
// y0. Both apply x' = eM11·x + eM21·y + eDx.
Affine XForm(const Params& p, size_t at)
{
    Affine m;
    cairo_matrix_init(&m, p.F32(at), p.F32(at + 4), p.F32(at + 8), p.F32(at + 12), p.F32(at + 16), p.F32(at + 20));
    return m;
}

// One EMRTEXT at `at` (offsets inside it count from the record's start, 8 bytes
// before the parameters).
void TextOf(const Params& p, size_t at, bool wide, Player& player)
{
    // EMRTEXT layout: reference point, character count, string offset, options, a four-int
    // rectangle, then the advance-array offset.
    const double x = p.I32(at), y = p.I32(at + 4);
    const uint32_t count = p.U32(at + 8), offString = p.U32(at + 12), options = p.U32(at + 16);
    const Box rect{double(p.I32(at + 20)), double(p.I32(at + 24)), double(p.I32(at + 28)), double(p.I32(at + 32))};
    const uint32_t offDx = p.U32(at + 36);
    // The string offset counts from the record's start, 8 bytes before p, hence the -8; offString
    // 76 reads from parameter byte 68. Without readable characters, ETO_OPAQUE (2) still paints
    // the rectangle with empty text.
    if (count == 0 || offString < 8 || !p.Has(offString - 8, uint64_t(count) * (wide ? 2 : 1))) {
        if (options & 2)  // an opaque rectangle alone
            player.Text({}, {}, x, y, options, &rect);
        return;
    }
    const uint8_t* chars = p.Data(offString - 8, size_t(count) * (wide ? 2 : 1));
    std::vector<size_t> units;
    // RecordText fills units, which PerCharacter later uses to match the advances to the decoded
    // characters.
    const std::u32string text = RecordText(chars, count, wide, options, player.state.font.charset, &units);
    std::vector<double> dx;
    const uint32_t step = (options & 0x2000) ? 8 : 4;  // with vertical offsets: pairs
    // Advances are used only when all `count` entries fit the record; otherwise dx stays empty.
    // With 0x2000 set, entry i is read at offDx-8+8i, so the vertical values are skipped.
    if (offDx >= 8 && p.Has(offDx - 8, uint64_t(count) * step))
        for (uint32_t i = 0; i < count; ++i) dx.push_back(p.I32(offDx - 8 + size_t(i) * step));
    // Surrogate pairs and double-byte characters take one character but two advances.
    player.Text(text, PerCharacter(dx, units), x, y, options, (options & 6) ? &rect : nullptr);
}

}  // namespace

void PlayEmf(const std::vector<uint8_t>& data, Player& player)
{
    size_t pos = 0;
    // The record index goes to CheckEscape before each record; a false result stops playback
    // without an error.
    for (uint64_t record = 0; pos < data.size(); ++record) {
        if (!player.CheckEscape(record))
            break;
        // Fewer than 8 bytes left cannot hold a record's type and size.
        if (data.size() - pos < 8)
            lfcodec::Fail("EMF record overruns the file");
        const Params head(data.data() + pos, data.size() - pos, true);
        const uint32_t type = head.U32(0), size = head.U32(4);
        // The declared size must cover the 8-byte head and stay within the remaining bytes.
        // Because it is at least 8, pos always advances at the bottom of the loop.
        if (size < 8 || size > data.size() - pos)
            lfcodec::Fail("EMF record overruns the file");
        // Type 14 (end of file) stops playback before BeginRecord, so it gets no EndRecord either.
        if (type == 14)
            break;  // end of file
        // Every other record, the ignored types included, is bracketed by BeginRecord and
        // EndRecord(size).
        player.BeginRecord();
        // p views the parameters after the 8-byte head, and whole views the entire record, for
        // bitmap offsets that count from the record's start.
        const Params p(data.data() + pos + 8, size - 8, true);
        const Params whole(data.data() + pos, size, true);
        State& s = player.state;
        // A box is four 32-bit ints: left, top, right, bottom.
        const auto box = [&](size_t at) {
            return Box{double(p.I32(at)), double(p.I32(at + 4)), double(p.I32(at + 8)), double(p.I32(at + 12))};
        };
        const auto point = [&](size_t at) { return PointD{double(p.I32(at)), double(p.I32(at + 4))}; };
        switch (type) {
        // mapping
        case 9:
            // A zero in either axis leaves both window extents as they were.
            if (p.I32(0) != 0 && p.I32(4) != 0)
                s.wex = p.I32(0), s.wey = p.I32(4);
            break;
        case 10: s.wox = p.I32(0), s.woy = p.I32(4); break;
        case 11:
            // A zero in either axis leaves both viewport extents as they were.
            if (p.I32(0) != 0 && p.I32(4) != 0)
                s.vex = p.I32(0), s.vey = p.I32(4);
            break;
        case 12: s.vox = p.I32(0), s.voy = p.I32(4); break;
        case 31:    // scale viewport extent: x numerator, x denominator, y numerator, y denominator
        case 32: {  // scale window extent
            // If any numerator or denominator is zero, the record is ignored.
            if (p.I32(0) == 0 || p.I32(4) == 0 || p.I32(8) == 0 || p.I32(12) == 0)
                break;
            double& ex = type == 32 ? s.wex : s.vex;
            double& ey = type == 32 ? s.wey : s.vey;
            // For example, a window extent of 1000 scaled by 1/2 becomes 500. The division is in
            // double, so odd extents do not truncate.
            ex = ex * p.I32(0) / p.I32(4);
            ey = ey * p.I32(8) / p.I32(12);
            break;
        }
        case 17: player.SetMapMode(int(p.U32(0))); break;
        case 35: {
            // Only a matrix that Usable accepts replaces the world transform; otherwise the
            // previous one stays.
            const Affine m = XForm(p, 0);
            if (Usable(m))
                s.world = m;
            break;
        }
        case 36: {  // modify: 1 identity, 2 before the current, 3 after it, 4 set
            const Affine m = XForm(p, 0);
            const uint32_t mode = p.U32(24);
            // An unknown mode leaves next equal to the current transform, so nothing changes.
            Affine next = s.world;
            if (mode == 1)
                next = Identity();
            else if (mode == 2)
                next = Then(m, s.world);
            else if (mode == 3)
                next = Then(s.world, m);
            else if (mode == 4)
                next = m;
            if (Usable(next))
                s.world = next;
            break;
        }
        // context
        case 18: s.opaque = p.U32(0) == 2; break;
        case 19: s.winding = p.U32(0) == 2; break;
        case 21: s.smooth = p.U32(0) == 4; break;
        case 22: s.align = p.U32(0); break;
        case 24: s.text = ColourRef(p.U32(0)); break;
        case 25: s.back = ColourRef(p.U32(0)); break;
        case 57: s.clockwise = p.U32(0) == 2; break;
        case 33: player.Save(); break;
        case 34: player.Restore(p.I32(0)); break;
        // clipping
        case 29: player.CombineClip(player.LogicalRegion({box(0)}), 4); break;
        case 30: player.CombineClip(player.LogicalRegion({box(0)}), 1); break;
        case 26: player.OffsetClip(p.I32(0), p.I32(4)); break;
        case 75: {
            const uint32_t bytes = p.U32(0), mode = p.U32(4);
            // RGN_COPY (5) with no region data resets the clip. Other modes with too little data
            // combine with an empty region, because RegionData returns no boxes.
            if (bytes < 32 && mode == 5) {
                player.ResetClip();  // no region: the whole picture again
                break;
            }
            // After the size and mode (8 bytes) come the region rectangles, in device units.
            player.CombineClip(player.DeviceRegion(RegionData(p, 8, bytes)), mode);
            break;
        }
        case 67: player.SelectClipPath(p.U32(0)); break;
        // paths
        case 59: player.BeginPath(); break;
        case 60: player.EndPath(); break;
        case 61: player.CloseFigure(); break;
        case 62: player.FillPath(true, false); break;
        case 63: player.FillPath(true, true); break;
        case 64: player.FillPath(false, true); break;
        case 68: player.AbortPath(); break;
        // lines and shapes
        case 27: player.MoveTo(p.I32(0), p.I32(4)); break;
        case 54: player.LineTo(p.I32(0), p.I32(4)); break;
        // Kinds passed to BoxShape: 1 for ellipse, 0 for rectangle, and 2 for a rounded rectangle,
        // whose corner size is at 16 and 20.
        case 42: player.BoxShape(box(0), 1); break;
        case 43: player.BoxShape(box(0), 0); break;
        case 44: player.BoxShape(box(0), 2, p.I32(16), p.I32(20)); break;
        case 45:
        case 46:
        case 47:
        // Kinds passed to ArcShape: 0, 1 and 2 for types 45, 46 and 47, and 3 for type 55. The
        // start and end points follow the box at 16 and 24.
        case 55: player.ArcShape(box(0), point(16), point(24), type == 55 ? 3 : type - 45); break;
        case 41: player.AngleArc(p.I32(0), p.I32(4), p.U32(8), p.F32(12), p.F32(16)); break;
        case 2:
        // Points follow a 16-byte bounds box and a 4-byte count. The older types 2–6 carry 32-bit
        // points, and types 85–89 carry 16-bit ones.
        case 85: player.PolyBezier(Points(p, 20, p.U32(16), type == 2), false); break;
        case 5:
        case 88: player.PolyBezier(Points(p, 20, p.U32(16), type == 5), true); break;
        case 3:
        // Types 3 and 86 pass true to Polyline; types 4 and 87 pass false.
        case 86: player.Polyline(Points(p, 20, p.U32(16), type == 3), true); break;
        case 4:
        case 87: player.Polyline(Points(p, 20, p.U32(16), type == 4), false); break;
        case 6:
        case 89: {  // lines on from the current position
            const std::vector<PointD> points = Points(p, 20, p.U32(16), type == 6);
            for (const PointD& q : points) player.LineTo(q.x, q.y);
            break;
        }
        case 56:
        case 92: {  // points with their kinds
            const uint32_t count = p.U32(16);
            const bool wide = type == 56;
            const std::vector<PointD> points = Points(p, 20, count, wide);
            // One kind byte per point follows the points. For example, 3 narrow points end at 20 +
            // 12, so the kinds start at 32.
            const size_t at = 20 + size_t(count) * (wide ? 8 : 4);
            const uint8_t* kinds = p.Data(at, count);
            player.PolyDraw(points, std::vector<uint8_t>(kinds, kinds + count));
            break;
        }
        case 7:
        case 8:
        case 90:
        case 91: {  // poly-polylines and poly-polygons
            const bool wide = type == 7 || type == 8;
            const uint64_t polygons = p.U32(16);
            // After the bounds, the polygon count (16) and the total point count (20), whose value
            // is not used here, come the per-polygon counts at 24, four bytes each.
            p.NeedPoints(24, polygons, 4);
            size_t at = 24 + size_t(polygons) * 4;
            std::vector<std::vector<PointD>> outlines;
            for (uint64_t i = 0; i < polygons; ++i) {
                const uint32_t count = p.U32(24 + 4 * size_t(i));
                // Each outline starts where the previous one ended. With narrow counts 3 and 4,
                // the points start at 32 and the second outline starts at 44.
                outlines.push_back(Points(p, at, count, wide));
                at += size_t(count) * (wide ? 8 : 4);
            }
            // Only types 8 and 91 fill all outlines together; the others stroke each outline as a
            // separate open polyline.
            if (type == 8 || type == 91)
                player.PolyPolygon(outlines);
            else
                for (const auto& o : outlines) player.Polyline(o, false);
            break;
        }
        case 15: player.SetPixel(p.I32(0), p.I32(4), ColourRef(p.U32(8))); break;
        // objects
        case 37: player.Select(p.U32(0)); break;
        case 40: player.Delete(p.U32(0)); break;
        case 38: {
            Object o;
            o.kind = Kind::Pen;
            // The LOGPEN follows the slot: style at 4, width at 8 (its y part at 12 is skipped),
            // colour at 16.
            o.pen = MakePen(p.U32(4), p.I32(8), p.U32(16));
            player.Store(o, p.U32(0));
            break;
        }
        case 95: {  // extended pen: style, width, brush style, colour, hatch, user dashes
            Object o;
            o.kind = Kind::Pen;
            // The EXTLOGPEN sits after the slot and four bitmap fields, 20 bytes in all. Style is
            // at 20, width at 24, brush style at 28 (1 is the null brush, which hides the pen),
            // colour at 32 and dash count at 40.
            o.pen = MakePen(p.U32(20), p.U32(24), p.U32(32));
            o.pen.visible = o.pen.visible && p.U32(28) != 1;
            if (o.pen.style == 7 && p.Has(40, 4)) {
                // Style 7 is a user-defined dash pattern. At most 16 dashes are kept, and reading
                // stops at the record's end.
                const uint32_t n = std::min<uint32_t>(p.U32(40), 16);
                for (uint32_t i = 0; i < n && p.Has(44 + 4 * size_t(i), 4); ++i)
                    o.pen.dashes.push_back(p.U32(44 + 4 * size_t(i)));
            }
            player.Store(o, p.U32(0));
            break;
        }
        case 39: {
            Object o;
            o.kind = Kind::Brush;
            const uint32_t style = p.U32(4);
            o.brush.colour = ColourRef(p.U32(8));
            // Brush style 0 is solid and 2 is hatched; any other value becomes hollow.
            o.brush.style = style == 0 ? Brush::Solid : style == 2 ? Brush::Hatched : Brush::Hollow;
            // Hatch indices above 5 are clamped to 5.
            o.brush.hatch = int(std::min<uint32_t>(p.U32(12), 5));
            player.Store(o, p.U32(0));
            break;
        }
        case 93:    // monochrome pattern brush
        case 94: {  // DIB pattern brush
            Object o;
            o.kind = Kind::Brush;
            o.brush.style = Brush::Hollow;
            // The pattern's bitmap fields follow the slot and usage. Without a bitmap, the brush
            // stays hollow but is still stored in its slot.
            o.brush.pattern = RecordDib(player, whole, p.U32(8), p.U32(12), p.U32(16), p.U32(20));
            if (o.brush.pattern)
                o.brush.style = type == 93 ? Brush::MonoPattern : Brush::Pattern;
            player.Store(o, p.U32(0));
            break;
        }
        case 82: {  // font: the logical font after its slot
            Object o;
            o.kind = Kind::Font;
            Font& f = o.font;
            f.height = p.I32(4);
            f.width = std::fabs(double(p.I32(8)));  // -2^31 has no int magnitude
            f.escapement = p.I32(12);
            // LOGFONT fields: height 4, width 8, escapement 12, orientation 16 (unused), weight 20
            // (0 becomes 400), then the one-byte flags at 24–27 and the pitch-and-family byte at
            // 31.
            f.weight = p.I32(20) == 0 ? 400 : p.I32(20);
            f.italic = p.U8(24) != 0;
            f.underline = p.U8(25) != 0;
            f.strikeOut = p.U8(26) != 0;
            f.charset = p.U8(27);
            f.pitchAndFamily = p.U8(31);
            size_t n = 0;
            while (n < 32 && p.Has(32 + 2 * n, 2) && p.U16(32 + 2 * n)) ++n;
            f.face = Utf8(WideText(p.Data(32, 2 * n), n));
            player.Store(o, p.U32(0));
            break;
        }
        // A palette is stored as an object of kind Other, so its slot holds an object that Select
        // and Delete can refer to.
        case 49: player.Store(Object{Kind::Other, {}, {}, {}, {}}, p.U32(0)); break;  // palette
        // regions
        case 71:
        case 72: {
            // After the bounds: region size at 16 and brush slot at 20. An unknown slot, or a slot
            // that holds no brush, draws nothing.
            const Object* brush = player.Find(p.U32(20));
            if (!brush || brush->kind != Kind::Brush)
                break;
            if (type == 71) {
                // For a fill, the region data starts at 24. For a frame, the stroke width and
                // height at 24 and 28 push the data to 32.
                player.PaintRegion(player.DeviceRegion(RegionData(p, 24, p.U32(16))).get(), 0, brush->brush);
            } else {
                // The stroke's size is in logical units.
                player.PaintRegion(player.DeviceRegion(RegionData(p, 32, p.U32(16))).get(), 1, brush->brush,
                                   p.I32(24), p.I32(28));
            }
            break;
        }
        case 73:
        case 74:
            // Type 73 paints with mode 3 and type 74 with mode 2, both using the current brush.
            // Their region data starts at 20.
            player.PaintRegion(player.DeviceRegion(RegionData(p, 20, p.U32(16))).get(), type == 73 ? 3 : 2, s.brush);
            break;
        // text
        case 83:
        // The EMRTEXT follows the bounds, graphics mode and two scale floats, so it starts at 28.
        // Type 84 has 16-bit characters.
        case 84: TextOf(p, 28, type == 84, player); break;
        case 96:
        case 97: {
            const uint32_t strings = p.U32(28);
            // The string count is at 28, and each 40-byte EMRTEXT follows from 32. The loop stops
            // at the first one that does not fit.
            for (uint64_t i = 0; i < strings && p.Has(32 + i * 40, 40); ++i) TextOf(p, 32 + size_t(i) * 40, type == 97, player);
            break;
        }
        // bitmaps
        case 76:
        case 77:
        case 78: {  // bit, stretch and mask blits
            // Blit layout: destination at 16–28, raster operation at 32, source point at 36 and
            // 40, a transform and background colour, then the bitmap fields at 76–88. A stretch
            // blit adds the source size at 92.
            const double x = p.I32(16), y = p.I32(20), w = p.I32(24), h = p.I32(28);
            const uint32_t rop = p.U32(32);
            const Surface picture = RecordDib(player, whole, p.U32(76), p.U32(80), p.U32(84), p.U32(88));
            double sw = w, sh = h;
            if (type == 77 && p.Has(92, 8))
                sw = p.I32(92), sh = p.I32(96);
            Surface mask;
            // A mask blit keeps its mask position and usage at 92–100 and the mask bitmap fields
            // at 104–116.
            if (type == 78 && p.Has(100, 20))
                mask = RecordDib(player, whole, p.U32(104), p.U32(108), p.U32(112), p.U32(116));
            if (picture)
                player.Blit(picture, p.I32(36), p.I32(40), sw, sh, x, y, w, h, type == 78 && !mask ? rop & 0x00FFFFFF : rop,
                            mask);
            else if (p.U32(80) == 0)
                player.Blit(nullptr, 0, 0, 0, 0, x, y, w, h, rop);
            break;
        }
        case 80: {  // DIB at its size, rows from the bottom
            const Surface picture = RecordDib(player, whole, p.U32(40), p.U32(44), p.U32(48), p.U32(52));
            if (!picture)
                break;
            const double w = p.I32(32), h = p.I32(36);
            // The source y counts from the bottom, shifted by the first scan line at 60. With
            // picture height 100, ySrc 10, start scan 0 and h 20, sy = 70. 0x00CC0020 is SRCCOPY.
            const double sy = cairo_image_surface_get_height(picture.get()) - (double(p.I32(28)) - p.I32(60)) - h;
            player.Blit(picture, p.I32(24), sy, w, h, p.I32(16), p.I32(20), w, h, 0x00CC0020);
            break;
        }
        case 81: {  // stretched DIB, rows from the bottom
            const Surface picture = RecordDib(player, whole, p.U32(40), p.U32(44), p.U32(48), p.U32(52));
            if (!picture)
                break;
            // Here too y counts from the bottom: with height 100, ySrc 0 and sh 100, sy = 0. The
            // destination size is at 64 and 68, and the raster operation at 60.
            const double sh = p.I32(36), sy = double(cairo_image_surface_get_height(picture.get())) - p.I32(28) - sh;
            player.Blit(picture, p.I32(24), sy, p.I32(32), sh, p.I32(16), p.I32(20), p.I32(64), p.I32(68), p.U32(60));
            break;
        }
        case 114:    // alpha blend: the blend function in place of the raster operation
        case 116: {  // transparent blit: the colour left out in its place
            const uint32_t blend = p.U32(32);
            Surface picture;
            // In the blend function's little-endian word, byte 3 is AlphaFormat; bit 0
            // (AC_SRC_ALPHA) uses the bitmap's own alpha. Byte 2 is the constant alpha, so 128
            // gives 128/255 ≈ 0.502.
            if (type == 114)
                picture = (blend >> 24) & 1 ? RecordAlphaDib(player, whole, p.U32(76), p.U32(80), p.U32(84), p.U32(88))
                                            : RecordDib(player, whole, p.U32(76), p.U32(80), p.U32(84), p.U32(88));
            else
                picture = WithoutColour(RecordDib(player, whole, p.U32(76), p.U32(80), p.U32(84), p.U32(88)),
                                        ColourRef(blend));
            // Both types need the source size at 92 and 96; without it, nothing is drawn.
            // Transparent blits always use opacity 1.
            if (picture && p.Has(92, 8))
                player.AlphaBlend(picture, p.I32(36), p.I32(40), p.I32(92), p.I32(96), p.I32(16), p.I32(20),
                                  p.I32(24), p.I32(28), type == 114 ? ((blend >> 16) & 0xFF) / 255.0 : 1.0);
            break;
        }
        case 79: {  // parallelogram blit: three corners, source, optional mask
            const Surface picture = RecordDib(player, whole, p.U32(88), p.U32(92), p.U32(96), p.U32(100));
            if (!picture)
                break;
            // The mask's bitmap fields are at 116–128, after its position at 104 and 108.
            Surface mask = RecordDib(player, whole, p.U32(116), p.U32(120), p.U32(124), p.U32(128));
            const double sx = p.I32(40), sy = p.I32(44);
            if (mask && (p.I32(104) != sx || p.I32(108) != sy)) {
                // The mask's own corner moved onto the source's.
                const int w = cairo_image_surface_get_width(picture.get()), h = cairo_image_surface_get_height(picture.get());
                cairo_surface_t* moved = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
                Surface shifted(moved, CairoFree{});
                const std::unique_ptr<cairo_t, CairoFree> c(cairo_create(moved));
                // The mask is painted offset by source minus mask position, so mask pixel (xMask,
                // yMask) lands on (sx, sy). For example, sx 10 and xMask 4 draw it at +6.
                cairo_set_source_surface(c.get(), mask.get(), sx - p.I32(104), sy - p.I32(108));
                cairo_paint(c.get());
                mask = shifted;
            }
            // The three destination corners are at 16, 24 and 32, and the source rectangle at
            // 40–52.
            player.PlgBlit(picture, sx, sy, p.I32(48), p.I32(52), point(16), point(24), point(32), mask);
            break;
        }
        case 118: {  // gradient: vertices, then rectangles or triangles of their numbers
            const uint32_t vertices = p.U32(16), items = p.U32(20), mode = p.U32(24);
            // Vertices are 16 bytes each from 28: x, y, then 16-bit red, green and blue. The alpha
            // at 14 is not read.
            p.NeedPoints(28, vertices, 16);
            // Mode 2 is triangles, three 32-bit indices each; other modes use rectangles of two
            // indices.
            const uint32_t itemBytes = mode == 2 ? 12 : 8;
            // The items follow the vertices; some writers leave four bytes a vertex
            // between them. The place whose items all name distinct vertices wins.
            const auto sound = [&](size_t from) {
                if (!p.Has(from, uint64_t(items) * itemBytes))
                    return false;
                for (uint32_t i = 0; i < items; ++i) {
                    const size_t q = from + size_t(i) * itemBytes;
                    // For rectangles, c is set to `vertices` so the triangle-only checks never
                    // apply.
                    const uint32_t a = p.U32(q), b = p.U32(q + 4), c = mode == 2 ? p.U32(q + 8) : vertices;
                    if (a >= vertices || b >= vertices || a == b || (mode == 2 && (c >= vertices || c == a || c == b)))
                        return false;
                }
                return true;
            };
            size_t at = 28 + size_t(vertices) * 16;
            // For example, with 2 vertices the items start at 60. If that place fails the check
            // but 68 passes, 68 is used.
            if (!sound(at) && sound(at + size_t(vertices) * 4))
                at += size_t(vertices) * 4;
            // The chosen place gets the same NeedPoints treatment as the vertices before its items
            // are read.
            p.NeedPoints(at, items, itemBytes);
            std::vector<Player::Vertex> v;
            for (uint32_t i = 0; i < vertices; ++i) {
                const size_t q = 28 + size_t(i) * 16;
                v.push_back({double(p.I32(q)), double(p.I32(q + 4)), p.U16(q + 8), p.U16(q + 10), p.U16(q + 12)});
            }
            std::vector<std::array<uint32_t, 3>> list;
            for (uint32_t i = 0; i < items; ++i) {
                const size_t q = at + size_t(i) * itemBytes;
                // Rectangles store 0 as the unused third index.
                list.push_back({p.U32(q), p.U32(q + 4), mode == 2 ? p.U32(q + 8) : 0});
            }
            player.Gradient(v, list, mode);
            break;
        }
        case 108: {  // small text: no advances, 8- or 16-bit characters, rectangle optional
            const uint32_t count = p.U32(8), options = p.U32(12);
            // Option 0x100 means no rectangle and 0x200 means 8-bit characters. The characters
            // follow the optional rectangle, at 44 or 28.
            const bool hasRect = !(options & 0x100);
            const bool narrow = options & 0x200;
            const size_t at = hasRect ? 44 : 28;
            const Box rect = hasRect ? box(28) : Box{};
            // Text that does not fit goes to lfcodec::Fail. For example, 5 wide characters need 10
            // bytes from their start.
            if (!p.Has(at, uint64_t(count) * (narrow ? 1 : 2)))
                lfcodec::Fail("EMF record too short");
            const std::u32string text = RecordText(p.Data(at, size_t(count) * (narrow ? 1 : 2)), count, !narrow, options,
                                                   s.font.charset, nullptr);
            // The rectangle is passed only when it is present and option 2 or 4 is set.
            player.Text(text, {}, p.I32(0), p.I32(4), options, hasRect && (options & 6) ? &rect : nullptr);
            break;
        }
        // Mode 1 fills the area of the given colour; other values pass false.
        case 53: player.FloodFill(p.I32(0), p.I32(4), ColourRef(p.U32(8)), p.U32(12) == 1); break;
        case 20:
            // Only binary raster operations 1 to 16 are kept; any other value leaves the previous
            // one.
            if (p.U32(0) >= 1 && p.U32(0) <= 16)
                s.rop2 = int(p.U32(0));
            break;
        case 66: player.WidenPath(); break;
        case 13: player.SetBrushOrigin(p.I32(0), p.I32(4)); break;
        default: break;  // palettes, comments, escapes and the rest change nothing on the picture
        }
        // pos moves by the declared size even for records whose parameters were partly read or
        // ignored.
        player.EndRecord(size);
        pos += size;
    }
}

}  // namespace lfwmf
