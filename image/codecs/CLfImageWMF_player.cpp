/*
 * Plays metafile drawing records onto a canvas. The Player keeps the current graphics state:
 * mapping mode, extents, pen, brush, font, clip and current position. It maps logical coordinates
 * through Page, Map and ToDevice, and turns each drawing call into a path on m_canvas. Paint fills
 * or strokes that path at once, unless BeginPath has opened a bracket that FillPath or
 * SelectClipPath later closes. Free helpers decode record text into UTF-32, regroup per-unit
 * advances by character, and turn device-independent bitmaps into surfaces after charging their
 * pixels to a work budget. Objects sit in a slot table that Select copies into the state, and
 * BeginRecord/EndRecord bracket each record so the budget grows with what it drew.
 */
#include "image/codecs/CLfImageWMF_player.h"

#include "image/CLfMemoryStream.h"
#include "image/codecs/CLfImageBMP.h"
#include "image/codecs/CLfImageWMF.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iconv.h>

namespace lfwmf {

namespace {

// Cap on the object table; Store drops any object that would need a slot at or past it.
constexpr size_t kMaxObjects = 65536;
// Save ignores pushes beyond this depth, so a file that only saves cannot grow the stack without
// bound.
constexpr size_t kMaxSavedStates = 1024;
// Message passed to lfcodec::Fail when CheckEscape sees a cancel.
constexpr char kCancelled[] = "Cancelled";
// The most work each byte of a record that draws adds to what the file may spend
// (see CLfImageWMF.cpp): drawing pages cost 55 to 75 a byte. A record adds at most
// kGrantPerWorkDrawn times what it drew, so that a large record drawing little (a
// pixel padded to megabytes) buys little.
constexpr uint64_t kWorkPerRecordByte = 100;
// Example: a 1,000-byte record that drew 30 units of work is granted min(100,000, 60) = 60.
constexpr uint64_t kGrantPerWorkDrawn = 2;
constexpr double kPi = 3.14159265358979323846;
// Pixels a byte of run-length bitmap data may stand for: an empty row takes two bytes.
constexpr uint64_t kRunLengthPixelsPerByte = 1024;
// The largest canvas the reader makes.
constexpr uint64_t kMaxRunLengthPixels = uint64_t(CLfImageWMF::kMaxSide) * uint64_t(CLfImageWMF::kMaxSide);

// Moves ownership of the region into a shared handle whose deleter destroys it; the const_cast is
// needed because the deleter receives a const pointer. Copies of the State copy only this handle,
// so saved states can share one region.
SharedRegion Share(Region region)
{
    return SharedRegion(region.release(), [](const cairo_region_t* r) {
        cairo_region_destroy(const_cast<cairo_region_t*>(r));
    });
}

// Pixels per logical unit along x and y.
double ScaleX(const Affine& m)
{
    // Length of the transformed unit x vector, so a rotated mapping still gives its scale: xx = 3,
    // yx = 4 gives 5.
    return std::hypot(m.xx, m.yx);
}
double ScaleY(const Affine& m)
{
    return std::hypot(m.xy, m.yy);
}

}  // namespace

// Reinterprets the 32 bits U32 returns as a float; infinities and NaNs become 0 so later
// arithmetic on the value stays finite.
float Params::F32(size_t at) const
{
    const uint32_t bits = U32(at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return std::isfinite(f) ? f : 0.0f;
}

// The low byte of c goes to the third field and bits 16..23 to the first; for example 0x00FF0000
// gives {255, 0, 0, 0}.
RGBQUAD ColourRef(uint32_t c)
{
    return RGBQUAD{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
}

// The low four bits give the style, and style 5 makes the pen invisible. Bits 8..11 give the cap,
// bits 12..15 the join, and bit 16 the geometric flag. For example, 0x00010205 yields style 5, cap
// 2, join 0, geometric. A negative width is taken as its magnitude.
Pen MakePen(uint32_t style, double width, uint32_t colour)
{
    Pen pen;
    pen.style = int(style & 0x0F);
    pen.visible = pen.style != 5;
    pen.colour = ColourRef(colour);
    pen.width = std::fabs(width);
    pen.cap = (style >> 8) & 0x0F;
    pen.join = (style >> 12) & 0x0F;
    pen.geometric = (style & 0x00010000) != 0;
    return pen;
}

namespace {

// Windows Western: 0x80..0x9F of the code page; the rest is Latin-1.
std::u32string WesternText(const uint8_t* bytes, size_t count, std::vector<size_t>* units)
{
    // Indexed by the byte minus 0x80 for bytes 0x80..0x9F; every other byte becomes the code point
    // of the same value.
    static const char16_t kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                       0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::u32string out;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        out += b >= 0x80 && b < 0xA0 ? char32_t(kHigh[b - 0x80]) : char32_t(b);
    }
    // Every byte gives exactly one character, so each character counts one unit.
    if (units)
        units->assign(count, 1);
    return out;
}

// The code page of a font's character set; null: Windows Western (also for the
// default and symbol sets).
const char* CodePage(uint8_t charset)
{
    // Any set not listed returns null, which leaves the Conversion closed and sends AnsiText to
    // WesternText.
    switch (charset) {
    case 77: return "MACINTOSH";
    case 128: return "CP932";
    case 129: return "CP949";
    case 130: return "CP1361";
    case 134: return "CP936";
    case 136: return "CP950";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 163: return "CP1258";
    case 177: return "CP1255";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 222: return "CP874";
    case 238: return "CP1250";
    case 255: return "CP437";
    default: return nullptr;
    }
}

// A conversion to UTF-32 (little-endian), closed when it ends.
class Conversion {
public:
    // iconv_open returns iconv_t(-1) when it fails, so a null page and an unsupported page both
    // leave the conversion closed.
    explicit Conversion(const char* page) : m_cd(page ? iconv_open("UTF-32LE", page) : iconv_t(-1)) {}
    ~Conversion()
    {
        if (Open())
            iconv_close(m_cd);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    bool Open() const { return m_cd != iconv_t(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

}  // namespace

// Decodes in the charset's code page one character at a time. When units is given, each output
// character gets the bytes it consumed, or 0 for extra characters produced by the same bytes, so
// the counts always sum to count.
std::u32string AnsiText(const uint8_t* bytes, size_t count, uint8_t charset, std::vector<size_t>* units)
{
    const Conversion conversion(CodePage(charset));
    if (!conversion.Open())
        return WesternText(bytes, count, units);
    const iconv_t cd = conversion.Get();
    // Each character on its own, as the system reads these pages (combining marks stay
    // characters of their own): one byte, or a lead byte and its trail in the East
    // Asian pages; a byte that starts no character gives U+FFFD.
    std::u32string out;
    std::vector<size_t> taken;
    for (size_t at = 0; at < count;) {
        size_t took = 0;
        // Tries one byte, then two only if the first attempt reported an incomplete sequence; the
        // loop stops as soon as an attempt produces output.
        for (size_t take = 1; take <= 2 && at + take <= count && took == 0; ++take) {
            // Resets the converter's shift state so each attempt starts clean and earlier bytes
            // cannot leak into it.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            uint8_t unit[8];
            char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes + at));
            char* o = reinterpret_cast<char*>(unit);
            size_t inLeft = take, outLeft = sizeof unit;
            // Any error other than EINVAL leaves took at 0, and the byte becomes U+FFFD below.
            if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
                if (errno == EINVAL)
                    continue;  // a lead byte: with its trail
                break;
            }
            // Flushes a character still held in the converter's state into the output buffer.
            iconv(cd, nullptr, nullptr, &o, &outLeft);  // what the converter held back
            // Each UTF-32LE code point is four little-endian bytes; bytes 41 00 00 00 give U+0041.
            for (size_t k = 0; k < (sizeof unit - outLeft) / 4; ++k) {
                out += char32_t(unit[4 * k] | (unit[4 * k + 1] << 8) | (unit[4 * k + 2] << 16) | (unit[4 * k + 3] << 24));
                // Only the first character from these bytes is credited with them; further
                // characters get 0 so the unit total still equals the bytes read.
                taken.push_back(k == 0 ? take : 0);
                took = take;
            }
        }
        // Neither one nor two bytes converted, which includes a lead byte in the last position.
        // One byte becomes U+FFFD and decoding advances by one, so a bad byte cannot stall the
        // loop.
        if (took == 0) {
            out += char32_t(0xFFFD);
            taken.push_back(1);
            took = 1;
        }
        at += took;
    }
    if (units)
        *units = std::move(taken);
    return out;
}

// Decodes UTF-16LE, where units counts 16-bit units. A high surrogate followed by a low one joins
// into one character with length 2: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
// Unpaired surrogates pass through as their own values with length 1.
std::u32string WideText(const uint8_t* bytes, size_t units, std::vector<size_t>* lengths)
{
    std::u32string out;
    if (lengths)
        lengths->clear();
    for (size_t i = 0; i < units; ++i) {
        char32_t c = char32_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        size_t length = 1;
        // Only looks ahead when another unit exists, so the next two bytes are inside the buffer.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            const char32_t low = char32_t(bytes[2 * i + 2] | (bytes[2 * i + 3] << 8));
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
                length = 2;
            }
        }
        out += c;
        if (lengths)
            lengths->push_back(length);
    }
    return out;
}

// With bit 0x10 set, the values are passed through unconverted, one per unit, either single bytes
// or 16-bit words; Text marks such runs as glyphs. Otherwise the text is decoded as UTF-16 or in
// the charset's code page.
std::u32string RecordText(const uint8_t* chars, size_t count, bool wide, uint32_t options, uint8_t charset,
                          std::vector<size_t>* units)
{
    if (!(options & 0x10))
        return wide ? WideText(chars, count, units) : AnsiText(chars, count, charset, units);
    std::u32string glyphs;
    for (size_t i = 0; i < count; ++i)
        glyphs += wide ? char32_t(chars[2 * i] | (chars[2 * i + 1] << 8)) : char32_t(chars[i]);
    if (units)
        units->assign(count, 1);
    return glyphs;
}

// dx holds one advance per input unit. When a character took several units, their advances are
// summed into one. For example, units {2, 1} with dx {3, 4, 5} gives {7, 5}. A zero-unit character
// gets 0, and dx returns unchanged when it is empty or already one per character.
std::vector<double> PerCharacter(const std::vector<double>& dx, const std::vector<size_t>& units)
{
    if (dx.empty() || units.empty() || units.size() == dx.size())
        return dx;
    std::vector<double> merged;
    size_t k = 0;
    for (size_t n : units) {
        double sum = 0;
        for (size_t i = 0; i < n && k < dx.size(); ++i) sum += dx[k++];
        merged.push_back(sum);
    }
    return merged;
}

Surface DibSurface(const uint8_t* dib, size_t bytes, const std::function<bool(uint64_t)>& charge)
{
    // Run-length pixels are read by the bitmap file reader, behind a file header that
    // points past the header and colours.
    const uint32_t headerSize = bytes >= 40 ? lfdib::GetLE32(dib) : 0;
    // A compression field is read only when a full info header of 40 or more bytes fits in the
    // record; anything else is treated as uncompressed.
    const uint32_t compression = headerSize >= 40 && headerSize <= bytes ? lfdib::GetLE32(dib + 16) : BI_RGB;
    // The pixels the header names: charged before decoding, whatever their coding.
    uint64_t pixels = 0;
    if (headerSize >= 40 && headerSize <= bytes) {
        const int32_t w = int32_t(lfdib::GetLE32(dib + 4)), h = int32_t(lfdib::GetLE32(dib + 8));
        // A negative height marks top-down rows, so its magnitude counts; a negative width counts
        // as zero pixels.
        pixels = uint64_t(w < 0 ? 0 : w) * uint64_t(h < 0 ? -int64_t(h) : int64_t(h));
    } else if (headerSize == 12 && bytes >= 12) {
        // The 12-byte core header holds 16-bit width and height.
        pixels = uint64_t(lfdib::GetLE16(dib + 4)) * lfdib::GetLE16(dib + 6);
    }
    if (compression == BI_RLE8 || compression == BI_RLE4) {
        // Bit count at offset 14 and colours-used at offset 32; this branch is reached only with a
        // full info header.
        const uint32_t bits = lfdib::GetLE16(dib + 14), used = lfdib::GetLE32(dib + 32);
        // With no colours-used value, an indexed picture has 2^bits palette entries. At 8 bits
        // that is 256 entries, putting the pixels 1,024 bytes past the header.
        const uint64_t colours = used != 0 ? used : bits <= 8 ? 1u << bits : 0;
        const uint64_t offset = kBitmapFileHeaderSize + uint64_t(headerSize) + 4 * colours;
        // bfSize and bfOffBits are 32-bit fields, so offsets or sizes past that range are refused
        // rather than truncated.
        if (offset > UINT32_MAX || bytes > UINT32_MAX - kBitmapFileHeaderSize)
            return nullptr;
        // A few bytes of runs can name a huge picture: its pixels stay in proportion
        // to the bytes, so the time spent stays in proportion to the file's size, and
        // within the largest canvas this reader makes.
        if (pixels > kRunLengthPixelsPerByte * bytes || pixels > kMaxRunLengthPixels || !charge(pixels))
            return nullptr;
        BITMAPFILEHEADER fh;
        fh.bfType = kBitmapFileType;
        fh.bfSize = uint32_t(kBitmapFileHeaderSize + bytes);
        fh.bfOffBits = uint32_t(offset);
        // The record's bytes are placed behind a synthesized file header so the BMP decoder reads
        // them as a complete file.
        std::vector<uint8_t> file(kBitmapFileHeaderSize);
        lfdib::WriteFileHeader(fh, file.data());
        file.insert(file.end(), dib, dib + bytes);
        CLfMemoryStream stream(file.data(), int64_t(file.size()));
        CLfImageBMP picture;
        return picture.Decode(&stream) ? SurfaceOf(picture) : nullptr;
    }
    // Uncompressed pixels are bounded by the record's bytes: a header naming more rows
    // than the record holds is refused before it is charged, as the decoder would
    // refuse it, so that it costs the rest of the drawing nothing.
    if (pixels != 0) {  // a header of either kind was read, and names a width
        const bool core = headerSize == 12;
        const uint64_t width = core ? lfdib::GetLE16(dib + 4) : lfdib::GetLE32(dib + 4);
        const uint64_t bits = lfdib::GetLE16(dib + (core ? 10 : 14));
        const uint64_t rowBytes = ((width * bits + 31) >> 5) << 2;
        // Compares the named height with the rows the bytes can hold. At width 100 and 24 bits,
        // rowBytes = ((2400 + 31) >> 5) << 2 = 300. A 1,000-byte record then holds 3 rows, so a
        // header naming 4 is refused. A zero bit count gives rowBytes 0 and skips the check.
        if (rowBytes != 0 && pixels / width > bytes / rowBytes)
            return nullptr;
    }
    // A refused charge drops the picture, so the budget decides before any decoding work.
    if (!charge(pixels))
        return nullptr;
    CLfImage picture;
    if (!picture.CreateFromHANDLE(dib, bytes))
        return nullptr;  // a picture we cannot read leaves its area as it is
    return SurfaceOf(picture);
}

// ---- mapping ------------------------------------------------------------------------------

Affine Player::Page() const
{
    // Builds the logical-to-page matrix from the mapping mode. Modes 2 to 6 convert units to
    // millimetres and then to pixels, with y negated so it grows upward. Modes 7 and 8 use
    // viewport/window extent ratios, and mode 7 gives both axes the smaller magnitude. For
    // example, vex 200, wex 100, vey -50, wey 100 gives 2 and -0.5, then 0.5 and -0.5. Other modes
    // keep 1:1.
    const State& s = state;
    double sx = 1, sy = 1;
    // Millimetres per logical unit of the metric modes.
    static const double kMetric[] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
    switch (s.mapMode) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        sx = kMetric[s.mapMode] * unitsPerMmX;
        sy = -kMetric[s.mapMode] * unitsPerMmY;
        break;
    case 7:
    case 8:
        sx = s.vex / s.wex;
        sy = s.vey / s.wey;
        if (s.mapMode == 7) {
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default: break;
    }
    Affine m;
    // The translation lands the window origin on the viewport origin: x' = vox + (x - wox) * sx.
    cairo_matrix_init(&m, sx, 0, 0, sy, s.vox - s.wox * sx, s.voy - s.woy * sy);
    return m;
}

void Player::SetMapMode(int mode)
{
    // Unknown modes leave the state unchanged.
    if (mode < 1 || mode > 8)
        return;
    // On entering a scaled mode from a fixed one, window extents become 1 and viewport extents the
    // current page scale. The picture therefore keeps its size until the file sets new extents.
    if ((mode == 7 || mode == 8) && state.mapMode != 7 && state.mapMode != 8) {
        // Scaled modes start from the extents of the fixed mode they replace.
        const Affine page = Page();
        state.wex = 1;
        state.wey = 1;
        state.vex = page.xx;
        state.vey = page.yy;
    }
    state.mapMode = mode;
}

// ---- drawing ------------------------------------------------------------------------------

void Player::Paint(bool fill, bool stroke)
{
    // Fill uses the brush, fill rule, text and background colours, opacity and mix mode of the
    // current state.
    if (fill)
        m_canvas.Fill(state.brush, state.winding, state.text, state.back, state.opaque, state.rop2);
    if (stroke)
        m_canvas.Stroke(state.pen, ToDevice(), false, state.rop2);
    // Clears the path so the next figure starts empty.
    m_canvas.NewPath();
}

void Player::Polyline(const std::vector<PointD>& points, bool closed)
{
    if (points.empty())
        return;
    // Outside a path bracket each call draws a figure of its own; inside one it adds to the open
    // path, which is painted later.
    if (!inPath)
        m_canvas.NewPath();
    m_canvas.MoveTo(Map(points[0].x, points[0].y));
    for (size_t i = 1; i < points.size(); ++i) m_canvas.LineTo(Map(points[i].x, points[i].y));
    // A lone point gets a zero-length segment, so the path holds a segment and not only a move.
    if (points.size() == 1)
        m_canvas.LineTo(Map(points[0].x, points[0].y));
    if (closed)
        m_canvas.ClosePath();
    if (!inPath)
        Paint(closed, true);
}

// Each non-empty outline becomes a closed subpath; all of them are filled and stroked together as
// one path.
void Player::PolyPolygon(const std::vector<std::vector<PointD>>& outlines)
{
    if (!inPath)
        m_canvas.NewPath();
    for (const auto& points : outlines) {
        if (points.empty())
            continue;
        m_canvas.MoveTo(Map(points[0].x, points[0].y));
        for (size_t i = 1; i < points.size(); ++i) m_canvas.LineTo(Map(points[i].x, points[i].y));
        m_canvas.ClosePath();
    }
    if (!inPath)
        Paint(true, true);
}

void Player::PolyBezier(const std::vector<PointD>& points, bool fromPosition)
{
    if (points.empty())
        return;
    if (!inPath)
        m_canvas.NewPath();
    size_t i = 0;
    // From the position, every point belongs to a control-control-end triplet; otherwise the first
    // point is the start. Points left over after the last whole triplet are ignored.
    if (fromPosition) {
        if (!inPath || !m_canvas.HasPoint())
            m_canvas.MoveTo(Map(state.position.x, state.position.y));
    } else {
        m_canvas.MoveTo(Map(points[0].x, points[0].y));
        i = 1;
    }
    for (; i + 3 <= points.size(); i += 3) {
        m_canvas.CurveTo(Map(points[i].x, points[i].y), Map(points[i + 1].x, points[i + 1].y),
                         Map(points[i + 2].x, points[i + 2].y));
        // The position follows each curve's end point, so the next call continues from there.
        state.position = points[i + 2];
    }
    if (!inPath)
        Paint(false, true);
}

// The type is masked to bits 1 and 2: 6 moves, 4 starts a Bézier that uses three points, and
// anything else draws a line. A Bézier without two more points after it falls back to a line. Bit
// 0 closes the figure and returns the position to the figure's start.
void Player::PolyDraw(const std::vector<PointD>& points, const std::vector<uint8_t>& types)
{
    if (!inPath)
        m_canvas.NewPath();
    if (!m_canvas.HasPoint())
        m_canvas.MoveTo(Map(state.position.x, state.position.y));
    PointD figure = state.position;
    for (size_t i = 0; i < points.size() && i < types.size(); ++i) {
        const uint8_t type = types[i] & 0x06;
        if (type == 6) {  // move
            m_canvas.MoveTo(Map(points[i].x, points[i].y));
            figure = points[i];
        } else if (type == 4 && i + 2 < points.size()) {  // Bézier: three points
            m_canvas.CurveTo(Map(points[i].x, points[i].y), Map(points[i + 1].x, points[i + 1].y),
                             Map(points[i + 2].x, points[i + 2].y));
            // Skips the two control points the curve consumed, so points[i] is the curve's end for
            // the position update.
            i += 2;
        } else {
            m_canvas.LineTo(Map(points[i].x, points[i].y));
        }
        state.position = points[i];
        if (types[i] & 1) {
            m_canvas.ClosePath();
            state.position = figure;
        }
    }
    if (!inPath)
        Paint(false, true);
}

void Player::MoveTo(double x, double y)
{
    state.position = {x, y};
    // Outside a path only the position changes; the next drawing call starts its own path from it.
    if (inPath)
        m_canvas.MoveTo(Map(x, y));
}

void Player::LineTo(double x, double y)
{
    if (!inPath)
        m_canvas.NewPath();
    // A path still without a point starts from the position, just as a standalone call does.
    if (!inPath || !m_canvas.HasPoint())
        m_canvas.MoveTo(Map(state.position.x, state.position.y));
    m_canvas.LineTo(Map(x, y));
    state.position = {x, y};
    if (!inPath)
        Paint(false, true);
}

// Closed figures leave out their right and bottom pixel edge, and an inside-frame
// pen keeps within the box.
Box Player::Shrunk(Box box) const
{
    // The box is normalised first, so reversed corners give the same figure.
    if (box.l > box.r)
        std::swap(box.l, box.r);
    if (box.t > box.b)
        std::swap(box.t, box.b);
    const Affine m = ToDevice();
    const double px = ScaleX(m), py = ScaleY(m);
    // A pen of style 6 wider than one unit draws inside the frame, so each edge moves in by half
    // the pen width.
    if (state.pen.visible && state.pen.style == 6 && state.pen.width > 1) {
        const double half = state.pen.width / 2;
        box.l += half, box.r -= half, box.t += half, box.b -= half;
    }
    // The right and bottom edges lose one device pixel only when the box is wider than one pixel.
    // With px = 2 and a box from 0 to 10, r becomes 9.5.
    if (px > 0 && (box.r - box.l) * px > 1)
        box.r -= 1 / px;
    if (py > 0 && (box.b - box.t) * py > 1)
        box.b -= 1 / py;
    return box;
}

// Shape 1 is an ellipse and shape 2 a rounded rectangle, with corner radii clamped to half the
// box. Anything else, including a rounded rectangle with a zero radius, is a plain rectangle.
void Player::BoxShape(Box box, int shape, double cw, double ch)
{
    box = Shrunk(box);
    const Affine m = ToDevice();
    if (!inPath)
        m_canvas.NewPath();
    const double rw = std::min(std::fabs(cw) / 2, (box.r - box.l) / 2);
    const double rh = std::min(std::fabs(ch) / 2, (box.b - box.t) / 2);
    if (shape == 1) {
        ArcPath(m_canvas, m, box.l, box.t, box.r, box.b, {}, {}, true, false, true);
    } else if (shape == 2 && rw > 0 && rh > 0) {
        const double l = box.l, t = box.t, r = box.r, b = box.b;
        // Starts at the end of the top-left corner's curve and goes clockwise through the four
        // corner arcs; each arc joins the previous one with its straight side.
        m_canvas.MoveTo(Map(l + rw, t));
        ArcPath(m_canvas, m, r - 2 * rw, t, r, t + 2 * rh, {r - rw, t}, {r, t + rh}, true, true);
        ArcPath(m_canvas, m, r - 2 * rw, b - 2 * rh, r, b, {r, b - rh}, {r - rw, b}, true, true);
        ArcPath(m_canvas, m, l, b - 2 * rh, l + 2 * rw, b, {l + rw, b}, {l, b - rh}, true, true);
        ArcPath(m_canvas, m, l, t, l + 2 * rw, t + 2 * rh, {l, t + rh}, {l + rw, t}, true, true);
    } else {
        m_canvas.MoveTo(Map(box.l, box.t));
        m_canvas.LineTo(Map(box.r, box.t));
        m_canvas.LineTo(Map(box.r, box.b));
        m_canvas.LineTo(Map(box.l, box.b));
    }
    m_canvas.ClosePath();
    if (!inPath)
        Paint(true, true);
}

void Player::ArcShape(Box box, PointD start, PointD end, int kind)
{
    // Kind 3 continues from the current position and keeps the box unshrunk; the other kinds are
    // closed-figure variants that lose their right and bottom edge.
    if (kind != 3)
        box = Shrunk(box);
    const Affine m = ToDevice();
    if (!inPath)
        m_canvas.NewPath();
    if (kind == 2)
        m_canvas.MoveTo(Map((box.l + box.r) / 2, (box.t + box.b) / 2));
    if (kind == 3 && (!inPath || !m_canvas.HasPoint()))
        m_canvas.MoveTo(Map(state.position.x, state.position.y));
    const PointD last = ArcPath(m_canvas, m, box.l, box.t, box.r, box.b, start, end, state.clockwise, kind >= 2);
    if (kind == 1 || kind == 2)
        m_canvas.ClosePath();
    // After an arc-to, the position is the arc's end point that ArcPath returns.
    if (kind == 3)
        state.position = last;
    // Only chords and pies are filled; arcs and arc-tos are stroked only.
    if (!inPath)
        Paint(kind == 1 || kind == 2, true);
}

void Player::AngleArc(double x, double y, double radius, double startDegrees, double sweepDegrees)
{
    const Affine m = ToDevice();
    if (!inPath)
        m_canvas.NewPath();
    if (!inPath || !m_canvas.HasPoint())
        m_canvas.MoveTo(Map(state.position.x, state.position.y));
    // A negative radius draws like its magnitude, and sweeps are clamped to two whole turns.
    radius = std::fabs(radius);
    sweepDegrees = std::clamp(sweepDegrees, -720.0, 720.0);
    // Positive sweeps run counter-clockwise on the page; whole turns in two halves.
    const int halves = std::fabs(sweepDegrees) >= 360 ? 2 : 1;
    PointD last = state.position;
    for (int i = 0; i < halves; ++i) {
        const double from = (startDegrees + sweepDegrees * i / halves) * kPi / 180;
        const double to = (startDegrees + sweepDegrees * (i + 1) / halves) * kPi / 180;
        // The arc points passed are unit-length directions from the centre, with y negated because
        // logical y grows downward here.
        last = ArcPath(m_canvas, m, x - radius, y - radius, x + radius, y + radius,
                       {x + std::cos(from), y - std::sin(from)}, {x + std::cos(to), y - std::sin(to)},
                       sweepDegrees < 0, true);
        if (sweepDegrees == 0)
            break;
    }
    state.position = last;
    if (!inPath)
        Paint(false, true);
}

void Player::Text(const std::u32string& text, const std::vector<double>& dx, double x, double y, uint32_t options,
                  const Box* rect)
{
    TextRun run;
    run.text = text;
    run.dx = dx;
    run.align = state.align;
    run.extra = state.extra;
    // A negative page y scale means y grows upward, which the run needs to place glyphs.
    run.yUp = Page().yy < 0;
    run.glyphs = options & 0x10;
    // Right-to-left reading comes from option bit 0x80 or alignment bit 0x100.
    run.rtlReading = (options & 0x80) || (state.align & 0x100);
    // With alignment bit 1, text starts at the current position, ignoring x and y, and the advance
    // moves that position.
    const bool updatePosition = state.align & 1;
    run.origin = updatePosition ? state.position : PointD{x, y};
    if (inPath) {
        const double advance = m_canvas.Text(run, state.font, ToDevice(), true, state.text, state.back, false);
        if (updatePosition)
            state.position.x += advance;
        return;
    }
    // The rectangle is mapped corner by corner, so a rotated world transform still fills the right
    // area.
    if (rect && (options & 2)) {  // the rectangle painted in the background colour
        m_canvas.NewPath();
        const PointD a = Map(rect->l, rect->t), b = Map(rect->r, rect->t), c = Map(rect->r, rect->b),
                     d = Map(rect->l, rect->b);
        m_canvas.MoveTo(a);
        m_canvas.LineTo(b);
        m_canvas.LineTo(c);
        m_canvas.LineTo(d);
        m_canvas.ClosePath();
        Brush fill;
        fill.colour = state.back;
        m_canvas.Fill(fill, true, state.text, state.back, true);
        m_canvas.NewPath();
    }
    const bool clipped = rect && (options & 4);
    // The clip is narrowed to the rectangle within any current clip for this run only, then
    // restored from state.clip.
    if (clipped) {
        Region inside = LogicalRegion({*rect});
        if (state.clip)
            cairo_region_intersect(inside.get(), state.clip.get());
        m_canvas.SetClip(inside.get());
    }
    const double advance = m_canvas.Text(run, state.font, ToDevice(), false, state.text, state.back, state.opaque);
    if (clipped)
        m_canvas.SetClip(state.clip.get());
    if (updatePosition)
        state.position.x += advance;
}

// ---- paths --------------------------------------------------------------------------------

void Player::BeginPath()
{
    m_canvas.NewPath();
    inPath = true;
}

void Player::AbortPath()
{
    m_canvas.NewPath();
    inPath = false;
}

void Player::FillPath(bool fill, bool stroke)
{
    // Closes the bracket before Paint, so the accumulated path is painted as one figure.
    inPath = false;
    Paint(fill, stroke);
}

void Player::SelectClipPath(uint32_t mode)
{
    inPath = false;
    // The path's region, built with the current fill rule, is combined into the clip.
    CombineClip(m_canvas.PathRegion(state.winding), mode);
}

// ---- clipping -----------------------------------------------------------------------------

void Player::CombineClip(Region region, uint32_t mode)
{
    // Mode 5 replaces the clip. Modes 1 to 4 intersect, union, xor or subtract with the current
    // clip, or with the whole canvas when none is set. Any other mode returns before SetClip and
    // leaves the clip unchanged. A null region changes nothing.
    if (!region)
        return;
    if (mode == 5) {
        state.clip = Share(std::move(region));
    } else {
        const cairo_rectangle_int_t all{0, 0, int(m_canvas.Width()), int(m_canvas.Height())};
        Region current(state.clip ? cairo_region_copy(state.clip.get()) : cairo_region_create_rectangle(&all));
        switch (mode) {
        case 1: cairo_region_intersect(current.get(), region.get()); break;
        case 2: cairo_region_union(current.get(), region.get()); break;
        case 3: cairo_region_xor(current.get(), region.get()); break;
        case 4: cairo_region_subtract(current.get(), region.get()); break;
        default: return;
        }
        state.clip = Share(std::move(current));
    }
    m_canvas.SetClip(state.clip.get());
}

Region Player::LogicalRegion(const std::vector<Box>& boxes)
{
    const Affine m = ToDevice();
    // A rotated or sheared mapping cannot give axis-aligned boxes, so the rectangles become a path
    // on the canvas. This replaces whatever path the canvas held.
    if (m.xy != 0 || m.yx != 0) {
        // Turned by the world transform: the rectangles as polygons.
        m_canvas.NewPath();
        for (const Box& b : boxes) {
            m_canvas.MoveTo(Map(b.l, b.t));
            m_canvas.LineTo(Map(b.r, b.t));
            m_canvas.LineTo(Map(b.r, b.b));
            m_canvas.LineTo(Map(b.l, b.b));
            m_canvas.ClosePath();
        }
        return m_canvas.PathRegion(true);
    }
    std::vector<Box> device;
    for (const Box& b : boxes) {
        const PointD a = Apply(m, {b.l, b.t}), z = Apply(m, {b.r, b.b});
        device.push_back({a.x, a.y, z.x, z.y});
    }
    return DeviceRegion(device);
}

Region Player::DeviceRegion(const std::vector<Box>& boxes)
{
    std::vector<cairo_rectangle_int_t> rects;
    // A mapping that overflowed gives no number: such an edge counts as 0.
    const auto pixel = [](double v) { return std::isnan(v) ? 0 : int(std::clamp(std::floor(v + 0.5), -1e6, 1e6)); };
    for (const Box& b : boxes) {
        const int l = pixel(std::min(b.l, b.r)), r = pixel(std::max(b.l, b.r));
        const int t = pixel(std::min(b.t, b.b)), bt = pixel(std::max(b.t, b.b));
        // Boxes that round to zero width or height are dropped. A box from 0.4 to 10.6 becomes
        // pixels 0 to 11.
        if (r > l && bt > t)
            rects.push_back({l, t, r - l, bt - t});
    }
    return Region(cairo_region_create_rectangles(rects.data(), int(rects.size())));
}

void Player::ResetClip()
{
    state.clip = nullptr;
    m_canvas.SetClip(nullptr);
}

void Player::OffsetClip(double dx, double dy)
{
    if (!state.clip)
        return;
    const Affine m = ToDevice();
    Region moved(cairo_region_copy(state.clip.get()));
    // Only the linear part of the mapping applies to an offset; the result is rounded to whole
    // device pixels.
    cairo_region_translate(moved.get(), int(std::lround(std::clamp(m.xx * dx + m.xy * dy, -1e6, 1e6))),
                           int(std::lround(std::clamp(m.yx * dx + m.yy * dy, -1e6, 1e6))));
    state.clip = Share(std::move(moved));
    m_canvas.SetClip(state.clip.get());
}

// Draws in device coordinates straight from the region's rectangles. Mode 3 passes the region to
// RegionOp with a fixed raster code and no brush. Mode 1 paints only a frame and mode 2 uses the
// state brush; the other modes use the given brush.
void Player::PaintRegion(const cairo_region_t* region, int how, const Brush& brush, double w, double h)
{
    if (!region)
        return;
    if (how == 3) {
        m_canvas.RegionOp(region, 0x00550009, nullptr, state.text, state.back);
        return;
    }
    Region shape(cairo_region_copy(region));
    if (how == 1) {
        // The frame: what the region loses when shrunk by the stroke on every side.
        const Affine m = ToDevice();
        const int fw = std::max(1, int(std::lround(std::min(std::fabs(w) * ScaleX(m), 1e5))));
        const int fh = std::max(1, int(std::lround(std::min(std::fabs(h) * ScaleY(m), 1e5))));
        Region inner(cairo_region_copy(region));
        // Intersecting the region with copies shifted by the frame width on each side leaves its
        // interior. For a 10x10 square with fw = fh = 2, the inner part is 2..8, so the frame is a
        // ring two pixels wide.
        for (const auto& [ox, oy] : {std::pair{fw, 0}, std::pair{-fw, 0}, std::pair{0, fh}, std::pair{0, -fh}}) {
            Region moved(cairo_region_copy(region));
            cairo_region_translate(moved.get(), ox, oy);
            cairo_region_intersect(inner.get(), moved.get());
        }
        cairo_region_subtract(shape.get(), inner.get());
    }
    m_canvas.NewPath();
    const int n = cairo_region_num_rectangles(shape.get());
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(shape.get(), i, &r);
        m_canvas.MoveTo({double(r.x), double(r.y)});
        m_canvas.LineTo({double(r.x + r.width), double(r.y)});
        m_canvas.LineTo({double(r.x + r.width), double(r.y + r.height)});
        m_canvas.LineTo({double(r.x), double(r.y + r.height)});
        m_canvas.ClosePath();
    }
    m_canvas.Fill(how == 2 ? state.brush : brush, true, state.text, state.back, state.opaque, state.rop2);
    m_canvas.NewPath();
}

