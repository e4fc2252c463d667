// PNG writing through libpng's callback I/O on a CLfStream: the picture's rows, its
// colour chunks, profile, texts and camera block, and the chunks kept from the file it
// came from.
//
// libpng reports fatal errors by a long jump back to the function that armed it: the
// encoder prepares every C++ object before it hands plain pointers to the function
// that jumps.

#include "image/codecs/CLfImagePNG.h"
#include "image/codecs/CLfImagePNG_priv.h"

#include "image/CLfColourProfile.h"
#include "image/CLfStream.h"
#include "image/codecs/CLfExifBlock.h"
#include "image/codecs/LfCodecGuard.h"
#include "image/codecs/LfPngMetadata.h"
#include "image/codecs/LfXmpFields.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

void PngWriteData(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<CLfStream*>(png_get_io_ptr(png));
    if (static_cast<size_t>(stream->Write(data, 1, length)) != length) png_error(png, "Write Error");
}

void PngFlushData(png_structp png)
{
    auto* stream = static_cast<CLfStream*>(png_get_io_ptr(png));
    if (!stream->Flush()) png_error(png, "Flush Error");
}

// The encoder reports one fixed text, so libpng's own is dropped.
[[noreturn]] void PngSilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

using lfpng::IndexAt;

inline void PutIndex(uint8_t* row, uint32_t x, unsigned bpp, unsigned v)
{
    switch (bpp) {
    case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>(v ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case 4:
        row[x >> 1] = (x & 1) ? static_cast<uint8_t>((row[x >> 1] & 0xF0u) | (v & 0x0Fu))
                              : static_cast<uint8_t>((row[x >> 1] & 0x0Fu) | (v << 4));
        break;
    default: row[x] = static_cast<uint8_t>(v);
    }
}

// --- Encoding -------------------------------------------------------------------

enum class RowMode { Indexed, Rgb, Rgba };

// Where the encoder takes its rows from: plain pointers into the image and into
// buffers that Encode owns, so that the jumping writer holds no C++ object.
struct PngRowSource {
    RowMode mode = RowMode::Rgb;
    const uint8_t* bits = nullptr;  // bottom row of the DIB
    uint32_t rowBytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned bpp = 24;
    const uint8_t* indexMap = nullptr;  // 256 entries, or null to keep the indices
    const RGBQUAD* palette = nullptr;   // for Rgba rows of palette images
    const uint8_t* alpha = nullptr;     // alpha plane, bottom-up, or null
    unsigned alphaMax = 255;
    bool keyed = false;                 // 24-bit pixels of keyColor are transparent
    RGBQUAD keyColor{};
};

void FillRow(const PngRowSource& src, uint32_t topRow, uint8_t* out)
{
    const uint32_t y = src.height - 1 - topRow;
    const uint8_t* row = src.bits + static_cast<size_t>(y) * src.rowBytes;
    switch (src.mode) {
    case RowMode::Indexed: {
        const size_t bytes = (static_cast<size_t>(src.width) * src.bpp + 7) / 8;
        std::memcpy(out, row, bytes);
        if (src.indexMap) {
            if (src.bpp == 8) {
                for (size_t i = 0; i < bytes; ++i) out[i] = src.indexMap[out[i]];
            } else {
                for (uint32_t x = 0; x < src.width; ++x)
                    PutIndex(out, x, src.bpp, src.indexMap[IndexAt(row, x, src.bpp)]);
            }
        }
        break;
    }
    case RowMode::Rgb:
        for (uint32_t x = 0; x < src.width; ++x) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
        break;
    case RowMode::Rgba: {
        const uint8_t* alpha = src.alpha ? src.alpha + static_cast<size_t>(y) * src.width : nullptr;
        for (uint32_t x = 0; x < src.width; ++x) {
            uint8_t b, g, r;
            if (src.palette) {
                const RGBQUAD& c = src.palette[IndexAt(row, x, src.bpp)];
                b = c.rgbBlue;
                g = c.rgbGreen;
                r = c.rgbRed;
            } else {
                b = row[3 * x];
                g = row[3 * x + 1];
                r = row[3 * x + 2];
            }
            unsigned a = alpha ? alpha[x] * src.alphaMax / 255u : src.alphaMax;
            if (src.keyed && b == src.keyColor.rgbBlue && g == src.keyColor.rgbGreen &&
                r == src.keyColor.rgbRed)
                a = 0;
            out[4 * x] = r;
            out[4 * x + 1] = g;
            out[4 * x + 2] = b;
            out[4 * x + 3] = static_cast<uint8_t>(a);
        }
        break;
    }
    }
}

struct PngWriteJob {
    CLfStream* stream = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    const png_color* palette = nullptr;
    int paletteCount = 0;
    const png_byte* trns = nullptr;
    int trnsCount = 0;
    const png_color_16* background = nullptr;  // bKGD, or null for none
    png_uint_32 xPelsPerMetre = 0;
    png_uint_32 yPelsPerMetre = 0;
    int physicalUnit = PNG_RESOLUTION_METER;
    const LfPngMetadata* metadata = nullptr;      // colour chunks, or null
    const CLfColourProfile* profile = nullptr;   // written as iCCP, or null
    const png_unknown_chunk* chunks = nullptr;   // the texts and the chunks kept, as written
    int chunkCount = 0;
    const std::vector<uint8_t>* exif = nullptr;  // the eXIf chunk's TIFF data, or null
    const PngRowSource* rows = nullptr;
    uint8_t* rowBuffer = nullptr;  // owned by the caller
};

// The colour chunks of the file the picture was read from, and the picture's profile
// whatever file it came from. A chunk that libpng finds unfit for the picture as written
// is left out with a warning instead of failing the save: benign errors are on.
void SetColourChunks(png_structp png, png_infop pinfo, const LfPngMetadata* md, const CLfColourProfile* profile)
{
    if (md && md->hasGamma) png_set_gAMA_fixed(png, pinfo, md->gamma);
    if (md && md->hasChromaticities) {
        const int32_t* c = md->chromaticities;
        png_set_cHRM_fixed(png, pinfo, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    }
    if (profile)
        png_set_iCCP(png, pinfo, profile->Name().empty() ? "ICC profile" : profile->Name().c_str(),
                     PNG_COMPRESSION_TYPE_BASE, profile->Bytes().data(), static_cast<png_uint_32>(profile->Bytes().size()));
    else if (md && md->hasSrgb)
        png_set_sRGB(png, pinfo, md->srgbIntent);
}

// The first XMP packet of a file, which says the written picture's size and, once it was
// turned, that it stands upright; nothing when it already does or cannot be read within
// the bound on inflating a text (it is then written as read).
std::optional<CLfPngText> XmpInLine(const CLfPngText& text, bool reoriented, uint32_t width, uint32_t height)
{
    const std::optional<std::string> read = text.Value();
    if (!read) return std::nullopt;
    std::string packet = *read;
    if (reoriented) lfxmp::SetUpright(packet);
    lfxmp::SetPixelSize(packet, width, height);
    if (packet == *read) return std::nullopt;
    CLfPngText changed = text;
    if (!changed.SetValue(packet)) return std::nullopt;
    return changed;
}

enum class WriteResult { Ok, NoStruct, NoInfo, Failed };

WriteResult WritePng(const PngWriteJob& job)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngSilentError, lfpng::QuietWarning);
    if (!png) return WriteResult::NoStruct;
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_write_struct(&png, nullptr);
        return WriteResult::NoInfo;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &pinfo);
        return WriteResult::Failed;
    }
    png_set_write_fn(png, job.stream, PngWriteData, PngFlushData);
    png_set_benign_errors(png, 1);
    png_set_IHDR(png, pinfo, job.width, job.height, job.bitDepth, job.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job.palette) png_set_PLTE(png, pinfo, job.palette, job.paletteCount);
    if (job.trns) png_set_tRNS(png, pinfo, job.trns, job.trnsCount, nullptr);
    if (job.background) png_set_bKGD(png, pinfo, job.background);
    png_set_pHYs(png, pinfo, job.xPelsPerMetre, job.yPelsPerMetre, job.physicalUnit);
    SetColourChunks(png, pinfo, job.metadata, job.profile);
    // The texts and the chunks kept go as the file stored them, before or after the
    // palette and the image data as there; libpng writes one unsafe to copy only when
    // told to write every chunk it is given.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    if (job.chunks && job.chunkCount > 0) png_set_unknown_chunks(png, pinfo, job.chunks, job.chunkCount);
    if (job.exif && !job.exif->empty())
        png_set_eXIf_1(png, pinfo, static_cast<png_uint_32>(job.exif->size()),
                       const_cast<png_bytep>(job.exif->data()));
    png_write_info(png, pinfo);
    // The camera block is written before the image data; libpng would write it again
    // after them from the same info structure.
    png_free_data(png, pinfo, PNG_FREE_EXIF, -1);
    for (uint32_t y = 0; y < job.height; ++y) {
        FillRow(*job.rows, y, job.rowBuffer);
        png_write_row(png, job.rowBuffer);
    }
    png_write_end(png, pinfo);
    png_destroy_write_struct(&png, &pinfo);
    return WriteResult::Ok;
}

