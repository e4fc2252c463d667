/*
 * Manages an image whose header, palette and padded pixel rows sit in one DIB block, with optional
 * one-byte-per-pixel selection and alpha planes and a layer array beside it. Create sizes and
 * allocates the block, and Destroy frees whatever the image owns. Copy builds a fully owned
 * duplicate, Transfer moves another image's buffers in and resets it, and Ghost aliases another
 * image's buffers without owning them until DropGhost forgets them. Init must run before any of
 * these, as every constructor does, because Destroy and Copy read the pointers it nulls. Failures
 * leave their message in info.lastError.
 */
#include "image/CLfImage.h"

#include "platform/LargeBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Pels per metre of a DPI value, kept inside the header field's range.
int32_t DpiToPelsPerMeter(int32_t dpi)
{
    // Worked example: 96 dpi gives 96 × 39.37007874 = 3779.53, and floor(v + 0.5) rounds it to
    // 3780; the clamp keeps a huge or negative product inside the int32 field.
    const double v = std::floor(dpi * 39.37007874015748 + 0.5);
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// Palette entries the DIB carries: 2^bpp for 1, 4 and 8 bits; 24-bit and any other depth carry
// none.
uint32_t PaletteEntriesForBpp(uint32_t bpp)
{
    switch (bpp) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

}  // namespace

// ---- Construction and lifetime ------------------------------------------------------

CLfImage::CLfImage(uint32_t type)
{
    Init(type);
}

CLfImage::CLfImage(int64_t width, int64_t height, uint32_t bpp, uint32_t type)
{
    Init(type);
    Create(width, height, bpp, type);
}

// Init runs first so Copy's Destroy finds null pointers instead of uninitialised ones.
CLfImage::CLfImage(const CLfImage& src, bool copyPixels, bool copySelection, bool copyAlpha)
{
    Init(src.info.type);
    Copy(src, copyPixels, copySelection, copyAlpha);
}

CLfImage::~CLfImage()
{
    Destroy();
}

CLfImage& CLfImage::operator=(const CLfImage& src)
{
    if (&src != this)
        Copy(src, true, true, true);
    return *this;
}

// ---- Object ---------------------------------------------------------------------------

void CLfImage::Init(uint32_t type)
{
    // Pointers are nulled, not freed: calling Init on an image that still owns buffers would lose
    // them.
    dib = nullptr;
    selection = nullptr;
    alpha = nullptr;
    layers = nullptr;
    m_ghostOwnsAlpha = false;
    header = BITMAPINFOHEADER{};
    info = CLfImageInfo{};
    info.type = type;
    // SetXDPI and SetYDPI keep info's DPI and the header's pels per metre in step.
    SetXDPI(96);
    SetYDPI(96);
}

void CLfImage::DropGhost()
{
    // Only a ghost aliases another image's buffers; for an owning image this does nothing.
    if (!info.ghostOf)
        return;
    // The pointers are dropped without being freed because they belong to the image named by
    // ghostOf.
    dib = nullptr;
    selection = nullptr;
    alpha = nullptr;
    layers = nullptr;
    info.bits = nullptr;
    info.layerCount = 0;
    info.ghostOf = nullptr;
}

// Asks the size gate whether a width × height buffer at bitsPerPixel, rows padded to rowAlign
// bytes, is allowed, and turns a refusal into lastError.
bool CLfImage::CheckSize(int64_t width, int64_t height, uint32_t bitsPerPixel, uint32_t rowAlign)
{
    const lfimg::PixelBufferSize size = lfimg::CheckPixelBuffer(width, height, bitsPerPixel, rowAlign);
    switch (size.fault) {
    case lfimg::SizeFault::None: return true;
    case lfimg::SizeFault::BadDimension:
        SetLastErrorF("invalid image size %lld x %lld", static_cast<long long>(width),
                      static_cast<long long>(height));
        return false;
    case lfimg::SizeFault::TooLarge:
        SetLastError(lfimg::kMaxMemoryError);
        // The refused size is stored only when both sides fit int32; otherwise refusedWidth and
        // refusedHeight keep their earlier values.
        if (width <= INT32_MAX && height <= INT32_MAX) {
            info.refusedWidth = int32_t(width);
            info.refusedHeight = int32_t(height);
        }
        return false;
    }
    // Reached only for a fault value not handled above.
    return false;
}

uint8_t* CLfImage::Create(int64_t width, int64_t height, uint32_t bpp, uint32_t type)
{
    Destroy();
    DropGhost();  // a ghost owned nothing: forget the aliased buffers, keep none
    // Depth rounds up to 1, 4, 8 or 24: 0 becomes 1, 2 becomes 4, 16 and 32 become 24.
    bpp = bpp <= 1 ? 1 : bpp <= 4 ? 4 : bpp <= 8 ? 8 : 24;
    if (!CheckSize(width, height, bpp, 4))
        return nullptr;
    const uint32_t colors = PaletteEntriesForBpp(bpp);
    // Rows pad to a multiple of 4 bytes: width 10 at 4 bpp is 40 bits, (40 + 31) >> 5 = 2 words,
    // << 2 = 8 bytes.
    const uint32_t rowBytes = static_cast<uint32_t>(((uint64_t(width) * bpp + 31) >> 5) << 2);

    header.biSize = kBitmapInfoHeaderSize;
    header.biWidth = static_cast<int32_t>(width);
    header.biHeight = static_cast<int32_t>(height);
    header.biPlanes = 1;
    header.biBitCount = static_cast<uint16_t>(bpp);
    header.biCompression = BI_RGB;
    header.biSizeImage = rowBytes * static_cast<uint32_t>(height);
    header.biClrUsed = colors;
    header.biClrImportant = 0;
    info.type = type;
    info.rowBytes = rowBytes;

    // Zeroed: palette and pixels start defined even when a decoder stops early.
    dib = static_cast<uint8_t*>(lfplat::AllocateZeroed(kBitmapInfoHeaderSize + 4 * colors + size_t(header.biSizeImage)));
    if (!dib) {
        SetLastError("CLfImage::Create can't allocate memory");
        return nullptr;
    }
    SelectionResetBox();
    PaletteChanged();
    lfdib::WriteInfoHeader(header, dib);
    // Pixels start after the header and 4 bytes per palette entry: at 8 bpp, kBitmapInfoHeaderSize
    // + 1024 bytes into the block.
    info.bits = dib + kBitmapInfoHeaderSize + 4 * colors;
    return dib;
}

void CLfImage::Destroy()
{
    // A ghost frees none of the shared buffers; only an alpha plane it owns itself
    // (m_ghostOwnsAlpha) is handed to ReplaceAlpha(nullptr).
    if (info.ghostOf) {
        if (m_ghostOwnsAlpha)
            ReplaceAlpha(nullptr);
        return;
    }
    if (layers) {
        // Each layer is deleted on its own before the malloc'd array that holds them is freed.
        for (int32_t i = 0; i < info.layerCount; ++i)
            delete layers[i];
        std::free(layers);
    }
    std::free(selection);
    std::free(alpha);
    std::free(dib);
    // Resetting the pointers lets a second Destroy, or a later Create, find nothing to free again.
    layers = nullptr;
    selection = nullptr;
    alpha = nullptr;
    dib = nullptr;
    info.bits = nullptr;
    info.layerCount = 0;
}

bool CLfImage::Copy(const CLfImage& src, bool copyPixels, bool copySelection, bool copyAlpha)
{
    if (&src == this) {
        // Create would free the very buffers we copy from: copy via a temporary.
        CLfImage tmp(src.info.type);
        // The copy lands in tmp and is moved in only on success, so a failed self-copy leaves this
        // image as it was.
        if (!tmp.Copy(src, copyPixels, copySelection, copyAlpha))
            return false;
        Transfer(tmp);
        return true;
    }
    // An owning image frees its buffers here; a ghost only forgets the ones it borrowed.
    Destroy();
    DropGhost();
    // The copy owns its buffers whatever the source is; layers are not copied.
    info = src.info;
    info.ghostOf = nullptr;
    info.bits = nullptr;
    info.layerCount = 0;
    // Create does not set these header fields, so copying them first keeps the source's
    // resolution.
    header.biXPelsPerMeter = src.header.biXPelsPerMeter;
    header.biYPelsPerMeter = src.header.biYPelsPerMeter;
    // A source without pixels leaves this image empty but holding the source's settings, and
    // reports false.
    if (!src.dib)
        return false;
    if (!Create(src.header.biWidth, src.header.biHeight, src.header.biBitCount, src.info.type))
        return false;
    header.biClrImportant = src.header.biClrImportant;

    // When the block sizes match, header, palette and pixels are copied in one go; otherwise only
    // as many palette entries as both images have.
    if (copyPixels && src.GetSize() == GetSize()) {
        std::memcpy(dib, src.dib, GetSize());
    } else if (src.GetPalette() && GetPalette()) {
        std::memcpy(GetPalette(), src.GetPalette(), 4 * std::min(src.GetNumColors(), GetNumColors()));
    }
    // The header is written over the copied block so dib holds this image's own header,
    // biClrImportant included.
    lfdib::WriteInfoHeader(header, dib);

    // Selection and alpha planes are width × height bytes with no row padding.
    const size_t plane = size_t(GetWidth()) * size_t(GetHeight());
    if (copySelection && src.selection) {
        selection = static_cast<uint8_t*>(std::malloc(plane));
        // A failed malloc leaves the copy without a selection, not the whole copy failed; alpha
        // below is handled the same way.
        if (selection) {
            std::memcpy(selection, src.selection, plane);
            info.selectionBox = src.info.selectionBox;
        }
    }
    if (copyAlpha && src.alpha) {
        alpha = static_cast<uint8_t*>(std::malloc(plane));
        if (alpha)
            std::memcpy(alpha, src.alpha, plane);
    }
    return true;
}

void CLfImage::Transfer(CLfImage& src)
{
    if (&src == this)
        return;
    // This image's buffers are freed first; the source's pointers then belong to this image alone,
    // and a ghost stays a ghost of the same image.
    Destroy();
    header = src.header;
    info = src.info;
    dib = src.dib;
    selection = src.selection;
    alpha = src.alpha;
    layers = src.layers;
    m_ghostOwnsAlpha = src.m_ghostOwnsAlpha;
    // The source starts over as a fresh empty image (not a zeroed block, which would
    // read as "palette index 0 is transparent" and quality 0 if it were reused).
    src.Init(0);
}

void CLfImage::Ghost(const CLfImage* src)
{
    if (!src || src == this)
        return;
    // Everything is aliased, not copied; ghostOf marks that nothing is owned, so src must outlive
    // this image.
    Destroy();
    header = src->header;
    info = src->info;
    dib = src->dib;
    selection = src->selection;
    alpha = src->alpha;
    layers = src->layers;
    m_ghostOwnsAlpha = false;
    info.ghostOf = const_cast<CLfImage*>(src);
}

void CLfImage::CopyInfo(const CLfImage& src)
{
    // Only an image without pixels takes the settings; one with a DIB keeps its own info.
    if (dib || &src == this)
        return;
    info = src.info;
    // Only the settings travel: pointers into the source's buffers would dangle.
    info.bits = nullptr;
    info.ghostOf = nullptr;
    info.layerCount = 0;
}

// ---- Accessors ------------------------------------------------------------------------

void CLfImage::SetLastError(const char* text)
{
    if (!text)
        text = "";
    // The "%s" format copies text verbatim, truncated to the buffer and NUL-terminated; null text
    // clears the message.
    std::snprintf(info.lastError, sizeof info.lastError, "%s", text);
}

void CLfImage::SetLastErrorF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(info.lastError, sizeof info.lastError, format, args);
    va_end(args);
}