// ---- bitmaps ------------------------------------------------------------------------------

void Player::Blit(const Surface& picture, double sx, double sy, double sw, double sh, double x, double y, double w,
                  double h, uint32_t rop, const Surface& mask)
{
    if (w == 0 || h == 0)
        return;
    // With no picture, a 1x1 source lets raster operations that use only the brush or destination
    // still cover the target.
    if (!picture)
        sx = sy = 0, sw = sh = 1;
    if (sw == 0 || sh == 0)
        return;
    Affine toLogical;
    // Maps the source rectangle onto the destination rectangle. With sx 0, sw 10, x 100 and w 20,
    // the scale is 2 and source 0 lands at 100.
    cairo_matrix_init(&toLogical, w / sw, 0, 0, h / sh, x - sx * w / sw, y - sy * h / sh);
    m_canvas.RasterOp(picture.get(), sx, sy, sw, sh, Then(toLogical, ToDevice()), rop, &state.brush, state.text,
                      state.back, mask.get(), state.smooth);
}

void Player::AlphaBlend(const Surface& picture, double sx, double sy, double sw, double sh, double x, double y,
                        double w, double h, double alpha)
{
    if (!picture || w == 0 || h == 0 || sw == 0 || sh == 0)
        return;
    Affine toLogical;
    cairo_matrix_init(&toLogical, w / sw, 0, 0, h / sh, x - sx * w / sw, y - sy * h / sh);
    m_canvas.Composite(picture.get(), sx, sy, sw, sh, Then(toLogical, ToDevice()), alpha, state.smooth);
}