// Whether libpng writes the profile into the iCCP chunk of a colour PNG: it leaves out,
// with a warning, one whose colour space, header or tag table it finds unsound.
bool LibpngTakesProfile(const CLfColourProfile& profile)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngSilentError, lfpng::QuietWarning);
    if (!png) return false;
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &pinfo);
        return false;
    }
    png_set_benign_errors(png, 1);
    png_set_IHDR(png, pinfo, 1, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_iCCP(png, pinfo, "ICC profile", PNG_COMPRESSION_TYPE_BASE, profile.Bytes().data(),
                 static_cast<png_uint_32>(profile.Bytes().size()));
    const bool taken = png_get_valid(png, pinfo, PNG_INFO_iCCP) != 0;
    png_destroy_write_struct(&png, &pinfo);
    return taken;
}

// The picture's profile as a PNG of it holds it: every picture is written with colour
// (palette, RGB or RGBA), where a grey profile does not fit.
const CLfColourProfile* WritableProfile(const CLfImage& image)
{
    const CLfColourProfile* profile = CLfColourProfile::For(image, 3);
    return profile && LibpngTakesProfile(*profile) ? profile : nullptr;
}

// How the rows of a picture are written: the colour type and bit depth, and the palette
// and transparency entries of a palette file. The caller's image is never touched: a
// transparent index moves to entry 0 in a copy of the palette and in the rows as they
// are written. Holds the buffers the row source points into, so it is not copied.
struct PngPlan {
    PngRowSource rows;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<uint8_t> indexMap;
    std::vector<png_color> plte;
    std::vector<png_byte> trns;
    png_color_16 background{0, 255, 255, 255, 0};
    // A picture read from a PNG writes the background it had: none where it had none, or
    // where a palette written anew has no entry of its colour. Any other is written with
    // the writer's own.
    bool writesBackground = true;

