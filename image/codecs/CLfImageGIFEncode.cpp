// The writing side of the GIF codec.

#include "image/codecs/CLfImageGIF.h"

#include "image/CLfStream.h"
#include "image/codecs/CLfGifPalette.h"
#include "image/codecs/LfCodecGuard.h"
#include "image/ops/LfFlatten.h"

#include <algorithm>
#include <cstring>

using lfcodec::Fail;

namespace {
constexpr char kWriteError[] = "Write Error in GIF file";
// Tiles of 17 x 15 hold 255 pixels, so each pixel gets its own palette entry at index 1 to 255 and
// index 0 stays free for the transparent colour: the last pixel (i 16, j 14) lands on 17 * 14 + 16
// + 1 = 255.
constexpr int32_t kTileWidth = 17;
constexpr int32_t kTileHeight = 15;
}  // namespace

// Lets the LZW coder pull pixels by calling back into the image's NextPixel walk.
class CLfImageGIF::PixelWalk : public CLfGifLzw::PixelSource {
public:
    explicit PixelWalk(CLfImageGIF& gif) : m_gif(gif) {}
    int NextPixel() override { return m_gif.NextPixel(); }

private:
    CLfImageGIF& m_gif;
};

// Passes every byte the coder emits straight to the Writer.
class CLfImageGIF::PacketSink : public CLfGifLzw::ByteSink {
public:
    explicit PacketSink(lfcodec::Writer& out) : m_out(out) {}
    void WriteBytes(const uint8_t* data, size_t count) override { m_out.Bytes(data, count); }

private:
    lfcodec::Writer& m_out;
};

// Reads rows top first, left to right. Rows are counted from the bottom, so m_curY starts at
// height - 1 and counts down. A 2 x 2 image yields (0,1), (1,1), (0,0), (1,0), then -1.
// WriteImageBlock must set the walk state first.
int CLfImageGIF::NextPixel()
{
    if (m_pixelsLeft <= 0)
        return -1;
    --m_pixelsLeft;
    const int index = GetPixelIndex(m_curX, m_curY);
    if (++m_curX >= GetWidth()) {
        m_curX = 0;
        --m_curY;
    }
    return index;
}

void CLfImageGIF::WriteColorTable(lfcodec::Writer& out)
{
    // With m_tableBits set, the table is padded to the power of two the size field declares. Five
    // gathered colours with bits 3 write 8 entries.
    const uint32_t colours = m_tableBits != 0 ? 1u << m_tableBits : GetNumColors();
    for (uint32_t i = 0; i < colours; ++i) {
        const RGBQUAD c = GetPaletteColor(i);
        const uint8_t rgb[3] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
        out.Bytes(rgb, 3);
    }
}

void CLfImageGIF::WriteScreenHeader(lfcodec::Writer& out)
{
    out.Bytes("GIF89a", 6);
    out.Le16(uint16_t(GetWidth()));
    out.Le16(uint16_t(GetHeight()));
    const uint32_t bits = TableBits();
    // Sets the global table flag, puts the colour resolution in bits 5 to 7 and the table size
    // minus one in bits 0 to 2. For bits 4: (4 + 7) * 32 = 352, and 352 % 256 = 96, which is 0x60,
    // so the byte is 0x80 | 0x60 | 3 = 0xE3.
    if (GetNumColors() != 0)
        out.Byte(uint8_t(0x80 | (((bits + 7) * 32) % 256) | (bits - 1)));
    else
        out.Byte(0x11);
    out.Byte(0);  // background index
    out.Byte(0);  // aspect
    WriteColorTable(out);
}

void CLfImageGIF::WriteControlBlock(lfcodec::Writer& out)
{
    // Puts the disposal in bits 2 to 4 (% 8 keeps three bits) and the transparency flag in bit 0.
    // Disposal 2 with a transparent index gives 0x09. The delay follows as two little-endian
    // bytes.
    m_controlBlock[0] = uint8_t((m_disposal % 8) * 4 + (info.transIndex != -1 ? 1 : 0));
    m_controlBlock[1] = uint8_t(info.frameDelay);
    m_controlBlock[2] = uint8_t(info.frameDelay >> 8);
    m_controlBlock[3] = info.transIndex != -1 ? uint8_t(info.transIndex) : 0xFF;
    const uint8_t head[3] = {0x21, 0xF9, 0x04};
    out.Bytes(head, 3);
    out.Bytes(m_controlBlock, 4);
    out.Byte(0);
}

void CLfImageGIF::WriteComment(lfcodec::Writer& out)
{
    // One sub-block holds at most 255 bytes, so a longer comment is cut. An empty comment writes
    // no extension at all.
    const size_t n = std::min<size_t>(std::strlen(m_comment), 255);
    if (n == 0)
        return;
    out.Byte(0x21);
    out.Byte(0xFE);
    out.Byte(uint8_t(n));
    out.Bytes(m_comment, n);
    out.Byte(0);
}

