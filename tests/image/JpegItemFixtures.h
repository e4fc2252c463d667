#pragma once
// JPEG files whose side data a writer keeps only in part, or only while the pixels are as
// read: an XMP packet with its extension, a multi-picture index with an image after the
// first, a damaged camera block, an Orientation that is no number, a colour-management
// APP13 segment, a Photoshop resource block cut short. And an item counter that walks a
// written file on its own, independent of the library, for the judgement of a save.

#include "image/CLfImage.h"
#include "image/LfSideData.h"
#include "tests/image/ExifBuilder.h"
#include "tests/image/ExifFields.h"
#include "tests/image/JpegSegments.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace lftest {

using ItemBytes = std::vector<uint8_t>;

// A width x height colour gradient encoded by the library: SOI, a 16-byte JFIF segment,
// then the rest.
inline ItemBytes PlainJpeg(int width, int height, uint8_t blue = 128)
{
    CLfImage picture(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, RGBQUAD{blue, uint8_t(y * 255 / height), uint8_t(x * 255 / width), 0});
    uint8_t* buffer = nullptr;
    int64_t size = 0;
    if (!picture.Encode(buffer, size, 3))
        return {};
    ItemBytes jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

// The segments in order right after the JFIF header.
inline ItemBytes WithSegments(ItemBytes jpeg, const std::vector<ItemBytes>& segments)
{
    for (auto s = segments.rbegin(); s != segments.rend(); ++s)
        jpeg = WithSegmentAfterJfif(jpeg, *s);
    return jpeg;
}

inline constexpr char kXmpExtensionSignature[] = "http://ns.adobe.com/xmp/extension/";
inline constexpr char kTestExtensionKey[] = "0123456789ABCDEF0123456789ABCDEF";

// The APP1 segments of an XMP extension: data in pieces of at most piece bytes, each
// with the key, the full length and its offset.
inline ItemBytes XmpExtensionSegments(const std::string& data, size_t piece = 65400,
                                      const std::string& key = kTestExtensionKey)
{
    ItemBytes out;
    for (size_t from = 0; from < data.size(); from += piece) {
        const size_t to = std::min(data.size(), from + piece);
        std::string body(kXmpExtensionSignature, sizeof kXmpExtensionSignature);
        body += key;
        for (uint32_t v : {uint32_t(data.size()), uint32_t(from)})
            for (int i = 0; i < 4; ++i)
                body += char(v >> (24 - 8 * i));
        body.append(data, from, to - from);
        const ItemBytes segment = SegmentOf(0xE1, ItemBytes(body.begin(), body.end()));
        out.insert(out.end(), segment.begin(), segment.end());
    }
    return out;
}

// The main packet that names the extension, and a description of descriptionBytes
// characters in the extension.
inline ItemBytes ExtendedXmpJpeg(size_t descriptionBytes = 120000)
{
    const std::string packet = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                               "rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
                               "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" exif:PixelXDimension=\"64\" "
                               "exif:PixelYDimension=\"48\" xmpNote:HasExtendedXMP=\"" +
                               kTestExtensionKey + "\"/></rdf:RDF></x:xmpmeta>";
    const std::string extension = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                  "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                  "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:description>"
                                  "<rdf:Alt><rdf:li xml:lang=\"x-default\">" +
                                  std::string(descriptionBytes, 'x') +
                                  "</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";
    return WithSegments(PlainJpeg(64, 48), {SegmentOf(0xE1, ItemBytes(packet.begin(), packet.end())),
                                            XmpExtensionSegments(extension)});
}

// A multi-picture index segment (APP2 "MPF\0", TIFF data of one directory: version,
// image count, entry list) listing a first image and images of the given sizes at the
// given offsets (from the index's TIFF header); the first image's entry holds firstSize.
inline ItemBytes MpfSegment(bool motorola, uint32_t firstSize, const std::vector<std::pair<uint32_t, uint32_t>>& others)
{
    // Built as text: GCC 12 warns, wrongly, about vectors grown from a small start.
    std::string body("MPF\0", 4);
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            body += char(v >> (motorola ? 8 * (bytes - 1 - i) : 8 * i));
    };
    const uint32_t count = uint32_t(others.size() + 1);
    body += motorola ? "MM" : "II";
    put(42, 2);
    put(8, 4);  // the directory: version, image count, entry list, no next directory
    put(3, 2);
    put(0xB000, 2), put(7, 2), put(4, 4), body += "0100";
    put(0xB001, 2), put(4, 2), put(1, 4), put(count, 4);
    put(0xB002, 2), put(7, 2), put(16 * count, 4), put(8 + 2 + 3 * 12 + 4, 4);
    put(0, 4);
    // Entries: attribute, size, offset (LONGs), two dependent image numbers (SHORTs);
    // the first is the representative baseline image.
    put(0x20030000, 4), put(firstSize, 4), put(0, 4), put(0, 4);
    for (const auto& [size, offset] : others)
        put(0, 4), put(size, 4), put(offset, 4), put(0, 4);
    return SegmentOf(0xE2, ItemBytes(body.begin(), body.end()));
}

