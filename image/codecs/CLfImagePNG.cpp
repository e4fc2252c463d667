// PNG reading and writing through libpng's callback I/O on a CLfStream.
//
// libpng reports fatal errors by a long jump back to the function that armed it.
// Between that setjmp and any jump only plain data and raw pointers live: the
// decoder frees its one row buffer in the jump branch, and the encoder prepares
// every C++ object before it hands plain pointers to the function that jumps.

#include "image/codecs/CLfImagePNG.h"

#include "image/CLfColourProfile.h"
#include "image/CLfStream.h"
#include "image/codecs/CLfExifBlock.h"
#include "image/codecs/CLfExifReader.h"
#include "image/codecs/CLfPngTextReader.h"
#include "image/codecs/LfCodecGuard.h"
#include "image/codecs/LfPngMetadata.h"
#include "image/codecs/LfXmpFields.h"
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
    lfimg::SideDataCount held;         // side-data chunks met, by kind
    uint64_t keywordAt = kNoKeyword;   // where the keyword of a text chunk met begins
};

// A text's kind is told by its keyword, which the next read of the chunk's data brings;
// a text whose data is never read counts as a plain text.
void SettleKeyword(PngSource& source)
{
    if (source.keywordAt != kNoKeyword) source.held.Add(lfimg::kSideText);
    source.keywordAt = kNoKeyword;
}

void NoteChunk(PngSource& source, const png_byte* type, uint64_t declared)
{
    SettleKeyword(source);
    if (CLfPngText::IsTextChunk(type)) {
        if (declared == 0)
            source.held.Add(lfimg::kSideText);
        else
            source.keywordAt = source.nextChunk + 8;
    } else if (std::memcmp(type, "iCCP", 4) == 0) {
        source.held.Add(lfimg::kSideIcc);
    } else if (std::memcmp(type, "eXIf", 4) == 0) {
        source.held.Add(lfimg::kSideExif);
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
        source->held.Add(CLfPngText::KindOf(std::string_view(key, strnlen(key, std::min<size_t>(length, 80)))));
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
        NoteChunk(*source, data + (source->nextChunk - start) + 4, declared);
        source->nextChunk += 12 + declared;
    }
}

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

// The decoder's error function: libpng's text goes to the codec's last error (the
// error pointer), then back to the recovery point.
[[noreturn]] void PngErrorHandler(png_structp png, png_const_charp message)
{
    if (auto* text = static_cast<char*>(png_get_error_ptr(png))) CopyMessage(text, message);
    png_longjmp(png, 1);
}

// The encoder reports one fixed text, so libpng's own is dropped.
[[noreturn]] void PngSilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Warnings (unknown chunks, benign CRC slips) never reach the user.
void PngQuietWarning(png_structp, png_const_charp) {}

// The animation chunks that libpng passes over as unknown: acTL gives the number of
// frames, and an fcTL before the image data makes that image the first of them. Only
// chunks before the first IDAT count: an acTL after it makes no animation.
struct AnimationCount {
    bool animated = false;
    uint32_t frames = 0;
    bool imageIsFrame = false;
    bool pastImage = false;  // the image data has begun
};

// What the chunk callback fills: the animation count, and the texts, which libpng hands
// over as the file stored them (see ReadFile).
struct SideChunks {
    AnimationCount animation;
    CLfPngTextReader* texts = nullptr;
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
    return 0;  // not kept: libpng drops it as before
}

