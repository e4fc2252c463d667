/*
 * Reads and writes TGA images for CLfImageTGA; both directions run inside lfcodec guards, so any
 * Fail call ends the work with a false result. Decode parses and checks the header, makes sure the
 * stream can hold the least pixel data, creates the image and alpha plane, applies the colour map,
 * then reads each row through ReadPlainRow or ReadPackedRow. One Packet is shared across all rows,
 * so a run-length packet may cross a row boundary. After the pixels, Decode records the file's
 * bits per channel and its side data, found through the TGA 2.0 footer and the image ID. Encode
 * writes an uncompressed file: 8-bit images with a 256-entry colour map, and deeper images as 24
 * or 32-bit true colour, bottom row first.
 */
#include "image/codecs/CLfImageTGA.h"

#include "image/codecs/CLfImageTGA_priv.h"
#include "image/CLfStream.h"
#include "image/LfSideData.h"
#include "image/codecs/LfCodecGuard.h"

#include <algorithm>
#include <cstring>
#include <vector>

using lfcodec::Fail;

namespace {

// The one message for every short read or skip while decoding.
constexpr char kCorrupted[] = "corrupted TGA";

bool IsKnownDepth(int depth)
{
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// A 5-bit channel of a 15 or 16-bit value, shifted up to 8 bits as the pixels are.
uint8_t Widen5(unsigned value)
{
    // Shifts without filling the low bits, so 0x1F becomes 248 rather than 255, matching how the
    // pixel rows are widened.
    return uint8_t((value & 0x1F) << 3);
}

// Whether a text field of the extension area says something: up to its NUL, any byte
// but blanks.
bool Says(const uint8_t* area, lftga::ExtensionField field)
{
    // Stops at the field's length or its first NUL, so an empty field or one of blanks only says
    // nothing.
    for (int i = 0; i < field.length && area[field.offset + i] != 0; ++i)
        if (area[field.offset + i] != ' ')
            return true;
    return false;
}

// The items of a TGA 2.0 extension area: author, comments, job and program as text
// fields, the postage stamp as an embedded picture. A footer or area that does not lie
// within the file counts nothing. The stream is left where it was.
lfimg::SideDataCount ExtensionItems(CLfStream* stream, int64_t start)
{
    lfimg::SideDataCount items;
    // Saved so the caller's position is restored at the end, whatever was found.
    const int64_t here = stream->Tell();
    // Sizes are measured from the decode's start, since the footer and area offsets count from the
    // file's first byte.
    const int64_t length = stream->Size() - start;
    const int64_t footer = length - lftga::kFooterSize;
    uint8_t tail[lftga::kFooterSize];
    if (footer >= lftga::kHeaderSize && stream->Seek(start + footer, CLfStream::kSeekSet) &&
        stream->Read(tail, 1, sizeof tail) == sizeof tail &&
        std::memcmp(tail + 8, lftga::kFooterSignature, sizeof lftga::kFooterSignature) == 0) {
        // The footer's first four bytes give the extension area's offset.
        const int64_t area = lfdib::GetLE32(tail);
        uint8_t ext[lftga::kExtensionSize];
        // The area must start after the header and end before the footer, and its own leading size
        // field must cover at least kExtensionSize bytes.
        if (area >= lftga::kHeaderSize && area + lftga::kExtensionSize <= footer &&
            stream->Seek(start + area, CLfStream::kSeekSet) && stream->Read(ext, 1, sizeof ext) == sizeof ext &&
            lfdib::GetLE16(ext) >= lftga::kExtensionSize) {
            for (const lftga::ExtensionField field :
                 {lftga::kAuthorName, lftga::kAuthorComments, lftga::kJobName, lftga::kSoftwareId})
                if (Says(ext, field))
                    items.Add(lfimg::kSideText);
            // A postage stamp counts only if its offset lies between the header and the footer.
            const int64_t stamp = lfdib::GetLE32(ext + lftga::kPostageStampOffset);
            if (stamp >= lftga::kHeaderSize && stamp < footer)
                items.Add(lfimg::kSideImages);
        }
    }
    stream->Seek(here, CLfStream::kSeekSet);
    return items;
}

}  // namespace

void CLfImageTGA::ReadPlainRow(uint8_t* dest, CLfStream* stream, int count, int pixelBytes)
{
    lfcodec::ReadExact(stream, dest, size_t(count) * size_t(pixelBytes), kCorrupted);
}

void CLfImageTGA::ReadPackedRow(uint8_t* dest, CLfStream* stream, int count, int pixelBytes, Packet& packet)
{
    // A packet's head byte holds the count minus one in its low 7 bits and marks a run with its
    // high bit. For example, 0x83 repeats the one pixel that follows 4 times, while 0x03 is
    // followed by 4 literal pixels.
    int x = 0;
    while (x < count) {
        if (packet.left == 0) {
            uint8_t head = 0;
            lfcodec::ReadExact(stream, &head, 1, kCorrupted);
            packet.left = (head & 0x7F) + 1;
            packet.run = (head & 0x80) != 0;
            if (packet.run)
                lfcodec::ReadExact(stream, packet.value, size_t(pixelBytes), kCorrupted);
        }
        // A packet may run on into the next row; only this row's part is taken here.
        const int n = std::min(packet.left, count - x);
        uint8_t* out = dest + size_t(x) * size_t(pixelBytes);
        if (packet.run) {
            for (int i = 0; i < n; ++i)
                std::memcpy(out + size_t(i) * size_t(pixelBytes), packet.value, size_t(pixelBytes));
        } else {
            ReadPlainRow(out, stream, n, pixelBytes);
        }
        x += n;
        packet.left -= n;
    }
}

bool CLfImageTGA::Decode(CLfStream* stream)
{
    return lfcodec::GuardDecode(*this, stream, [&] {
        // Kept so ExtensionItems can resolve offsets relative to the start of the file.
        const int64_t start = stream->Tell();
        uint8_t raw[lftga::kHeaderSize];
        if (stream->Read(raw, 1, sizeof raw) != sizeof raw)
            Fail("Not a TGA");
        const lftga::Header h = lftga::ParseHeader(raw);
        bool packed = false;
        // Types 9 to 11 are the run-length forms of types 1 to 3.
        switch (h.imageType) {
        case 1: case 2: case 3: break;
        case 9: case 10: case 11: packed = true; break;
        default: Fail("Unknown TGA image type");
        }
        // Masking maps 9, 10 and 11 onto 1, 2 and 3, so a kind names the pixel layout whether or
        // not the data is packed.
        const int kind = h.imageType & 3;  // 1 colour-mapped, 2 true colour, 3 grey
        const int depth = h.pixelDepth;
        if (h.width == 0 || h.height == 0 || depth == 0 || h.cmapLength > 256 || !IsKnownDepth(depth))
            Fail("bad TGA header");
        // True colour needs 15 bits or more. Colour-mapped and grey files of more
        // than 8 bits hold colours like true colour, except 16-bit grey, which is
        // grey and alpha.
        if (kind == 2 && depth == 8)
            Fail("bad TGA header");
        // Only 8-bit colour-mapped data uses the palette. A colour-mapped file of greater depth is
        // read as true colour, and its map is read and dropped.
        const bool mapped = kind == 1 && depth == 8;
        const bool greyAlpha = kind == 3 && depth == 16;
        if (mapped && h.cmapType == 0)
            Fail("TGA colour-mapped image without a colour map");
        // Rounds the entry size up to whole bytes: 15 or 16 bits take 2, 24 take 3 and 32 take 4.
        const int entryBytes = (h.cmapEntrySize + 7) / 8;
        if (h.cmapType != 0 && mapped) {
            if (h.cmapEntrySize != 15 && h.cmapEntrySize != 16 && h.cmapEntrySize != 24 && h.cmapEntrySize != 32)
                Fail("TGA colour map entries of %d bits are not supported", h.cmapEntrySize);
            // Example: index 200 with 100 entries reaches 300, which fails. This keeps
            // uint8_t(cmapIndex + i) from wrapping below.
            if (h.cmapIndex + h.cmapLength > 256)
                Fail("TGA colour map of %d entries from entry %d passes entry 255", h.cmapLength, h.cmapIndex);
        }
        const size_t mapBytes = h.cmapType != 0 ? size_t(h.cmapLength) * size_t(entryBytes) : 0;
        const int pixelBytes = (depth + 7) / 8;
        const uint64_t pixels = uint64_t(h.width) * h.height;
        // Plain data holds every pixel; a run-length packet at most 128 of them.
        const uint64_t leastData = packed ? (pixels + 127) / 128 * uint64_t(1 + pixelBytes) : pixels * pixelBytes;
        lfcodec::Skip(stream, h.idLength, kCorrupted);
        lfcodec::NeedBytes(stream, mapBytes + leastData, kCorrupted);

        // Grey with alpha becomes an 8-bit image, with its second byte kept in the alpha plane.
        if (Create(h.width, h.height, greyAlpha ? 8u : uint32_t(depth), lfimg::kTypeTGA) == nullptr)
            Fail("%s", info.lastError[0] ? info.lastError : "TGA Create failed");
        if (depth == 32 || greyAlpha) {
            AlphaCreate();
            if (alpha == nullptr)
                Fail("TGA Create failed");
        }
        if (info.escape)
            Fail("Cancelled");

        if (mapBytes != 0) {
            std::vector<uint8_t> map(mapBytes);
            lfcodec::ReadExact(stream, map.data(), mapBytes, kCorrupted);
            if (mapped) {
                for (int i = 0; i < h.cmapLength; ++i) {
                    const uint8_t* e = map.data() + size_t(i) * size_t(entryBytes);
                    // A 16-bit entry is little-endian, with red in bits 10 to 14, green in bits 5
                    // to 9 and blue in bits 0 to 4; the top bit is ignored.
                    if (entryBytes == 2) {  // 15 or 16 bits: 5 bits a channel, widened
                        const unsigned w = e[0] | (e[1] << 8);
                        SetPaletteColor(uint8_t(h.cmapIndex + i), Widen5(w >> 10), Widen5(w >> 5), Widen5(w), 0);
                    } else {
                        // Entries of 24 or 32 bits are stored blue, green, red; any fourth byte is
                        // ignored.
                        SetPaletteColor(uint8_t(h.cmapIndex + i), e[2], e[1], e[0], 0);
                    }
                }
            }
        }
        if (kind == 3)
            SetGrayPalette();

        // Without these bits the file starts at the bottom row and leftmost pixel.
        const bool topDown = (h.descriptor & lftga::kTopToBottom) != 0;
        const bool rightToLeft = (h.descriptor & lftga::kRightToLeft) != 0;
        const int width = h.width;
        const int height = h.height;
        std::vector<uint8_t> fileRow(size_t(width) * size_t(pixelBytes));
        Packet packet;
        for (int y = 0; y < height; ++y) {
            if (info.escape)
                Fail("Cancelled");
            // Example: row 50 of 200 reports 25; the value reaches 100 only after every row is
            // read.
            info.progress = int32_t(int64_t(y) * 100 / height);
            if (packed)
                ReadPackedRow(fileRow.data(), stream, width, pixelBytes, packet);
            else
                ReadPlainRow(fileRow.data(), stream, width, pixelBytes);
            // Bitmap row 0 is the bottom row, so a bottom-first file fills rows in the order it is
            // read.
            const int row = topDown ? height - 1 - y : y;
            uint8_t* out = GetBits(uint32_t(row));
            for (int x = 0; x < width; ++x) {
                const uint8_t* src = fileRow.data() + size_t(x) * size_t(pixelBytes);
                const int col = rightToLeft ? width - 1 - x : x;
                if (greyAlpha) {
                    out[col] = src[0];
                    AlphaSet(col, row, src[1]);
                    continue;
                }
                switch (depth) {
                case 8:
                    out[col] = src[0];
                    break;
                case 15:
                case 16: {
                    // The value is little-endian, and blue in its low bits is written first,
                    // giving blue, green, red. Example: 0x7C00 gives blue 0, green 0 and red 248.
                    const unsigned w = src[0] | (src[1] << 8);
                    out[3 * col] = uint8_t((w & 0x1F) << 3);
                    out[3 * col + 1] = uint8_t(((w >> 5) & 0x1F) << 3);
                    out[3 * col + 2] = uint8_t(((w >> 10) & 0x1F) << 3);
                    break;
                }
                default:
                    // 24 and 32-bit pixels are already blue, green, red; a 32-bit pixel's fourth
                    // byte is its alpha.
                    std::memcpy(out + 3 * col, src, 3);
                    if (depth == 32)
                        AlphaSet(col, row, src[3]);
                    break;
                }
            }
        }
        // 15- and 16-bit colours hold 5 bits a channel; the image ID field and a TGA 2.0
        // file's extension area are the file's own texts, which no save writes again.
        const bool fiveBit = (kind == 2 && depth <= 16) || (mapped && h.cmapEntrySize <= 16);
        info.fileBitsPerChannel = fiveBit ? 5 : 8;
        // Called after the pixels because it seeks to the footer and then restores the stream
        // position.
        info.fileSideData = ExtensionItems(stream, start);
        if (h.idLength > 0)
            info.fileSideData.Add(lfimg::kSideText);
        info.progress = 100;
        return true;
    });
}

bool CLfImageTGA::Encode(CLfStream* stream)
{
    return lfcodec::GuardEncode(*this, stream, [&] { return WriteFile(stream); });
}

bool CLfImageTGA::WriteFile(CLfStream* stream)
{
    // Depths below 8 fail here with a false result instead of through Fail.
    if (GetBpp() < 8) {
        SetLastError("Bit depth must be 8 or 24");
        return false;
    }
    const int width = GetWidth();
    const int height = GetHeight();
    // The header's width and height fields are 16 bits wide.
    if (width > 0xFFFF || height > 0xFFFF)
        Fail("TGA cannot hold an image of %d x %d pixels", width, height);
    const bool eightBit = GetBpp() == 8;
    // Alpha is written only for true colour; an 8-bit image loses its alpha.
    const bool withAlpha = !eightBit && alpha != nullptr;
    lftga::Header h;
    h.cmapType = GetNumColors() != 0 ? 1 : 0;
    h.imageType = eightBit ? 1 : 2;
    // The map always holds all 256 entries of 24 bits, stored blue, green, red.
    h.cmapLength = eightBit ? 256 : 0;
    h.cmapEntrySize = eightBit ? 24 : 0;
    h.width = uint16_t(width);
    h.height = uint16_t(height);
    h.pixelDepth = withAlpha ? 32 : uint8_t(GetBpp());
    // Bottom row first; a 32-bit file names its 8 alpha bits so readers keep them.
    h.descriptor = withAlpha ? 8 : 0;

    lfcodec::Writer out(stream);
    uint8_t raw[lftga::kHeaderSize];
    lftga::WriteHeader(h, raw);
    out.Bytes(raw, sizeof raw);
    if (eightBit) {
        uint8_t map[256 * 3];
        for (uint32_t i = 0; i < 256; ++i) {
            const RGBQUAD c = GetPaletteColor(i);
            map[3 * i] = c.rgbBlue;
            map[3 * i + 1] = c.rgbGreen;
            map[3 * i + 2] = c.rgbRed;
        }
        out.Bytes(map, sizeof map);
    }
    std::vector<uint8_t> line(size_t(width) * 4);
    // Stops writing once the writer reports an error; Finish then turns that error into a failure.
    for (int row = 0; row < height && out.Ok(); ++row) {
        const uint8_t* px = GetBits(uint32_t(row));
        if (withAlpha) {
            for (int x = 0; x < width; ++x) {
                std::memcpy(&line[size_t(x) * 4], px + 3 * x, 3);
                // Scales alpha by alphaMax out of 255 with integer division. Example: alpha 255
                // with alphaMax 128 writes 128.
                line[size_t(x) * 4 + 3] = uint8_t(AlphaGet(x, row) * info.alphaMax / 255);
            }
            out.Bytes(line.data(), size_t(width) * 4);
        } else {
            // Pixel rows are written as stored, with 1 byte per pixel for 8-bit images and 3 for
            // 24-bit ones.
            out.Bytes(px, size_t(width) * (GetBpp() / 8));
        }
    }
    if (!out.Finish())
        Fail("TGA write failed");
    return true;
}