void CLfImageGIF::WriteLoopBlock(lfcodec::Writer& out)
{
    // The NETSCAPE2.0 application block: a 3-byte sub-block of 1 and the 16-bit repeat count,
    // where 0 means repeat for ever.
    const uint8_t head[3] = {0x21, 0xFF, 0x0B};
    out.Bytes(head, 3);
    out.Bytes("NETSCAPE2.0", 11);
    out.Byte(3);
    out.Byte(1);
    out.Le16(uint16_t(m_loops));
    out.Byte(0);
}

void CLfImageGIF::WriteImageBlock(lfcodec::Writer& out, bool localColorMap)
{
    // Resets the walk before each image, because a tile object is reused for many blocks. The
    // pixel count is 64-bit, since 65535 x 65535 overflows 32 bits.
    m_curX = 0;
    m_curY = GetHeight() - 1;
    m_pixelsLeft = int64_t(GetWidth()) * GetHeight();
    const uint32_t bits = TableBits();
    out.Byte(0x2C);
    out.Le16(uint16_t(info.xOffset));
    out.Le16(uint16_t(info.yOffset));
    out.Le16(uint16_t(GetWidth()));
    out.Le16(uint16_t(GetHeight()));
    // Without a local table the image uses the global table from the screen header.
    out.Byte(localColorMap ? uint8_t(0x80 | (bits - 1)) : 0);
    if (localColorMap)
        WriteColorTable(out);
    // GIF needs a minimum code size of at least 2, even for 1-bit pictures. Each coder starts one
    // bit wider, leaving room for the clear and end codes.
    const int codeSize = bits == 1 ? 2 : int(bits);
    out.Byte(uint8_t(codeSize));
    PixelWalk pixels(*this);
    PacketSink sink(out);
    switch (info.codecOption) {
    case 1: m_lzw->EncodePlain(codeSize + 1, pixels, sink); break;
    case 2: m_lzw->EncodeLzw(codeSize + 1, pixels, sink); break;
    default: m_lzw->EncodeRunLength(codeSize + 1, pixels, sink); break;
    }
    // A zero-length sub-block ends the image data.
    out.Byte(0);
}

void CLfImageGIF::WriteTrueColor(lfcodec::Writer& out)
{
    WriteScreenHeader(out);
    WriteComment(out);
    auto tile = std::make_unique<CLfImageGIF>();
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // Tiles go top to bottom, left to right, and stop as soon as the writer fails.
    for (int32_t top = 0; top < height && out.Ok(); top += kTileHeight) {
        for (int32_t left = 0; left < width && out.Ok(); left += kTileWidth) {
            const int32_t w = std::min(kTileWidth, width - left);
            const int32_t h = std::min(kTileHeight, height - top);
            // Only edge tiles differ in size, so the tile is reallocated only when its size
            // changes.
            if (tile->GetWidth() != w || tile->GetHeight() != h) {
                if (tile->Create(w, h, 8, lfimg::kTypeGIF) == nullptr)
                    Fail("Can't allocate memory");
            }
            if (info.transIndex >= 0) {
                RGBQUAD t = GetTransColor();
                t.rgbReserved = 0;
                tile->SetPaletteColor(0, t);
            }
            for (int32_t j = 0; j < h; ++j) {
                for (int32_t i = 0; i < w; ++i) {
                    // Source rows are flipped, so that tile row j is read from image row j counted
                    // from the top.
                    RGBQUAD c = GetPixelColor(left + i, height - 1 - (top + j));
                    c.rgbReserved = 0;
                    // Stores the pixel's exact colour before the index lookup, so every colour of
                    // the tile is in its table.
                    tile->SetPaletteColor(uint8_t(kTileWidth * j + i + 1), c);
                    tile->SetPixelIndex(i, h - 1 - j, tile->GetNearestIndex(c));
                }
            }
            // Offsets place each tile on the screen written by WriteScreenHeader.
            tile->info.xOffset = left;
            tile->info.yOffset = top;
            tile->WriteControlBlock(out);
            tile->WriteImageBlock(out, true);
        }
    }
    out.Byte(0x3B);
}

void CLfImageGIF::WriteOneImage(lfcodec::Writer& out)
{
    // One image fills the screen it defines; an offset would put it outside.
    info.xOffset = info.yOffset = 0;
    WriteScreenHeader(out);
    WriteControlBlock(out);
    WriteComment(out);
    WriteImageBlock(out, false);
    out.Byte(0x3B);
}

