#include "image/codecs/LfTiffTags.h"

#include "image/CLfImage.h"
#include "image/codecs/LfTiffFields.h"

#include <tiffio.h>

#include <algorithm>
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

// One tag from libtiff's list of the page's custom tags, as libtiff holds its values;
// nothing for one it cannot give back whole (an offset into the file read, a count it
// does not say).
std::optional<LfTiffTags::Tag> ReadCustom(TIFF* tif, uint32_t tag)
{
    const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
    if (!field)
        return std::nullopt;
    const TIFFDataType type = TIFFFieldDataType(field);
    const int size = TIFFFieldSetGetSize(field);
    if (type == TIFF_IFD || type == TIFF_IFD8 || size <= 0)
        return std::nullopt;
    const int readCount = TIFFFieldReadCount(field);
    uint32_t count = 0;
    const void* data = nullptr;
    alignas(8) uint8_t single[8] = {};
    if (TIFFFieldPassCount(field)) {
        if (TIFFFieldSetGetCountSize(field) == 2) {
            uint16_t n = 0;
            if (!TIFFGetField(tif, tag, &n, &data))
                return std::nullopt;
            count = n;
        } else if (!TIFFGetField(tif, tag, &count, &data)) {
            return std::nullopt;
        }
    } else if (type == TIFF_ASCII) {
        const char* text = nullptr;
        if (!TIFFGetField(tif, tag, &text) || !text)
            return std::nullopt;
        const size_t length = strnlen(text, LfTiffTags::kMaxBytes);
        if (length == LfTiffTags::kMaxBytes)
            return std::nullopt;
        data = text;
        count = uint32_t(length + 1);
    } else if (readCount > 1) {
        if (!TIFFGetField(tif, tag, &data))
            return std::nullopt;
        count = uint32_t(readCount);
    } else if (readCount == 1) {
        if (!TIFFGetField(tif, tag, single))
            return std::nullopt;
        data = single;
        count = 1;
    } else {
        return std::nullopt;
    }
    if (!data || count == 0 || count > LfTiffTags::kMaxBytes / unsigned(size))
        return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(data);
    LfTiffTags::Tag kept;
    kept.tag = tag;
    kept.type = type;
    kept.count = count;
    kept.values.assign(bytes, bytes + size_t(count) * unsigned(size));
    return kept;
}

// The tags libtiff holds in its own fields rather than its list of custom tags: the
// position on the page and the halftone hints, kept; the transfer function (sized by the
// file's bits per sample) and the sub-images, only counted.
std::vector<uint32_t> FixedTagsHeld(TIFF* tif, std::vector<LfTiffTags::Tag>& kept)
{
    std::vector<uint32_t> held;
    for (const uint32_t tag : {uint32_t(TIFFTAG_XPOSITION), uint32_t(TIFFTAG_YPOSITION)}) {
        float position = 0;
        if (!TIFFGetField(tif, tag, &position))
            continue;
        held.push_back(tag);
        LfTiffTags::Tag t{tag, TIFF_RATIONAL, 1, std::vector<uint8_t>(sizeof position), true, {}};
        std::memcpy(t.values.data(), &position, sizeof position);
        kept.push_back(std::move(t));
    }
    uint16_t hints[2] = {};
    if (TIFFGetField(tif, TIFFTAG_HALFTONEHINTS, &hints[0], &hints[1])) {
        held.push_back(TIFFTAG_HALFTONEHINTS);
        LfTiffTags::Tag t{TIFFTAG_HALFTONEHINTS, TIFF_SHORT, 2, std::vector<uint8_t>(sizeof hints), true, {}};
        std::memcpy(t.values.data(), hints, sizeof hints);
        kept.push_back(std::move(t));
    }
    const uint16_t* curves[3] = {};
    if (TIFFGetField(tif, TIFFTAG_TRANSFERFUNCTION, &curves[0], &curves[1], &curves[2]))
        held.push_back(TIFFTAG_TRANSFERFUNCTION);
    uint16_t subImages = 0;
    const uint64_t* offsets = nullptr;
    if (TIFFGetField(tif, TIFFTAG_SUBIFD, &subImages, &offsets) && subImages > 0)
        held.push_back(TIFFTAG_SUBIFD);
    return held;
}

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

template <typename T> T ValueAt(const std::vector<uint8_t>& values)
{
    T value{};
    std::memcpy(&value, values.data(), std::min(sizeof value, values.size()));
    return value;
}

