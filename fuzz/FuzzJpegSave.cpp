// The JPEG save road: a file is decoded, edited as a user would (turned, flipped,
// halved, cropped, one pixel painted, or left as it is; the input's first byte picks),
// and written again. What is written decodes, and the camera block it carries walks as
// the one read did: the same header and directories, every field as read except those
// that describe the pixels, which hold either their old value or the new one. A block
// that walked is written again by a plain save (a picture turned upright at load
// included, unless its Orientation cannot be set to 1 alone); only an edit of the pixels
// may leave out one that cannot follow them. The
// writer's own account of the side data it writes (the codec table's column, which the
// question before a save reads) is what the written file is found to hold.
#include "fuzz/LfFuzzPictureSize.h"
#include "fuzz/LfFuzzSupport.h"
#include "image/CLfImage.h"
#include "image/codecs/CLfImageJPG.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The body of the first EXIF APP1 segment before the scan; empty when none. The
// segments are walked as the camera block's reader walks them: the marker is the first
// byte after a segment that is not 0xFF (six fill bytes at most stand before it, and a
// marker without its 0xFF still counts).
Bytes ExifBody(const uint8_t* data, size_t size)
{
    constexpr size_t kMostFill = 6;
    size_t at = 2;
    for (;;) {
        size_t fill = 0;
        while (at < size && data[at] == 0xFF && fill <= kMostFill) {
            ++at;
            ++fill;
        }
        if (fill > kMostFill || at + 3 > size || data[at] == 0xDA || data[at] == 0xD9)
            break;
        const size_t length = size_t(data[at + 1]) << 8 | data[at + 2];
        if (length < 2 || at + 1 + length > size)
            break;
        if (data[at] == 0xE1 && length >= 8 && std::memcmp(data + at + 3, "Exif\0\0", 6) == 0)
            return Bytes(data + at + 3, data + at + 1 + length);
        at += 1 + length;
    }
    return {};
}

// The fields of a block's first, EXIF and GPS directories: per (directory, tag), the
// entry's format and count and its value bytes (those of the entry when they fit it).
// orientationPinned: a turning Orientation of the first directory has its value where
// another entry or value of those directories lies, so it cannot be set to 1 alone.
struct Shape {
    Bytes header;
    std::map<std::pair<int, uint32_t>, Bytes> fields;
    bool orientationPinned = false;
};

class Walker {
public:
    explicit Walker(const Bytes& body) : m_tiff(body.begin() + 6, body.end()) {}

    std::optional<Shape> Walk()
    {
        if (m_tiff.size() < 8 || !(m_tiff[0] == m_tiff[1] && (m_tiff[0] == 'I' || m_tiff[0] == 'M')))
            return std::nullopt;
        m_motorola = m_tiff[0] == 'M';
        if (Get(2, 2) != 42)
            return std::nullopt;
        Shape shape;
        shape.header.assign(m_tiff.begin(), m_tiff.begin() + 8);
        m_spans.push_back({0, 8, 0});
        if (!Directory(0, uint32_t(Get(4, 4)), shape))
            return std::nullopt;
        for (const Span& o : m_orientations)
            for (const Span& other : m_spans)
                shape.orientationPinned |= other.owner != o.owner && other.begin < o.end && o.begin < other.end;
        return shape;
    }

    uint32_t Number(const Bytes& field) const
    {
        // format (2), count (4), then the first value
        const uint32_t format = uint32_t(Read(field.data(), 2));
        const size_t bytes = format == 3 ? 2 : 4;
        if (field.size() < 6 + bytes)
            return 0;
        return uint32_t(Read(field.data() + 6, int(bytes)));
    }

private:
    uint64_t Read(const uint8_t* p, int n) const
    {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint64_t(p[i]) << (m_motorola ? 8 * (n - 1 - i) : 8 * i);
        return v;
    }
    uint64_t Get(uint64_t at, int n) const { return at + n <= m_tiff.size() ? Read(&m_tiff[at], n) : 0; }

    // Bytes of the block and the entry they belong to (0: the header or a directory's count).
    struct Span {
        uint64_t begin, end, owner;
    };

    bool Directory(int kind, uint32_t offset, Shape& shape)
    {
        static constexpr uint8_t kBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
        if (offset < 8 || uint64_t(offset) + 2 > m_tiff.size())
            return false;
        const uint64_t entries = Get(offset, 2);
        if (offset + 2 + 12 * entries > m_tiff.size())
            return false;
        m_spans.push_back({offset, offset + 2u, 0});
        for (uint64_t n = 0; n < entries; ++n) {
            const uint64_t e = offset + 2 + 12 * n;
            const uint32_t tag = uint32_t(Get(e, 2)), format = uint32_t(Get(e + 2, 2));
            const uint64_t count = Get(e + 4, 4);
            const uint64_t bytes = format < sizeof kBytes ? kBytes[format] * count : 0;
            uint64_t at = e + 8;
            if (bytes > 4) {
                at = Get(e + 8, 4);
                if (at + bytes > m_tiff.size())
                    return false;
            }
            m_spans.push_back({e, e + 12, e});
            if (bytes > 4)
                m_spans.push_back({at, at + bytes, e});
            const uint64_t first = format == 3 ? Get(at, 2) : Get(at, 4);
            if (kind == 0 && tag == 0x0112 && (format == 3 || format == 4) && count > 0 && first >= 2 && first <= 8)
                m_orientations.push_back({at, at + (format == 3 ? 2 : 4), e});
            Bytes field(m_tiff.begin() + long(e + 2), m_tiff.begin() + long(e + 8));
            field.insert(field.end(), m_tiff.begin() + long(at), m_tiff.begin() + long(at + std::min<uint64_t>(bytes, 4096)));
            shape.fields[{kind, tag}] = field;
            if (kind == 0 && (tag == 0x8769 || tag == 0x8825) && (format == 4 || format == 13) && count == 1 &&
                !Directory(tag == 0x8769 ? 1 : 2, uint32_t(Get(e + 8, 4)), shape))
                return false;
        }
        return true;
    }

