#include "image/codecs/LfTiffTags.h"

#include "image/CLfImage.h"
#include "image/codecs/LfTiffFields.h"

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// GeoTIFF's and GDAL's tags, which libtiff does not know, and the tags kept here that
// libtiff holds outside its list of custom tags.
constexpr uint32_t kModelPixelScale = 33550;
constexpr uint32_t kModelTiePoint = 33922;
constexpr uint32_t kModelTransformation = 34264;
constexpr uint32_t kGeoKeyDirectory = 34735;
constexpr uint32_t kGeoDoubleParams = 34736;
constexpr uint32_t kGeoAsciiParams = 34737;
constexpr uint32_t kGdalMetadata = 42112;
constexpr uint32_t kGdalNoData = 42113;
constexpr uint32_t kImageSourceData = 37724;
constexpr uint32_t kTransferRange = 342;

struct Known {
    uint32_t tag;
    const char* name;
    bool describesFile;  // true: still true of the file whatever became of the pixels
};

// Tags beyond libtiff's own names, and whether each describes the file. The position on
// the page, colorimetry, the halftone hints, the coordinate system (the geokeys and
// their parameters) and the no-data value stay true after an edit; the raster's tie to
// the ground, GDAL's statistics, layers and private data describe the pixels as read.
constexpr Known kKnown[] = {
    {TIFFTAG_XPOSITION, "XPosition", true},
    {TIFFTAG_YPOSITION, "YPosition", true},
    {TIFFTAG_TRANSFERFUNCTION, "TransferFunction", false},
    {TIFFTAG_WHITEPOINT, "WhitePoint", true},
    {TIFFTAG_PRIMARYCHROMATICITIES, "PrimaryChromaticities", true},
    {TIFFTAG_HALFTONEHINTS, "HalftoneHints", true},
    {TIFFTAG_SUBIFD, "SubIFDs", false},
    {kTransferRange, "TransferRange", true},
    {kModelPixelScale, "ModelPixelScale", false},
    {kModelTiePoint, "ModelTiePoint", false},
    {kModelTransformation, "ModelTransformation", false},
    {kGeoKeyDirectory, "GeoKeyDirectory", true},
    {kGeoDoubleParams, "GeoDoubleParams", true},
    {kGeoAsciiParams, "GeoAsciiParams", true},
    {kGdalMetadata, "GDAL_METADATA", false},
    {kGdalNoData, "GDAL_NODATA", true},
    {kImageSourceData, "ImageSourceData", false},
};

const Known* FindKnown(uint32_t tag)
{
    for (const Known& known : kKnown)
        if (known.tag == tag)
            return &known;
    return nullptr;
}

// Tags that say how the pixels are coded and laid out, which every write says anew for
// the pixels it writes, and those counted as items of a kind elsewhere.
bool IsCodingOrKind(uint32_t tag)
{
    static constexpr uint32_t kCoding[] = {
        TIFFTAG_SUBFILETYPE,     TIFFTAG_OSUBFILETYPE,     TIFFTAG_IMAGEWIDTH,      TIFFTAG_IMAGELENGTH,
        TIFFTAG_BITSPERSAMPLE,   TIFFTAG_COMPRESSION,      TIFFTAG_PHOTOMETRIC,     TIFFTAG_THRESHHOLDING,
        TIFFTAG_CELLWIDTH,       TIFFTAG_CELLLENGTH,       TIFFTAG_FILLORDER,       TIFFTAG_STRIPOFFSETS,
        TIFFTAG_ORIENTATION,     TIFFTAG_SAMPLESPERPIXEL,  TIFFTAG_ROWSPERSTRIP,    TIFFTAG_STRIPBYTECOUNTS,
        TIFFTAG_MINSAMPLEVALUE,  TIFFTAG_MAXSAMPLEVALUE,   TIFFTAG_XRESOLUTION,     TIFFTAG_YRESOLUTION,
        TIFFTAG_PLANARCONFIG,    TIFFTAG_FREEOFFSETS,      TIFFTAG_FREEBYTECOUNTS,  TIFFTAG_GRAYRESPONSEUNIT,
        TIFFTAG_GRAYRESPONSECURVE, TIFFTAG_T4OPTIONS,      TIFFTAG_T6OPTIONS,       TIFFTAG_RESOLUTIONUNIT,
        TIFFTAG_PAGENUMBER,      TIFFTAG_PREDICTOR,        TIFFTAG_COLORMAP,        TIFFTAG_TILEWIDTH,
        TIFFTAG_TILELENGTH,      TIFFTAG_TILEOFFSETS,      TIFFTAG_TILEBYTECOUNTS,  TIFFTAG_BADFAXLINES,
        TIFFTAG_CLEANFAXDATA,    TIFFTAG_CONSECUTIVEBADFAXLINES, TIFFTAG_INKSET,    TIFFTAG_INKNAMES,
        TIFFTAG_NUMBEROFINKS,    TIFFTAG_DOTRANGE,         TIFFTAG_EXTRASAMPLES,    TIFFTAG_SAMPLEFORMAT,
        TIFFTAG_SMINSAMPLEVALUE, TIFFTAG_SMAXSAMPLEVALUE,  TIFFTAG_INDEXED,         TIFFTAG_JPEGTABLES,
        TIFFTAG_YCBCRCOEFFICIENTS, TIFFTAG_YCBCRSUBSAMPLING, TIFFTAG_YCBCRPOSITIONING, TIFFTAG_REFERENCEBLACKWHITE,
        TIFFTAG_IMAGEDEPTH,      TIFFTAG_TILEDEPTH,
        // The items of a kind: camera directories, XMP, IPTC, Photoshop resources, profile.
        TIFFTAG_EXIFIFD,         TIFFTAG_GPSIFD,           TIFFTAG_XMLPACKET,       TIFFTAG_RICHTIFFIPTC,
        TIFFTAG_PHOTOSHOP,       TIFFTAG_ICCPROFILE,
    };
    // The old JPEG compression's own tags.
    if (tag >= TIFFTAG_JPEGPROC && tag <= TIFFTAG_JPEGACTABLES)
        return true;
    const std::vector<uint32_t>& text = LfTiffFields::Tags();
    return std::find(std::begin(kCoding), std::end(kCoding), tag) != std::end(kCoding) ||
           std::find(text.begin(), text.end(), tag) != text.end();
}