void Player::PlgBlit(const Surface& picture, double sx, double sy, double sw, double sh, PointD p0, PointD p1,
                     PointD p2, const Surface& mask)
{
    if (!picture || sw == 0 || sh == 0)
        return;
    Affine toLogical;
    // The matrix columns are the destination vectors per source unit toward p1 (along x) and p2
    // (along y). The translation is solved so the source point (sx, sy) lands on p0.
    cairo_matrix_init(&toLogical, (p1.x - p0.x) / sw, (p1.y - p0.y) / sw, (p2.x - p0.x) / sh, (p2.y - p0.y) / sh, 0, 0);
    toLogical.x0 = p0.x - toLogical.xx * sx - toLogical.xy * sy;
    toLogical.y0 = p0.y - toLogical.yx * sx - toLogical.yy * sy;
    // With a mask: the source where it is white, the destination kept where black.
    m_canvas.RasterOp(picture.get(), sx, sy, sw, sh, Then(toLogical, ToDevice()), mask ? 0xAACC0020 : 0x00CC0020,
                      &state.brush, state.text, state.back, mask.get(), state.smooth);
}

void Player::Gradient(const std::vector<Vertex>& vertices, const std::vector<std::array<uint32_t, 3>>& items,
                      uint32_t mode)
{
    // Mode 0 draws horizontal rectangle gradients, 1 vertical ones and 2 shaded triangles; any
    // other mode draws nothing.
    if (mode > 2)
        return;
    // Windows colours keep the high byte of each 16-bit channel.
    const auto channel = [](uint16_t v) { return (v >> 8) / 255.0; };
    // Pixel centres take the colour of their own corner, as the gradient's ends do.
    Affine toPattern = ToDevice();
    // A mapping that cannot be inverted gives no pattern matrix, so nothing is drawn.
    if (!Usable(toPattern))
        return;
    cairo_matrix_invert(&toPattern);
    Affine half;
    cairo_matrix_init_translate(&half, -0.5, -0.5);
    // The pattern lives in logical units; toPattern takes device points back to them after a
    // half-pixel shift, so pixel centres sample their own corner.
    toPattern = Then(half, toPattern);
    using OwnedPattern = std::unique_ptr<cairo_pattern_t, CairoFree>;
    for (const auto& item : items) {
        const size_t corners = mode == 2 ? 3 : 2;
        if (std::any_of(item.begin(), item.begin() + long(corners), [&](uint32_t i) { return i >= vertices.size(); }))
            continue;  // a vertex the record does not hold
        const Vertex& a = vertices[item[0]];
        const Vertex& b = vertices[item[1]];
        if (mode == 2) {
            const Vertex& c = vertices[item[2]];
            const PointD corners[3] = {Map(a.x, a.y), Map(b.x, b.y), Map(c.x, c.y)};
            const double colours[3][3] = {{channel(a.r), channel(a.g), channel(a.b)},
                                          {channel(b.r), channel(b.g), channel(b.b)},
                                          {channel(c.r), channel(c.g), channel(c.b)}};
            m_canvas.ShadedTriangle(corners, colours);
            continue;
        }
        m_canvas.NewPath();
        // The rectangle from a to b; the colour runs from a's side to b's.
        const double l = std::min(a.x, b.x), r = std::max(a.x, b.x), t = std::min(a.y, b.y), bt = std::max(a.y, b.y);
        // The vertex on the lower side along the gradient's axis supplies the colour at stop 0, so
        // the colours follow the vertices whatever their order in the record.
        const Vertex& first = (mode == 0 ? a.x <= b.x : a.y <= b.y) ? a : b;
        const Vertex& last = &first == &a ? b : a;
        OwnedPattern pattern(mode == 0 ? cairo_pattern_create_linear(l, 0, r, 0) : cairo_pattern_create_linear(0, t, 0, bt));
        cairo_pattern_add_color_stop_rgb(pattern.get(), 0, channel(first.r), channel(first.g), channel(first.b));
        cairo_pattern_add_color_stop_rgb(pattern.get(), 1, channel(last.r), channel(last.g), channel(last.b));
        // Padding keeps the end colours beyond the ends, so shrinking or rounding at the edges
        // cannot leave unpainted pixels.
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        m_canvas.MoveTo(Map(l, t));
        m_canvas.LineTo(Map(r, t));
        m_canvas.LineTo(Map(r, bt));
        m_canvas.LineTo(Map(l, bt));
        m_canvas.ClosePath();
        cairo_pattern_set_matrix(pattern.get(), &toPattern);
        m_canvas.FillPattern(pattern.get());
        m_canvas.NewPath();
    }
}

