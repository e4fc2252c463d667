#pragma once
// Camera EXIF blocks for the tests of pictures written from JPEGs, and a reader of the
// few fields those tests check that walks the written file on its own (marker segments,
// then the TIFF directories), independent of the library's EXIF reader.

#include "image/CLfImage.h"
#include "image/codecs/CLfExifBlock.h"
#include "image/codecs/LfPngMetadata.h"
#include "tests/image/ExifBuilder.h"
#include "tests/image/JpegSegments.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lftest {

// A camera's block: IFD0 with make, model and orientation, the EXIF directory with the
// date and the pixel size, a GPS directory, and IFD1 linking a small JPEG thumbnail.
struct CameraExif {
    std::vector<uint8_t> app1;  // the whole segment: marker, length, body
    uint32_t thumbnailAt = 0;   // offset of the thumbnail's bytes in the TIFF data
    uint32_t thumbnailSize = 0;
};

inline constexpr uint8_t kThumbnailByte = 0xA7;

inline CameraExif MakeCameraExif(bool motorola, uint16_t orientation, uint32_t width, uint32_t height)
{
    ExifBuilder b(motorola);
    const uint32_t ifd0 = b.AddDirectory({b.Ascii(0x010F, "Lanterncam"), b.Ascii(0x0110, "LC-1"),
                                          b.Short(0x0112, orientation), b.Long(0x8769, 0), b.Long(0x8825, 0)});
    const uint32_t exif = b.AddDirectory({b.Ascii(0x9003, "2023:06:01 12:34:56"), b.Long(0xA002, width),
                                          b.Short(0xA003, uint16_t(height))});
    const uint32_t gps = b.AddDirectory({b.Ascii(0x0001, "N"), b.Rational(0x0002, 52, 1)});
    const uint32_t ifd1 = b.AddDirectory({b.Short(0x0103, 6), b.Long(0x0201, 0), b.Long(0x0202, 0)});
    std::vector<uint8_t> thumbnail(200, kThumbnailByte);
    thumbnail[0] = 0xFF;
    thumbnail[1] = 0xD8;
    const uint32_t at = b.AddBytes(thumbnail);
    b.Patch32(ExifBuilder::ValueOffset(ifd0, 3), exif);
    b.Patch32(ExifBuilder::ValueOffset(ifd0, 4), gps);
    b.Patch32(ExifBuilder::NextLinkOffset(ifd0, 5), ifd1);
    b.Patch32(ExifBuilder::ValueOffset(ifd1, 1), at);
    b.Patch32(ExifBuilder::ValueOffset(ifd1, 2), uint32_t(thumbnail.size()));
    return {b.App1(), at, uint32_t(thumbnail.size())};
}

// A sideways camera block (Orientation 6) as MakeCameraExif's, damaged where the edit
// goes: its link to the thumbnail's directory points into IFD0, so that what a reader
// takes for the thumbnail's directory lies over IFD0's Orientation value.
inline CameraExif MakeSidewaysExifLinkedIntoIfd0(bool motorola, uint32_t width, uint32_t height)
{
    CameraExif camera = MakeCameraExif(motorola, 6, width, height);
    constexpr uint32_t kIfd0 = 8, kEntries = 5, kOrientationEntry = kIfd0 + 2 + 12 * 2;
    const size_t link = 4 + 6 + ExifBuilder::NextLinkOffset(kIfd0, kEntries);
    const uint32_t into = kOrientationEntry + 6;  // a directory whose link is the Orientation's value
    for (int i = 0; i < 4; ++i)
        camera.app1[link + size_t(i)] = uint8_t(into >> (motorola ? 24 - 8 * i : 8 * i));
    return camera;
}

// A camera block damaged in one part: IFD0 with Make, the given Orientation (its value
// in IFD0's second entry), a link to an EXIF directory past the end, and a whole GPS
// directory.
inline ExifBuilder MakeDamagedCameraExif(bool motorola, uint16_t orientation)
{
    ExifBuilder b(motorola);
    const uint32_t ifd0 = b.AddDirectory(
        {b.Ascii(0x010F, "Lanterncam"), b.Short(0x0112, orientation), b.Long(0x8769, 0x7FFFFFF0u), b.Long(0x8825, 0)});
    const uint32_t gps = b.AddDirectory({b.Ascii(0x0001, "N"), b.Rational(0x0002, 52, 1)});
    b.Patch32(ExifBuilder::ValueOffset(ifd0, 3), gps);
    return b;
}

// The body of the first EXIF APP1 segment before the scan ("Exif\0\0" and the TIFF
// data); empty when the file has none.
inline std::vector<uint8_t> ExifBodyOf(const std::vector<uint8_t>& jpeg)
{
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        const uint8_t* body = jpeg.data() + at + 4;
        if (marker == 0xE1 && length >= 8 && std::memcmp(body, "Exif\0\0", 6) == 0)
            return std::vector<uint8_t>(body, body + length - 2);
        at += 2 + length;
    }
    return {};
}

// Reads SHORT and LONG fields of a block's first directory and of its EXIF directory.
class ExifFields {
public:
    explicit ExifFields(std::vector<uint8_t> body) : m_body(std::move(body))
    {
        if (m_body.size() < 14)
            return;
        m_motorola = m_body[6] == 'M';
        m_ifd0 = Get32(4);
        if (const auto exif = FindIn(m_ifd0, 0x8769))
            m_exif = *exif;
    }