uint8_t* CLfImage::GetBits(uint32_t row) const
{
    // A row at or past the height, or an image without pixels, gives null.
    if (!dib || !info.bits || int64_t(row) >= header.biHeight)
        return nullptr;
    return info.bits + size_t(row) * info.rowBytes;
}

uint32_t CLfImage::GetSize() const
{
    if (!dib)
        return 0;
    // Bytes of the whole DIB block: header, 4 per palette entry and padded pixels; 0 without
    // pixels.
    return header.biSize + 4 * header.biClrUsed + header.biSizeImage;
}

bool CLfImage::IsInside(int64_t x, int64_t y) const
{
    return x >= 0 && y >= 0 && x < header.biWidth && y < header.biHeight;
}

void CLfImage::Clear(uint8_t value)
{
    // Every pixel byte, row padding included, is set; the palette is left alone.
    if (dib && info.bits)
        std::memset(info.bits, value, header.biSizeImage);
}

void CLfImage::SetXDPI(int32_t dpi)
{
    info.xDpi = dpi;
    header.biXPelsPerMeter = DpiToPelsPerMeter(dpi);
}

void CLfImage::SetYDPI(int32_t dpi)
{
    info.yDpi = dpi;
    header.biYPelsPerMeter = DpiToPelsPerMeter(dpi);
}