void Player::FloodFill(double x, double y, RGBQUAD colour, bool surface)
{
    const PointD p = Map(x, y);
    // Points that are not finite or lie beyond a billion pixels are skipped, so the rounding to
    // int64 below stays in range.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e9 || std::fabs(p.y) > 1e9)
        return;
    m_canvas.FloodFill(int64_t(std::floor(p.x + 0.5)), int64_t(std::floor(p.y + 0.5)), colour, surface, state.brush,
                       state.text, state.back, state.opaque, state.rop2);
}

void Player::WidenPath()
{
    if (inPath)
        return;  // only a finished path widens
    m_canvas.WidenPath(state.pen, ToDevice());
}

void Player::SetBrushOrigin(double x, double y)
{
    // The origin is kept in logical units in the state; the canvas gets it through base, not
    // ToDevice.
    state.brushOrigin = {x, y};
    m_canvas.SetBrushOrigin(Apply(base, state.brushOrigin));
}

void Player::SetPixel(double x, double y, RGBQUAD colour)
{
    const PointD p = Map(x, y);
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e9 && std::fabs(p.y) < 1e9)
        m_canvas.SetPixel(int64_t(std::floor(p.x + 0.5)), int64_t(std::floor(p.y + 0.5)), colour);
}

// ---- state --------------------------------------------------------------------------------