// jpeg with an index right after its JFIF header that lists the images, which are put
// right after its end.
inline ItemBytes WithEmbeddedImages(const ItemBytes& jpeg, const std::vector<ItemBytes>& images, bool motorola = false)
{
    std::vector<std::pair<uint32_t, uint32_t>> others(images.size());
    const ItemBytes placeholder = MpfSegment(motorola, 0, others);
    const uint32_t tiffAt = 20 + 4 + 4;  // SOI and JFIF, marker and length, "MPF\0"
    const uint32_t firstSize = uint32_t(jpeg.size() + placeholder.size());
    uint32_t next = firstSize;
    for (size_t i = 0; i < images.size(); ++i) {
        others[i] = {uint32_t(images[i].size()), next - tiffAt};
        next += uint32_t(images[i].size());
    }
    ItemBytes out = WithSegmentAfterJfif(jpeg, MpfSegment(motorola, firstSize, others));
    for (const ItemBytes& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

// A colour-management APP13 segment: "Adobe_CM" and a 16-bit type.
inline ItemBytes ColourNoteSegment()
{
    return SegmentOf(0xED, ItemBytes{'A', 'd', 'o', 'b', 'e', '_', 'C', 'M', 0, 1});
}

// An IPTC APP13 segment cut three bytes short: its last resource block runs past it.
inline ItemBytes CutPhotoshopSegment()
{
    ItemBytes broken = IptcSegment();
    broken.resize(broken.size() - 3);
    broken[2] = uint8_t((broken.size() - 2) >> 8);
    broken[3] = uint8_t(broken.size() - 2);
    return broken;
}

// Application segments of no kind of their own. A web export's APP12 "Ducky": quality
// 80, then a copyright as a 32-bit length and UTF-16 text.
inline ItemBytes DuckySegment()
{
    const std::string body("Ducky\0\1\0\4\0\0\0\x50\0\3\0\x0C\0\0\0\4\0A\0d\0a\0!\0\0", 31);
    return SegmentOf(0xEC, ItemBytes(body.begin(), body.end()));
}

// A camera's APP3 "Meta" block: a little-endian TIFF header and one empty directory.
inline ItemBytes MetaSegment()
{
    return SegmentOf(0xE3, ItemBytes{'M', 'e', 't', 'a', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// One APP11 piece of a box of content credentials: "JP", the box instance, the piece's
// sequence number, then the box ("jumb") it continues.
inline ItemBytes CredentialsSegment(uint8_t sequence)
{
    const std::string body = std::string("JP\0\1\0\0\0", 7) + char(sequence) + std::string("\0\0\0\x18jumb", 8) +
                             std::string("\0\0\0\x10jumdc2pa", 12);
    return SegmentOf(0xEB, ItemBytes(body.begin(), body.end()));
}

// A program's private APP5 that opens with no identifier, and a FlashPix APP2 "FPXR".
inline ItemBytes PrivateSegment()
{
    return SegmentOf(0xE5, ItemBytes{0x01, 0x02, 0xFE, 'p', 'r', 'v'});
}
inline ItemBytes FlashPixSegment()
{
    return SegmentOf(0xE2, ItemBytes{'F', 'P', 'X', 'R', 0, 0, 1, 2, 3, 4});
}

// A camera block whose Orientation 6 is stored in another format than a number.
inline ItemBytes OddOrientationExif(bool text)
{
    ExifBuilder b(false);
    b.AddDirectory({b.Ascii(0x010F, "Lanterncam"), b.Ascii(0x0110, "LC-1"),
                    text ? b.Ascii(0x0112, "6") : b.Rational(0x0112, 6, 1), b.Ascii(0x013B, "Ada Lantern")});
    return b.App1();
}

// ---- Reading a written file back, independent of the library --------------------------

// The bodies of every segment of the head, by marker, in order.
inline std::vector<std::pair<uint8_t, ItemBytes>> HeadSegments(const ItemBytes& jpeg)
{
    std::vector<std::pair<uint8_t, ItemBytes>> out;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA && jpeg[at + 1] != 0xD9) {
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        out.emplace_back(jpeg[at + 1], ItemBytes(jpeg.begin() + long(at + 4), jpeg.begin() + long(at + 2 + length)));
        at += 2 + length;
    }
    return out;
}

inline bool BodyStarts(const ItemBytes& body, const char* text, size_t length)
{
    return body.size() >= length && std::memcmp(body.data(), text, length) == 0;
}

// The XMP extension segments of a file (bodies, in order).
inline std::vector<ItemBytes> XmpExtensionsOf(const ItemBytes& jpeg)
{
    std::vector<ItemBytes> out;
    for (const auto& [marker, body] : HeadSegments(jpeg))
        if (marker == 0xE1 && BodyStarts(body, kXmpExtensionSignature, sizeof kXmpExtensionSignature))
            out.push_back(body);
    return out;
}

// Stand-in bytes for a phone's MP4 of size bytes: an ftyp box, then bytes that include
// what looks like a JPEG's start and end, which must not be taken for the picture's own.
inline ItemBytes VideoBytes(size_t size = 6032)
{
    const std::string head("\0\0\0\x18" "ftypmp42\0\0\0\0mp42isom\xFF\xD8\xFF\xE1\xFF\xD9", 30);
    ItemBytes video(head.begin(), head.end());
    for (size_t i = video.size(); i < size; ++i)
        video.push_back(uint8_t(i * 37 + (i >> 8)));
    video.resize(size);
    return video;
}

// An XMP segment that declares a motion photo whose video of videoBytes bytes ends the
// file: the container form (Camera:MotionPhoto and a Container:Directory giving the
// video's length) or the older one (GCamera:MicroVideo and its offset from the end).
inline ItemBytes MotionPhotoXmp(bool older, size_t videoBytes)
{
    const std::string length = std::to_string(videoBytes);
    const std::string fields =
        older ? "xmlns:GCamera=\"http://ns.google.com/photos/1.0/camera/\" GCamera:MicroVideo=\"1\" "
                "GCamera:MicroVideoVersion=\"1\" GCamera:MicroVideoOffset=\"" + length +
                    "\" GCamera:MicroVideoPresentationTimestampUs=\"966000\">"
              : "xmlns:Camera=\"http://ns.google.com/photos/1.0/camera/\" "
                "xmlns:Container=\"http://ns.google.com/photos/1.0/container/\" "
                "xmlns:Item=\"http://ns.google.com/photos/1.0/container/item/\" Camera:MotionPhoto=\"1\" "
                "Camera:MotionPhotoVersion=\"1\" Camera:MotionPhotoPresentationTimestampUs=\"966000\">"
                "<Container:Directory><rdf:Seq>"
                "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Mime=\"image/jpeg\" "
                "Item:Semantic=\"Primary\" Item:Length=\"0\" Item:Padding=\"0\"/></rdf:li>"
                "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Mime=\"video/mp4\" "
                "Item:Semantic=\"MotionPhoto\" Item:Length=\"" + length + "\" Item:Padding=\"0\"/></rdf:li>"
                "</rdf:Seq></Container:Directory>";
    const std::string packet = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                               "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" " +
                               fields + "<dc:creator><rdf:Seq><rdf:li>" + kTestXmpCreator +
                               "</rdf:li></rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta>";
    return SegmentOf(0xE1, ItemBytes(packet.begin(), packet.end()));
}

// A motion photo: jpeg with the XMP declaring the video and the video after its end.
inline ItemBytes MotionPhoto(const ItemBytes& jpeg, bool older, const ItemBytes& video = VideoBytes())
{
    ItemBytes out = WithSegments(jpeg, {MotionPhotoXmp(older, video.size())});
    out.insert(out.end(), video.begin(), video.end());
    return out;
}

inline ItemBytes Appended(ItemBytes file, const ItemBytes& bytes)
{
    file.insert(file.end(), bytes.begin(), bytes.end());
    return file;
}

// The images after the first that the file's index lists, read where it says; nothing
// when it has no index, and an empty image for an entry that lies outside the file.
inline std::optional<std::vector<ItemBytes>> EmbeddedImagesOf(const ItemBytes& jpeg)
{
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size())
            return std::nullopt;
        if (jpeg[at + 1] == 0xE2 && length >= 2 + 4 + 8 && std::memcmp(&jpeg[at + 4], "MPF", 4) == 0)
            break;
        at += 2 + length;
    }
    if (at + 4 > jpeg.size() || jpeg[at + 1] != 0xE2)
        return std::nullopt;
    const size_t tiff = at + 8;
    const bool motorola = jpeg[tiff] == 'M';
    auto get = [&](size_t p, int n) -> uint64_t {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint64_t(jpeg.at(tiff + p + size_t(i))) << (motorola ? 8 * (n - 1 - i) : 8 * i);
        return v;
    };
    const size_t ifd = size_t(get(4, 4));
    std::vector<ItemBytes> images;
    for (uint64_t n = 0, entries = get(ifd, 2); n < entries; ++n) {
        const size_t e = ifd + 2 + 12 * size_t(n);
        if (get(e, 2) != 0xB002)
            continue;
        const size_t list = size_t(get(e + 8, 4));
        for (size_t i = 1; i < get(e + 4, 4) / 16; ++i) {
            const uint64_t size = get(list + 16 * i + 4, 4), offset = get(list + 16 * i + 8, 4);
            if (tiff + offset + size > jpeg.size())
                images.emplace_back();
            else
                images.emplace_back(jpeg.begin() + long(tiff + offset), jpeg.begin() + long(tiff + offset + size));
        }
    }
    return images;
}

// Whether an application segment is one the items below count by name: none of the
// kinds, nor the coding's own JFIF header (APP0) and colour transform (APP14).
inline bool IsNamedSegment(uint8_t marker, const ItemBytes& body)
{
    if (marker < 0xE0 || marker > 0xEF || marker == 0xED)
        return false;
    const std::pair<uint8_t, const char*> known[] = {
        {0xE0, "JFIF"}, {0xE1, "Exif"}, {0xE1, "http://ns.adobe.com/"}, {0xE2, "ICC_PROFILE"}, {0xE2, "MPF"},
        {0xEE, "Adobe"},
    };
    for (const auto& [m, text] : known)
        if (m == marker && BodyStarts(body, text, std::strlen(text)))
            return false;
    return true;
}

// The name the record gives it: "APPn", then "JUMBF" for content credentials, or the
// text before the first NUL when that is two or more printable characters.
inline std::string SegmentNameOf(uint8_t marker, const ItemBytes& body)
{
    std::string app = "APP";
    app += std::to_string(marker - 0xE0);
    if (marker == 0xEB && BodyStarts(body, "JP", 2))
        return app + " JUMBF";
    const auto nul = std::find(body.begin(), body.end(), uint8_t(0));
    const std::string id(body.begin(), nul);
    const bool printable = std::all_of(id.begin(), id.end(), [](char c) { return c >= ' ' && c <= '~'; });
    return printable && id.size() >= 2 && id.size() <= 40 ? app + " " + id : app;
}

// What a JPEG holds after its picture's end (the first end-of-image marker after the
// scans) and after the images its index lists, which a writer puts right behind it.
inline ItemBytes TrailerOf(const ItemBytes& jpeg)
{
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA)
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    // In coded data 0xFF is followed by 0x00 or a restart marker: the first 0xFF 0xD9 ends it.
    while (at + 1 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] == 0xD9))
        ++at;
    size_t end = std::min(jpeg.size(), at + 2);
    if (const auto images = EmbeddedImagesOf(jpeg))
        for (const ItemBytes& image : *images)
            end = std::min(jpeg.size(), end + image.size());
    return ItemBytes(jpeg.begin() + long(end), jpeg.end());
}