    explicit PngPlan(const CLfImage& image);
    PngPlan(const PngPlan&) = delete;
    PngPlan& operator=(const PngPlan&) = delete;
};

PngPlan::PngPlan(const CLfImage& image)
{
    const uint32_t width = static_cast<uint32_t>(image.header.biWidth);
    const uint32_t height = static_cast<uint32_t>(image.header.biHeight);
    const unsigned bpp = image.header.biBitCount;
    const int colors = static_cast<int>(image.header.biClrUsed);
    const RGBQUAD* imagePalette = image.GetPalette();
    const bool indexed = bpp <= 8 && imagePalette && colors > 0;
    const CLfImageInfo& info = image.info;

    rows.bits = info.bits;
    rows.rowBytes = info.rowBytes;
    rows.width = width;
    rows.height = height;
    rows.bpp = bpp;
    rows.alpha = image.alpha;
    rows.alphaMax = info.alphaMax;

    const bool transparentIndex = indexed && info.transIndex >= 0 && info.transIndex < colors;
    const LfPngMetadata* metadata = info.pngMetadata.get();
    const LfPngBackground* fileBackground = metadata && metadata->background ? &*metadata->background : nullptr;
    writesBackground = !metadata || fileBackground;
    if (image.alpha || (!indexed && info.transIndex != -1)) {
        rows.mode = RowMode::Rgba;
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        bitDepth = 8;
        if (indexed) {
            rows.palette = imagePalette;
        } else if (info.transIndex != -1) {
            rows.keyed = true;
            rows.keyColor = info.transColor;
        }
    } else if (indexed) {
        rows.mode = RowMode::Indexed;
        colorType = PNG_COLOR_TYPE_PALETTE;
        bitDepth = static_cast<int>(bpp);
        std::vector<RGBQUAD> palette(imagePalette, imagePalette + colors);
        if (transparentIndex && info.transIndex != 0) {
            indexMap.resize(256);
            for (unsigned i = 0; i < 256; ++i) indexMap[i] = static_cast<uint8_t>(i);
            const auto t = static_cast<uint8_t>(info.transIndex);
            indexMap[0] = t;
            indexMap[t] = 0;
            std::swap(palette[0], palette[t]);
            rows.indexMap = indexMap.data();
        }
        // Small images write only the entries their pixels use.
        int used = colors;
        if (colors > 2 && static_cast<uint64_t>(width) * height < 65536) {
            unsigned highest = 0;
            for (uint32_t y = 0; y < height; ++y) {
                const uint8_t* row = image.GetBits(y);
                for (uint32_t x = 0; x < width; ++x) {
                    unsigned v = IndexAt(row, x, bpp);
                    if (rows.indexMap) v = rows.indexMap[v];
                    highest = std::max(highest, v);
                }
            }
            used = static_cast<int>(std::min<unsigned>(highest + 1, static_cast<unsigned>(colors)));
        }
        if (fileBackground) {
            // The entry of the colour the file's background names: the one it named while
            // that still holds the colour, else the first that does, written even where
            // no pixel uses it.
            auto names = [&](int entry) {
                return entry >= 0 && entry < colors && palette[entry].rgbRed == fileBackground->red &&
                       palette[entry].rgbGreen == fileBackground->green &&
                       palette[entry].rgbBlue == fileBackground->blue;
            };
            int entry = fileBackground->index >= 0 && fileBackground->index < colors
                            ? (rows.indexMap ? rows.indexMap[fileBackground->index] : fileBackground->index)
                            : -1;
            if (!names(entry)) {
                entry = -1;
                for (int i = 0; i < colors && entry < 0; ++i)
                    if (names(i)) entry = i;
            }
            writesBackground = entry >= 0;
            background.index = static_cast<png_byte>(std::max(entry, 0));
            used = std::max(used, entry + 1);
        }
        plte.resize(static_cast<size_t>(used));
        for (size_t i = 0; i < plte.size(); ++i)
            plte[i] = png_color{palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue};
        if (info.alphaPalette) {
            trns.resize(plte.size());
            for (size_t i = 0; i < trns.size(); ++i) trns[i] = palette[i].rgbReserved;
        } else if (transparentIndex) {
            trns.assign(1, 0);
        }
        if (!fileBackground) background.index = 0;
    } else {
        rows.mode = RowMode::Rgb;
        colorType = PNG_COLOR_TYPE_RGB;
        bitDepth = 8;
    }
    if (fileBackground) {
        background.red = fileBackground->red;
        background.green = fileBackground->green;
        background.blue = fileBackground->blue;
    } else if (info.transIndex != -1 && !indexed) {
        background.red = info.transColor.rgbRed;
        background.green = info.transColor.rgbGreen;
        background.blue = info.transColor.rgbBlue;
    } else if (transparentIndex) {
        const RGBQUAD t = imagePalette[info.transIndex];
        background.red = t.rgbRed;
        background.green = t.rgbGreen;
        background.blue = t.rgbBlue;
    }
}

