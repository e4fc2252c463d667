// TIFF decoding: one page of a TIFF file, read through libtiff on a CLfStream.
//
// Grey, palette, RGB, CMYK and CIELab pages are read strip by strip (or one row of
// tiles at a time) and converted here, so that every sample depth from 1 to 16 bits
// and alpha come through exactly. Everything else (YCbCr, LogLuv, floating point)
// goes through libtiff's own RGBA reader.

#include "image/codecs/CLfImageTIF.h"

#include "image/CLfColourProfile.h"
#include "image/CLfStream.h"
#include "image/LfSideData.h"
#include "image/codecs/LfCodecGuard.h"
#include "image/codecs/LfTiffFields.h"
#include "image/codecs/LfTiffPageWork.h"
#include "image/codecs/LfTiffTags.h"
#include "image/codecs/LfTiffStream.h"
#include "image/ops/LfOrientation.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// The decoder's failures, raised inside Decode and turned into lastError by the guard.
using TiffError = lfcodec::Failure;

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

struct PageTags {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t extraType = EXTRASAMPLE_UNSPECIFIED;  // of the first extra sample
    uint16_t extraCount = 0;
    uint16_t inkSet = INKSET_CMYK;
    uint32_t rowsPerStrip = UINT32_MAX;
    bool tiled = false;
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
};

enum class Kind {
    Library,  // libtiff's RGBA reader
    Index,    // grey or palette, optionally with alpha
    Rgb,      // red, green, blue, optionally alpha
    Cmyk,     // cyan, magenta, yellow, black, optionally alpha
    Lab,      // CIELab
};

PageTags ReadTags(TIFF* tif)
{
    PageTags t;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &t.rowsPerStrip);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric)) t.photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &t.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &t.orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &t.sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &t.inkSet);
    uint16_t* extra = nullptr;
    if (TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &t.extraCount, &extra) && extra && t.extraCount > 0)
        t.extraType = extra[0];
    t.tiled = TIFFIsTiled(tif) != 0;
    if (t.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &t.tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &t.tileLength);
    }
    return t;
}

// The fax coders hold one bilevel sample a pixel whatever count the page declares,
// and libtiff lays their decoded rows out by that count: a tiny file declaring
// 65,535 samples would cost buffers and time 65,535 times its picture. Such a page
// is read as the one sample it holds.
PageTags ReadFaxAsOneSample(TIFF* tif, const PageTags& t)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const bool fax = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
                     compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
    if (!fax || t.samples <= 1) return t;
    if (!TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t{0}, nullptr) ||
        !TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t{1}))
        throw TiffError{"Corrupted TIFF file!"};
    return ReadTags(tif);
}

// Colour samples a pixel that the photometric interpretation names. A page with no
// photometric tag and three samples or more is taken for colour, as libtiff does.
uint16_t ColourSamples(TIFF* tif, const PageTags& t)
{
    uint16_t given = 0;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &given)) return t.samples >= 3 ? 3 : 1;
    switch (t.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_PALETTE:
    case PHOTOMETRIC_MASK:
    case PHOTOMETRIC_LOGL: return 1;
    case PHOTOMETRIC_SEPARATED: return 4;  // only CMYK inks are read
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
    case PHOTOMETRIC_LOGLUV: return 3;
    default: return t.samples >= 3 ? 3 : 1;
    }
}

// The number of values of the current directory's own ExtraSamples entry, read from
// the file: libtiff raises the count it reports to every sample past the colour ones
// as soon as the tag is there, whatever the entry says. -1 when there is no entry or
// the directory cannot be read again.
int64_t ExtraSamplesEntryCount(TIFF* tif)
{
    thandle_t handle = TIFFClientdata(tif);
    TIFFReadWriteProc read = TIFFGetReadProc(tif);
    TIFFSeekProc seek = TIFFGetSeekProc(tif);
    const bool big = TIFFIsBigTIFF(tif) != 0;
    const bool bigEndian = TIFFIsBigEndian(tif) != 0;
    const toff_t directory = TIFFCurrentDirOffset(tif);
    const auto value = [bigEndian](const uint8_t* p, unsigned bytes) {
        uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i) v = (v << 8) | p[bigEndian ? i : bytes - 1 - i];
        return v;
    };
    const toff_t before = seek(handle, 0, SEEK_CUR);
    int64_t found = -1;
    uint8_t head[8];
    const unsigned countBytes = big ? 8 : 2;
    if (seek(handle, directory, SEEK_SET) == directory && read(handle, head, countBytes) == countBytes) {
        // libtiff reads no more entries than a classic directory holds.
        const uint64_t entries = std::min<uint64_t>(value(head, countBytes), 65535);
        const unsigned entryBytes = big ? 20 : 12;
        uint8_t block[256 * 20];
        for (uint64_t done = 0; done < entries && found < 0;) {
            const auto n = static_cast<unsigned>(std::min<uint64_t>(entries - done, 256));
            if (read(handle, block, static_cast<tmsize_t>(n * entryBytes)) != static_cast<tmsize_t>(n * entryBytes)) break;
            for (unsigned e = 0; e < n && found < 0; ++e) {
                const uint8_t* entry = block + e * entryBytes;
                if (value(entry, 2) == TIFFTAG_EXTRASAMPLES)
                    found = static_cast<int64_t>(std::min<uint64_t>(value(entry + 4, big ? 8 : 4), INT64_MAX));
            }
            done += n;
        }
    }
    seek(handle, before, SEEK_SET);
    return found;
}