    bool Present() const { return m_body.size() >= 14; }
    // The value of tag in the first directory or the EXIF directory.
    std::optional<uint32_t> Number(uint16_t tag) const
    {
        if (auto v = FindIn(m_ifd0, tag))
            return v;
        return m_exif ? FindIn(m_exif, tag) : std::nullopt;
    }
    std::string Text(uint16_t tag) const
    {
        const std::optional<uint32_t> entry = EntryOf(m_ifd0, tag) ? EntryOf(m_ifd0, tag) : EntryOf(m_exif, tag);
        if (!entry)
            return {};
        const uint32_t count = Get32(*entry + 4);
        const uint32_t at = count > 4 ? Get32(*entry + 8) : *entry + 8;
        if (6 + size_t(at) + count > m_body.size())
            return {};
        return std::string(reinterpret_cast<const char*>(&m_body[6 + at]), count > 0 ? count - 1 : 0);
    }
    // The numerator and denominator of a fraction in the first directory.
    std::optional<std::pair<uint32_t, uint32_t>> Fraction(uint16_t tag) const
    {
        const std::optional<uint32_t> entry = EntryOf(m_ifd0, tag);
        if (!entry || Get16(*entry + 2) != 5)
            return std::nullopt;
        const uint32_t at = Get32(*entry + 8);
        return std::pair{Get32(at), Get32(at + 4)};
    }
    // The link from the first directory to the thumbnail's.
    uint32_t NextDirectory() const { return Get32(m_ifd0 + 2 + 12 * Get16(m_ifd0)); }
    // The byte of the TIFF data at offset.
    uint8_t ByteAt(uint32_t offset) const { return m_body.at(6 + size_t(offset)); }

private:
    uint32_t Get16(uint32_t at) const
    {
        const uint8_t* p = &m_body.at(6 + size_t(at) + 1) - 1;
        return m_motorola ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
    }
    uint32_t Get32(uint32_t at) const
    {
        const uint8_t* p = &m_body.at(6 + size_t(at) + 3) - 3;
        return m_motorola ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                          : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    std::optional<uint32_t> EntryOf(uint32_t directory, uint16_t tag) const
    {
        if (directory == 0)
            return std::nullopt;
        const uint32_t n = Get16(directory);
        for (uint32_t i = 0; i < n; ++i)
            if (Get16(directory + 2 + 12 * i) == tag)
                return directory + 2 + 12 * i;
        return std::nullopt;
    }
    std::optional<uint32_t> FindIn(uint32_t directory, uint16_t tag) const
    {
        const std::optional<uint32_t> entry = EntryOf(directory, tag);
        if (!entry)
            return std::nullopt;
        // Values that do not fit the entry lie at the offset it gives.
        const bool isShort = Get16(*entry + 2) == 3;
        const uint32_t count = Get32(*entry + 4);
        const uint32_t at = count * (isShort ? 2 : 4) > 4 ? Get32(*entry + 8) : *entry + 8;
        return isShort ? Get16(at) : Get32(at);
    }

    std::vector<uint8_t> m_body;
    bool m_motorola = false;
    uint32_t m_ifd0 = 0;
    uint32_t m_exif = 0;
};

// A JPEG file's bytes with segment inserted right after its JFIF header (the
// library's encoder writes SOI and a 16-byte JFIF segment first).
inline std::vector<uint8_t> WithSegmentAfterJfif(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& segment)
{
    jpeg.insert(jpeg.begin() + 20, segment.begin(), segment.end());
    return jpeg;
}

// Writes a width x height colour JPEG carrying MakeCameraExif's block to path; with
// sideData, also an XMP packet, IPTC keywords (with a thumbnail), TestProfile() and a
// comment.
inline bool WriteCameraJpeg(const std::string& path, int width, int height, uint16_t orientation = 6,
                            bool sideData = false)
{
    CLfImage picture(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, RGBQUAD{uint8_t(x * 255 / width), uint8_t(y * 255 / height), 128, 0});
    uint8_t* buffer = nullptr;
    int64_t size = 0;
    if (!picture.Encode(buffer, size, 3))
        return false;
    const std::vector<uint8_t> plain(buffer, buffer + size);
    std::free(buffer);
    std::vector<uint8_t> jpeg = plain;
    if (sideData)
        for (const std::vector<uint8_t>& segment : {IccSegments(TestProfile()), IptcSegment(true), XmpSegment(orientation),
                                                    SegmentOf(0xFE, {'b', 'y', ' ', 'A', 'd', 'a'})})
            jpeg = WithSegmentAfterJfif(jpeg, segment);
    jpeg = WithSegmentAfterJfif(jpeg, MakeCameraExif(false, orientation, uint32_t(width), uint32_t(height)).app1);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    return bool(out);
}

// Writes a width x height PNG of the pixels WriteCameraJpeg writes, stored as they are,
// with MakeCameraExif's block in an eXIf chunk saying the given orientation, and texts
// as given.
inline bool WriteCameraPng(const std::string& path, int width, int height, uint16_t orientation,
                           std::shared_ptr<const LfPngMetadata> texts = nullptr)
{
    CLfImage picture(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, RGBQUAD{uint8_t(x * 255 / width), uint8_t(y * 255 / height), 128, 0});
    const std::vector<uint8_t> app1 = MakeCameraExif(false, orientation, uint32_t(width), uint32_t(height)).app1;
    picture.info.exif =
        std::make_shared<const CLfExifBlock>(std::vector<uint8_t>(app1.begin() + 4, app1.end()), CLfExifBlock::kNoPrint);
    picture.info.pngMetadata = std::move(texts);
    return picture.Save(path.c_str(), 4);
}

// The EXIF fields of the JPEG file at path.
inline ExifFields ExifFieldsOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ExifFields(ExifBodyOf(bytes));
}

}  // namespace lftest