// The size of one value of a TIFF data type; 0 for a type this reader does not know.
unsigned TypeBytes(int type)
{
    switch (type) {
    case TIFF_BYTE:
    case TIFF_ASCII:
    case TIFF_SBYTE:
    case TIFF_UNDEFINED: return 1;
    case TIFF_SHORT:
    case TIFF_SSHORT: return 2;
    case TIFF_LONG:
    case TIFF_SLONG:
    case TIFF_FLOAT:
    case TIFF_IFD: return 4;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_DOUBLE:
    case TIFF_LONG8:
    case TIFF_SLONG8:
    case TIFF_IFD8: return 8;
    default: return 0;
    }
}

// Tags only counted: the sub-images point into the file read, and the transfer function's
// length follows the bits per sample of the file read, which a write need not keep.
bool OnlyCounted(uint32_t tag, int type)
{
    return tag == TIFFTAG_SUBIFD || tag == TIFFTAG_TRANSFERFUNCTION || type == TIFF_IFD || type == TIFF_IFD8 ||
           TypeBytes(type) == 0;
}

// The entries of the page's directory as the file holds them, read again through the
// page's stream (libtiff sets aside entries of a type or count it does not expect);
// values in this machine's byte order, only for the entries keep accepts, whose bytes
// stay within LfTiffTags::kMaxBytes in all. The stream's position is left as found.
class DirectoryReader {
public:
    explicit DirectoryReader(TIFF* tif)
        : m_handle(TIFFClientdata(tif)), m_read(TIFFGetReadProc(tif)), m_seek(TIFFGetSeekProc(tif)),
          m_big(TIFFIsBigTIFF(tif) != 0), m_bigEndian(TIFFIsBigEndian(tif) != 0),
          m_swap(m_bigEndian != (std::endian::native == std::endian::big)),
          m_directory(TIFFCurrentDirOffset(tif))
    {
        m_before = m_seek(m_handle, 0, SEEK_CUR);
        m_size = m_seek(m_handle, 0, SEEK_END);
    }
    ~DirectoryReader() { m_seek(m_handle, m_before, SEEK_SET); }
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    struct Entry {
        uint32_t tag = 0;
        int type = 0;
        uint64_t count = 0;
        std::optional<std::vector<uint8_t>> values;  // kept entries only
    };

