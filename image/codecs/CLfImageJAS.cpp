#include "image/codecs/CLfImageJAS.h"

#include "image/CLfColourProfile.h"
#include "image/CLfMemoryStream.h"
#include "image/CLfStream.h"
#include "image/LfSideData.h"
#include "image/codecs/CLfImageJAS_priv.h"
#include "image/codecs/LfCodecGuard.h"

#include <openjpeg.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kMaxComponents = 64;
constexpr char kCannotLoad[] = "error: cannot load image data";
constexpr char kCannotEncode[] = "error: cannot encode image\n";

// ---- OpenJPEG over CLfStream ----------------------------------------------------------
// The callbacks run inside the C library: they report through return values only.

struct StreamContext {
    CLfStream* stream;
    int64_t base;  // where the file starts in the stream
};

OPJ_SIZE_T ReadCallback(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* ctx = static_cast<StreamContext*>(user);
    const size_t got = ctx->stream->Read(buffer, 1, count);
    return got == 0 ? OPJ_SIZE_T(-1) : got;
}

OPJ_SIZE_T WriteCallback(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* ctx = static_cast<StreamContext*>(user);
    return ctx->stream->Write(buffer, 1, count);
}

OPJ_OFF_T SkipCallback(OPJ_OFF_T count, void* user)
{
    auto* ctx = static_cast<StreamContext*>(user);
    return ctx->stream->Seek(count, CLfStream::kSeekCur) ? count : -1;
}

OPJ_BOOL SeekCallback(OPJ_OFF_T position, void* user)
{
    auto* ctx = static_cast<StreamContext*>(user);
    return ctx->stream->Seek(ctx->base + position, CLfStream::kSeekSet) ? OPJ_TRUE : OPJ_FALSE;
}

void KeepFirstError(const char* message, void* user)
{
    auto* text = static_cast<std::string*>(user);
    if (text->empty() && message)
        *text = message;
}

struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

StreamPtr MakeStream(StreamContext& ctx, bool input)
{
    // A small input (a block of tiles) needs no buffer of the default size.
    const int64_t left = input ? lfcodec::BytesLeft(ctx.stream) : 0;
    const OPJ_SIZE_T chunk = input && left < int64_t(OPJ_J2K_STREAM_CHUNK_SIZE)
                                 ? OPJ_SIZE_T(std::max<int64_t>(left, 4096))
                                 : OPJ_J2K_STREAM_CHUNK_SIZE;
    StreamPtr s(opj_stream_create(chunk, input ? OPJ_TRUE : OPJ_FALSE));
    if (!s)
        throw std::bad_alloc();
    opj_stream_set_user_data(s.get(), &ctx, nullptr);
    if (input) {
        opj_stream_set_read_function(s.get(), ReadCallback);
        opj_stream_set_user_data_length(s.get(), OPJ_UINT64(left));
    } else {
        opj_stream_set_write_function(s.get(), WriteCallback);
    }
    opj_stream_set_skip_function(s.get(), SkipCallback);
    opj_stream_set_seek_function(s.get(), SeekCallback);
    return s;
}

void QuietCodec(opj_codec_t* codec, std::string* errors)
{
    opj_set_error_handler(codec, KeepFirstError, errors);
    // No handler at all: the library then does not even format its per-tile notes.
    opj_set_warning_handler(codec, nullptr, nullptr);
    opj_set_info_handler(codec, nullptr, nullptr);
}

// ---- Palette boxes -----------------------------------------------------------------