// What a PNG written from a picture carries of the side data that needs the pixels to
// decide: the camera block's TIFF data (empty: none) and the chunks kept by their type.
// The one decision: Encode writes it and SideDataWritten counts it.
struct PngSide {
    std::vector<uint8_t> exif;
    std::vector<LfPngChunk> chunks;
    const std::vector<uint8_t>* trailer = nullptr;  // written after IEND, or null
};

// Which of the chunks describing the samples are still true of the picture written in
// plan's layout.
lfpng::StillTrue StillTrueOf(const CLfImage& image, const PngPlan& plan, const LfPngMetadata& metadata)
{
    const LfPngLayout& layout = metadata.layout;
    lfpng::StillTrue still;
    for (const LfPngChunk& chunk : metadata.chunks) {
        if (chunk.Type() == "sBIT" && still.significantBits.empty()) {
            const auto bits = lfpng::ReadSignificantBits(chunk.data, layout.colorType, layout.bitDepth);
            if (bits && (!lfpng::NarrowsAChannel(*bits) ||
                         lfpng::StillSignificant(*bits, layout.samples, lfpng::SampleValuesOf(image))))
                still.significantBits = lfpng::SignificantBitsData(*bits, plan.colorType);
        } else if (chunk.Type() == "hIST" && plan.colorType == PNG_COLOR_TYPE_PALETTE && !plan.rows.indexMap &&
                   chunk.data.size() == 2 * plan.plte.size() && plan.plte.size() * 3 == layout.palette.size()) {
            // The histogram counts the entries of the file's palette, in its order.
            bool samePalette = true;
            for (size_t i = 0; i < plan.plte.size(); ++i)
                samePalette = samePalette && plan.plte[i].red == layout.palette[3 * i] &&
                              plan.plte[i].green == layout.palette[3 * i + 1] &&
                              plan.plte[i].blue == layout.palette[3 * i + 2];
            still.histogram = samePalette && lfpng::PaletteUse(image) == layout.paletteUse;
        }
    }
    return still;
}

