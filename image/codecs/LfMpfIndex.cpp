/*
 * Reads and rewrites the TIFF data of a multi-picture index. Tiff reads 1- to 4-byte values in the
 * byte order its header names, with a bounds check on each. FindList walks the first directory for
 * the entry list and the declared image count; Entries and PointAt both go through it, so they
 * accept the same bodies. PointAt writes sizes and offsets in place with Put32, and FindIndex
 * finds an index body in a JPEG's head by walking its segments.
 */
#include "image/codecs/LfMpfIndex.h"

#include <cstring>

namespace lfmpf {

namespace {

constexpr size_t kSignatureSize = 4;  // "MPF\0"
constexpr uint16_t kTagImageCount = 0xB001;
constexpr uint16_t kTagEntries = 0xB002;
constexpr uint16_t kFormatLong = 4;
constexpr uint16_t kFormatUndefined = 7;
constexpr uint32_t kEntrySize = 16;  // attribute, size, offset, two dependent images
constexpr size_t kMostEntries = 4096;

// The TIFF data of an index body in its own byte order; every access checked.
class Tiff {
public:
    explicit Tiff(std::span<const uint8_t> data) : m_data(data) {}

    bool ReadHeader()
    {
        if (m_data.size() < 8)
            return false;
        // "MM" is big-endian and "II" little-endian; the magic 42 is then read in that order.
        if (m_data[0] == 'M' && m_data[1] == 'M')
            m_motorola = true;
        else if (!(m_data[0] == 'I' && m_data[1] == 'I'))
            return false;
        uint32_t magic = 0;
        return Get(2, 2, magic) && magic == 42;
    }

    bool Get(uint64_t at, int bytes, uint32_t& v) const
    {
        // Testing at first keeps the subtraction from wrapping: with 10 bytes, at 8 and 4 bytes
        // fails because 4 > 2.
        if (at > m_data.size() || uint64_t(bytes) > m_data.size() - at)
            return false;
        v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(m_data[size_t(at) + size_t(i)]) << (m_motorola ? 8 * (bytes - 1 - i) : 8 * i);
        return true;
    }

    bool Motorola() const { return m_motorola; }

private:
    std::span<const uint8_t> m_data;
    bool m_motorola = false;
};

// Where the entry list lies in the TIFF data, and how many entries it holds.
struct List {
    uint64_t at = 0;
    size_t count = 0;
};

std::optional<List> FindList(Tiff& tiff)
{
    uint32_t first = 0, entries = 0;
    // The directory's offset lies at byte 4 of the TIFF data, and the directory opens with a
    // 2-byte field count.
    if (!tiff.ReadHeader() || !tiff.Get(4, 4, first) || !tiff.Get(first, 2, entries))
        return std::nullopt;
    std::optional<List> list;
    std::optional<uint32_t> declared;
    for (uint32_t n = 0; n < entries; ++n) {
        // Each 12-byte field follows the 2-byte count: tag, format, count, then a value or offset.
        const uint64_t entry = uint64_t(first) + 2 + 12 * uint64_t(n);
        uint32_t tag = 0, format = 0, count = 0, value = 0;
        if (!tiff.Get(entry, 2, tag) || !tiff.Get(entry + 2, 2, format) || !tiff.Get(entry + 4, 4, count) ||
            !tiff.Get(entry + 8, 4, value))
            return std::nullopt;
        if (tag == kTagImageCount && format == kFormatLong && count == 1)
            declared = value;
        // Only the first entry-list field is used; later ones are skipped.
        if (tag != kTagEntries || list)
            continue;
        if (format != kFormatUndefined || count == 0 || count % kEntrySize != 0 || count / kEntrySize > kMostEntries)
            return std::nullopt;
        // Sixteen bytes or more never fit the entry: the list lies where it points.
        uint32_t last = 0;
        // Reading the list's last byte proves the whole list lies in the body: offset 50 with
        // count 32 needs byte 81.
        if (!tiff.Get(uint64_t(value) + count - 1, 1, last))
            return std::nullopt;
        list = List{value, count / kEntrySize};
    }
    // A declared count that disagrees rejects the index; none declared is accepted.
    if (!list || (declared && *declared != list->count))
        return std::nullopt;
    return list;
}

void Put32(std::span<uint8_t> data, uint64_t at, uint32_t v, bool motorola)
{
    for (int i = 0; i < 4; ++i)
        data[size_t(at) + size_t(i)] = uint8_t(v >> (motorola ? 24 - 8 * i : 8 * i));
}

}  // namespace

bool IsIndex(std::span<const uint8_t> body)
{
    // Four bytes of "MPF" include its terminating NUL, so the body must open with M, P, F, 0.
    return body.size() >= kSignatureSize && std::memcmp(body.data(), "MPF", kSignatureSize) == 0;
}

std::optional<std::vector<Entry>> Entries(std::span<const uint8_t> body)
{
    if (!IsIndex(body))
        return std::nullopt;
    Tiff tiff(body.subspan(kSignatureSize));
    const std::optional<List> list = FindList(tiff);
    if (!list)
        return std::nullopt;
    // Size and offset sit at bytes 4 and 8 of each 16-byte entry; FindList proved the list fits,
    // so these reads are not tested.
    std::vector<Entry> entries(list->count);
    for (size_t i = 0; i < list->count; ++i) {
        const uint64_t at = list->at + kEntrySize * i;
        tiff.Get(at + 4, 4, entries[i].size);
        tiff.Get(at + 8, 4, entries[i].offset);
    }
    return entries;
}

bool PointAt(std::span<uint8_t> body, uint64_t tiffAt, uint64_t firstSize, const std::vector<uint32_t>& sizes)
{
    if (!IsIndex(body))
        return false;
    const std::span<uint8_t> data = body.subspan(kSignatureSize);
    Tiff tiff(data);
    const std::optional<List> list = FindList(tiff);
    // The index lies inside the first image, so tiffAt may not pass firstSize; sizes holds one
    // value per entry after the first.
    if (!list || list->count != sizes.size() + 1 || firstSize > UINT32_MAX || tiffAt > firstSize)
        return false;
    std::vector<uint32_t> offsets(list->count, 0);
    // Each image starts where the one before ends: firstSize 1000, tiffAt 30 and sizes {200, 300}
    // give offsets 970 and 1170, the first staying 0.
    uint64_t next = firstSize;
    for (size_t i = 1; i < list->count; ++i) {
        // Every offset is checked before any byte is written, so a failure leaves the body
        // unchanged.
        if (next - tiffAt > UINT32_MAX)
            return false;
        offsets[i] = uint32_t(next - tiffAt);
        next += sizes[i - 1];
    }
    for (size_t i = 0; i < list->count; ++i) {
        const uint64_t at = list->at + kEntrySize * i;
        // Written in the body's own byte order.
        Put32(data, at + 4, i == 0 ? uint32_t(firstSize) : sizes[i - 1], tiff.Motorola());
        Put32(data, at + 8, offsets[i], tiff.Motorola());
    }
    return true;
}

std::optional<Found> FindIndex(std::span<const uint8_t> jpeg)
{
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return std::nullopt;
    size_t at = 2;
    // Steps segment by segment from after SOI while a marker byte leads and its length fits; stops
    // at start of scan, end of image, or a length too small or past the data.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        const std::span<const uint8_t> body = jpeg.subspan(at + 4, length - 2);
        // at is the body's start, past marker and length: an APP2 right after SOI gives 6.
        if (marker == 0xE2 && IsIndex(body))
            return Found{at + 4, length - 2};
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace lfmpf