// Copies what the file says beside its pixels (the texts as the text reader kept them)
// but for the colour profile; null when it says nothing. Called after the last read,
// where libpng can no longer jump.
std::shared_ptr<const LfPngMetadata> ReadMetadata(png_structp png, png_infop pinfo, CLfPngTextReader& textReader)
{
    auto kept = std::make_shared<LfPngMetadata>();
    LfPngMetadata& md = *kept;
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
    if (md.Empty()) return nullptr;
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

// The Orientation of the camera block's first directory, the picture's own (the
// thumbnail's says nothing of it); 1 when it has none that turns. body: "Exif\0\0",
// then the TIFF data.
int OrientationOf(std::vector<uint8_t> body)
{
    ExifInfo record{};
    CLfExifReader reader(&record);
    const bool read = reader.ParseExifSegment(body.data(), static_cast<uint32_t>(body.size()));
    return read && record.orientation >= 1 && record.orientation <= 8 ? record.orientation : 1;
}

// What a JPEG's APP1 body holds before the TIFF data that an eXIf chunk holds alone.
constexpr uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

int32_t DpiFromPelsPerMetre(png_uint_32 ppm)
{
    const double dpi = std::floor(static_cast<double>(ppm) * 0.0254 + 0.5);
    return dpi > 2147483647.0 ? 2147483647 : static_cast<int32_t>(dpi);
}

// Index of pixel x in a packed row of 1, 4 or 8 bits per pixel.
inline unsigned IndexAt(const uint8_t* row, uint32_t x, unsigned bpp)
{
    switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    default: return row[x];
    }
}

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
    png_color_16 background{};
    png_uint_32 xPelsPerMetre = 0;
    png_uint_32 yPelsPerMetre = 0;
    int physicalUnit = PNG_RESOLUTION_METER;
    const LfPngMetadata* metadata = nullptr;      // colour chunks, or null
    const CLfColourProfile* profile = nullptr;   // written as iCCP, or null
    const png_unknown_chunk* texts = nullptr;    // the text chunks, as they are written
    int textCount = 0;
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
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngSilentError, PngQuietWarning);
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
    png_set_bKGD(png, pinfo, &job.background);
    png_set_pHYs(png, pinfo, job.xPelsPerMetre, job.yPelsPerMetre, job.physicalUnit);
    SetColourChunks(png, pinfo, job.metadata, job.profile);
    // The texts go as the file stored them, before or after the image data as there.
    if (job.texts && job.textCount > 0) png_set_unknown_chunks(png, pinfo, job.texts, job.textCount);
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
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngSilentError, PngQuietWarning);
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
    CLfPngTextReader texts;
    return lfcodec::GuardDecode(*this, stream, [&] { return ReadFile(stream, texts); });
}