PngSide SideOf(const CLfImage& image, const PngPlan& plan)
{
    // The fingerprint of the pixels, taken once and only when something kept needs it.
    std::optional<uint64_t> print;
    auto printNow = [&] {
        if (!print) print = CLfExifBlock::PixelPrint(image);
        return *print;
    };
    const CLfImageInfo& info = image.info;
    PngSide side;
    // The camera block goes back as a JPEG save writes it: sizes, orientation and
    // resolution in line with the picture, the thumbnail (and a damaged block) left out
    // once it changed.
    if (const CLfExifBlock* exif = info.exif.get()) {
        const bool changed = CLfExifBlock::NeedsPrint(exif->Body()) && printNow() != exif->DecodedPrint();
        const bool dpi = info.xDpi > 0 && info.yDpi > 0;
        const std::vector<uint8_t> body =
            exif->ForWrite(plan.rows.width, plan.rows.height, info.exifReoriented, changed,
                           dpi ? uint32_t(info.xDpi) : 0, dpi ? uint32_t(info.yDpi) : 0);
        if (body.size() > sizeof lfpng::kExifHeader)
            side.exif.assign(body.begin() + sizeof lfpng::kExifHeader, body.end());
    }
    if (const LfPngMetadata* metadata = info.pngMetadata.get(); metadata && !metadata->chunks.empty()) {
        // Those unsafe to copy go back only into a file of the layout, palette and pixels
        // they were written for.
        const LfPngLayout& layout = metadata->layout;
        const bool unsafe = std::any_of(metadata->chunks.begin(), metadata->chunks.end(),
                                        [](const LfPngChunk& chunk) { return !chunk.SafeToCopy(); });
        std::vector<uint8_t> plte;
        for (const png_color& c : plan.plte) plte.insert(plte.end(), {c.red, c.green, c.blue});
        const bool asRead = unsafe && !info.exifReoriented && plan.colorType == layout.colorType &&
                            plan.bitDepth == layout.bitDepth && plte == layout.palette &&
                            printNow() == layout.print;
        const lfpng::StillTrue still = asRead ? lfpng::StillTrue{} : StillTrueOf(image, plan, *metadata);
        side.chunks = lfpng::ChunksForWrite(metadata->chunks, asRead, still, std::time(nullptr));
    }
    // What followed IEND goes only with the pixels it followed.
    if (const LfPngMetadata* metadata = info.pngMetadata.get();
        metadata && !metadata->trailer.empty() && printNow() == metadata->layout.print)
        side.trailer = &metadata->trailer;
    return side;
}

}  // namespace