// The page's text fields, within LfTiffFields' bounds; null when it has none.
std::shared_ptr<const LfTiffFields> ReadFields(TIFF* tif)
{
    auto kept = std::make_shared<LfTiffFields>();
    const std::map<uint32_t, std::string> stored = LfTiffTags::StoredTexts(tif, LfTiffFields::Tags());
    for (const uint32_t tag : LfTiffFields::Tags()) {
        const char* value = nullptr;
        if (!TIFFGetField(tif, tag, &value) || !value || !*value)
            continue;
        const size_t length = strnlen(value, LfTiffFields::kMaxFieldBytes + 1);
        if (length > LfTiffFields::kMaxFieldBytes)
            continue;
        LfTiffFields::Field field{tag, std::string(value, length), {}};
        // libtiff gives the text up to its first NUL: the rest of the entry is kept too.
        if (const auto entry = stored.find(tag);
            entry != stored.end() && entry->second != field.value + '\0' && entry->second.size() <= LfTiffFields::kMaxFieldBytes)
            field.stored = entry->second;
        kept->fields.push_back(std::move(field));
    }
    if (kept->fields.empty())
        return nullptr;
    return kept;
}

// Every item of side data the page's directory holds: the EXIF and GPS directories, the
// XMP packet, IPTC and Photoshop resources, the ICC profile, and each text field, the
// camera's make, model and date among them (a writer that stamps its own Software or
// PageName still drops the file's).
lfimg::SideDataCount HeldSideData(TIFF* tif)
{
    const auto block = [tif](uint32_t tag) {
        uint32_t count = 0;
        const void* data = nullptr;
        return TIFFGetField(tif, tag, &count, &data) && data && count > 0;
    };
    const auto directory = [tif](uint32_t tag) {
        uint64_t offset = 0;
        return TIFFGetField(tif, tag, &offset) && offset != 0;
    };
    lfimg::SideDataCount held;
    const auto count = [&held](lfimg::SideDataSet kind, bool present) {
        if (present)
            held.Add(kind);
    };
    for (const uint32_t tag : LfTiffFields::Tags()) {
        const char* value = nullptr;
        count(LfTiffFields::KindOf(tag), TIFFGetField(tif, tag, &value) && value && *value);
    }
    count(lfimg::kSideExif, directory(TIFFTAG_EXIFIFD));
    count(lfimg::kSideExif, directory(TIFFTAG_GPSIFD));
    count(lfimg::kSideXmp, block(TIFFTAG_XMLPACKET));
    count(lfimg::kSideIptc, block(TIFFTAG_RICHTIFFIPTC));
    count(lfimg::kSideIptc, block(TIFFTAG_PHOTOSHOP));
    count(lfimg::kSideIcc, block(TIFFTAG_ICCPROFILE));
    return held;
}

// The page's ICC profile (tag 34675) as the picture's own; null without one.
std::shared_ptr<const CLfColourProfile> ReadProfile(TIFF* tif)
{
    uint32_t count = 0;
    const uint8_t* data = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &count, &data) || !data || count == 0) return nullptr;
    return std::make_shared<const CLfColourProfile>(std::vector<uint8_t>(data, data + count));
}

// libtiff sizes every strip, tile and row by the declared sample count, so a few
// bytes declaring 65,535 samples of a grey page would cost buffers of hundreds of
// megabytes before the data proved short. A page holds its colour samples, the
// extra samples its ExtraSamples entry declares, and at most one undeclared extra
// (read as alpha). libtiff counts every sample past the colour ones as an extra of
// its own: only the entry's own count counts here.
void CheckSampleCount(TIFF* tif, const PageTags& t)
{
    const uint16_t colour = ColourSamples(tif, t);
    uint16_t declared = 0;
    uint16_t* types = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &declared, &types)) declared = 0;
    if (declared > 0) {
        const int64_t entry = ExtraSamplesEntryCount(tif);
        declared = static_cast<uint16_t>(std::clamp<int64_t>(entry, 0, declared));
    }
    const uint32_t most = uint32_t{colour} + std::max<uint32_t>(declared, 1);
    if (t.samples >= colour && t.samples <= most) return;
    lfcodec::Fail("%u samples a pixel where photometric interpretation %u holds %u and %u extra: not a valid page",
                  unsigned{t.samples}, unsigned{t.photometric}, unsigned{colour}, unsigned{declared});
}

uint16_t CompressionOf(TIFF* tif)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    return compression;
}

uint64_t FileSize(TIFF* tif) { return static_cast<uint64_t>(TIFFGetSizeProc(tif)(TIFFClientdata(tif))); }

// The bytes the file really holds for strip or tile i: its byte count, cut at the
// end of the file.
uint64_t StoredBytes(TIFF* tif, uint32_t i, uint64_t fileSize)
{
    const uint64_t offset = TIFFGetStrileOffset(tif, i);
    if (offset >= fileSize) return 0;
    return std::min<uint64_t>(TIFFGetStrileByteCount(tif, i), fileSize - offset);
}