RGBQUAD CLfImage::GetTransColor() const
{
    // A palette image with a transparent index returns that entry's colour; otherwise the stored
    // transColor.
    if (header.biBitCount < 24 && info.transIndex >= 0)
        return GetPaletteColor(uint32_t(info.transIndex));
    return info.transColor;
}

uint8_t CLfImage::GetColorType() const
{
    // 4 when an alpha plane exists, else 1 for depths up to 8 bits and 2 above.
    if (alpha)
        return 4;
    return header.biBitCount <= 8 ? 1 : 2;
}

void CLfImage::SetFlags(uint32_t flags, bool low16)
{
    // With low16 only the lower 16 bits stay: 0x12345678 becomes 0x5678.
    info.flags = low16 ? (flags & 0xFFFF) : flags;
}

const char* CLfImage::GetVersion()
{
    return "CLfImage 5.80";
}

bool CLfImage::CreateFromArray(const uint8_t* pixels, int32_t width, int32_t height, uint32_t bpp,
                               uint32_t srcRowBytes, bool flip)
{
    // Only 1-bit input is accepted, and the size is checked before the table of height row
    // pointers is allocated.
    if (!pixels || bpp != 1 || !CheckSize(width, height, 1, 4))
        return false;
    try {
        std::vector<uint8_t*> rowPointers(static_cast<size_t>(height));
        for (size_t i = 0; i < rowPointers.size(); ++i)
            rowPointers[i] = const_cast<uint8_t*>(pixels) + i * srcRowBytes;
        return CreateFromMatrix(rowPointers.data(), width, height, bpp, srcRowBytes, flip);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CLfImage::CreateFromMatrix(uint8_t* const* rows, int32_t width, int32_t height, uint32_t bpp,
                                uint32_t srcRowBytes, bool flip)
{
    if (!rows || bpp != 1)
        return false;
    if (!Create(width, height, 1, lfimg::kTypeUnknown))
        return false;
    SetGrayPalette();
    // Each row copies the smaller of the two row sizes, so a wider source stride is cut and a
    // narrower one leaves the zeroed rest.
    const size_t n = std::min(srcRowBytes, info.rowBytes);
    for (int32_t i = 0; i < height; ++i) {
        // A null row is skipped and stays zero.
        if (!rows[i])
            continue;
        // With flip the first source row lands in the last row: for height 4, i = 0 goes to row 3.
        const uint32_t row = flip ? uint32_t(height - 1 - i) : uint32_t(i);
        std::memcpy(GetBits(row), rows[i], n);
    }
    return true;
}