void Player::Save()
{
    if (m_saved.size() < kMaxSavedStates)
        m_saved.push_back(state);
}

// n < 0: that many states back; n > 0: the n-th saved state.
void Player::Restore(int64_t n)
{
    // Example with three saved states: n = -1 keeps two and restores m_saved[2]; n = 1 restores
    // m_saved[0] and empties the stack. Out-of-range values and 0 are ignored.
    size_t keep;
    if (n < 0) {
        if (uint64_t(-n) > m_saved.size())
            return;
        keep = m_saved.size() - size_t(-n);
    } else {
        if (n == 0 || uint64_t(n) > m_saved.size())
            return;
        keep = size_t(n) - 1;
    }
    state = m_saved[keep];
    m_saved.resize(keep);
    // The canvas holds its own clip and brush origin, so both are reapplied from the restored
    // state.
    m_canvas.SetClip(state.clip.get());
    m_canvas.SetBrushOrigin(Apply(base, state.brushOrigin));
}

// A new object in the first free slot (WMF) or the given slot (EMF).
void Player::Store(Object object, int64_t slot)
{
    // Without a slot, the first Free entry is reused before the table grows, and the object is
    // dropped when the table is full.
    if (slot < 0) {
        auto free = std::find_if(m_objects.begin(), m_objects.end(), [](const Object& o) { return o.kind == Kind::Free; });
        if (free != m_objects.end()) {
            *free = std::move(object);
            return;
        }
        if (m_objects.size() < kMaxObjects)
            m_objects.push_back(std::move(object));
        return;
    }
    if (uint64_t(slot) >= kMaxObjects)
        return;
    // Growing to reach the slot fills the gap with default-constructed objects.
    if (size_t(slot) >= m_objects.size())
        m_objects.resize(size_t(slot) + 1);
    m_objects[size_t(slot)] = std::move(object);
}

