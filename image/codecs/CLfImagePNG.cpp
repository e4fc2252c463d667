// PNG reading through libpng's callback I/O on a CLfStream (writing is in
// CLfImagePNGEncode.cpp).
//
// libpng reports fatal errors by a long jump back to the function that armed it.
// Between that setjmp and any jump only plain data and raw pointers live: the
// decoder frees its one row buffer in the jump branch, and what it gathers beside the
// pixels lives in the caller's frame.

#include "image/codecs/CLfImagePNG.h"
#include "image/codecs/CLfImagePNG_priv.h"

#include "image/CLfColourProfile.h"
#include "image/CLfStream.h"
#include "image/codecs/CLfExifBlock.h"
#include "image/codecs/CLfExifReader.h"
#include "image/codecs/CLfPngTextReader.h"
#include "image/codecs/LfCodecGuard.h"
#include "image/codecs/LfPngMetadata.h"
#include "image/ops/LfOrientation.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace {

void CopyMessage(char* target, const char* text)
{
    std::strncpy(target, text ? text : "", 255);
    target[255] = '\0';
}

// The most libpng holds of one chunk, and inflates an ICC profile to: tied to what the
// file holds, so that every chunk of a file can be kept while a few bytes declaring more
// never cost more. A profile inflates to a few times what it takes in the file; a stream
// of unknown size keeps profiles of up to 4 MiB.
constexpr uint64_t kMinChunkLimit = (uint64_t{4} << 20) + 128;  // with room for a profile's name
constexpr uint64_t kMaxChunkLimit = uint64_t{256} << 20;

uint64_t ChunkLimit(int64_t fileBytes)
{
    if (fileBytes <= 0) return kMinChunkLimit;
    return std::clamp<uint64_t>(static_cast<uint64_t>(fileBytes) * 4, kMinChunkLimit, kMaxChunkLimit);
}

constexpr uint64_t kNoKeyword = UINT64_MAX;

// The stream libpng reads, and where in it the next chunk begins: libpng allocates
// the whole length an ancillary chunk declares before reading it, so each length is
// held against what the stream still has as soon as its chunk's header is read.
// The headers also tell every chunk of side data the file holds, including those libpng
// drops (too large, damaged) before anything else sees them.
struct PngSource {
    CLfStream* stream;
    int64_t end;             // the stream's size, negative when unknown (a pipe)
    int64_t origin;          // where libpng began to read
    uint64_t handedOut = 0;  // bytes read since
    uint64_t nextChunk = 8;  // after the signature
    lfimg::SideDataCount* held;        // side-data chunks met, by kind or by type
    uint64_t keywordAt = kNoKeyword;   // where the keyword of a text chunk met begins
    bool paletteMet = false;
    bool imageMet = false;
    LfPngPlace place = LfPngPlace::BeforePalette;  // where the chunk met last lies
};

// A text's kind is told by its keyword, which the next read of the chunk's data brings;
// a text whose data is never read counts as a plain text.
void SettleKeyword(PngSource& source)
{
    if (source.keywordAt != kNoKeyword) source.held->Add(lfimg::kSideText);
    source.keywordAt = kNoKeyword;
}

void NoteChunk(png_structp png, PngSource& source, const png_byte* type, uint64_t declared)
{
    SettleKeyword(source);
    source.place = source.imageMet     ? LfPngPlace::AfterImage
                   : source.paletteMet ? LfPngPlace::BeforeImage
                                       : LfPngPlace::BeforePalette;
    source.paletteMet = source.paletteMet || std::memcmp(type, "PLTE", 4) == 0;
    source.imageMet = source.imageMet || std::memcmp(type, "IDAT", 4) == 0;
    if (lfpng::IsNamedChunk(type)) {
        bool listed = true;
        try {
            source.held->AddNamed(lfpng::kChunkGroup, std::string_view(reinterpret_cast<const char*>(type), 4));
        } catch (const std::bad_alloc&) {
            listed = false;  // libpng jumps only once the handler is left
        }
        if (!listed) png_error(png, "Insufficient memory to list the PNG chunks");
        return;
    }
    if (CLfPngText::IsTextChunk(type)) {
        if (declared == 0)
            source.held->Add(lfimg::kSideText);
        else
            source.keywordAt = source.nextChunk + 8;
    } else if (std::memcmp(type, "iCCP", 4) == 0) {
        source.held->Add(lfimg::kSideIcc);
    } else if (std::memcmp(type, "eXIf", 4) == 0) {
        source.held->Add(lfimg::kSideExif);
    }
}