// Honest extra samples can still be a lie: a page of 65,535 samples with an
// ExtraSamples entry of 65,534 passes the count, and a strip of a few rows of it is
// hundreds of megabytes. A page holding more samples than its colour and one alpha
// has each strip or tile checked against the bytes the file stores for it, before
// a buffer is sized: what it decodes to cannot exceed what its compression can make
// of them. A separate page reads its planes one sample at a time and is not checked.
void CheckStoredBytes(TIFF* tif, const PageTags& t)
{
    if (t.planar == PLANARCONFIG_SEPARATE || t.samples <= ColourSamples(tif, t) + 1u) return;
    const uint64_t ratio = lftiff::MostExpansion(CompressionOf(tif));
    if (ratio == 0) return;
    const uint64_t fileSize = FileSize(tif);
    const uint32_t count = t.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    const uint64_t whole = t.tiled ? static_cast<uint64_t>(TIFFTileSize64(tif)) : static_cast<uint64_t>(TIFFStripSize64(tif));
    const uint32_t rows = std::min(t.rowsPerStrip ? t.rowsPerStrip : t.height, t.height);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t need = whole;
        if (!t.tiled && rows > 0 && i == count - 1 && t.height % rows != 0)
            need = static_cast<uint64_t>(TIFFVStripSize64(tif, t.height % rows));
        const uint64_t stored = StoredBytes(tif, i, fileSize);
        if (need / ratio > stored)
            lfcodec::Fail("%u samples a pixel need %llu bytes for %s %u where the file stores %llu: not a valid page",
                          unsigned{t.samples}, static_cast<unsigned long long>(need), t.tiled ? "tile" : "strip", i,
                          static_cast<unsigned long long>(stored));
    }
}

// The bytes of the samples the picture shows: `used` samples of `bits` a pixel.
uint64_t ShownBytes(const PageTags& t, uint16_t used)
{
    return (static_cast<uint64_t>(t.width) * used * t.bits + 7) / 8 * t.height;
}

// The bytes of samples libtiff decodes to read the page: every strip or tile of the
// planes read (a separate page's unused planes are never decoded). UINT64_MAX when
// that does not fit in 64 bits.
uint64_t PageWork(TIFF* tif, const PageTags& t, uint16_t usedSamples)
{
    const uint64_t planes = t.planar == PLANARCONFIG_SEPARATE ? std::min(t.samples, usedSamples) : 1;
    uint64_t blocks = 0, perBlock = 0, work = 0;
    if (t.tiled) {
        if (t.tileWidth == 0 || t.tileLength == 0) return 0;  // refused when read
        const uint64_t across = (uint64_t{t.width} + t.tileWidth - 1) / t.tileWidth;
        const uint64_t down = (uint64_t{t.height} + t.tileLength - 1) / t.tileLength;
        blocks = across * down;
        perBlock = static_cast<uint64_t>(TIFFTileSize64(tif));
    } else {
        blocks = t.height;
        perBlock = static_cast<uint64_t>(TIFFScanlineSize64(tif));
    }
    if (!lfimg::CheckedMul(blocks, perBlock, work) || !lfimg::CheckedMul(work, planes, work)) return UINT64_MAX;
    return work;
}

// A page past what it may cost fails with its reason before any buffer is sized: it
// is never read in part.
void CheckPageWork(TIFF* tif, const PageTags& t, uint16_t usedSamples)
{
    lftiff::PageCost page;
    page.work = PageWork(tif, t, usedSamples);
    page.shown = ShownBytes(t, usedSamples);
    page.fileSize = FileSize(tif);
    page.compression = CompressionOf(tif);
    page.samples = t.samples;
    page.width = t.width;
    page.height = t.height;
    const std::string refusal = lftiff::WorkRefusal(page);
    if (!refusal.empty()) throw TiffError{refusal};
}

Kind ChooseKind(const PageTags& t)
{
    const bool ownDepth = (t.bits >= 1 && t.bits <= 16) || t.bits == 32;
    if (t.sampleFormat == SAMPLEFORMAT_IEEEFP || !ownDepth) return Kind::Library;
    switch (t.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: return Kind::Index;
    case PHOTOMETRIC_PALETTE: return t.bits <= 16 ? Kind::Index : Kind::Library;
    case PHOTOMETRIC_RGB: return t.samples >= 3 ? Kind::Rgb : Kind::Library;
    case PHOTOMETRIC_CIELAB: return t.samples >= 3 && (t.bits == 8 || t.bits == 16) ? Kind::Lab : Kind::Library;
    // Cyan, magenta, yellow and black inks are turned into light here, so that an
    // alpha after them is kept; other ink sets only libtiff may know.
    case PHOTOMETRIC_SEPARATED:
        return t.inkSet == INKSET_CMYK && t.samples >= 4 && (t.bits == 8 || t.bits == 16) ? Kind::Cmyk : Kind::Library;
    // Luma-chroma and log-luminance samples are no grey levels: only libtiff knows
    // how to turn them into colour, whatever their number.
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV: return Kind::Library;
    default: return t.samples >= 3 ? Kind::Library : Kind::Index;
    }
}

// Sample `index` of a row whose samples are `bits` wide: 8, 16 and 32 bits come in
// the machine's byte order (libtiff swaps them), other widths packed from the most
// significant bit.
inline uint32_t SampleAt(const uint8_t* row, size_t index, unsigned bits)
{
    switch (bits) {
    case 8: return row[index];
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + 2 * index, 2);
        return v;
    }
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + 4 * index, 4);
        return v;
    }
    default: {
        uint64_t bit = static_cast<uint64_t>(index) * bits;
        uint32_t v = 0;
        for (unsigned i = 0; i < bits; ++i, ++bit) v = (v << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1u);
        return v;
    }
    }
}

