#pragma once
// Marker segments of a JPEG beside its pixels, made and found for the tests: an XMP
// packet, an APP13 block of IPTC keywords and a city, an ICC profile in chunks. The
// finder walks the file's segments on its own, independent of the library.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lftest {

inline std::vector<uint8_t> SegmentOf(uint8_t marker, const std::vector<uint8_t>& body)
{
    const size_t length = body.size() + 2;
    // Sized once (GCC 12 warns, wrongly, about appending to a vector an initializer list sized).
    std::vector<uint8_t> out(4 + body.size());
    out[0] = 0xFF;
    out[1] = marker;
    out[2] = uint8_t(length >> 8);
    out[3] = uint8_t(length);
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

inline constexpr char kTestXmpCreator[] = "Ada Lantern";

// An XMP packet naming a creator and rights, with the given orientation and the
// pixel size of a 64 x 48 picture.
inline std::vector<uint8_t> XmpSegment(int orientation = 6)
{
    const std::string packet =
        std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
        "exif:PixelXDimension=\"64\" exif:PixelYDimension=\"48\" tiff:Orientation=\"" + std::to_string(orientation) + "\">"
        "<dc:creator><rdf:Seq><rdf:li>" + kTestXmpCreator + "</rdf:li></rdf:Seq></dc:creator>"
        "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">All rights kept</rdf:li></rdf:Alt></dc:rights>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    return SegmentOf(0xE1, std::vector<uint8_t>(packet.begin(), packet.end()));
}

// One Photoshop resource block ("8BIM", id, empty name, data padded to even). Built
// as text: GCC 12 warns, wrongly, about vectors grown from a small start.
inline void AppendResource(std::string& out, uint16_t id, const std::string& data)
{
    const char head[] = {'8', 'B', 'I', 'M', char(id >> 8), char(id), 0, 0, char(data.size() >> 24),
                         char(data.size() >> 16), char(data.size() >> 8), char(data.size())};
    out.append(head, sizeof head);
    out += data;
    if (data.size() % 2)
        out += '\0';
}

inline constexpr char kTestKeyword[] = "lanterns";
inline constexpr char kTestCity[] = "Lanternburg";

// An APP13 segment with IPTC keywords and city, and, when thumbnail, a thumbnail
// resource of thumbnailBytes bytes of 0xA7.
inline std::vector<uint8_t> IptcSegment(bool thumbnail = false, size_t thumbnailBytes = 41)
{
    std::string iptc;
    auto dataSet = [&](uint8_t number, const std::string& value) {
        const char head[] = {0x1C, 2, char(number), char(value.size() >> 8), char(value.size())};
        iptc.append(head, sizeof head);
        iptc += value;
    };
    dataSet(0, std::string("\0\4", 2));
    dataSet(25, kTestKeyword);
    dataSet(90, kTestCity);
    std::string body("Photoshop 3.0", 14);
    AppendResource(body, 0x0404, iptc);
    if (thumbnail)
        AppendResource(body, 0x040C, std::string(thumbnailBytes, char(0xA7)));
    return SegmentOf(0xED, std::vector<uint8_t>(body.begin(), body.end()));
}

// An ICC profile split into APP2 chunks of at most chunk bytes each.
inline std::vector<uint8_t> IccSegments(const std::vector<uint8_t>& profile, size_t chunk = 65519)
{
    std::vector<uint8_t> out;
    const size_t count = (profile.size() + chunk - 1) / chunk;
    for (size_t n = 0; n < count; ++n) {
        const size_t from = n * chunk, to = std::min(profile.size(), from + chunk);
        std::vector<uint8_t> body(14 + to - from);
        std::memcpy(body.data(), "ICC_PROFILE", 12);
        body[12] = uint8_t(n + 1);
        body[13] = uint8_t(count);
        std::copy(profile.begin() + long(from), profile.begin() + long(to), body.begin() + 14);
        const std::vector<uint8_t> segment = SegmentOf(0xE2, body);
        out.insert(out.end(), segment.begin(), segment.end());
    }
    return out;
}

// A made profile: a header with its size and colour space ("RGB ", "GRAY", "CMYK"),
// then bytes that show whether they came through whole.
inline std::vector<uint8_t> TestProfile(size_t size = 150000, const char* space = "RGB ")
{
    std::vector<uint8_t> profile(size);
    for (size_t i = 0; i < size; ++i)
        profile[i] = uint8_t(i * 7 + i / 251);
    for (int i = 0; i < 4; ++i)
        profile[size_t(i)] = uint8_t(size >> (24 - 8 * i));
    std::memcpy(&profile[16], space, 4);
    return profile;
}

// The bodies of the file's segments of the given marker before the scan.
inline std::vector<std::vector<uint8_t>> BodiesOf(const std::vector<uint8_t>& jpeg, uint8_t marker)
{
    std::vector<std::vector<uint8_t>> bodies;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        if (jpeg[at + 1] == marker)
            bodies.emplace_back(jpeg.begin() + long(at + 4), jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    return bodies;
}

// What a file says beside its pixels, as the tests check it.
struct SideData {
    std::string xmp;                // the first XMP packet (after its signature)
    std::vector<std::vector<uint8_t>> comments;
    std::vector<uint8_t> icc;       // the profile from the chunks in order
    std::vector<std::vector<uint8_t>> app13;
    bool Contains(const std::vector<uint8_t>& bytes, const std::string& text) const
    {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    }
    bool HasKeyword() const
    {
        for (const auto& body : app13)
            if (Contains(body, kTestKeyword) && Contains(body, kTestCity))
                return true;
        return false;
    }
};

inline SideData SideDataOf(const std::vector<uint8_t>& jpeg)
{
    SideData side;
    for (const auto& body : BodiesOf(jpeg, 0xE1)) {
        const std::string sig = "http://ns.adobe.com/xap/1.0/";
        if (side.xmp.empty() && body.size() > sig.size() + 1 && std::memcmp(body.data(), sig.data(), sig.size()) == 0)
            side.xmp.assign(body.begin() + long(sig.size() + 1), body.end());
    }
    for (const auto& body : BodiesOf(jpeg, 0xE2))
        if (body.size() >= 14 && std::memcmp(body.data(), "ICC_PROFILE", 12) == 0)
            side.icc.insert(side.icc.end(), body.begin() + 14, body.end());
    side.app13 = BodiesOf(jpeg, 0xED);
    side.comments = BodiesOf(jpeg, 0xFE);
    return side;
}

inline std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lftest