lfimg::SideDataCount CLfImagePNG::SideDataWritten(const CLfImage& image)
{
    lfimg::SideDataCount written;
    if (!image.dib) return written;
    const PngPlan plan(image);
    const PngSide side = SideOf(image, plan);
    // The camera block goes into an eXIf chunk, whichever file it came from.
    if (!side.exif.empty()) written.Add(lfimg::kSideExif);
    if (WritableProfile(image)) written.Add(lfimg::kSideIcc);
    if (const LfPngMetadata* metadata = image.info.pngMetadata.get())
        for (const CLfPngText& text : metadata->texts) written.Add(text.Kind());
    // The record names chunks in file order: libpng writes the background after those
    // before the palette.
    bool background = !plan.writesBackground;
    for (const LfPngChunk& chunk : side.chunks) {
        if (!background && chunk.place != LfPngPlace::BeforePalette) {
            written.AddNamed(lfpng::kChunkGroup, "bKGD");
            background = true;
        }
        if (lfpng::IsNamedChunk(reinterpret_cast<const uint8_t*>(chunk.type)))
            written.AddNamed(lfpng::kChunkGroup, chunk.Type());
    }
    if (!background) written.AddNamed(lfpng::kChunkGroup, "bKGD");
    if (side.trailer) written.Add(lfimg::kSideTrailer);
    return written;
}

bool CLfImagePNG::Encode(CLfStream* stream)
{
    return lfcodec::GuardEncode(*this, stream, [&] { return WriteFile(stream); });
}

