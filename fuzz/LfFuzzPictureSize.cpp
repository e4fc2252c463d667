#include "fuzz/LfFuzzPictureSize.h"

#include "image/CLfImage.h"
#include "image/codecs/CLfImageWMF.h"

#include <cstring>

namespace {

// Bounds-checked reads of the input: a field beyond its end reads as "not known".
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Has(uint64_t at, uint64_t count) const { return at <= m_size && count <= m_size - at; }
    uint8_t At(uint64_t at) const { return Has(at, 1) ? m_data[at] : 0; }
    uint64_t Le(uint64_t at, int count) const
    {
        if (!Has(at, uint64_t(count)))
            return 0;
        uint64_t v = 0;
        for (int i = count - 1; i >= 0; --i)
            v = (v << 8) | m_data[at + uint64_t(i)];
        return v;
    }
    uint64_t Be(uint64_t at, int count) const
    {
        if (!Has(at, uint64_t(count)))
            return 0;
        uint64_t v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 8) | m_data[at + uint64_t(i)];
        return v;
    }
    uint64_t In(bool bigEndian, uint64_t at, int count) const { return bigEndian ? Be(at, count) : Le(at, count); }
    bool Starts(uint64_t at, const char* text, size_t n) const
    {
        return Has(at, n) && std::memcmp(m_data + at, text, n) == 0;
    }
    size_t Size() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

uint64_t Area(uint64_t width, uint64_t height)
{
    // Both at most 32 bits wide: the product fits.
    return (width & 0xFFFFFFFFu) * (height & 0xFFFFFFFFu);
}

// A signed 32-bit dimension (BMP heights are negative for top-down rows).
uint64_t Magnitude(uint64_t field32)
{
    const int64_t v = int32_t(uint32_t(field32));
    return uint64_t(v < 0 ? -v : v);
}

uint64_t DibPixels(const Bytes& b, uint64_t at, bool icon)
{
    const uint64_t headerSize = b.Le(at, 4);
    if (headerSize == 12)
        return Area(b.Le(at + 4, 2), b.Le(at + 6, 2) / (icon ? 2 : 1));
    return Area(Magnitude(b.Le(at + 4, 4)), Magnitude(b.Le(at + 8, 4)) / (icon ? 2 : 1));
}

bool IsPng(const Bytes& b, uint64_t at) { return b.Starts(at, "\x89PNG\r\n\x1a\n", 8); }

uint64_t PngPixels(const Bytes& b, uint64_t at) { return Area(b.Be(at + 16, 4), b.Be(at + 20, 4)); }