// A sample scaled to 8 bits: the high byte of wider samples, the full range for
// narrower ones.
inline uint8_t To8(uint32_t v, unsigned bits)
{
    if (bits == 8) return static_cast<uint8_t>(v);
    if (bits < 8) return static_cast<uint8_t>(v * 255u / ((1u << bits) - 1u));
    return static_cast<uint8_t>(v >> (bits - 8));
}

inline void PutIndex(uint8_t* row, uint32_t x, unsigned bpp, unsigned v)
{
    if (bpp == 8) {
        row[x] = static_cast<uint8_t>(v);
    } else if (bpp == 4) {
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0u) | (v & 0x0Fu)) : static_cast<uint8_t>((b & 0x0Fu) | (v << 4));
    } else {
        const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
        uint8_t& b = row[x >> 3];
        b = static_cast<uint8_t>((v & 1) ? (b | bit) : (b & ~bit));
    }
}

// Red-green-blue 8-bit samples (Samples a pixel, or samples when Samples is 0)
// into blue-green-red; the fourth sample into alpha when there is a plane.
template <unsigned Samples>
void SwapRgbRow(const uint8_t* src, uint32_t width, uint8_t* out, uint8_t* alpha, unsigned samples = Samples)
{
    const unsigned step = Samples ? Samples : samples;
    for (uint32_t x = 0; x < width; ++x, src += step, out += 3) {
        out[0] = src[2];
        out[1] = src[1];
        out[2] = src[0];
    }
    if (alpha) {
        src -= static_cast<size_t>(width) * step;
        for (uint32_t x = 0; x < width; ++x, src += step)
            alpha[x] = src[3];
    }
}

// The high byte of the sample at p: 8 bits, or 16 in the machine's order.
template <unsigned Bytes>
inline uint8_t HighByteAt(const uint8_t* p)
{
    if constexpr (Bytes == 1) {
        return p[0];
    } else {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return static_cast<uint8_t>(v >> 8);
    }
}

// Grey levels `stride` samples apart into 8-bit indices, the high byte of 16-bit ones
// with `flip` applied (0x80 for signed samples); the sample after each into alpha
// when there is a plane.
template <unsigned Bytes>
void GreyRow(const uint8_t* src, uint32_t width, unsigned stride, uint8_t flip, uint8_t* out, uint8_t* alpha)
{
    const size_t step = size_t{stride} * Bytes;
    for (uint32_t x = 0; x < width; ++x, src += step) {
        out[x] = HighByteAt<Bytes>(src) ^ flip;
        if (alpha) alpha[x] = HighByteAt<Bytes>(src + Bytes) ^ flip;
    }
}

inline uint8_t Unpremultiply(uint8_t c, uint8_t a)
{
    if (a == 0) return 0;
    const unsigned v = (c * 255u + a / 2u) / a;
    return static_cast<uint8_t>(std::min(v, 255u));
}

// The light an ink lets through under the black ink, as libtiff's reader gives it.
inline uint8_t InkToLight(uint8_t ink, uint8_t black)
{
    return static_cast<uint8_t>((255u - black) * (255u - ink) / 255u);
}

// A strip of samples the picture does not show is read a row at a time past this.
constexpr uint64_t kRowWiseStripBytes = 8000000;

// Delivers the rows of a page top-down, one plane at a time: a strip (or a row of
// tiles) is decoded once and then served row by row.
class RowSource {
public:
    // usedSamples: the samples a pixel that are looked at; a separate page reads only
    // their planes (a page may declare thousands of extra samples that the picture
    // never looks at), a contiguous one keeps only them of each tile.
    RowSource(TIFF* tif, const PageTags& t, uint16_t usedSamples) : m_tif(tif), m_tags(t), m_stride(t.samples)
    {
        const bool separate = t.planar == PLANARCONFIG_SEPARATE;
        const uint16_t planes = separate ? std::min(t.samples, usedSamples) : 1;
        if (separate) m_stride = 1;
        if (t.tiled) {
            if (t.tileWidth == 0 || t.tileLength == 0) throw TiffError{"Corrupted tiled TIFF file!"};
            m_bandRows = t.tileLength;
            m_tileRowSize = static_cast<uint64_t>(TIFFTileRowSize64(tif));
            m_tileSize = static_cast<uint64_t>(TIFFTileSize64(tif));
            if (m_tileRowSize == 0 || m_tileSize < m_tileRowSize * t.tileLength)
                throw TiffError{"Corrupted tiled TIFF file!"};
            // A row of tiles is held as the samples looked at, so that unused ones cost
            // one tile of memory instead of a row of tiles.
            if (!separate && usedSamples < t.samples && t.bits % 8 == 0 &&
                m_tileRowSize == uint64_t{t.tileWidth} * t.samples * (t.bits / 8u))
                m_stride = usedSamples;
        } else {
            m_bandRows = std::min(t.rowsPerStrip ? t.rowsPerStrip : t.height, t.height);
            m_stripSize = static_cast<uint64_t>(TIFFStripSize64(tif));
            // Large strips whose rows hold samples the picture does not show are read a
            // row at a time, so that one row of them is held instead of a strip (a strip
            // of a few rows of 65,535 samples is tens of megabytes to fill). Smaller ones
            // are read whole, which libtiff does faster.
            if (!separate && usedSamples < t.samples && m_bandRows > 1 && m_stripSize > kRowWiseStripBytes) {
                m_rowWise = true;
                m_bandRows = 1;
                m_stripSize = static_cast<uint64_t>(TIFFScanlineSize64(tif));
            }
        }
        m_lineSize = (static_cast<uint64_t>(t.width) * m_stride * t.bits + 7) / 8;
        const uint64_t bandBytes = Checked(std::max(m_lineSize * m_bandRows, m_stripSize));
        // All bands together stay within what libtiff may allocate for one buffer.
        if (bandBytes * planes > 2 * lfimg::kMaxImageMemory) throw TiffError{"Corrupted TIFF file!"};
        if (t.tiled) m_tile.resize(Checked(m_tileSize));
        m_bands.resize(planes);
        for (auto& band : m_bands) band.bytes.resize(static_cast<size_t>(bandBytes));
    }