const Object* Player::Find(uint32_t index) const
{
    // Out-of-range indices and Free slots both give null.
    return index < m_objects.size() && m_objects[index].kind != Kind::Free ? &m_objects[index] : nullptr;
}

void Player::Select(uint32_t index)
{
    // The high bit selects a stock object, numbered by the remaining bits.
    if (index & 0x80000000u) {
        SelectStock(index & 0x7FFFFFFFu);
        return;
    }
    const Object* o = Find(index);
    if (!o)
        return;
    if (o->kind == Kind::Pen)
        state.pen = o->pen;
    else if (o->kind == Kind::Brush)
        state.brush = o->brush;
    else if (o->kind == Kind::Font)
        state.font = o->font;
    else if (o->kind == Kind::Region)
        CombineClip(LogicalRegion(o->region), 5);
}

void Player::Delete(uint32_t index)
{
    // Deleting resets the slot to a default object, so Find reports nothing there. The table does
    // not shrink, so later indices keep their slots.
    if (index < m_objects.size())
        m_objects[index] = Object{};
}

void Player::SelectStock(uint32_t n)
{
    static const uint8_t greys[] = {255, 192, 128, 64, 0};
    // Stock 0 to 4 are fresh solid brushes in the grey levels of the table, lightest first; 5
    // makes the brush hollow. Stock 6 and 7 are fresh pens, white and black, and 8 hides the pen.
    // Stock 10 to 17, except 15, are fonts, with 10 and 11 monospace. Every other number is
    // ignored.
    if (n <= 4) {
        state.brush = Brush{};
        state.brush.colour = RGBQUAD{greys[n], greys[n], greys[n], 0};
    } else if (n == 5) {
        state.brush.style = Brush::Hollow;
    } else if (n == 6 || n == 7) {
        state.pen = Pen{};
        state.pen.colour = n == 6 ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{};
    } else if (n == 8) {
        state.pen.visible = false;
    } else if (n >= 10 && n <= 17 && n != 15) {
        state.font = Font{};
        state.font.face = n == 10 || n == 11 ? "monospace" : "sans-serif";
    }
}