    template <typename Keep> std::vector<Entry> Entries(Keep keep)
    {
        std::vector<Entry> entries;
        const unsigned countBytes = m_big ? 8 : 2;
        const unsigned entryBytes = m_big ? 20 : 12;
        uint8_t head[8];
        if (!ReadAt(m_directory, head, countBytes))
            return entries;
        // libtiff reads no more entries than a classic directory holds.
        const uint64_t total = std::min<uint64_t>(Number(head, countBytes), 65535);
        std::vector<uint8_t> table(size_t(total) * entryBytes);
        if (!ReadAt(m_directory + countBytes, table.data(), table.size()))
            return entries;
        size_t bytes = 0;
        for (uint64_t i = 0; i < total; ++i) {
            const uint8_t* at = table.data() + size_t(i) * entryBytes;
            Entry e;
            e.tag = uint32_t(Number(at, 2));
            e.type = int(Number(at + 2, 2));
            e.count = Number(at + 4, m_big ? 8 : 4);
            if (!keep(e.tag, e.type)) {
                entries.push_back(std::move(e));
                continue;
            }
            const unsigned size = TypeBytes(e.type);
            const unsigned inlineBytes = m_big ? 8 : 4;
            const uint8_t* field = at + (m_big ? 12 : 8);
            if (e.count > 0 && e.count <= (LfTiffTags::kMaxBytes - bytes) / size) {
                std::vector<uint8_t> values(size_t(e.count) * size);
                const bool read = values.size() <= inlineBytes
                                      ? (std::memcpy(values.data(), field, values.size()), true)
                                      : ReadAt(Number(field, inlineBytes), values.data(), values.size());
                if (read) {
                    if (m_swap)
                        LfTiffTags::SwapOrder(e.type, values);
                    bytes += values.size();
                    e.values = std::move(values);
                }
            }
            entries.push_back(std::move(e));
        }
        return entries;
    }

private:
    uint64_t Number(const uint8_t* p, unsigned bytes) const
    {
        uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i)
            v = (v << 8) | p[m_bigEndian ? i : bytes - 1 - i];
        return v;
    }

    // Reads only what lies inside the file, so no declared length allocates past it.
    bool ReadAt(uint64_t offset, uint8_t* into, size_t bytes)
    {
        if (offset > m_size || bytes > m_size - offset)
            return false;
        if (bytes == 0)
            return true;
        return m_seek(m_handle, offset, SEEK_SET) == offset && m_read(m_handle, into, tmsize_t(bytes)) == tmsize_t(bytes);
    }

    thandle_t m_handle;
    TIFFReadWriteProc m_read;
    TIFFSeekProc m_seek;
    bool m_big;
    bool m_bigEndian;
    bool m_swap;  // the file's byte order is not this machine's
    toff_t m_directory;
    toff_t m_before = 0;
    toff_t m_size = 0;
};

// A fingerprint of the picture as seen: its size, each pixel's colour and opacity,
// whatever depth holds them, so that a palette raised to 24 bits for a save is still the
// picture read. Never 0, which stands for none.
uint64_t SeenPrint(const CLfImage& image)
{
    if (!image.IsValid() || !image.info.bits)
        return 1;
    const uint32_t width = uint32_t(image.GetWidth());
    const uint32_t height = uint32_t(image.GetHeight());
    const unsigned bpp = image.GetBpp();
    const RGBQUAD* palette = image.GetPalette();
    const uint32_t colours = image.GetNumColors();
    const bool indexed = bpp <= 8 && palette && colours > 0;
    uint64_t print = 0xcbf29ce484222325ull ^ (uint64_t(width) << 32 | height);
    const auto mix = [&print](std::string_view bytes) {
        print = (print ^ std::hash<std::string_view>{}(bytes)) * 0x100000001b3ull;
    };
    std::string row;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* bits = image.GetBits(y);
        if (indexed) {
            row.resize(size_t(width) * 3);
            for (uint32_t x = 0; x < width; ++x) {
                const unsigned index = bpp == 8   ? bits[x]
                                       : bpp == 4 ? (x & 1 ? bits[x >> 1] & 0x0Fu : bits[x >> 1] >> 4)
                                                  : (bits[x >> 3] >> (7 - (x & 7))) & 1u;
                const RGBQUAD c = index < colours ? palette[index] : RGBQUAD{};
                row[3 * x] = char(c.rgbBlue);
                row[3 * x + 1] = char(c.rgbGreen);
                row[3 * x + 2] = char(c.rgbRed);
            }
        } else {
            row.assign(reinterpret_cast<const char*>(bits), (size_t(width) * bpp + 7) / 8);
        }
        mix(row);
        if (image.alpha)
            mix(std::string_view(reinterpret_cast<const char*>(image.alpha) + size_t(y) * width, width));
    }
    return print == 0 ? 1 : print;
}

}  // namespace