void PngReadData(png_structp png, png_bytep data, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (static_cast<size_t>(source->stream->Read(data, 1, length)) != length) png_error(png, "Read Error");
    const uint64_t start = source->handedOut;
    source->handedOut += length;
    if (source->keywordAt == start && length > 0) {
        // libpng reads a chunk's data from its first byte on, in one read or in pieces.
        const auto* key = reinterpret_cast<const char*>(data);
        source->held->Add(CLfPngText::KindOf(std::string_view(key, strnlen(key, std::min<size_t>(length, 80)))));
        source->keywordAt = kNoKeyword;
    }
    // Headers come whole in one read; one split over two reads goes unchecked.
    while (source->nextChunk >= start && source->nextChunk + 8 <= source->handedOut) {
        const uint64_t declared = png_get_uint_32(data + (source->nextChunk - start));
        const uint64_t readOfIt = source->handedOut - (source->nextChunk + 8);
        const int64_t at = source->origin + static_cast<int64_t>(source->handedOut);
        const uint64_t left = source->end >= at ? static_cast<uint64_t>(source->end - at) : 0;
        if (source->end >= 0 && declared + 4 > readOfIt + left) {  // data and checksum
            char text[128];
            std::snprintf(text, sizeof text, "PNG chunk declares %llu bytes where the file holds %llu more",
                          static_cast<unsigned long long>(declared), static_cast<unsigned long long>(readOfIt + left));
            png_error(png, text);
        }
        NoteChunk(png, *source, data + (source->nextChunk - start) + 4, declared);
        source->nextChunk += 12 + declared;
    }
}

// The decoder's error function: libpng's text goes to the codec's last error (the
// error pointer), then back to the recovery point. libpng names the chunk or the data at
// fault ("IDAT: invalid block type"); the text says that it is a PNG's fault too.
[[noreturn]] void PngErrorHandler(png_structp png, png_const_charp message)
{
    if (auto* text = static_cast<char*>(png_get_error_ptr(png))) {
        const char* said = message ? message : "";
        if (std::strstr(said, "PNG"))
            CopyMessage(text, said);
        else
            std::snprintf(text, 256, "%s%s", CLfImagePNG::kUnreadable, said);
    }
    png_longjmp(png, 1);
}

// The animation chunks that libpng passes over as unknown: acTL gives the number of
// frames, and an fcTL before the image data makes that image the first of them. Only
// chunks before the first IDAT count: an acTL after it makes no animation.
struct AnimationCount {
    bool animated = false;
    uint32_t frames = 0;
    bool imageIsFrame = false;
    bool pastImage = false;  // the image data has begun
};

// What the chunk callback fills: the animation count, and the texts and the chunks kept
// by their type, which libpng hands over as the file stored them (see ReadFile).
struct SideChunks {
    AnimationCount animation;
    CLfPngTextReader* texts = nullptr;
    std::vector<LfPngChunk>* kept = nullptr;
    const PngSource* source = nullptr;  // where the chunk handed over lies
};