bool CLfImagePNG::ReadFile(CLfStream* stream, CLfPngTextReader& texts)
{
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, info.lastError, PngErrorHandler, PngQuietWarning);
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
    png_set_read_fn(png, &source, PngReadData);
    SideChunks side;
    side.texts = &texts;
    png_set_read_user_chunk_fn(png, &side, PngUnknownChunk);
    // libpng would inflate every compressed text whole and keep up to a thousand of
    // them; handled as unknown chunks they reach the text reader as the file stored them.
    static const png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
    // The one chunk libpng still inflates, the ICC profile, and any chunk it copies stop
    // at a bound tied to the file's size.
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(ChunkLimit(source.end - source.origin)));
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
    png_color_16p background = nullptr;
    const bool hasBackground = png_get_bKGD(png, pinfo, &background) != 0 && background;

    // Every kind of transparency stays: palette transparency in the palette, and alpha
    // samples or a transparent colour of a grey or RGB file as an alpha plane beside
    // 24-bit pixels. The views composite it over their own background.
    const bool greyOrRgb = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_RGB;
    const bool alphaPlane = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || (hasTrnsColor && greyOrRgb);
    if (alphaPlane && hasBackground) {
        // The file's background, scaled to 8 bits, for those that composite it.
        auto eight = [&](png_uint_16 v) -> uint8_t {
            if (bitDepth == 16) return static_cast<uint8_t>(v >> 8);
            const unsigned top = (1u << bitDepth) - 1u;
            return static_cast<uint8_t>(std::min<unsigned>(v, top) * 255u / top);
        };
        const bool grey = !(colorType & PNG_COLOR_MASK_COLOR);
        info.transColor.rgbBlue = eight(grey ? background->gray : background->blue);
        info.transColor.rgbGreen = eight(grey ? background->gray : background->green);
        info.transColor.rgbRed = eight(grey ? background->gray : background->red);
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

    // A file without a resolution in a known unit keeps the default 96 DPI.
    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    if (png_get_pHYs(png, pinfo, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER) {
        SetXDPI(DpiFromPelsPerMetre(xRes));
        SetYDPI(DpiFromPelsPerMetre(yRes));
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
    // An animation decodes to its first picture; the count tells what a save would drop.
    if (side.animation.animated) {
        const AnimationCount& animation = side.animation;
        const uint64_t frames = uint64_t{animation.frames} + (animation.imageIsFrame ? 0u : 1u);
        info.frameCount = static_cast<int32_t>(std::min<uint64_t>(frames, INT32_MAX));
    }
    info.pngMetadata = ReadMetadata(png, pinfo, texts);
    info.colourProfile = ReadProfile(png, pinfo);
    SettleKeyword(source);
    info.fileSideData = source.held;
    // The camera block of an eXIf chunk (before or after the pixels) is kept as a
    // JPEG's is, so that a save brings it in line with the picture.
    std::vector<uint8_t> body;
    png_uint_32 exifSize = 0;
    png_bytep exifData = nullptr;
    if (png_get_eXIf_1(png, pinfo, &exifSize, &exifData) != 0 && exifData && exifSize >= 8) {
        // Sized once: GCC 12 warns, wrongly, about a vector grown from a small start.
        body.resize(sizeof kExifHeader + exifSize);
        std::memcpy(body.data(), kExifHeader, sizeof kExifHeader);
        std::memcpy(body.data() + sizeof kExifHeader, exifData, exifSize);
    }
    png_destroy_read_struct(&png, &pinfo, nullptr);
    if (body.empty()) return true;
    // The picture as it is meant to be seen, as a JPEG's is: turned by its first
    // directory's Orientation, which a file written from it then sets to 1.
    const int orientation = OrientationOf(body);
    if (orientation != 1) {
        if (!lfimg::ApplyOrientation(*this, orientation)) {
            Destroy();  // a picture not turned as it is meant to be seen is no result
            return false;
        }
        info.exifReoriented = true;
    }
    if (body.size() <= CLfExifBlock::kMaxBody) {
        const uint64_t print = CLfExifBlock::NeedsPrint(body) ? CLfExifBlock::PixelPrint(*this) : CLfExifBlock::kNoPrint;
        info.exif = std::make_shared<const CLfExifBlock>(std::move(body), print, orientation != 1);
    }
    return true;
}

lfimg::SideDataCount CLfImagePNG::SideDataWritten(const CLfImage& image)
{
    // The camera block goes into an eXIf chunk, whichever file it came from.
    lfimg::SideDataCount written;
    if (image.info.exif) written.Add(lfimg::kSideExif);
    if (WritableProfile(image)) written.Add(lfimg::kSideIcc);
    if (const LfPngMetadata* metadata = image.info.pngMetadata.get())
        for (const CLfPngText& text : metadata->texts) written.Add(text.Kind());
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
    const unsigned bpp = header.biBitCount;
    const int colors = static_cast<int>(header.biClrUsed);
    const RGBQUAD* imagePalette = GetPalette();
    const bool indexed = bpp <= 8 && imagePalette && colors > 0;

    PngRowSource rows;
    rows.bits = info.bits;
    rows.rowBytes = info.rowBytes;
    rows.width = width;
    rows.height = height;
    rows.bpp = bpp;
    rows.alpha = alpha;
    rows.alphaMax = info.alphaMax;

    PngWriteJob job;
    job.stream = stream;
    job.width = width;
    job.height = height;
    job.rows = &rows;
    job.xPelsPerMetre = static_cast<png_uint_32>(std::max<int32_t>(0, header.biXPelsPerMeter));
    job.yPelsPerMetre = static_cast<png_uint_32>(std::max<int32_t>(0, header.biYPelsPerMeter));
    job.background = png_color_16{0, 255, 255, 255, 0};

    // What the PNG this picture came from said beside its pixels goes back with it. Its
    // physical size stands while the resolution is still the one it gave.
    const LfPngMetadata* metadata = info.pngMetadata.get();
    job.profile = WritableProfile(*this);
    std::vector<png_unknown_chunk> texts;
    std::optional<CLfPngText> packet;  // the XMP packet in line with the picture
    if (metadata) {
        job.metadata = metadata;
        if (metadata->hasPhysical) {
            const bool sameMetric = metadata->physicalUnit == PNG_RESOLUTION_METER &&
                                    DpiFromPelsPerMetre(metadata->xPixelsPerUnit) == info.xDpi &&
                                    DpiFromPelsPerMetre(metadata->yPixelsPerUnit) == info.yDpi;
            const bool aspectOnly = metadata->physicalUnit == PNG_RESOLUTION_UNKNOWN && info.xDpi == 96 &&
                                    info.yDpi == 96;
            if (sameMetric || aspectOnly) {
                job.xPelsPerMetre = metadata->xPixelsPerUnit;
                job.yPelsPerMetre = metadata->yPixelsPerUnit;
                job.physicalUnit = metadata->physicalUnit;
            }
        }
        // libpng takes the chunks' data as mutable but only copies it.
        texts.reserve(metadata->texts.size());
        for (const CLfPngText& t : metadata->texts) {
            const CLfPngText* text = &t;
            if (!packet && t.Key() == CLfPngText::kXmpKeyword) {
                packet = XmpInLine(t, info.exifReoriented, width, height);
                if (packet) text = &*packet;
            }
            png_unknown_chunk out{};
            std::memcpy(out.name, text->Type(), 4);
            out.data = const_cast<png_byte*>(text->Data().data());
            out.size = text->Data().size();
            out.location = static_cast<png_byte>(text->AfterImage() ? PNG_AFTER_IDAT : PNG_HAVE_PLTE);
            texts.push_back(out);
        }
        job.texts = texts.empty() ? nullptr : texts.data();
        job.textCount = static_cast<int>(texts.size());
    }
    // The camera block goes back as a JPEG save writes it: sizes, orientation and
    // resolution in line with the picture, the thumbnail left out once it changed.
    std::vector<uint8_t> exif;
    if (info.exif) {
        const bool changed = CLfExifBlock::NeedsPrint(info.exif->Body()) &&
                             CLfExifBlock::PixelPrint(*this) != info.exif->DecodedPrint();
        const bool dpi = info.xDpi > 0 && info.yDpi > 0;
        const std::vector<uint8_t> body =
            info.exif->ForWrite(width, height, info.exifReoriented, changed, dpi ? uint32_t(info.xDpi) : 0,
                                dpi ? uint32_t(info.yDpi) : 0);
        if (body.size() > sizeof kExifHeader) exif.assign(body.begin() + sizeof kExifHeader, body.end());
        job.exif = &exif;
    }

    // The caller's image is never touched: a transparent index moves to entry 0 in a
    // copy of the palette and in the rows as they are written.
    std::vector<RGBQUAD> palette;
    std::vector<uint8_t> indexMap;
    std::vector<png_color> plte;
    std::vector<png_byte> trns;
    const bool transparentIndex = indexed && info.transIndex >= 0 && info.transIndex < colors;

    if (alpha || (!indexed && info.transIndex != -1)) {
        rows.mode = RowMode::Rgba;
        job.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        job.bitDepth = 8;
        if (indexed) {
            rows.palette = imagePalette;
        } else if (info.transIndex != -1) {
            rows.keyed = true;
            rows.keyColor = info.transColor;
        }
    } else if (indexed) {
        rows.mode = RowMode::Indexed;
        job.colorType = PNG_COLOR_TYPE_PALETTE;
        job.bitDepth = static_cast<int>(bpp);
        palette.assign(imagePalette, imagePalette + colors);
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
                const uint8_t* row = GetBits(y);
                for (uint32_t x = 0; x < width; ++x) {
                    unsigned v = IndexAt(row, x, bpp);
                    if (rows.indexMap) v = rows.indexMap[v];
                    highest = std::max(highest, v);
                }
            }
            used = static_cast<int>(std::min<unsigned>(highest + 1, static_cast<unsigned>(colors)));
        }
        plte.resize(static_cast<size_t>(used));
        for (int i = 0; i < used; ++i)
            plte[static_cast<size_t>(i)] = png_color{palette[static_cast<size_t>(i)].rgbRed,
                                                     palette[static_cast<size_t>(i)].rgbGreen,
                                                     palette[static_cast<size_t>(i)].rgbBlue};
        job.palette = plte.data();
        job.paletteCount = used;
        if (info.alphaPalette) {
            trns.resize(static_cast<size_t>(used));
            for (int i = 0; i < used; ++i) trns[static_cast<size_t>(i)] = palette[static_cast<size_t>(i)].rgbReserved;
        } else if (transparentIndex) {
            trns.assign(1, 0);
        }
        if (!trns.empty()) {
            job.trns = trns.data();
            job.trnsCount = static_cast<int>(trns.size());
        }
        job.background.index = 0;
    } else {
        rows.mode = RowMode::Rgb;
        job.colorType = PNG_COLOR_TYPE_RGB;
        job.bitDepth = 8;
    }
    if (info.transIndex != -1 && !indexed) {
        job.background.red = info.transColor.rgbRed;
        job.background.green = info.transColor.rgbGreen;
        job.background.blue = info.transColor.rgbBlue;
    } else if (transparentIndex) {
        const RGBQUAD t = imagePalette[info.transIndex];
        job.background.red = t.rgbRed;
        job.background.green = t.rgbGreen;
        job.background.blue = t.rgbBlue;
    }

    const size_t bufferBytes = rows.mode == RowMode::Rgba  ? static_cast<size_t>(width) * 4
                               : rows.mode == RowMode::Rgb ? static_cast<size_t>(width) * 3
                                                           : static_cast<size_t>(info.rowBytes);
    std::vector<uint8_t> rowBuffer(bufferBytes + 16);
    job.rowBuffer = rowBuffer.data();

    switch (WritePng(job)) {
    case WriteResult::Ok: break;
    case WriteResult::NoStruct: SetLastError("Failed to create PNG structure"); return false;
    case WriteResult::NoInfo: SetLastError("Failed to initialize PNG info structure"); return false;
    case WriteResult::Failed: SetLastError("Error saving PNG file"); return false;
    }
    if (!stream->Flush()) {
        SetLastError("Error saving PNG file");
        return false;
    }
    return true;
}