void CLfImageGIF::WriteFromTrueColor(lfcodec::Writer& out)
{
    auto indexed = std::make_unique<CLfImageGIF>();
    uint32_t colours = 0;
    // Collect gathers the colours into indexed. PartlyClear means some pixel is neither fully
    // clear nor opaque.
    CLfGifPalette::Fit fit = CLfGifPalette::Collect(*this, indexed.get(), &colours);
    CLfImage flat;
    const CLfImage* source = this;
    if (fit == CLfGifPalette::Fit::PartlyClear) {
        // A GIF pixel is clear or opaque: partial cover is laid onto white, as the
        // writers of formats without transparency do.
        if (!LfFlatten(*this, flat, kLfPaperWhite))
            Fail("%s", flat.GetLastError());
        source = &flat;
        fit = CLfGifPalette::Collect(flat, indexed.get(), &colours);
    }
    // Too many colours, or still no fit after flattening: the image is written as tiles from the
    // flattened source when there is one. The comment is copied along.
    if (fit != CLfGifPalette::Fit::Fits) {
        auto tiles = std::make_unique<CLfImageGIF>();
        tiles->Ghost(source);
        std::memcpy(tiles->m_comment, m_comment, sizeof m_comment);
        tiles->WriteTrueColor(out);
        return;
    }
    // Chooses the smallest table width holding all colours, never below 1. For example, 5 colours
    // give bits 3, and 1 colour gives bits 1.
    uint32_t bits = 1;
    while ((1u << bits) < colours)
        ++bits;
    indexed->m_tableBits = bits;
    // The indexed copy writes the file itself, so it takes the delay, coder choice, disposal and
    // comment.
    indexed->info.frameDelay = info.frameDelay;
    indexed->info.codecOption = info.codecOption;
    indexed->m_disposal = m_disposal;
    std::memcpy(indexed->m_comment, m_comment, sizeof m_comment);
    indexed->WriteOneImage(out);
}

bool CLfImageGIF::KeepsTransparencyOf(const CLfImage& image)
{
    // A palette picture keeps its transparency only when it has no alpha plane and no active
    // palette alpha. A true-colour picture keeps it only when it fits one palette.
    if (image.GetBpp() <= 8)
        return image.alpha == nullptr && !(image.info.alphaPalette && image.PaletteHasAlpha());
    return CLfGifPalette::Collect(image, nullptr, nullptr) == CLfGifPalette::Fit::Fits;
}

bool CLfImageGIF::Encode(CLfStream* stream)
{
    return lfcodec::GuardEncode(*this, stream, [&] {
        // Width and height are stored in 16-bit fields.
        if (GetWidth() > 0xFFFF || GetHeight() > 0xFFFF)
            Fail("GIF cannot hold an image of %d x %d pixels", GetWidth(), GetHeight());
        lfcodec::Writer out(stream);
        if (GetBpp() > 8)
            WriteFromTrueColor(out);
        else
            WriteOneImage(out);
        if (!out.Finish())
            Fail("%s", kWriteError);
        return true;
    });
}

bool CLfImageGIF::Encode(CLfStream* stream, CLfImage** images, int32_t count, bool localColorMap)
{
    // Every frame is checked before any byte is written, so a bad frame fails without starting the
    // file.
    return lfcodec::GuardWrite(*this, stream, "invalid file pointer", [&] {
        if (images == nullptr || count <= 0 || images[0] == nullptr)
            Fail("multipage GIF, no images!");
        const int32_t screenWidth = images[0]->GetWidth();
        const int32_t screenHeight = images[0]->GetHeight();
        if (screenWidth > 0xFFFF || screenHeight > 0xFFFF)
            Fail("GIF cannot hold an image of %d x %d pixels", screenWidth, screenHeight);
        for (int32_t i = 0; i < count; ++i) {
            const CLfImage* img = images[i];
            if (img == nullptr)
                Fail("Bad image pointer");
            if (!img->IsValid() || img->GetBpp() > 8)
                Fail("multipage GIF frame %d is not a palette image", i);
            // The first frame defines the screen, and each later frame must lie within it.
            if (i > 0 && (img->info.xOffset < 0 || img->info.yOffset < 0 ||
                          int64_t(img->info.xOffset) + img->GetWidth() > screenWidth ||
                          int64_t(img->info.yOffset) + img->GetHeight() > screenHeight))
                Fail("multipage GIF frame %d lies outside the first frame", i);
        }
        lfcodec::Writer out(stream);
        for (int32_t i = 0; i < count && out.Ok(); ++i) {
            auto frame = std::make_unique<CLfImageGIF>();
            frame->Ghost(images[i]);
            frame->m_disposal = m_disposal;
            if (i == 0) {
                // The first frame sits at the origin, because it sets the screen size.
                frame->info.xOffset = frame->info.yOffset = 0;
                frame->WriteScreenHeader(out);
                // m_loops 1 means play once, so no loop block is written. Otherwise the stored
                // count is the extra plays: 3 gives 2, and 0 stays 0 (for ever).
                if (m_loops != 1) {
                    frame->m_loops = std::max(m_loops - 1, 0);
                    frame->WriteLoopBlock(out);
                }
                frame->WriteControlBlock(out);
                // Only the first frame carries the comment.
                std::memcpy(frame->m_comment, m_comment, sizeof m_comment);
                frame->WriteComment(out);
                frame->WriteImageBlock(out, false);
            } else {
                frame->WriteControlBlock(out);
                // Later frames use the first frame's global table unless localColorMap asks for a
                // table of their own.
                frame->WriteImageBlock(out, localColorMap);
            }
        }
        // The trailer byte ends the file after all frames.
        out.Byte(0x3B);
        if (!out.Finish())
            Fail("%s", kWriteError);
        return true;
    });
}