int PngUnknownChunk(png_structp png, png_unknown_chunkp chunk)
{
    auto* side = static_cast<SideChunks*>(png_get_user_chunk_ptr(png));
    if (!side || !chunk) return 0;
    if (side->texts && CLfPngText::IsTextChunk(chunk->name)) {
        try {
            side->texts->Take(chunk->name, chunk->data, chunk->size, side->animation.pastImage);
        } catch (const std::bad_alloc&) {
            // The text is dropped (the file's record still counts it); the picture does
            // not depend on it.
        }
        return 1;  // handled: libpng keeps no copy
    }
    // A critical chunk the codec does not know says the picture cannot be read without
    // it: libpng refuses the file.
    const bool ancillary = (chunk->name[0] & 0x20) != 0;
    if (side->kept && ancillary && lfpng::IsKeptChunk(chunk->name)) {
        try {
            LfPngChunk kept;
            std::memcpy(kept.type, chunk->name, 4);
            if (chunk->data && chunk->size > 0) kept.data.assign(chunk->data, chunk->data + chunk->size);
            kept.place = side->source ? side->source->place : LfPngPlace::BeforeImage;
            side->kept->push_back(std::move(kept));
        } catch (const std::bad_alloc&) {
            // Dropped, and named by the file's record, which counted it from its header.
        }
        return 1;
    }
    AnimationCount* count = &side->animation;
    if (count->pastImage) return 0;
    const char* name = reinterpret_cast<const char*>(chunk->name);
    if (std::memcmp(name, "acTL", 4) == 0 && chunk->size >= 8 && chunk->data) {
        const uint8_t* d = chunk->data;
        count->animated = true;
        count->frames = (uint32_t{d[0]} << 24) | (uint32_t{d[1]} << 16) | (uint32_t{d[2]} << 8) | d[3];
    } else if (std::memcmp(name, "fcTL", 4) == 0) {
        count->imageIsFrame = true;
    }
    return 0;  // an animation's chunk: its frames are counted
}

// Copies what the file says beside its pixels (the texts as the text reader kept them,
// the chunks kept by their type) but for the colour profile.
// Called after the last read, where libpng can no longer jump.
std::shared_ptr<LfPngMetadata> ReadMetadata(png_structp png, png_infop pinfo, CLfPngTextReader& textReader,
                                            std::vector<LfPngChunk>& chunks,
                                            const std::optional<LfPngBackground>& background)
{
    auto kept = std::make_shared<LfPngMetadata>();
    LfPngMetadata& md = *kept;
    md.background = background;
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, pinfo, &gamma)) {
        md.hasGamma = true;
        md.gamma = gamma;
    }
    png_fixed_point c[8];
    if (png_get_cHRM_fixed(png, pinfo, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7])) {
        md.hasChromaticities = true;
        std::copy(c, c + 8, md.chromaticities);
    }
    int intent = 0;
    if (png_get_sRGB(png, pinfo, &intent)) {
        md.hasSrgb = true;
        md.srgbIntent = intent;
    }
    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    if (png_get_pHYs(png, pinfo, &xRes, &yRes, &unit)) {
        md.hasPhysical = true;
        md.xPixelsPerUnit = xRes;
        md.yPixelsPerUnit = yRes;
        md.physicalUnit = unit;
    }
    md.texts = textReader.ReleaseTexts();
    md.chunks = std::move(chunks);
    // Kept even when empty: a save then knows the file had no background to write.
    return kept;
}

// The ICC profile libpng inflated, as the picture's own; null without one. Called where
// ReadMetadata is.
std::shared_ptr<const CLfColourProfile> ReadProfile(png_structp png, png_infop pinfo)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (!png_get_iCCP(png, pinfo, &name, &compression, &profile, &length) || !profile || length == 0)
        return nullptr;
    return std::make_shared<const CLfColourProfile>(std::vector<uint8_t>(profile, profile + length),
                                                    name ? name : "");
}

// What the camera block's first directory, the picture's own (the thumbnail's says
// nothing of it), says of the picture: its Orientation (1 when none that turns) and its
// resolution in dots per inch (0 when it gives none). body: "Exif\0\0", then the TIFF
// data.
struct CameraView {
    int orientation = 1;
    int32_t xDpi = 0;
    int32_t yDpi = 0;
};

int32_t ValidDpi(double dpi) { return dpi >= 1.0 && dpi <= 65535.0 ? static_cast<int32_t>(dpi) : 0; }

CameraView CameraViewOf(std::vector<uint8_t> body)
{
    ExifInfo record{};
    CLfExifReader reader(&record);
    CameraView view;
    if (!reader.ParseExifSegment(body.data(), static_cast<uint32_t>(body.size()))) return view;
    if (record.orientation >= 1 && record.orientation <= 8) view.orientation = record.orientation;
    // Inches unless the block says otherwise.
    const double unit = record.resolutionUnit != 0.0f ? record.resolutionUnit : 1.0;
    view.xDpi = ValidDpi(static_cast<double>(record.xResolution) / unit);
    view.yDpi = ValidDpi(static_cast<double>(record.yResolution) / unit);
    return view;
}

}  // namespace