bool CLfImagePNG::WriteFile(CLfStream* stream)
{
    const uint32_t width = static_cast<uint32_t>(header.biWidth);
    const uint32_t height = static_cast<uint32_t>(header.biHeight);
    const PngPlan plan(*this);
    const PngSide side = SideOf(*this, plan);

    PngWriteJob job;
    job.stream = stream;
    job.width = width;
    job.height = height;
    job.rows = &plan.rows;
    job.colorType = plan.colorType;
    job.bitDepth = plan.bitDepth;
    if (!plan.plte.empty()) {
        job.palette = plan.plte.data();
        job.paletteCount = static_cast<int>(plan.plte.size());
    }
    if (!plan.trns.empty()) {
        job.trns = plan.trns.data();
        job.trnsCount = static_cast<int>(plan.trns.size());
    }
    if (plan.writesBackground) job.background = &plan.background;
    job.xPelsPerMetre = static_cast<png_uint_32>(std::max<int32_t>(0, header.biXPelsPerMeter));
    job.yPelsPerMetre = static_cast<png_uint_32>(std::max<int32_t>(0, header.biYPelsPerMeter));

    // What the PNG this picture came from said beside its pixels goes back with it. Its
    // physical size stands while the resolution is still the one it gave.
    const LfPngMetadata* metadata = info.pngMetadata.get();
    job.profile = WritableProfile(*this);
    // libpng takes the chunks' data as mutable but only copies it.
    std::vector<png_unknown_chunk> chunks;
    auto add = [&chunks](const char* type, const std::vector<uint8_t>& data, int location) {
        png_unknown_chunk out{};
        std::memcpy(out.name, type, 4);
        out.data = const_cast<png_byte*>(data.data());
        out.size = data.size();
        out.location = static_cast<png_byte>(location);
        chunks.push_back(out);
    };
    std::optional<CLfPngText> packet;  // the XMP packet in line with the picture
    if (metadata) {
        job.metadata = metadata;
        if (metadata->hasPhysical) {
            const bool sameMetric = metadata->physicalUnit == PNG_RESOLUTION_METER &&
                                    lfpng::DpiFromPelsPerMetre(metadata->xPixelsPerUnit) == info.xDpi &&
                                    lfpng::DpiFromPelsPerMetre(metadata->yPixelsPerUnit) == info.yDpi;
            const bool aspectOnly = metadata->physicalUnit == PNG_RESOLUTION_UNKNOWN && info.xDpi == 96 &&
                                    info.yDpi == 96;
            if (sameMetric || aspectOnly) {
                job.xPelsPerMetre = metadata->xPixelsPerUnit;
                job.yPelsPerMetre = metadata->yPixelsPerUnit;
                job.physicalUnit = metadata->physicalUnit;
            }
        }
        chunks.reserve(metadata->texts.size() + side.chunks.size());
        // The packet is the first text under the XMP keyword: it alone is read, once,
        // whatever other texts share its keyword.
        bool packetTried = false;
        for (const CLfPngText& t : metadata->texts) {
            const CLfPngText* text = &t;
            if (!packetTried && t.Key() == CLfPngText::kXmpKeyword) {
                packetTried = true;
                packet = XmpInLine(t, info.exifReoriented, width, height);
                if (packet) text = &*packet;
            }
            add(text->Type(), text->Data(), text->AfterImage() ? PNG_AFTER_IDAT : PNG_HAVE_PLTE);
        }
        for (const LfPngChunk& chunk : side.chunks)
            add(chunk.type, chunk.data,
                chunk.place == LfPngPlace::AfterImage    ? PNG_AFTER_IDAT
                : chunk.place == LfPngPlace::BeforeImage ? PNG_HAVE_PLTE
                                                         : PNG_HAVE_IHDR);
        job.chunks = chunks.empty() ? nullptr : chunks.data();
        job.chunkCount = static_cast<int>(chunks.size());
    }
    if (!side.exif.empty()) job.exif = &side.exif;

    const size_t bufferBytes = plan.rows.mode == RowMode::Rgba  ? static_cast<size_t>(width) * 4
                               : plan.rows.mode == RowMode::Rgb ? static_cast<size_t>(width) * 3
                                                                : static_cast<size_t>(info.rowBytes);
    std::vector<uint8_t> rowBuffer(bufferBytes + 16);
    job.rowBuffer = rowBuffer.data();

    switch (WritePng(job)) {
    case WriteResult::Ok: break;
    case WriteResult::NoStruct: SetLastError("Failed to create PNG structure"); return false;
    case WriteResult::NoInfo: SetLastError("Failed to initialize PNG info structure"); return false;
    case WriteResult::Failed: SetLastError("Error saving PNG file"); return false;
    }
    if (side.trailer && stream->Write(side.trailer->data(), 1, side.trailer->size()) != side.trailer->size()) {
        SetLastError("Error saving PNG file");
        return false;
    }
    if (!stream->Flush()) {
        SetLastError("Error saving PNG file");
        return false;
    }
    return true;
}