Surface Player::Dib(const uint8_t* dib, size_t bytes)
{
    // Pixels are charged to the canvas budget, so a refused charge yields a null surface.
    return DibSurface(dib, bytes, [this](uint64_t work) { return m_canvas.Charge(work); });
}

// Records the canvas work so far, so EndRecord can measure what this record drew.
void Player::BeginRecord() { m_drawnBefore = m_canvas.WorkDrawn(); }

void Player::EndRecord(uint64_t bytes)
{
    const uint64_t drawn = m_canvas.WorkDrawn() - m_drawnBefore;
    // Both products saturate at UINT64_MAX instead of wrapping.
    const uint64_t most = bytes > UINT64_MAX / kWorkPerRecordByte ? UINT64_MAX : bytes * kWorkPerRecordByte;
    m_canvas.Grant(std::min(most, drawn > UINT64_MAX / kGrantPerWorkDrawn ? UINT64_MAX : drawn * kGrantPerWorkDrawn));
}

bool Player::CheckEscape(uint64_t record)
{
    // A cancel on the canvas is checked every record, but the image's escape flag only when the
    // low ten bits of the record number are zero, once in 1,024 records.
    if (m_canvas.Cancelled() || ((record & 0x3FF) == 0 && m_image.info.escape))
        lfcodec::Fail("%s", kCancelled);
    return m_canvas.WithinBudget();
}

}  // namespace lfwmf