CLfImagePNG::CLfImagePNG() : CLfImage(lfimg::kTypePNG) {}

void CLfImagePNG::Expand2to4bpp(uint8_t* row) const
{
    const uint32_t width = static_cast<uint32_t>(header.biWidth);
    if (!row || width == 0) return;
    // Output byte j takes pixels 2j and 2j+1, which both sit in input byte j / 2:
    // walking j downwards never overwrites an input byte that is still to be read.
    for (uint32_t j = (width + 1) / 2; j-- > 0;) {
        const uint8_t in = row[j / 2];
        const unsigned shift = (j & 1) ? 2 : 6;  // pixel 2j's pair within its byte
        const unsigned hi = (in >> shift) & 3u;
        const unsigned lo = (in >> (shift - 2)) & 3u;
        row[j] = static_cast<uint8_t>((hi << 4) | lo);
    }
}

bool CLfImagePNG::Decode(CLfStream* stream)
{
    // The text reader lives outside the frame that libpng may jump out of.
    LfPngSideRead side;
    return lfcodec::GuardDecode(*this, stream, [&] { return ReadFile(stream, side); });
}

bool CLfImagePNG::ReadFile(CLfStream* stream, LfPngSideRead& sideRead)
{
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, info.lastError, PngErrorHandler, lfpng::QuietWarning);
    if (!png) {
        SetLastError("Failed to create PNG structure");
        return false;
    }
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetLastError("Failed to initialize PNG info structure");
        return false;
    }

    uint8_t* volatile rowBuffer = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rowBuffer);
        png_destroy_read_struct(&png, &pinfo, nullptr);
        Destroy();  // a half-decoded picture is no result
        return false;
    }

    PngSource source{};
    source.stream = stream;
    source.end = stream->Size();
    source.origin = std::max<int64_t>(stream->Tell(), 0);
    source.held = &sideRead.held;
    png_set_read_fn(png, &source, PngReadData);
    SideChunks side;
    side.texts = &sideRead.texts;
    side.kept = &sideRead.chunks;
    side.source = &source;
    png_set_read_user_chunk_fn(png, &side, PngUnknownChunk);
    // libpng would inflate every compressed text whole and keep up to a thousand of
    // them; handled as unknown chunks they reach the text reader as the file stored them.
    static const png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
    // The standard chunks libpng reads but the codec has no field for reach it as stored,
    // as every chunk libpng does not know does, to be kept by their type.
    static const png_byte kKeptChunks[] = "hIST\0oFFs\0pCAL\0sBIT\0sCAL\0sPLT\0tIME";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kKeptChunks, 7);
    // The one chunk libpng still inflates, the ICC profile, and any chunk it copies stop
    // at a bound tied to the file's size.
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(ChunkLimit(source.end - source.origin)));
    // Some producers declare a smaller zlib window than their data reaches back to;
    // browsers and other readers inflate with the largest window whatever the header
    // says, and so does this one.
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A mutated chunk almost never keeps its checksum; the fuzzer is to reach what
    // the chunks say, not stop at their CRC or the zlib stream's Adler-32.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_read_info(png, pinfo);
    side.animation.pastImage = true;

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, pinfo, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    // Everything read from the header is copied out before the transformations are
    // set up: libpng may rewrite its own palette once it starts the rows.
    png_color fileColors[PNG_MAX_PALETTE_LENGTH];
    int fileColorCount = 0;
    {
        png_colorp plte = nullptr;
        int count = 0;
        if (png_get_PLTE(png, pinfo, &plte, &count) && plte && count > 0) {
            fileColorCount = std::min(count, PNG_MAX_PALETTE_LENGTH);
            std::memcpy(fileColors, plte, sizeof(png_color) * static_cast<size_t>(fileColorCount));
        }
    }
    png_byte trnsAlpha[PNG_MAX_PALETTE_LENGTH];
    int trnsCount = 0;
    bool hasTrnsColor = false;
    {
        png_bytep alpha = nullptr;
        int count = 0;
        png_color_16p color = nullptr;
        if (png_get_tRNS(png, pinfo, &alpha, &count, &color)) {
            // Palette files give per-entry alpha; grey and RGB files only a colour.
            if (colorType == PNG_COLOR_TYPE_PALETTE && alpha && count > 0) {
                trnsCount = std::min(count, PNG_MAX_PALETTE_LENGTH);
                std::memcpy(trnsAlpha, alpha, static_cast<size_t>(trnsCount));
            } else if (color) {
                hasTrnsColor = true;
            }
        }
    }
    // The file's background, as the colour it names at the picture's 8 bits a channel.
    std::optional<LfPngBackground> fileBackground;
    {
        png_color_16p background = nullptr;
        if (png_get_bKGD(png, pinfo, &background) != 0 && background) {
            auto eight = [&](png_uint_16 v) -> uint8_t {
                if (bitDepth == 16) return static_cast<uint8_t>(v >> 8);
                const unsigned top = (1u << bitDepth) - 1u;
                return static_cast<uint8_t>(std::min<unsigned>(v, top) * 255u / top);
            };
            LfPngBackground named;
            if (colorType == PNG_COLOR_TYPE_PALETTE) {
                if (background->index < fileColorCount) {
                    named.index = background->index;
                    named.red = fileColors[named.index].red;
                    named.green = fileColors[named.index].green;
                    named.blue = fileColors[named.index].blue;
                    fileBackground = named;
                }
            } else if (colorType & PNG_COLOR_MASK_COLOR) {
                named.red = eight(background->red);
                named.green = eight(background->green);
                named.blue = eight(background->blue);
                fileBackground = named;
            } else {
                named.red = named.green = named.blue = eight(background->gray);
                fileBackground = named;
            }
        }
    }

    // Every kind of transparency stays: palette transparency in the palette, and alpha
    // samples or a transparent colour of a grey or RGB file as an alpha plane beside
    // 24-bit pixels. The views composite it over their own background.
    const bool greyOrRgb = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_RGB;
    const bool alphaPlane = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || (hasTrnsColor && greyOrRgb);
    if (alphaPlane && fileBackground) {
        // The file's background, for those that composite it.
        info.transColor.rgbBlue = fileBackground->blue;
        info.transColor.rgbGreen = fileBackground->green;
        info.transColor.rgbRed = fileBackground->red;
        info.transColor.rgbReserved = 0;
    }
    // A palette's entries hold 8 bits per channel whatever the index depth. The image
    // holds 8 bits per channel; a save cannot give a 16-bit file's levels back.
    info.fileBitsPerChannel = colorType == PNG_COLOR_TYPE_PALETTE ? 8 : bitDepth;
    if (bitDepth == 16) png_set_strip_16(png);
    if (alphaPlane && hasTrnsColor) {
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        png_set_tRNS_to_alpha(png);
    }
    if (alphaPlane && !(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) || alphaPlane) png_set_bgr(png);
    const int passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, pinfo);

    int depth;
    if (alphaPlane || (colorType & PNG_COLOR_MASK_COLOR && colorType != PNG_COLOR_TYPE_PALETTE))
        depth = 24;
    else if (bitDepth == 16)
        depth = 8;
    else
        depth = bitDepth;  // 1, 2, 4 or 8; the image holds 2 bits in 4

    // The rows libpng delivers after the transformations, checked against the layout
    // they are stored in before a single one is read.
    const size_t libRowBytes = png_get_rowbytes(png, pinfo);
    const size_t expectRowBytes = alphaPlane     ? static_cast<size_t>(width) * 4
                                  : depth == 24 ? static_cast<size_t>(width) * 3
                                                : (static_cast<size_t>(width) * depth + 7) / 8;
    if (libRowBytes != expectRowBytes) png_error(png, "Unexpected PNG row layout");

    if (!Create(static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<uint32_t>(depth),
                lfimg::kTypePNG))
        png_longjmp(png, 1);  // Create left its message
    // Rows without alpha are read straight into the image.
    if (!alphaPlane && libRowBytes > info.rowBytes) png_error(png, "Unexpected PNG row layout");

    // A file without a resolution in a known unit keeps the default 96 DPI, or the one
    // its camera block gives when it has no pHYs chunk (below).
    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    const bool hasPhysical = png_get_pHYs(png, pinfo, &xRes, &yRes, &unit) != 0;
    if (hasPhysical && unit == PNG_RESOLUTION_METER) {
        SetXDPI(lfpng::DpiFromPelsPerMetre(xRes));
        SetYDPI(lfpng::DpiFromPelsPerMetre(yRes));
    }

    RGBQUAD* pal = GetPalette();
    const int colors = static_cast<int>(header.biClrUsed);
    if (pal && colors > 0) {
        if (fileColorCount > 0) {
            for (int i = 0; i < std::min(fileColorCount, colors); ++i) {
                pal[i].rgbRed = fileColors[i].red;
                pal[i].rgbGreen = fileColors[i].green;
                pal[i].rgbBlue = fileColors[i].blue;
            }
        } else if (bitDepth == 2) {
            for (int i = 0; i < 4; ++i)
                pal[i].rgbRed = pal[i].rgbGreen = pal[i].rgbBlue = static_cast<uint8_t>(i * 85);
        } else {
            SetGrayPalette();
        }
        if (trnsCount > 0) {
            const int n = std::min(trnsCount, colors);
            for (int i = 0; i < n; ++i) pal[i].rgbReserved = trnsAlpha[i];
            if (trnsCount == 1 && trnsAlpha[0] == 0) {
                info.transIndex = 0;
            } else {
                info.alphaPalette = true;
                for (int i = n; i < colors; ++i) pal[i].rgbReserved = 255;
            }
        }
        info.lastColorValid = false;
    }

    if (alphaPlane) {
        AlphaCreate();
        if (!alpha) png_error(png, "Cannot allocate the alpha plane");
        rowBuffer = static_cast<uint8_t*>(std::malloc(libRowBytes));
        if (!rowBuffer) png_error(png, "Cannot allocate the PNG row buffer");
    }

    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t i = 0; i < height; ++i) {
            if (info.escape) png_longjmp(png, 1);
            const uint32_t y = height - 1 - i;
            uint8_t* dibRow = GetBits(y);
            if (!alphaPlane) {
                // libpng completes an interlaced row in place, so every pass reads
                // straight into the image's own row.
                png_read_row(png, dibRow, nullptr);
            } else {
                uint8_t* buf = rowBuffer;
                uint8_t* a = alpha + static_cast<size_t>(y) * width;
                if (pass > 0) {
                    for (uint32_t x = 0; x < width; ++x) {
                        buf[4 * x] = dibRow[3 * x];
                        buf[4 * x + 1] = dibRow[3 * x + 1];
                        buf[4 * x + 2] = dibRow[3 * x + 2];
                        buf[4 * x + 3] = a[x];
                    }
                }
                png_read_row(png, buf, nullptr);
                for (uint32_t x = 0; x < width; ++x) {
                    dibRow[3 * x] = buf[4 * x];
                    dibRow[3 * x + 1] = buf[4 * x + 1];
                    dibRow[3 * x + 2] = buf[4 * x + 2];
                    a[x] = buf[4 * x + 3];
                }
            }
            info.progress = static_cast<int32_t>((static_cast<uint64_t>(pass) * height + i) * 100 /
                                                 (static_cast<uint64_t>(passes) * height));
        }
    }
    if (bitDepth == 2 && depth == 2) {
        for (uint32_t y = 0; y < height; ++y) Expand2to4bpp(GetBits(y));
    }

    png_read_end(png, pinfo);
    std::free(rowBuffer);
    rowBuffer = nullptr;
    // What follows IEND belongs to the file as much as its chunks do.
    {
        // libpng has read through IEND's checksum and no further.
        const int64_t after = source.origin + static_cast<int64_t>(source.handedOut);
        if (source.nextChunk == source.handedOut && source.end > after) {
            sideRead.held.Add(lfimg::kSideTrailer);
            const uint64_t bytes = static_cast<uint64_t>(source.end - after);
            if (bytes <= lfpng::kMaxTrailerBytes && stream->Seek(after, CLfStream::kSeekSet)) {
                sideRead.trailer.resize(static_cast<size_t>(bytes));
                if (stream->Read(sideRead.trailer.data(), 1, sideRead.trailer.size()) != sideRead.trailer.size())
                    sideRead.trailer.clear();
            }
        }
    }
    // An animation decodes to its first picture; the count tells what a save would drop.
    if (side.animation.animated) {
        const AnimationCount& animation = side.animation;
        const uint64_t frames = uint64_t{animation.frames} + (animation.imageIsFrame ? 0u : 1u);
        info.frameCount = static_cast<int32_t>(std::min<uint64_t>(frames, INT32_MAX));
    }
    std::shared_ptr<LfPngMetadata> metadata =
        ReadMetadata(png, pinfo, sideRead.texts, sideRead.chunks, fileBackground);
    if (metadata) {
        metadata->layout.colorType = colorType;
        metadata->layout.bitDepth = bitDepth;
        for (int i = 0; i < fileColorCount; ++i)
            metadata->layout.palette.insert(metadata->layout.palette.end(),
                                            {fileColors[i].red, fileColors[i].green, fileColors[i].blue});
    }
    if (metadata) metadata->trailer = std::move(sideRead.trailer);
    info.colourProfile = ReadProfile(png, pinfo);
    SettleKeyword(source);
    info.fileSideData = sideRead.held;
    // The camera block of an eXIf chunk (before or after the pixels) is kept as a
    // JPEG's is, so that a save brings it in line with the picture.
    std::vector<uint8_t> body;
    png_uint_32 exifSize = 0;
    png_bytep exifData = nullptr;
    if (png_get_eXIf_1(png, pinfo, &exifSize, &exifData) != 0 && exifData && exifSize >= 8) {
        // Sized once: GCC 12 warns, wrongly, about a vector grown from a small start.
        body.resize(sizeof lfpng::kExifHeader + exifSize);
        std::memcpy(body.data(), lfpng::kExifHeader, sizeof lfpng::kExifHeader);
        std::memcpy(body.data() + sizeof lfpng::kExifHeader, exifData, exifSize);
    }
    png_destroy_read_struct(&png, &pinfo, nullptr);
    int orientation = 1;
    if (!body.empty()) {
        const CameraView camera = CameraViewOf(body);
        // The picture's resolution is the file's own: the camera block's when no pHYs
        // chunk gives one.
        if (!hasPhysical && camera.xDpi > 0 && camera.yDpi > 0) {
            SetXDPI(camera.xDpi);
            SetYDPI(camera.yDpi);
        }
        // The picture as it is meant to be seen, as a JPEG's is: turned by its first
        // directory's Orientation, which a file written from it then sets to 1.
        orientation = camera.orientation;
        if (orientation != 1) {
            if (!lfimg::ApplyOrientation(*this, orientation)) {
                Destroy();  // a picture not turned as it is meant to be seen is no result
                return false;
            }
            info.exifReoriented = true;
        }
    }
    // A print of the picture as read, taken once and only where something kept depends
    // on the pixels.
    std::optional<uint64_t> print;
    auto printNow = [&] {
        if (!print) print = CLfExifBlock::PixelPrint(*this);
        return *print;
    };
    if (metadata && (!metadata->trailer.empty() ||
                     std::any_of(metadata->chunks.begin(), metadata->chunks.end(),
                                 [](const LfPngChunk& chunk) { return !chunk.SafeToCopy(); })))
        metadata->layout.print = printNow();
    // What tells, after an edit, whether the chunks describing the samples are still true.
    if (metadata) {
        for (const LfPngChunk& chunk : metadata->chunks) {
            if (chunk.Type() == "sBIT") {
                const auto bits = lfpng::ReadSignificantBits(chunk.data, colorType, bitDepth);
                if (bits && lfpng::NarrowsAChannel(*bits)) metadata->layout.samples = lfpng::SampleValuesOf(*this);
            } else if (chunk.Type() == "hIST") {
                metadata->layout.paletteUse = lfpng::PaletteUse(*this);
            }
        }
    }
    info.pngMetadata = std::move(metadata);
    if (!body.empty() && body.size() <= CLfExifBlock::kMaxBody) {
        const uint64_t exifPrint = CLfExifBlock::NeedsPrint(body) ? printNow() : CLfExifBlock::kNoPrint;
        info.exif = std::make_shared<const CLfExifBlock>(std::move(body), exifPrint, orientation != 1);
    }
    return true;
}