uint64_t JpegPixels(const Bytes& b)
{
    uint64_t p = 2;
    while (b.Has(p, 2)) {
        if (b.At(p) != 0xFF) {
            ++p;
            continue;
        }
        const uint8_t marker = b.At(p + 1);
        if (marker == 0xFF || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            p += marker == 0xFF ? 1 : 2;  // fill byte or a marker without a segment
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return 0;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return Area(b.Be(p + 7, 2), b.Be(p + 5, 2));
        p += 2 + b.Be(p + 2, 2);
    }
    return 0;
}

// Width and height tags of the first directory, classic or big TIFF.
uint64_t TiffPixels(const Bytes& b)
{
    const bool big = b.Starts(0, "MM", 2);
    if (!big && !b.Starts(0, "II", 2))
        return 0;
    const uint64_t version = b.In(big, 2, 2);
    const bool bigTiff = version == 43;
    if (version != 42 && !bigTiff)
        return 0;
    const uint64_t dir = bigTiff ? b.In(big, 8, 8) : b.In(big, 4, 4);
    const uint64_t entries = bigTiff ? b.In(big, dir, 8) : b.In(big, dir, 2);
    const uint64_t entrySize = bigTiff ? 20 : 12;
    const uint64_t first = dir + (bigTiff ? 8 : 2);
    uint64_t width = 0, height = 0;
    for (uint64_t i = 0; i < entries && b.Has(first + i * entrySize, entrySize); ++i) {
        const uint64_t e = first + i * entrySize;
        const uint64_t tag = b.In(big, e, 2);
        const uint64_t kind = b.In(big, e + 2, 2);
        const uint64_t value = e + (bigTiff ? 12 : 8);
        // The library reads these fields from any whole-number type, signed ones when
        // not negative, and passes over a field of another type (or a negative value).
        int bytes = 0;
        bool isSigned = false;
        switch (kind) {
        case 1: bytes = 1; break;                    // BYTE
        case 6: bytes = 1; isSigned = true; break;   // SBYTE
        case 3: bytes = 2; break;                    // SHORT
        case 8: bytes = 2; isSigned = true; break;   // SSHORT
        case 4: bytes = 4; break;                    // LONG
        case 9: bytes = 4; isSigned = true; break;   // SLONG
        case 16: bytes = 8; break;                   // LONG8
        case 17: bytes = 8; isSigned = true; break;  // SLONG8
        default: continue;
        }
        // A value of less than four (eight) bytes stands at the start of the field's slot.
        const uint64_t v = b.In(big, value, bytes);
        if (isSigned && (v >> (8 * bytes - 1)) != 0)
            continue;
        // The library keeps the first of repeated fields.
        if (tag == 256 && width == 0)
            width = v;
        else if (tag == 257 && height == 0)
            height = v;
    }
    return Area(width, height);
}

// Decimal numbers of a text header, after blanks, line ends and '#' comments.
uint64_t TextNumber(const Bytes& b, uint64_t& at)
{
    for (;;) {
        const uint8_t c = b.At(at);
        if (c == '#') {
            while (b.Has(at, 1) && b.At(at) != '\n')
                ++at;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '+' || c == '-') {
            ++at;
        } else {
            break;
        }
    }
    uint64_t v = 0;
    while (b.At(at) >= '0' && b.At(at) <= '9' && v < (uint64_t(1) << 40))
        v = v * 10 + uint64_t(b.At(at++) - '0');
    return v;
}

// The codestream's image and offset sizes (SIZ segment after the start marker).
uint64_t CodestreamPixels(const Bytes& b, uint64_t at)
{
    if (b.Be(at, 2) != 0xFF4F || b.Be(at + 2, 2) != 0xFF51)
        return 0;
    const uint64_t xs = b.Be(at + 8, 4), ys = b.Be(at + 12, 4), x0 = b.Be(at + 16, 4), y0 = b.Be(at + 20, 4);
    return xs > x0 && ys > y0 ? Area(xs - x0, ys - y0) : 0;
}

uint64_t Jpeg2000Pixels(const Bytes& b)
{
    if (b.Starts(0, "\0\0\0\x0CjP  \r\n\x87\n", 12)) {
        // The boxes of the file up to its codestream.
        for (uint64_t at = 0; b.Has(at, 8);) {
            uint64_t length = b.Be(at, 4);
            uint64_t header = 8;
            if (length == 1) {
                length = b.Be(at + 8, 8);
                header = 16;
            }
            if (b.Starts(at + 4, "jp2c", 4))
                return CodestreamPixels(b, at + header);
            if (length < header)
                return 0;
            at += length;
        }
        return 0;
    }
    if (b.Be(0, 2) == 0xFF4F)
        return CodestreamPixels(b, 0);
    if (b.Be(0, 4) == 0x59A66A95)  // Sun raster
        return Area(b.Be(4, 4), b.Be(8, 4));
    uint64_t at = 2;
    if (b.Starts(0, "PG", 2)) {
        while (b.At(at) == ' ')
            ++at;
        at += 2;              // byte order, ML or LM
        TextNumber(b, at);    // signed depth
        const uint64_t width = TextNumber(b, at);
        return Area(width, TextNumber(b, at));
    }
    if (b.At(0) == 'P' && b.At(1) >= '1' && b.At(1) <= '6') {
        const uint64_t width = TextNumber(b, at);
        return Area(width, TextNumber(b, at));
    }
    return 0;
}

// A metafile's picture: a placeable file's frame at 96 pixels an inch, else an
// enhanced metafile's bounds, fitted as the codec fits it (at most 4000 a side).
// Under the sanitizers merely making and copying out 4000 x 4000 pixels takes about
// two seconds, and a flood fill of millions of spans over them several.
uint64_t MetafilePixels(const Bytes& b)
{
    const auto s16 = [&](uint64_t at) { return int64_t(int16_t(uint16_t(b.Le(at, 2)))); };
    const auto s32 = [&](uint64_t at) { return int64_t(int32_t(uint32_t(b.Le(at, 4)))); };
    int64_t width = 0, height = 0;
    if (b.Le(0, 4) == CLfImageWMF::kPlaceableKey && b.Le(14, 2) > 0) {
        const int64_t inch = int64_t(b.Le(14, 2));
        width = (s16(10) - s16(6)) * 96 / inch;
        height = (s16(12) - s16(8)) * 96 / inch;
    } else if (b.Le(0, 4) == 1) {
        width = s32(16) - s32(8);
        height = s32(20) - s32(12);
    }
    if (width <= 0 || height <= 0)
        return 0;
    CLfImageWMF::FitWithinLimit(width, height);
    return Area(uint64_t(width), uint64_t(height));
}

}  // namespace

uint64_t LfFuzzDeclaredPixels(uint32_t type, const uint8_t* data, size_t size)
{
    const Bytes b(data, size);
    switch (type) {
    case lfimg::kTypeBMP: return b.Starts(0, "BM", 2) ? DibPixels(b, 14, false) : 0;
    case lfimg::kTypeGIF:
        // The logical screen bounds every frame and the canvas the frames are drawn on.
        return Area(b.Le(6, 2), b.Le(8, 2));
    case lfimg::kTypeJPG: return JpegPixels(b);
    case lfimg::kTypePNG: return IsPng(b, 0) ? PngPixels(b, 0) : 0;
    case lfimg::kTypeICO: {
        const uint64_t at = b.Le(18, 4);  // the first icon's data
        return IsPng(b, at) ? PngPixels(b, at) : DibPixels(b, at, true);
    }
    case lfimg::kTypeTIF: return TiffPixels(b);
    case lfimg::kTypeTGA: return Area(b.Le(12, 2), b.Le(14, 2));
    case lfimg::kTypePCX: {
        const uint64_t x0 = b.Le(4, 2), y0 = b.Le(6, 2), x1 = b.Le(8, 2), y1 = b.Le(10, 2);
        return x1 >= x0 && y1 >= y0 ? Area(x1 - x0 + 1, y1 - y0 + 1) : 0;
    }
    case lfimg::kTypeJP2:
    case lfimg::kTypeJPC:
    case lfimg::kTypePGX:
    case lfimg::kTypePNM:
    case lfimg::kTypeRAS: return Jpeg2000Pixels(b);
    case lfimg::kTypeWMF: return MetafilePixels(b);
    default:
        // A WBMP is refused unless its data fills the picture, so its cost follows
        // the input's size.
        return 0;
    }
}