// Whether the XMP packet of a JPEG says anything of a video after the picture.
inline bool XmpSpeaksOfVideo(const ItemBytes& jpeg)
{
    for (const auto& [marker, body] : HeadSegments(jpeg)) {
        const std::string text(body.begin(), body.end());
        if (marker == 0xE1 && (text.find("MotionPhoto") != std::string::npos ||
                               text.find("MicroVideo") != std::string::npos ||
                               text.find("Container:Directory") != std::string::npos))
            return true;
    }
    return false;
}

// The items of side data a file holds, as a reader of each kind finds them: camera
// blocks, XMP packets and extensions (by key), APP13 segments, a profile, comments, the
// images an index lists after the first (the index alone counts one), every other
// application segment by its name.
inline lfimg::SideDataCount ItemsOf(const ItemBytes& jpeg)
{
    lfimg::SideDataCount items;
    std::vector<std::string> keys;
    bool profile = false;
    for (const auto& [marker, body] : HeadSegments(jpeg)) {
        if (IsNamedSegment(marker, body))
            items.AddNamed("segments", SegmentNameOf(marker, body));
        if (marker == 0xE1 && BodyStarts(body, "Exif\0", 6))
            items.Add(lfimg::kSideExif);
        else if (marker == 0xE1 && BodyStarts(body, "http://ns.adobe.com/xap/1.0/", 29))
            items.Add(lfimg::kSideXmp);
        else if (marker == 0xE1 && BodyStarts(body, kXmpExtensionSignature, sizeof kXmpExtensionSignature)) {
            const std::string key(body.begin() + long(sizeof kXmpExtensionSignature),
                                  body.begin() + long(std::min(body.size(), sizeof kXmpExtensionSignature + 32)));
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        } else if (marker == 0xE2 && BodyStarts(body, "ICC_PROFILE", 12))
            profile = true;
        else if (marker == 0xED)
            items.Add(lfimg::kSideIptc);
        else if (marker == 0xFE)
            items.Add(lfimg::kSideComment);
    }
    items.Add(lfimg::kSideXmp, uint32_t(keys.size()));
    if (profile)
        items.Add(lfimg::kSideIcc);
    if (const auto images = EmbeddedImagesOf(jpeg))
        items.Add(lfimg::kSideImages, images->empty() ? 1 : uint32_t(images->size()));
    // What follows is a video when the XMP declares one.
    if (!TrailerOf(jpeg).empty())
        items.Add(XmpSpeaksOfVideo(jpeg) ? lfimg::kSideVideo : lfimg::kSideTrailer);
    return items;
}

// Every kind of which file holds more items than written and reasons do not name.
inline std::string UnnamedLosses(const lfimg::SideDataCount& file, const lfimg::SideDataCount& written,
                                 const std::string& reasons)
{
    std::string unnamed;
    for (int k = 0; k < lfimg::kSideKinds; ++k) {
        const lfimg::SideDataSet kind = 1u << k;
        const std::string name = lfimg::DescribeSideData(kind);
        if (written.Of(kind) < file.Of(kind) && reasons.find(name) == std::string::npos)
            unnamed += (unnamed.empty() ? "" : ", ") + name;
    }
    return unnamed;
}

}  // namespace lftest