// One value set as libtiff takes a single value of the type: whole numbers narrower than
// an int as an int, fractions as a double.
int SetSingle(TIFF* tif, const LfTiffTags::Tag& t, size_t size)
{
    switch (t.type) {
    case TIFF_FLOAT:
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_DOUBLE:
        return TIFFSetField(tif, t.tag, size == sizeof(float) ? double(ValueAt<float>(t.values)) : ValueAt<double>(t.values));
    case TIFF_LONG8:
    case TIFF_SLONG8: return TIFFSetField(tif, t.tag, ValueAt<uint64_t>(t.values));
    case TIFF_LONG:
    case TIFF_SLONG: return TIFFSetField(tif, t.tag, ValueAt<uint32_t>(t.values));
    case TIFF_SHORT: return TIFFSetField(tif, t.tag, int(ValueAt<uint16_t>(t.values)));
    case TIFF_SSHORT: return TIFFSetField(tif, t.tag, int(ValueAt<int16_t>(t.values)));
    case TIFF_SBYTE: return TIFFSetField(tif, t.tag, int(ValueAt<int8_t>(t.values)));
    default: return TIFFSetField(tif, t.tag, int(ValueAt<uint8_t>(t.values)));
    }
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
    std::vector<uint32_t> met = FixedTagsHeld(tif, read->tags);
    const int custom = TIFFGetTagListCount(tif);
    for (int i = 0; i < custom; ++i) {
        const uint32_t tag = TIFFGetTagListEntry(tif, i);
        if (IsCodingOrKind(tag))
            continue;
        met.push_back(tag);
        if (std::optional<Tag> kept = ReadCustom(tif, tag)) {
            const Known* known = FindKnown(tag);
            kept->describesFile = known && known->describesFile;
            read->tags.push_back(std::move(*kept));
        }
    }
    // In tag order, as the file holds them.
    std::sort(met.begin(), met.end());
    for (const uint32_t tag : met)
        held.AddNamed(kGroup, Name(tag, tif));
    std::stable_sort(read->tags.begin(), read->tags.end(), [](const Tag& a, const Tag& b) { return a.tag < b.tag; });
    for (Tag& t : read->tags)
        t.name = Name(t.tag, tif);
    size_t bytes = 0;
    std::erase_if(read->tags, [&bytes](const Tag& t) {
        if (t.values.size() > kMaxBytes - bytes)
            return true;
        bytes += t.values.size();
        return false;
    });
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    read->turnedAtLoad = orientation != ORIENTATION_TOPLEFT;
    if (read->tags.empty())
        return nullptr;
    return read;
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
        if (t.describesFile || *asRead)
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

bool LfTiffTags::Write(TIFF* tif, const Tag& t)
{
    if (t.tag == TIFFTAG_XPOSITION || t.tag == TIFFTAG_YPOSITION)
        return TIFFSetField(tif, t.tag, double(ValueAt<float>(t.values)));
    if (t.tag == TIFFTAG_HALFTONEHINTS) {
        const uint32_t hints = ValueAt<uint32_t>(t.values);
        uint16_t pair[2];
        std::memcpy(pair, &hints, sizeof pair);
        return TIFFSetField(tif, t.tag, int(pair[0]), int(pair[1]));
    }
    const TIFFField* field = TIFFFindField(tif, t.tag, TIFF_ANY);
    if (!field) {
        // A tag libtiff does not know is written as read: any count of its type.
        static char privateName[] = "private tag";
        const TIFFFieldInfo info{t.tag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFFDataType(t.type), FIELD_CUSTOM, 1, 1,
                                 privateName};
        if (TIFFMergeFieldInfo(tif, &info, 1) != 0)
            return false;
        field = TIFFFindField(tif, t.tag, TIFF_ANY);
    }
    const int size = field ? TIFFFieldSetGetSize(field) : 0;
    if (size <= 0 || size_t(size) * t.count != t.values.size())
        return false;
    const void* data = t.values.data();
    if (TIFFFieldPassCount(field)) {
        if (TIFFFieldSetGetCountSize(field) == 2 && t.count > 0xFFFF)
            return false;
        return TIFFSetField(tif, t.tag, t.count, data);
    }
    if (TIFFFieldDataType(field) == TIFF_ASCII)
        return TIFFSetField(tif, t.tag, static_cast<const char*>(data));
    const int writeCount = TIFFFieldWriteCount(field);
    if (writeCount > 1)
        return uint32_t(writeCount) == t.count && TIFFSetField(tif, t.tag, data);
    return t.count == 1 && SetSingle(tif, t, size_t(size));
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