uint64_t BigEndian(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// The most channels a JP2 file's palette can turn its components into (0 without a
// palette). The library expands them inside the decode, after the header gave the
// coded components only, so the size gate has to know them beforehand. The stream
// is left where it was.
uint32_t PaletteChannels(CLfStream* stream)
{
    const int64_t start = stream->Tell();
    uint32_t channels = 0;
    // A box from `at`: its type and where its content starts and ends (end 0: to the
    // end of the file); false when it cannot be read.
    auto box = [&](int64_t at, uint32_t& type, int64_t& content, int64_t& end) {
        uint8_t head[16];
        if (!stream->Seek(at, CLfStream::kSeekSet) || stream->Read(head, 1, 8) != 8)
            return false;
        uint64_t length = BigEndian(head, 4);
        type = uint32_t(BigEndian(head + 4, 4));
        content = at + 8;
        if (length == 1) {
            if (stream->Read(head + 8, 1, 8) != 8)
                return false;
            length = BigEndian(head + 8, 8);
            content += 8;
        }
        if (length == 0) {
            end = 0;
            return true;
        }
        if (length < uint64_t(content - at) || length > uint64_t(INT64_MAX - at))
            return false;
        end = at + int64_t(length);
        return true;
    };
    constexpr uint32_t kHeader = 0x6A703268, kPalette = 0x70636C72, kMapping = 0x636D6170;  // jp2h pclr cmap
    uint32_t type = 0;
    int64_t content = 0, end = 0;
    for (int64_t at = start; box(at, type, content, end) && end > at; at = end) {
        if (type != kHeader)
            continue;
        int64_t subEnd = 0;
        for (int64_t sub = content; sub < end && box(sub, type, content, subEnd) && subEnd > sub && subEnd <= end;
             sub = subEnd) {
            uint8_t entry[3];
            if (type == kPalette && stream->Seek(content, CLfStream::kSeekSet) && stream->Read(entry, 1, 3) == 3)
                channels = std::max<uint32_t>(channels, entry[2]);
            else if (type == kMapping)
                channels = std::max<uint32_t>(channels, uint32_t(std::min<int64_t>((subEnd - content) / 4, UINT32_MAX)));
        }
        break;
    }
    stream->Seek(start, CLfStream::kSeekSet);
    return channels;
}

// A component as the alpha and colour code takes it: a precision that its shifts
// allow, sampling factors it can divide by, and no larger than the picture.
bool UsableComponent(const opj_image_t& image, const opj_image_comp_t& c)
{
    return c.prec >= 1 && c.prec <= 31 && c.dx != 0 && c.dy != 0 && c.w <= image.x1 - image.x0 &&
           c.h <= image.y1 - image.y0;
}

// Runs the library over a JP2 file or codestream from the stream's position: the
// picture through the size gate before the decode, the components checked again
// after it. paletteChannels: what a JP2 palette will turn the components into.
ImagePtr RunOpenJpeg(CLfStream* stream, CLfImage& gate, OPJ_CODEC_FORMAT format, uint32_t paletteChannels)
{
    StreamContext ctx{stream, stream->Tell()};
    StreamPtr s = MakeStream(ctx, true);
    CodecPtr codec(opj_create_decompress(format));
    if (!codec)
        throw std::bad_alloc();
    std::string errors;
    QuietCodec(codec.get(), &errors);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        lfcodec::Fail("%s", kCannotLoad);
    opj_image_t* raw = nullptr;
    if (!opj_read_header(s.get(), codec.get(), &raw)) {
        opj_image_destroy(raw);
        lfcodec::Fail("%s", kCannotLoad);
    }
    ImagePtr image(raw);
    // A palette turns the coded components into as many planes as it has channels.
    const uint32_t planes = std::max(image->numcomps, paletteChannels);
    if (planes > kMaxComponents)
        lfcodec::Fail("error: too much components");
    if (image->numcomps == 0 || image->x1 <= image->x0 || image->y1 <= image->y0)
        lfcodec::Fail("%s", kCannotLoad);
    // The library allocates a 32-bit plane per component: the size gate first.
    if (!gate.CheckSize(int64_t(image->x1 - image->x0), int64_t(image->y1 - image->y0), 32 * planes))
        lfcodec::Fail("%s", gate.GetLastError());
    for (uint32_t i = 0; i < image->numcomps; ++i) {
        const opj_image_comp_t& c = image->comps[i];
        if (!UsableComponent(*image, c))
            lfcodec::Fail("JPEG-2000 component %u of %u bits", i, c.prec);
    }
    if (!opj_decode(codec.get(), s.get(), image.get()) || !opj_end_decompress(codec.get(), s.get()))
        lfcodec::Fail("%s", kCannotLoad);

    // The decode may have replaced the components (a palette's channels, their
    // precisions up to 38 bits): everything checked above is checked again.
    if (image->numcomps > kMaxComponents)
        lfcodec::Fail("error: too much components");
    if (image->numcomps == 0 || !gate.CheckSize(int64_t(image->x1 - image->x0), int64_t(image->y1 - image->y0),
                                                32 * image->numcomps))
        lfcodec::Fail("%s", image->numcomps == 0 ? kCannotLoad : gate.GetLastError());
    for (uint32_t i = 0; i < image->numcomps; ++i) {
        const opj_image_comp_t& c = image->comps[i];
        if (!UsableComponent(*image, c))
            lfcodec::Fail("JPEG-2000 component %u of %u bits", i, c.prec);
        if (!c.data || c.w == 0 || c.h == 0)
            lfcodec::Fail("%s", kCannotLoad);
    }
    return image;
}

// The component as the picture model takes it (its samples not yet attached).
lfjas::Component ComponentOf(const opj_image_comp_t& c)
{
    lfjas::Component comp;
    comp.w = c.w;
    comp.h = c.h;
    comp.maxValue = uint32_t((uint64_t(1) << c.prec) - 1);
    comp.offset = c.sgnd ? int32_t(uint32_t(1) << (c.prec - 1)) : 0;
    comp.dx = c.dx;
    comp.dy = c.dy;
    return comp;
}

// What the decoded image says of its colours beyond the components.
void TakeColour(lfjas::Picture& picture, const opj_image_t& image)
{
    // Luma with subsampled chroma is sYCC even where the file does not say so.
    const auto& comps = picture.components;
    picture.cmyk = image.color_space == OPJ_CLRSPC_CMYK;
    picture.ycc = image.color_space == OPJ_CLRSPC_SYCC ||
                  (comps.size() == 3 && image.color_space != OPJ_CLRSPC_SRGB &&
                   (comps[1].dx > comps[0].dx || comps[1].dy > comps[0].dy));
    if (image.icc_profile_buf && image.icc_profile_len > 0)
        picture.icc.assign(image.icc_profile_buf, image.icc_profile_buf + image.icc_profile_len);
}

// ---- Tiled pictures in blocks -----------------------------------------------------------

struct BlockArea {
    uint32_t x0, y0, x1, y1;
};

// Where a component's samples of an area start on the component's own grid.
inline uint32_t CompStart(uint32_t at, uint32_t step) { return uint32_t((uint64_t(at) + step - 1) / step); }

// Puts the decoded block's components into the whole picture's planes, which the
// first block sets up; every block must decode to the same components.
void PlaceBlock(const opj_image_t& part, const BlockArea& area, const lfjas::TileGrid& grid, CLfImage& gate,
                lfjas::Picture& picture)
{
    auto& comps = picture.components;
    if (comps.empty()) {
        const uint32_t w = grid.x1 - grid.x0, h = grid.y1 - grid.y0;
        if (!gate.CheckSize(int64_t(w), int64_t(h), 32 * part.numcomps))
            lfcodec::Fail("%s", gate.GetLastError());
        for (uint32_t i = 0; i < part.numcomps; ++i) {
            lfjas::Component c = ComponentOf(part.comps[i]);
            c.w = CompStart(grid.x1, c.dx) - CompStart(grid.x0, c.dx);
            c.h = CompStart(grid.y1, c.dy) - CompStart(grid.y0, c.dy);
            picture.storage.emplace_back(size_t(c.w) * c.h);
            comps.push_back(c);
        }
        for (size_t i = 0; i < comps.size(); ++i)
            comps[i].data = picture.storage[i].data();
        TakeColour(picture, part);
    }
    if (part.numcomps != comps.size())
        lfcodec::Fail("JPEG-2000 tiles of %u and %zu components", part.numcomps, comps.size());
    for (uint32_t i = 0; i < part.numcomps; ++i) {
        const opj_image_comp_t& from = part.comps[i];
        lfjas::Component& to = comps[i];
        const lfjas::Component mine = ComponentOf(from);
        const uint32_t x = CompStart(area.x0, to.dx) - CompStart(grid.x0, to.dx);
        const uint32_t y = CompStart(area.y0, to.dy) - CompStart(grid.y0, to.dy);
        const uint32_t w = CompStart(area.x1, to.dx) - CompStart(area.x0, to.dx);
        const uint32_t h = CompStart(area.y1, to.dy) - CompStart(area.y0, to.dy);
        if (mine.dx != to.dx || mine.dy != to.dy || mine.maxValue != to.maxValue || mine.offset != to.offset ||
            from.w != w || from.h != h || uint64_t(x) + w > to.w || uint64_t(y) + h > to.h)
            lfcodec::Fail("JPEG-2000 component %u differs between tiles", i);
        int32_t* plane = picture.storage[i].data();
        for (uint32_t row = 0; row < h; ++row)
            std::memcpy(plane + (size_t(y) + row) * to.w + x, from.data + size_t(row) * w, size_t(w) * sizeof(int32_t));
    }
}

// Decodes a codestream (from the stream's position, or the codestream box of a JP2
// file) whose grid has more tiles than one call should set up, block by block.
// False when it has to go to the library in one call, and may: it cannot be parted
// (the packet headers of all tiles in the main header, or blocks without samples of
// a component), and every tile is there, so that what the library sets up follows
// the file's bytes. The stream is left anywhere.
bool DecodeInBlocks(CLfStream* stream, CLfImage& gate, OPJ_CODEC_FORMAT format, const lfjas::TileGrid& grid,
                    const lfjas::Jp2Boxes* boxes, uint32_t paletteChannels, lfjas::Picture& picture)
{
    // The picture through the gate before the file is read.
    const uint32_t planes = std::max(grid.components, paletteChannels);
    if (planes > kMaxComponents)
        lfcodec::Fail("error: too much components");
    if (!gate.CheckSize(int64_t(grid.x1 - grid.x0), int64_t(grid.y1 - grid.y0), 32 * std::max(planes, 1u)))
        lfcodec::Fail("%s", gate.GetLastError());

    const int64_t at = boxes ? boxes->codestream : stream->Tell();
    const int64_t length = boxes ? boxes->codestreamLength : lfcodec::BytesLeft(stream);
    std::vector<uint8_t> bytes(size_t(std::max<int64_t>(length, 0)));
    if (!stream->Seek(at, CLfStream::kSeekSet) || stream->Read(bytes.data(), 1, bytes.size()) != bytes.size())
        lfcodec::Fail("%s", kCannotLoad);
    lfjas::Codestream codestream;
    lfjas::ReadCodestream(bytes.data(), bytes.size(), codestream);
    size_t ihdrAt = SIZE_MAX;
    const std::vector<uint8_t> head = boxes ? lfjas::ReadJp2Head(stream, *boxes, ihdrAt) : std::vector<uint8_t>();
    uint64_t repeated = head.size() + codestream.siz.length;
    for (const auto& s : codestream.header)
        repeated += s.length;
    const std::vector<lfjas::TileBlock> blocks = lfjas::PlanBlocks(codestream, repeated);
    if (blocks.empty())
        lfcodec::Fail("%s", kCannotLoad);

    if (codestream.packedHeaders || !lfjas::BlocksHoldEveryComponent(codestream, blocks)) {
        std::vector<bool> present(grid.Tiles(), false);
        uint64_t tiles = 0;
        for (const auto& part : codestream.parts)
            if (!present[part.tile]) {
                present[part.tile] = true;
                ++tiles;
            }
        if (tiles < grid.Tiles())
            lfcodec::Fail("JPEG-2000 codestream of %llu tiles that cannot be parted, %llu of them present",
                          (unsigned long long)grid.Tiles(), (unsigned long long)tiles);
        return false;
    }
    // One block: its own file, the library's decode, its pixels into the picture.
    auto decode = [&](const lfjas::TileBlock& block, CLfImage& blockGate) {
        BlockArea area;
        lfjas::BlockArea(grid, block, area.x0, area.y0, area.x1, area.y1);
        std::vector<uint8_t> file = lfjas::BlockCodestream(bytes.data(), codestream, block);
        if (boxes)
            file = lfjas::BlockJp2(head, ihdrAt, file, area.x1 - area.x0, area.y1 - area.y0);
        CLfMemoryStream blockStream(file.data(), int64_t(file.size()));
        const ImagePtr part = RunOpenJpeg(&blockStream, blockGate, format, paletteChannels);
        PlaceBlock(*part, area, grid, blockGate, picture);
    };
    // The first block sets up the planes; the others fill parts of them of their
    // own, side by side. The first failure in block order is the one reported.
    decode(blocks[0], gate);
    const unsigned threads = blocks.size() >= lfjas::kThreadedMinBlocks
                                 ? std::clamp(std::thread::hardware_concurrency(), 1u, lfjas::kMaxBlockThreads)
                                 : 1u;
    std::atomic<size_t> next{1};
    std::atomic<bool> failed{false};
    std::vector<std::pair<size_t, std::exception_ptr>> errors(threads, {SIZE_MAX, nullptr});
    auto work = [&](unsigned t) {
        CLfImage blockGate;
        size_t b = 0;
        try {
            for (b = next++; b < blocks.size() && !failed; b = next++)
                decode(blocks[b], blockGate);
        } catch (...) {
            errors[t] = {b, std::current_exception()};
            failed = true;
        }
    };
    {
        std::vector<std::jthread> workers;
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back(work, t);
        work(0);
    }  // the workers are joined here
    const auto first = std::min_element(errors.begin(), errors.end(),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
    if (first->second)
        std::rethrow_exception(first->second);
    return true;
}

// The tile grid of the codestream the stream holds (of a JP2 file: in its
// codestream box, found in boxes); false when there is none to read.
bool ReadGrid(CLfStream* stream, OPJ_CODEC_FORMAT format, lfjas::Jp2Boxes& boxes, lfjas::TileGrid& grid)
{
    const int64_t start = stream->Tell();
    if (format == OPJ_CODEC_JP2 && !lfjas::FindJp2Boxes(stream, boxes))
        return false;
    uint8_t head[64] = {};
    const size_t got = stream->Seek(format == OPJ_CODEC_JP2 ? boxes.codestream : start, CLfStream::kSeekSet)
                           ? stream->Read(head, 1, sizeof head)
                           : 0;
    stream->Seek(start, CLfStream::kSeekSet);
    return lfjas::ReadTileGrid(head, got, grid);
}

// Decodes a JP2 file or a codestream; the picture's components point into the
// returned image, or into the picture's own planes when it went in blocks.
ImagePtr DecodeOpenJpeg(CLfStream* stream, CLfImage& gate, OPJ_CODEC_FORMAT format, lfjas::Picture& picture)
{
    const uint32_t paletteChannels = format == OPJ_CODEC_JP2 ? PaletteChannels(stream) : 0;
    lfjas::Jp2Boxes boxes;
    lfjas::TileGrid grid;
    const int64_t start = stream->Tell();
    if (ReadGrid(stream, format, boxes, grid) && grid.Tiles() > lfjas::kTilesPerCall) {
        if (DecodeInBlocks(stream, gate, format, grid, format == OPJ_CODEC_JP2 ? &boxes : nullptr, paletteChannels,
                           picture))
            return nullptr;
        if (!stream->Seek(start, CLfStream::kSeekSet))
            lfcodec::Fail("%s", kCannotLoad);
    }
    ImagePtr image = RunOpenJpeg(stream, gate, format, paletteChannels);
    for (uint32_t i = 0; i < image->numcomps; ++i) {
        lfjas::Component comp = ComponentOf(image->comps[i]);
        comp.data = image->comps[i].data;
        picture.components.push_back(comp);
    }
    TakeColour(picture, *image);
    return image;
}

// ---- Components to pixels -------------------------------------------------------------

inline uint8_t Scale8(int64_t sample, const lfjas::Component& c)
{
    int64_t v = sample + c.offset;
    v = std::clamp<int64_t>(v, 0, c.maxValue);
    if (c.maxValue == 255)
        return uint8_t(v);
    return uint8_t((v * 255 + c.maxValue / 2) / c.maxValue);
}

bool SameLayout(const lfjas::Component& a, const lfjas::Component& b)
{
    return a.w == b.w && a.h == b.h && a.maxValue == b.maxValue && a.offset == b.offset;
}

// Chroma no larger than luma: the chroma sample of luma pixel (x, y).
bool ChromaFits(const lfjas::Component& luma, const lfjas::Component& chroma)
{
    return chroma.w <= luma.w && chroma.h <= luma.h && chroma.dx >= luma.dx && chroma.dy >= luma.dy &&
           chroma.maxValue == luma.maxValue && chroma.offset == luma.offset;
}

inline int32_t ChromaAt(const lfjas::Component& luma, const lfjas::Component& c, uint32_t x, uint32_t y)
{
    const uint32_t cx = std::min<uint64_t>(c.w - 1, uint64_t(x) * luma.dx / c.dx);
    const uint32_t cy = std::min<uint64_t>(c.h - 1, uint64_t(y) * luma.dy / c.dy);
    return c.data[size_t(cy) * c.w + cx];
}

void FillRgb(CLfImage& image, const lfjas::Picture& picture)
{
    const auto& c = picture.components;
    const uint32_t w = c[0].w, h = c[0].h;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = image.GetBits(h - 1 - y);
        for (uint32_t x = 0; x < w; ++x) {
            const size_t at = size_t(y) * w + x;
            uint8_t r, g, b;
            if (picture.ycc) {
                // sYCC with the chroma centred on half the range, in the samples' own scale.
                const int64_t half = (int64_t(c[0].maxValue) + 1) / 2;
                const double luma = double(int64_t(c[0].data[at]) + c[0].offset);
                const double cb = double(int64_t(ChromaAt(c[0], c[1], x, y)) + c[1].offset - half);
                const double cr = double(int64_t(ChromaAt(c[0], c[2], x, y)) + c[2].offset - half);
                const lfjas::Component& scale = c[0];
                r = Scale8(int64_t(luma + 1.402 * cr) - scale.offset, scale);
                g = Scale8(int64_t(luma - (0.344 * cb + 0.714 * cr)) - scale.offset, scale);
                b = Scale8(int64_t(luma + 1.772 * cb) - scale.offset, scale);
            } else {
                r = Scale8(c[0].data[at], c[0]);
                g = Scale8(c[1].data[at], c[1]);
                b = Scale8(c[2].data[at], c[2]);
            }
            row[3 * size_t(x)] = b;
            row[3 * size_t(x) + 1] = g;
            row[3 * size_t(x) + 2] = r;
        }
    }
}

// The alpha plane's sample for pixel (x, y) of a picture of base's size; a plane
// of another size is stretched over the picture.
inline uint8_t AlphaAt(const lfjas::Component& base, const lfjas::Component& a, uint32_t x, uint32_t y)
{
    const uint32_t ax = a.w == base.w ? x : uint32_t(uint64_t(x) * a.w / base.w);
    const uint32_t ay = a.h == base.h ? y : uint32_t(uint64_t(y) * a.h / base.h);
    return Scale8(a.data[size_t(ay) * a.w + ax], a);
}

void FillAlpha(CLfImage& image, const lfjas::Component& base, const lfjas::Component& a)
{
    if (!image.AlphaCreate())
        lfcodec::Fail("Can't allocate memory");
    for (uint32_t y = 0; y < base.h; ++y)
        for (uint32_t x = 0; x < base.w; ++x)
            image.AlphaSet(x, base.h - 1 - y, AlphaAt(base, a, x, y));
}

void ToImage(CLfImage& image, const lfjas::Picture& picture, uint32_t type)
{
    const auto& comps = picture.components;
    if (comps.size() > kMaxComponents)
        lfcodec::Fail("error: too much components");
    if (comps.empty())
        lfcodec::Fail("%s", kCannotLoad);
    const bool sameThree = comps.size() >= 3 && SameLayout(comps[0], comps[1]) && SameLayout(comps[0], comps[2]);
    const bool rgb = comps.size() == 3 && !picture.ycc && sameThree;
    const bool ycc = comps.size() == 3 && picture.ycc && ChromaFits(comps[0], comps[1]) &&
                     ChromaFits(comps[0], comps[2]);
    // Three colour planes of one layout and a fourth: their alpha (not the black of
    // a CMYK picture).
    const bool colourWithAlpha = comps.size() == 4 && sameThree && !picture.cmyk;
    if (rgb || ycc || colourWithAlpha) {
        if (!image.Create(comps[0].w, comps[0].h, 24, type))
            lfcodec::Fail("%s", image.GetLastError());
        FillRgb(image, picture);
        if (colourWithAlpha)
            FillAlpha(image, comps[0], comps[3]);
        return;
    }

    // A grey plane followed by one of its size is a grey picture with its alpha;
    // any other layout: one component as a grey image, read at its own size.
    const bool greyWithAlpha = comps.size() == 2 && comps[1].w == comps[0].w && comps[1].h == comps[0].h;
    image.info.frameCount = greyWithAlpha ? 1 : int32_t(comps.size());
    const int32_t frame = image.info.frame;
    if (frame < 0 || frame >= image.info.frameCount)
        lfcodec::Fail("wrong frame!");
    const lfjas::Component& c = comps[size_t(frame)];
    const uint32_t bpp = c.maxValue == 1 ? 1 : c.maxValue == 15 ? 4 : 8;
    if (!image.Create(c.w, c.h, bpp, type))
        lfcodec::Fail("%s", image.GetLastError());
    image.SetGrayPalette();
    for (uint32_t y = 0; y < c.h; ++y) {
        const int32_t* src = c.data + size_t(y) * c.w;
        const uint32_t row = c.h - 1 - y;
        for (uint32_t x = 0; x < c.w; ++x) {
            const int64_t v = std::clamp<int64_t>(int64_t(src[x]) + c.offset, 0, c.maxValue);
            image.SetPixelIndex(x, row, bpp == 8 ? Scale8(src[x], c) : uint8_t(v));
        }
    }
    if (greyWithAlpha)
        FillAlpha(image, comps[0], comps[1]);
}

// ---- Encoding -------------------------------------------------------------------------

// At most as many resolution levels as the smaller side allows (the library's
// default of 6 needs 32 pixels).
int Resolutions(uint32_t w, uint32_t h)
{
    int levels = 1;
    for (uint32_t side = std::min(w, h); side >= 2 && levels < 6; side /= 2)
        ++levels;
    return levels;
}

void EncodeOpenJpeg(CLfStream* stream, const std::vector<uint8_t>& samples, uint32_t w, uint32_t h,
                    uint32_t channels, OPJ_CODEC_FORMAT format, uint8_t quality)
{
    opj_image_cmptparm_t parameters[3];
    std::memset(parameters, 0, sizeof parameters);
    for (uint32_t i = 0; i < channels; ++i) {
        parameters[i].dx = parameters[i].dy = 1;
        parameters[i].w = w;
        parameters[i].h = h;
        parameters[i].prec = 8;
        parameters[i].sgnd = 0;
    }
    ImagePtr image(opj_image_create(channels, parameters, channels == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!image)
        throw std::bad_alloc();
    image->x0 = image->y0 = 0;
    image->x1 = w;
    image->y1 = h;
    for (uint32_t i = 0; i < channels; ++i) {
        OPJ_INT32* data = image->comps[i].data;
        for (size_t p = 0; p < size_t(w) * h; ++p)
            data[p] = samples[p * channels + i];
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.cp_disto_alloc = 1;
    settings.numresolution = Resolutions(w, h);
    settings.tcp_mct = channels == 3 ? 1 : 0;
    const float rate = float(quality) * 0.01f;
    if (rate > 0.0f && rate < 1.0f) {
        settings.irreversible = 1;
        settings.tcp_rates[0] = 1.0f / rate;  // the library's compression ratio
    } else {
        settings.tcp_rates[0] = 0;  // lossless
    }

    CodecPtr codec(opj_create_compress(format));
    if (!codec)
        throw std::bad_alloc();
    std::string errors;
    QuietCodec(codec.get(), &errors);
    StreamContext ctx{stream, stream->Tell()};
    StreamPtr s = MakeStream(ctx, false);
    if (!opj_setup_encoder(codec.get(), &settings, image.get()) ||
        !opj_start_compress(codec.get(), image.get(), s.get()) || !opj_encode(codec.get(), s.get()) ||
        !opj_end_compress(codec.get(), s.get()))
        lfcodec::Fail("%s", kCannotEncode);
}

}  // namespace

bool CLfImageJAS::Decode(CLfStream* stream, uint32_t type)
{
    return lfcodec::GuardDecode(*this, stream, [&] { return DecodeBody(stream, type); });
}

bool CLfImageJAS::DecodeBody(CLfStream* stream, uint32_t type)
{
    const int64_t start = stream->Tell();
    uint8_t head[12] = {};
    const size_t got = stream->Read(head, 1, sizeof head);
    if (!stream->Seek(start, CLfStream::kSeekSet))
        lfcodec::Fail("%s", kCannotLoad);
    lfjas::Picture picture;
    ImagePtr decoded;
    switch (lfjas::Sniff(head, got)) {
    case lfjas::Format::JP2: decoded = DecodeOpenJpeg(stream, *this, OPJ_CODEC_JP2, picture); break;
    case lfjas::Format::J2K: decoded = DecodeOpenJpeg(stream, *this, OPJ_CODEC_J2K, picture); break;
    case lfjas::Format::PGX: lfjas::ReadPgx(stream, *this, picture); break;
    case lfjas::Format::PNM: lfjas::ReadPnm(stream, *this, picture); break;
    case lfjas::Format::RAS: lfjas::ReadRas(stream, *this, picture); break;
    case lfjas::Format::Unknown: lfcodec::Fail("%s", kCannotLoad);
    }
    ToImage(*this, picture, type);
    // The components' precision; the picture keeps 8 bits of each.
    int32_t bits = 1;
    for (const lfjas::Component& c : picture.components)
        bits = std::max<int32_t>(bits, std::bit_width(c.maxValue));
    info.fileBitsPerChannel = bits;
    if (!picture.icc.empty()) {
        info.fileSideData.Add(lfimg::kSideIcc);
        // The picture's own profile, which a writer of another format takes where it
        // describes the colours it writes.
        info.colourProfile = std::make_shared<const CLfColourProfile>(std::move(picture.icc));
    }
    return true;
}

bool CLfImageJAS::Encode(CLfStream* stream, uint32_t type)
{
    return lfcodec::GuardEncode(*this, stream, [&] { return EncodeBody(stream, type); });
}

bool CLfImageJAS::EncodeBody(CLfStream* stream, uint32_t type)
{
    const bool palette = GetNumColors() != 0;
    if (palette && !IsGrayScale())
        lfcodec::Fail("JasPer can save only RGB or GrayScale images");
    const uint32_t channels = palette ? 1 : 3;
    const uint32_t w = uint32_t(GetWidth()), h = uint32_t(GetHeight());

    // Top-down interleaved samples: grey indexes, or red, green, blue.
    std::vector<uint8_t> samples(size_t(w) * h * channels);
    for (uint32_t line = 0; line < h; ++line) {
        const uint32_t row = h - 1 - line;
        uint8_t* out = samples.data() + size_t(line) * w * channels;
        for (uint32_t x = 0; x < w; ++x) {
            if (palette) {
                out[x] = GetPixelIndex(x, row);
            } else {
                const RGBQUAD c = GetPixelColor(x, row);
                out[3 * size_t(x)] = c.rgbRed;
                out[3 * size_t(x) + 1] = c.rgbGreen;
                out[3 * size_t(x) + 2] = c.rgbBlue;
            }
        }
    }

    bool written = true;
    switch (type) {
    case lfimg::kTypeJP2: EncodeOpenJpeg(stream, samples, w, h, channels, OPJ_CODEC_JP2, info.quality); break;
    case lfimg::kTypeJPC: EncodeOpenJpeg(stream, samples, w, h, channels, OPJ_CODEC_J2K, info.quality); break;
    case lfimg::kTypePGX:
        if (channels != 1)
            lfcodec::Fail("PGX can save only GrayScale images");
        written = lfjas::WritePgx(stream, samples.data(), w, h);
        break;
    case lfimg::kTypePNM: written = lfjas::WritePnm(stream, samples.data(), w, h, channels); break;
    case lfimg::kTypeRAS: written = lfjas::WriteRas(stream, samples.data(), w, h, channels); break;
    default: lfcodec::Fail("%s", kCannotEncode);
    }
    if (!written || !stream->Flush())
        lfcodec::Fail("%s", kCannotEncode);
    return true;
}