std::string LfTiffTags::Name(uint32_t tag, TIFF* tif)
{
    if (const Known* known = FindKnown(tag))
        return known->name;
    if (const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY); field && !TIFFFieldIsAnonymous(field))
        if (const char* name = TIFFFieldName(field); name && *name)
            return name;
    std::string name = "tag ";  // appended: GCC 12 warns wrongly about "..." + string
    name += std::to_string(tag);
    return name;
}

std::shared_ptr<LfTiffTags> LfTiffTags::Read(TIFF* tif, lfimg::SideDataCount& held)
{
    auto read = std::make_shared<LfTiffTags>();
    std::vector<DirectoryReader::Entry> entries;
    {
        DirectoryReader directory(tif);
        entries = directory.Entries([](uint32_t tag, int type) { return !IsCodingOrKind(tag) && !OnlyCounted(tag, type); });
    }
    // In tag order, as the file holds them; a tag the directory repeats counts once.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
    uint32_t last = 0;
    bool any = false;
    for (DirectoryReader::Entry& e : entries) {
        if (IsCodingOrKind(e.tag) || (any && e.tag == last))
            continue;
        any = true;
        last = e.tag;
        Tag kept;
        kept.tag = e.tag;
        kept.name = Name(e.tag, tif);
        held.AddNamed(kGroup, kept.name);
        if (!e.values)
            continue;
        const Known* known = FindKnown(e.tag);
        kept.type = e.type;
        kept.count = uint32_t(e.count);
        kept.values = std::move(*e.values);
        kept.describesFile = known && known->describesFile;
        read->tags.push_back(std::move(kept));
    }
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    read->turnedAtLoad = orientation != ORIENTATION_TOPLEFT;
    if (read->tags.empty())
        return nullptr;
    return read;
}

std::map<uint32_t, std::string> LfTiffTags::StoredTexts(TIFF* tif, const std::vector<uint32_t>& tags)
{
    std::map<uint32_t, std::string> texts;
    const auto wanted = [&tags](uint32_t tag, int type) {
        return type == TIFF_ASCII && std::find(tags.begin(), tags.end(), tag) != tags.end();
    };
    DirectoryReader directory(tif);
    for (DirectoryReader::Entry& e : directory.Entries(wanted))
        if (e.values && !texts.contains(e.tag))
            texts[e.tag] = std::string(e.values->begin(), e.values->end());
    return texts;
}

void LfTiffTags::SwapOrder(int type, std::vector<uint8_t>& values)
{
    // A fraction is two numbers of four bytes.
    const unsigned piece = type == TIFF_RATIONAL || type == TIFF_SRATIONAL ? 4 : TypeBytes(type);
    if (piece > 1)
        for (size_t at = 0; at + piece <= values.size(); at += piece)
            std::reverse(values.begin() + std::ptrdiff_t(at), values.begin() + std::ptrdiff_t(at + piece));
}

bool LfTiffTags::Writable(const Tag& tag)
{
    // A classic file, the only kind written, has no 64-bit types.
    return tag.type >= TIFF_BYTE && tag.type <= TIFF_DOUBLE && tag.type != TIFF_IFD;
}

void LfTiffTags::SetDecoded(const CLfImage& image)
{
    const bool needsPrint = std::any_of(tags.begin(), tags.end(), [](const Tag& t) { return !t.describesFile; });
    decodedPrint = needsPrint ? SeenPrint(image) : 0;
}

std::vector<const LfTiffTags::Tag*> LfTiffTags::ForWrite(const CLfImage& image)
{
    std::vector<const Tag*> written;
    const LfTiffTags* read = image.info.tiffTags.get();
    if (!read)
        return written;
    // The fingerprint of the pixels, taken once and only when a tag needs it.
    std::optional<bool> asRead;
    for (const Tag& t : read->tags) {
        if (!t.describesFile && !asRead)
            asRead = !read->turnedAtLoad && read->decodedPrint != 0 && SeenPrint(image) == read->decodedPrint;
        if ((t.describesFile || *asRead) && Writable(t))
            written.push_back(&t);
    }
    return written;
}

lfimg::SideDataCount LfTiffTags::Items(const std::vector<const Tag*>& written)
{
    lfimg::SideDataCount items;
    for (const Tag* t : written)
        items.AddNamed(kGroup, t->name);
    return items;
}

std::shared_ptr<const LfTiffTags> LfTiffTags::ColourOnly() const
{
    auto colour = std::make_shared<LfTiffTags>();
    for (const Tag& t : tags)
        if (t.tag == TIFFTAG_WHITEPOINT || t.tag == TIFFTAG_PRIMARYCHROMATICITIES || t.tag == kTransferRange)
            colour->tags.push_back(t);
    if (colour->tags.empty())
        return nullptr;
    return colour;
}