    // Row `row` (counted from the top) of plane `plane`; LineSize() bytes.
    const uint8_t* Row(uint32_t row, uint16_t plane)
    {
        Band& band = m_bands[plane];
        const uint32_t index = row / m_bandRows;
        if (band.index != static_cast<int64_t>(index)) {
            band.index = -1;
            if (m_tags.tiled) {
                LoadTiles(band, index * m_bandRows, plane);
            } else if (m_rowWise) {
                // Rows are asked for top-down, as libtiff reads them within a strip.
                if (TIFFReadScanline(m_tif, band.bytes.data(), index, plane) < 0) throw TiffError{"Corrupted TIFF file!"};
            } else {
                LoadStrip(band, index * m_bandRows, plane);
            }
            band.index = index;
        }
        return band.bytes.data() + static_cast<size_t>((row % m_bandRows) * m_lineSize);
    }

    uint64_t LineSize() const { return m_lineSize; }
    // Samples a pixel in the rows served: the page's, one for a separate page, or the
    // samples looked at when only they are kept.
    uint16_t Stride() const { return m_stride; }

private:
    struct Band {
        std::vector<uint8_t> bytes;
        int64_t index = -1;
    };

    static size_t Checked(uint64_t bytes)
    {
        if (bytes == 0 || bytes > lfimg::kMaxImageMemory) throw TiffError{"Corrupted TIFF file!"};
        return static_cast<size_t>(bytes);
    }

    void LoadStrip(Band& band, uint32_t firstRow, uint16_t plane)
    {
        const uint32_t strip = TIFFComputeStrip(m_tif, firstRow, plane);
        if (strip >= TIFFNumberOfStrips(m_tif)) throw TiffError{"Corrupted TIFF file!"};
        const uint32_t rows = std::min(m_bandRows, m_tags.height - firstRow);
        const uint64_t want = std::min<uint64_t>(m_lineSize * rows, band.bytes.size());
        const tmsize_t got =
            TIFFReadEncodedStrip(m_tif, strip, band.bytes.data(), static_cast<tmsize_t>(band.bytes.size()));
        if (got < 0 || static_cast<uint64_t>(got) < want) throw TiffError{"Corrupted TIFF file!"};
    }

    void LoadTiles(Band& band, uint32_t firstRow, uint16_t plane)
    {
        const bool kept = m_stride != m_tags.samples && m_tags.planar != PLANARCONFIG_SEPARATE;
        const uint64_t pixelBytes = uint64_t{m_tags.samples} * (m_tags.bits / 8u);
        const uint64_t keptBytes = uint64_t{m_stride} * (m_tags.bits / 8u);
        // Bytes of a tile row in the band.
        const uint64_t step = kept ? m_tags.tileWidth * keptBytes : m_tileRowSize;
        uint64_t column = 0;
        for (uint64_t x = 0; x < m_tags.width && column < m_lineSize; x += m_tags.tileWidth, column += step) {
            // The size is the buffer's: libtiff keeps the tile size of the page as it
            // was declared, and a fax page declaring many samples is read as one.
            const uint32_t tile = TIFFComputeTile(m_tif, static_cast<uint32_t>(x), firstRow, 0, plane);
            if (tile >= TIFFNumberOfTiles(m_tif) ||
                TIFFReadEncodedTile(m_tif, tile, m_tile.data(), static_cast<tmsize_t>(m_tile.size())) < 0)
                throw TiffError{"Corrupted tiled TIFF file!"};
            // The last tile column may reach past the image: copy only what fits.
            const uint64_t bytes = std::min(step, m_lineSize - column);
            if (!kept) {
                CLfImageTIF::TileToStrip(band.bytes.data() + column, m_tile.data(), m_bandRows,
                                         static_cast<uint32_t>(bytes), static_cast<uint32_t>(m_lineSize),
                                         static_cast<uint32_t>(m_tileRowSize));
                continue;
            }
            for (uint32_t r = 0; r < m_bandRows; ++r) {
                uint8_t* out = band.bytes.data() + r * m_lineSize + column;
                const uint8_t* in = m_tile.data() + r * m_tileRowSize;
                for (uint64_t done = 0; done < bytes; done += keptBytes, out += keptBytes, in += pixelBytes)
                    std::memcpy(out, in, static_cast<size_t>(keptBytes));
            }
        }
    }

    TIFF* m_tif;
    const PageTags& m_tags;
    uint16_t m_stride;
    uint64_t m_lineSize = 0;
    uint32_t m_bandRows = 1;
    bool m_rowWise = false;
    uint64_t m_stripSize = 0;
    uint64_t m_tileRowSize = 0;
    uint64_t m_tileSize = 0;
    std::vector<uint8_t> m_tile;
    std::vector<Band> m_bands;
};