    Bytes m_tiff;
    bool m_motorola = false;
    std::vector<Span> m_spans;
    std::vector<Span> m_orientations;  // the values of the turning Orientations of the first directory
};

enum Edit { kNone, kTurnRight, kTurnLeft, kFlip, kMirror, kHalve, kCrop, kPixel, kEdits };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Edit edit = Edit(data[0] % kEdits);
    ++data;
    --size;
    // Pictures the fuzzer would spend its time on are passed over (see the decoder targets).
    if (LfFuzzDeclaredPixels(3, data, size) > (kLfFuzzMaxPixels >> 2))
        return 0;
    CLfImage img;
    if (!img.Decode(data, int64_t(size), 3))
        return 0;
    const int w = img.GetWidth(), h = img.GetHeight();
    bool edited = true;
    switch (edit) {
    case kNone: break;
    case kTurnRight: edited = img.RotateRight(); break;
    case kTurnLeft: edited = img.RotateLeft(); break;
    case kFlip: edited = img.Flip(); break;
    case kMirror: edited = img.Mirror(); break;
    case kHalve: edited = img.Resample(w > 1 ? w / 2 : 1, h > 1 ? h / 2 : 1, 3); break;
    case kCrop: edited = img.Crop(0, 0, w > 2 ? w / 2 : w, h > 2 ? h / 2 : h); break;
    case kPixel: img.GetBits(0)[0] ^= 0x5A; break;
    case kEdits: break;
    }
    if (!edited)
        return 0;
    uint8_t* buffer = nullptr;
    int64_t written = 0;
    lffuzz::Check(img.Encode(buffer, written, 3), "a decoded JPEG is written again");
    const Bytes out(buffer, buffer + written);
    std::free(buffer);
    CLfImage again;
    lffuzz::Check(again.Decode(out.data(), int64_t(out.size()), 3), "what is written decodes");
    lffuzz::Check(again.GetWidth() == img.GetWidth() && again.GetHeight() == img.GetHeight(), "at the size written");
    lffuzz::Check(CLfImageJPG::SideDataWritten(img) == again.info.fileSideData,
                  "the column counts the side data the written file holds");

    const Bytes before = ExifBody(data, size);
    const Bytes after = ExifBody(out.data(), out.size());
    if (before.empty()) {
        lffuzz::Check(after.empty(), "a block is written only from one read");
        return 0;
    }
    Walker oldWalker(before);
    const std::optional<Shape> old = oldWalker.Walk();
    if (after.empty()) {
        // Left out: only where the pixels were edited and it could not follow them, or
        // where the picture was turned upright at load and the Orientation cannot be set
        // to 1 without changing another field (the question before the save names it:
        // the column says what is written, checked above).
        lffuzz::Check(!old || edit != kNone || (img.info.exifReoriented && old->orientationPinned),
                      "a plain save writes the camera block it read");
        return 0;
    }
    Walker newWalker(after);
    const std::optional<Shape> now = newWalker.Walk();
    if (!old)
        return 0;  // a damaged block, written as read or not at all
    lffuzz::Check(now.has_value(), "a block that walked still walks");
    lffuzz::Check(now->header == old->header, "the TIFF header stays");
    lffuzz::Check(now->fields.size() == old->fields.size(), "the same fields");
    const bool upright = img.info.exifReoriented;
    for (const auto& [key, field] : old->fields) {
        const auto found = now->fields.find(key);
        lffuzz::Check(found != now->fields.end(), "every field stays");
        const Bytes& next = found->second;
        if (next == field)
            continue;
        lffuzz::Check(next.size() == field.size() && std::equal(next.begin(), next.begin() + 6, field.begin()),
                      "a field keeps its format and count");
        const uint32_t value = newWalker.Number(next);
        // By tag in any directory: one directory may be linked as another.
        const uint32_t tag = key.second;
        bool allowed = false;
        if (tag == 0x0112)
            allowed = upright && value == 1;
        else if (tag == 0x0100 || tag == 0xA002)
            allowed = value == uint32_t(img.GetWidth());
        else if (tag == 0x0101 || tag == 0xA003)
            allowed = value == uint32_t(img.GetHeight());
        else if (tag == 0x0128)
            allowed = value == 2;
        else if (tag == 0x011A || tag == 0x011B)
            allowed = true;  // the resolution saved, checked by the codec tests
        if (!allowed)
            std::fprintf(stderr, "directory %d, tag 0x%04X: now %u\n", key.first, tag, value);
        lffuzz::Check(allowed, "only the fields that describe the pixels change, to the pixels' values");
    }
    return 0;
}