// Resolution in dots per inch from the page's tags, to the nearest whole dot (89.99
// or 35.43 per centimetre is 90, which a save writes back); 0 when the page carries
// none.
int32_t DpiOf(float value, uint16_t unit)
{
    double dpi = value;
    if (unit == RESUNIT_CENTIMETER) dpi *= 2.54;
    if (unit == RESUNIT_NONE || !std::isfinite(dpi) || dpi < 0.5) return 0;
    return dpi > 1000000.0 ? 1000000 : static_cast<int32_t>(std::lround(dpi));
}

int32_t Truncated(float value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<int32_t>(std::clamp(static_cast<double>(value), -2147483648.0, 2147483647.0));
}

// One CIELab pixel (8-bit L, signed a and b) in sRGB.
RGBQUAD LabToRgb(uint8_t lByte, int8_t aByte, int8_t bByte)
{
    const double fy = (lByte * 100.0 / 255.0 + 16.0) / 116.0;
    const double Y = fy * fy * fy;
    const double fx = fy + aByte * 0.002;
    const double fz = fy - bByte * 0.005;
    const double X = 0.95047 * fx * fx * fx;
    const double Z = 1.0883 * fz * fz * fz;
    const double rgb[3] = {3.240479 * X - 1.53715 * Y - 0.498535 * Z, -0.969256 * X + 1.875992 * Y + 0.041556 * Z,
                           0.055648 * X - 0.204043 * Y + 1.057311 * Z};
    uint8_t out[3];
    for (int i = 0; i < 3; ++i) {
        double v = rgb[i];
        v = v > 0.00304 ? 1.055 * std::pow(v, 0.41667) - 0.055 : 12.92 * v;
        out[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(v * 255.0), 0, 255));
    }
    RGBQUAD q;
    q.rgbRed = out[0];
    q.rgbGreen = out[1];
    q.rgbBlue = out[2];
    return q;
}

}  // namespace

CLfImageTIF::CLfImageTIF() : CLfImage(lfimg::kTypeTIF) {}

CLfImageTIF::~CLfImageTIF() { ClosePages(); }

void CLfImageTIF::ClosePages()
{
    if (tiffHandle) TIFFClose(tiffHandle);
    tiffHandle = nullptr;
    multipage = 0;
    pageCount = 0;
    totalPages = 0;
}

void CLfImageTIF::TileToStrip(uint8_t* destination, const uint8_t* source, uint32_t rows, uint32_t columns,
                              uint32_t destinationSkip, uint32_t sourceSkip)
{
    for (uint32_t i = 0; i < rows; ++i) {
        std::memcpy(destination, source, columns);
        destination += destinationSkip;
        source += sourceSkip;
    }
}

bool CLfImageTIF::Decode(CLfStream* stream)
{
    std::shared_ptr<LfTiffTags> tags;
    const bool decoded = lfcodec::GuardDecode(*this, stream, [&] {
        TiffHandle tif(TiffOpenStream(stream, "r"));
        if (!tif) throw TiffError{"Error encountered while opening TIFF file"};
        info.frameCount = static_cast<int32_t>(TIFFNumberOfDirectories(tif.get()) & 0xFFFFu);
        // Opening has read the first page already; reading it again costs as much
        // as the opening (libtiff's directory read grows with the declared samples).
        const auto wanted = static_cast<tdir_t>(static_cast<uint16_t>(info.frame));
        if (TIFFCurrentDirectory(tif.get()) != wanted && !TIFFSetDirectory(tif.get(), wanted))
            throw TiffError{"Error: page not present in TIFF file"};

        const PageTags t = ReadFaxAsOneSample(tif.get(), ReadTags(tif.get()));
        CheckSampleCount(tif.get(), t);
        CheckStoredBytes(tif.get(), t);
        const Kind kind = ChooseKind(t);
        const uint32_t width = t.width, height = t.height;

        // Samples that make the colour; the one after them is read as alpha.
        const uint16_t colourSamples = kind == Kind::Index ? 1 : kind == Kind::Cmyk ? 4 : 3;
        const bool hasAlpha = kind == Kind::Library
                                  ? t.extraCount > 0 && (t.extraType == EXTRASAMPLE_ASSOCALPHA ||
                                                         t.extraType == EXTRASAMPLE_UNASSALPHA)
                                  : t.samples > colourSamples;
        const bool premultiplied = t.extraCount > 0 && t.extraType == EXTRASAMPLE_ASSOCALPHA;
        // Index pages read their first sample and the alpha after it; colour pages
        // their colour samples and the alpha after those; libtiff's reader the colour
        // the photometric names and an alpha.
        const uint16_t ownColour = kind == Kind::Library ? ColourSamples(tif.get(), t) : colourSamples;
        const auto usedSamples = static_cast<uint16_t>(
            std::min<uint32_t>(t.samples, ownColour + (kind == Kind::Library ? t.samples > ownColour : hasAlpha)));
        CheckPageWork(tif.get(), t, usedSamples);

        if (info.escape) throw TiffError{"Cancelled"};
        if (width == 0 || height == 0 || t.samples == 0) throw TiffError{"CLfImageTIF can't create image"};

        // The depth the page becomes, and its palette.
        const bool palette = t.photometric == PHOTOMETRIC_PALETTE;
        uint32_t depth = 24;
        std::vector<RGBQUAD> map;  // colour map of a palette page
        if (kind == Kind::Index) {
            if (palette && t.bits > 8)
                depth = 24;
            else if (t.bits == 1)
                depth = 1;
            else if (t.bits <= 4)
                depth = 4;
            else
                depth = 8;
            if (palette) {
                uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
                const size_t entries = size_t{1} << t.bits;
                map.assign(entries, RGBQUAD{});
                if (TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
                    bool wide = false;
                    for (size_t i = 0; i < entries && !wide; ++i) wide = red[i] > 255 || green[i] > 255 || blue[i] > 255;
                    for (size_t i = 0; i < entries; ++i) {
                        const auto scale = [wide](uint16_t v) {
                            return static_cast<uint8_t>(wide ? v * 255u / 65535u : v & 0xFFu);
                        };
                        map[i].rgbRed = scale(red[i]);
                        map[i].rgbGreen = scale(green[i]);
                        map[i].rgbBlue = scale(blue[i]);
                    }
                }
            }
        }
        CLfImage page(lfimg::kTypeTIF);
        if (!page.Create(width, height, depth, lfimg::kTypeTIF)) {
            SetLastError(page.GetLastError());
            return false;
        }
        page.info.frameCount = info.frameCount;
        page.info.frame = info.frame;
        page.info.fileBitsPerChannel = t.bits;
        page.info.fileSideData = HeldSideData(tif.get());
        page.info.tiffFields = ReadFields(tif.get());
        tags = LfTiffTags::Read(tif.get(), page.info.fileSideData);
        page.info.tiffTags = tags;
        page.info.colourProfile = ReadProfile(tif.get());

        float xRes = 0, yRes = 0, xPos = 0, yPos = 0;
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        if (TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xRes))
            if (const int32_t dpi = DpiOf(xRes, unit)) page.SetXDPI(dpi);
        if (TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yRes))
            if (const int32_t dpi = DpiOf(yRes, unit)) page.SetYDPI(dpi);
        if (TIFFGetField(tif.get(), TIFFTAG_XPOSITION, &xPos)) page.info.xOffset = Truncated(xPos);
        if (TIFFGetField(tif.get(), TIFFTAG_YPOSITION, &yPos)) page.info.yOffset = Truncated(yPos);

        if (hasAlpha) {
            page.AlphaCreate();
            if (!page.alpha) throw TiffError{"CLfImageTIF can't create image"};
        }

        if (kind == Kind::Library) {
            if (!page.CheckSize(width, height, 32)) {
                SetLastError(page.GetLastError());
                return false;
            }
            std::vector<uint32_t> raster;
            try {
                raster.resize(static_cast<size_t>(width) * height);
            } catch (const std::bad_alloc&) {
                throw TiffError{"No space for raster buffer"};
            }
            if (!TIFFReadRGBAImage(tif.get(), width, height, raster.data(), 1))
                throw TiffError{"Corrupted TIFF file!"};
            // The raster comes bottom row first, like the image.
            for (uint32_t y = 0; y < height; ++y) {
                if (info.escape) throw TiffError{"Cancelled"};
                uint8_t* row = page.GetBits(y);
                const uint32_t* src = raster.data() + static_cast<size_t>(y) * width;
                uint8_t* a = hasAlpha ? page.alpha + static_cast<size_t>(y) * width : nullptr;
                for (uint32_t x = 0; x < width; ++x) {
                    const uint32_t p = src[x];
                    uint8_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
                    if (a) {
                        // libtiff hands out premultiplied colour; the plane is straight alpha.
                        const auto av = static_cast<uint8_t>(TIFFGetA(p));
                        r = Unpremultiply(r, av), g = Unpremultiply(g, av), b = Unpremultiply(b, av);
                        a[x] = av;
                    }
                    row[3 * x] = b;
                    row[3 * x + 1] = g;
                    row[3 * x + 2] = r;
                }
                info.progress = static_cast<int32_t>(static_cast<uint64_t>(y) * 100 / height);
            }
            Transfer(page);
            return true;
        }

        if (kind == Kind::Index && depth <= 8) {
            RGBQUAD* pal = page.GetPalette();
            const uint32_t colors = page.GetNumColors();
            if (palette) {
                for (uint32_t i = 0; i < std::min<uint32_t>(colors, static_cast<uint32_t>(map.size())); ++i)
                    pal[i] = map[i];
            } else if (t.photometric == PHOTOMETRIC_MINISBLACK || t.photometric == PHOTOMETRIC_MINISWHITE) {
                const uint32_t levels = t.bits <= 8 ? (1u << t.bits) : 256u;
                // The full range for every sample width: 3, 5, 6 and 7 bits too end at white.
                for (uint32_t i = 0; i < std::min(levels, colors); ++i) {
                    const uint32_t level = i * 255u / (levels - 1u);
                    const auto v = static_cast<uint8_t>(t.photometric == PHOTOMETRIC_MINISBLACK ? level : 255u - level);
                    pal[i].rgbRed = pal[i].rgbGreen = pal[i].rgbBlue = v;
                }
            }
            page.info.lastColorValid = false;
        }

        RowSource rows(tif.get(), t, usedSamples);
        const bool separate = t.planar == PLANARCONFIG_SEPARATE;
        const unsigned bits = t.bits;
        const uint16_t samples = rows.Stride();
        // Signed samples count from their lowest value: flipping the sign bit makes
        // them the unsigned levels of the same order (the most negative is black).
        // CIELab's a and b are signed whatever the page says; an index is never.
        const uint32_t signBit =
            t.sampleFormat == SAMPLEFORMAT_INT && bits > 1 && kind != Kind::Lab && !palette ? 1u << (bits - 1) : 0u;
        // Rows of every plane read for the current image row; a contiguous page has one.
        std::vector<const uint8_t*> planes(separate ? std::min(t.samples, usedSamples) : 1);
        const auto sample = [&](uint32_t x, unsigned k) {
            return signBit ^ (separate ? SampleAt(planes[k], x, bits)
                                       : SampleAt(planes[0], static_cast<size_t>(x) * samples + k, bits));
        };
        const bool directCopy = kind == Kind::Index && samples == 1 && depth <= 8 && bits == depth && !signBit;
        const bool rgb8 = kind == Kind::Rgb && bits == 8 && !separate && samples >= (hasAlpha ? 4 : 3) && !signBit;
        // The common grey page and the multi-band raster: levels side by side, read
        // straight into indices.
        const bool grey = !directCopy && kind == Kind::Index && !separate && depth == 8 &&
                          (bits == 8 || (bits == 16 && !palette));
        const auto greyFlip = static_cast<uint8_t>(signBit ? 0x80 : 0);

        for (uint32_t r = 0; r < height; ++r) {
            if (info.escape) throw TiffError{"Cancelled"};
            for (uint16_t k = 0; k < planes.size(); ++k) planes[k] = rows.Row(r, k);
            const uint32_t y = height - 1 - r;
            uint8_t* out = page.GetBits(y);
            uint8_t* a = hasAlpha ? page.alpha + static_cast<size_t>(y) * width : nullptr;

            if (directCopy) {
                std::memcpy(out, planes[0], static_cast<size_t>(std::min<uint64_t>(rows.LineSize(), page.GetRowBytes())));
            } else if (grey) {
                if (bits == 8)
                    GreyRow<1>(planes[0], width, samples, greyFlip, out, a);
                else
                    GreyRow<2>(planes[0], width, samples, greyFlip, out, a);
            } else if (kind == Kind::Index) {
                for (uint32_t x = 0; x < width; ++x) {
                    const uint32_t v = sample(x, 0);
                    if (depth == 24) {
                        const RGBQUAD& c = map[v];
                        out[3 * x] = c.rgbBlue;
                        out[3 * x + 1] = c.rgbGreen;
                        out[3 * x + 2] = c.rgbRed;
                    } else {
                        PutIndex(out, x, depth, palette || bits <= 8 ? v : To8(v, bits));
                    }
                }
            } else if (rgb8) {
                // The common page: 8-bit samples side by side, swapped to blue-green-red.
                if (samples == 3)
                    SwapRgbRow<3>(planes[0], width, out, nullptr);
                else
                    SwapRgbRow<0>(planes[0], width, out, a, samples);
                if (a && premultiplied)
                    for (uint32_t x = 0; x < width; ++x)
                        for (int c = 0; c < 3; ++c) out[3 * x + c] = Unpremultiply(out[3 * x + c], a[x]);
            } else if (kind == Kind::Rgb) {
                for (uint32_t x = 0; x < width; ++x) {
                    out[3 * x + 2] = To8(sample(x, 0), bits);
                    out[3 * x + 1] = To8(sample(x, 1), bits);
                    out[3 * x] = To8(sample(x, 2), bits);
                }
            } else if (kind == Kind::Cmyk) {
                for (uint32_t x = 0; x < width; ++x) {
                    uint8_t ink[4];
                    for (unsigned k = 0; k < 4; ++k) ink[k] = To8(sample(x, k), bits);
                    // Premultiplied inks are divided by the alpha before they meet the black.
                    if (a && premultiplied) {
                        const uint8_t av = To8(sample(x, 4), bits);
                        for (uint8_t& v : ink) v = Unpremultiply(v, av);
                    }
                    out[3 * x + 2] = InkToLight(ink[0], ink[3]);
                    out[3 * x + 1] = InkToLight(ink[1], ink[3]);
                    out[3 * x] = InkToLight(ink[2], ink[3]);
                }
            } else {
                for (uint32_t x = 0; x < width; ++x) {
                    const RGBQUAD c = LabToRgb(To8(sample(x, 0), bits), static_cast<int8_t>(To8(sample(x, 1), bits)),
                                               static_cast<int8_t>(To8(sample(x, 2), bits)));
                    out[3 * x] = c.rgbBlue;
                    out[3 * x + 1] = c.rgbGreen;
                    out[3 * x + 2] = c.rgbRed;
                }
            }
            if (a && !rgb8 && !grey) {
                for (uint32_t x = 0; x < width; ++x) a[x] = To8(sample(x, colourSamples), bits);
                if (premultiplied && depth == 24 && kind != Kind::Cmyk) {
                    for (uint32_t x = 0; x < width; ++x)
                        for (int c = 0; c < 3; ++c) out[3 * x + c] = Unpremultiply(out[3 * x + c], a[x]);
                }
            }
            info.progress = static_cast<int32_t>(static_cast<uint64_t>(r) * 100 / height);
        }

        // The page as it is meant to be seen.
        const bool turned = lfimg::ApplyOrientation(page, t.orientation);
        if (!turned) throw TiffError{"CLfImageTIF can't create image"};
        Transfer(page);
        return true;
    }, "CLfImageTIF can't create image");
    // The tags that describe the pixels go with the pixels as decoded.
    if (decoded && tags)
        tags->SetDecoded(*this);
    return decoded;
}
