#include "image/codecs/CLfExifBlock.h"

#include "image/CLfImage.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

namespace {

constexpr size_t kHeaderSize = 6;  // "Exif\0\0"
constexpr uint32_t kEntrySize = 12;

constexpr uint16_t kTagImageWidth = 0x0100;
constexpr uint16_t kTagImageLength = 0x0101;
constexpr uint16_t kTagStripOffsets = 0x0111;
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagXResolution = 0x011A;
constexpr uint16_t kTagYResolution = 0x011B;
constexpr uint16_t kTagResolutionUnit = 0x0128;
constexpr uint16_t kTagStripByteCounts = 0x0117;
constexpr uint16_t kTagThumbnailOffset = 0x0201;
constexpr uint16_t kTagThumbnailLength = 0x0202;
constexpr uint16_t kTagExifOffset = 0x8769;
constexpr uint16_t kTagPixelXDimension = 0xA002;
constexpr uint16_t kTagPixelYDimension = 0xA003;
constexpr uint16_t kTagGpsOffset = 0x8825;
constexpr uint16_t kTagInteropOffset = 0xA005;

constexpr uint16_t kFormatShort = 3;
constexpr uint16_t kFormatLong = 4;
constexpr uint16_t kFormatRational = 5;

struct Range {
    uint64_t begin = 0;
    uint64_t end = 0;  // exclusive
    bool Overlaps(const Range& o) const { return begin < o.end && o.begin < end; }
};

// One directory of the TIFF data: where its entries lie and where its link to the
// next directory is (none when the directory ends the data without one).
struct Directory {
    uint32_t offset = 0;
    uint32_t entries = 0;
    bool hasLink = false;
    Range Bytes() const { return {offset, offset + 2 + uint64_t(kEntrySize) * entries + (hasLink ? 4 : 0)}; }
    uint32_t Entry(uint32_t n) const { return offset + 2 + kEntrySize * n; }
    uint32_t Link() const { return offset + 2 + kEntrySize * entries; }
};

// The TIFF data of a block in its own byte order. Every access is checked against the
// data's size: the block comes from a file.
class TiffData {
public:
    TiffData(uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool ReadHeader()
    {
        if (m_size < 8)
            return false;
        if (m_data[0] == 'I' && m_data[1] == 'I')
            m_motorola = false;
        else if (m_data[0] == 'M' && m_data[1] == 'M')
            m_motorola = true;
        else
            return false;
        uint32_t magic = 0;
        return Get16(2, magic) && magic == 42;
    }

    bool Fits(uint64_t at, uint64_t bytes) const { return at <= m_size && bytes <= m_size - at; }

    bool Get16(uint64_t at, uint32_t& v) const
    {
        if (!Fits(at, 2))
            return false;
        const uint8_t* p = m_data + at;
        v = m_motorola ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
        return true;
    }

    bool Get32(uint64_t at, uint32_t& v) const
    {
        if (!Fits(at, 4))
            return false;
        const uint8_t* p = m_data + at;
        v = m_motorola ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                       : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        return true;
    }

    bool Put16(uint64_t at, uint32_t v)
    {
        if (!Fits(at, 2) || v > 0xFFFF)
            return false;
        uint8_t* p = m_data + at;
        p[m_motorola ? 0 : 1] = uint8_t(v >> 8);
        p[m_motorola ? 1 : 0] = uint8_t(v);
        return true;
    }

    bool Put32(uint64_t at, uint32_t v)
    {
        if (!Fits(at, 4))
            return false;
        uint8_t* p = m_data + at;
        for (int i = 0; i < 4; ++i)
            p[m_motorola ? i : 3 - i] = uint8_t(v >> (24 - 8 * i));
        return true;
    }

    void Clear(const Range& r)
    {
        if (r.begin < r.end && Fits(r.begin, r.end - r.begin))
            std::memset(m_data + r.begin, 0, size_t(r.end - r.begin));
    }

    bool ReadDirectory(uint32_t offset, Directory& d) const
    {
        uint32_t entries = 0;
        if (offset < 8 || !Get16(offset, entries) || !Fits(uint64_t(offset) + 2, uint64_t(kEntrySize) * entries))
            return false;
        d.offset = offset;
        d.entries = entries;
        d.hasLink = Fits(uint64_t(offset) + 2 + uint64_t(kEntrySize) * entries, 4);
        return true;
    }

    // The entry of tag in d, or 0 when there is none (no entry lies at offset 0).
    uint32_t Find(const Directory& d, uint16_t tag) const
    {
        const std::vector<uint32_t> all = FindAll(d, tag);
        return all.empty() ? 0 : all.front();
    }

    // Every entry of tag in d, in the directory's order.
    std::vector<uint32_t> FindAll(const Directory& d, uint16_t tag) const
    {
        std::vector<uint32_t> found;
        for (uint32_t n = 0; n < d.entries; ++n) {
            uint32_t t = 0;
            if (Get16(d.Entry(n), t) && t == tag)
                found.push_back(d.Entry(n));
        }
        return found;
    }

    // Where the first value of a SHORT or LONG entry lies: in the entry when all its
    // values fit four bytes, else at the offset the entry gives. False for other
    // formats, no values, or a value outside the data.
    bool ValueAt(uint32_t entry, uint16_t& format, uint64_t& at) const
    {
        uint32_t f = 0, count = 0;
        if (!Get16(uint64_t(entry) + 2, f) || !Get32(uint64_t(entry) + 4, count) || count == 0)
            return false;
        if (f != kFormatShort && f != kFormatLong)
            return false;
        format = uint16_t(f);
        const uint64_t size = f == kFormatShort ? 2 : 4;
        at = uint64_t(entry) + 8;
        if (size * count > 4) {
            uint32_t offset = 0;
            if (!Get32(at, offset))
                return false;
            at = offset;
        }
        return Fits(at, size);
    }

    bool GetNumber(uint32_t entry, uint32_t& v) const
    {
        uint16_t format = 0;
        uint64_t at = 0;
        if (!ValueAt(entry, format, at))
            return false;
        return format == kFormatShort ? Get16(at, v) : Get32(at, v);
    }

    bool SetNumber(uint32_t entry, uint32_t v)
    {
        uint16_t format = 0;
        uint64_t at = 0;
        if (!ValueAt(entry, format, at))
            return false;
        return format == kFormatShort ? Put16(at, v) : Put32(at, v);
    }

    // The byte range of the data that two tags of d give as offset and length.
    bool DataRange(const Directory& d, uint16_t offsetTag, uint16_t lengthTag, Range& r) const
    {
        const uint32_t offsetEntry = Find(d, offsetTag);
        const uint32_t lengthEntry = Find(d, lengthTag);
        uint32_t offset = 0, length = 0;
        if (offsetEntry == 0 || lengthEntry == 0 || !GetNumber(offsetEntry, offset) || !GetNumber(lengthEntry, length))
            return false;
        if (!Fits(offset, length))
            return false;
        r = {offset, uint64_t(offset) + length};
        return true;
    }

private:
    uint8_t* m_data;
    size_t m_size;
    bool m_motorola = false;
};

// Where everything of a block lies, so that an edit of one field touches nothing else:
// the header, every directory reached from the first one (entries, links), every value
// stored outside its entry, and the thumbnail's directory and bytes.
struct Layout {
    // A stretch of bytes and what it is: 0 for structure (header, entries, thumbnail
    // bytes), else the value of one entry (ValueOwner) or a directory's link (LinkOwner).
    struct Span {
        Range range;
        uint64_t owner = 0;
        bool thumbnail = false;  // part of the thumbnail's directory or bytes
    };

    bool headerRead = false;
    // The first directory or the EXIF directory, which the edit walks, cannot be read.
    bool damaged = false;
    std::optional<Directory> first;
    std::optional<Directory> exif;
    bool thumbnailLinked = false;
    std::vector<Span> spans;
    std::vector<Range> kept;       // what stays when the thumbnail goes
    std::vector<Range> thumbnail;  // its directory and bytes
    // Set when the thumbnail is unlinked by the write: what it overlies no longer
    // holds back an edit of the kept directories (a thumbnail link into IFD0 would
    // otherwise pin IFD0's own fields).
    bool thumbnailGoes = false;

    static uint64_t ValueOwner(uint32_t entry, bool inEntry) { return uint64_t(entry) * 4 + (inEntry ? 1 : 2); }
    static uint64_t LinkOwner(uint32_t link) { return uint64_t(link) * 4 + 3; }

    static Layout Of(uint8_t* data, size_t size)
    {
        Layout layout;
        TiffData tiff(data, size);
        if (!tiff.ReadHeader())
            return layout;
        layout.headerRead = true;
        layout.Add({0, 8}, 0, true);
        uint32_t offset = 0;
        Directory first;
        if (!tiff.Get32(4, offset) || !tiff.ReadDirectory(offset, first)) {
            layout.damaged = true;
            return layout;
        }
        layout.first = first;
        std::vector<uint32_t> walked;
        layout.AddDirectory(tiff, first, walked, true);
        if (const uint32_t link = tiff.Find(first, kTagExifOffset)) {
            Directory exif;
            if (tiff.GetNumber(link, offset) && tiff.ReadDirectory(offset, exif))
                layout.exif = exif;
            else
                layout.damaged = true;
        }
        uint32_t next = 0;
        if (first.hasLink && tiff.Get32(first.Link(), next) && next != 0) {
            layout.thumbnailLinked = true;
            Directory thumb;
            if (std::find(walked.begin(), walked.end(), next) == walked.end() && tiff.ReadDirectory(next, thumb)) {
                layout.AddDirectory(tiff, thumb, walked, false);
                layout.thumbnail.push_back(thumb.Bytes());
                Range bytes;
                for (auto [offsetTag, lengthTag] : {std::pair{kTagThumbnailOffset, kTagThumbnailLength},
                                                    std::pair{kTagStripOffsets, kTagStripByteCounts}})
                    if (tiff.DataRange(thumb, offsetTag, lengthTag, bytes)) {
                        layout.thumbnail.push_back(bytes);
                        layout.Add(bytes, 0, false);
                    }
            }
        }
        return layout;
    }

    // Whether the first value of tag in d may be written: d has no such tag (nothing to
    // write), or the value is a SHORT or LONG that lies where no other part of the
    // block does.
    bool CanSetNumber(const TiffData& tiff, const Directory& d, uint16_t tag) const
    {
        const uint32_t entry = tiff.Find(d, tag);
        return entry == 0 || CanSetEntry(tiff, entry);
    }

    // Whether the first value of the entry is a SHORT or LONG that lies where no other
    // part of the block does.
    bool CanSetEntry(const TiffData& tiff, uint32_t entry) const
    {
        uint16_t format = 0;
        uint64_t at = 0;
        return tiff.ValueAt(entry, format, at) &&
               Alone({at, at + (format == kFormatShort ? 2u : 4u)}, ValueOwner(entry, at == entry + 8));
    }

    // Sets tag's first value in d where CanSetNumber allows; false when d has the tag
    // and it was left as it is.
    bool SetNumber(TiffData& tiff, const Directory& d, uint16_t tag, uint32_t v) const
    {
        const uint32_t entry = tiff.Find(d, tag);
        return entry == 0 || (CanSetEntry(tiff, entry) && tiff.SetNumber(entry, v));
    }

    // As CanSetNumber, also for a tag that holds fractions.
    bool CanSetWhole(const TiffData& tiff, const Directory& d, uint16_t tag) const
    {
        const uint32_t entry = tiff.Find(d, tag);
        uint32_t format = 0, count = 0, offset = 0;
        if (entry == 0 || !tiff.Get16(uint64_t(entry) + 2, format) || format != kFormatRational)
            return CanSetNumber(tiff, d, tag);
        return tiff.Get32(uint64_t(entry) + 4, count) && count != 0 && tiff.Get32(uint64_t(entry) + 8, offset) &&
               tiff.Fits(offset, 8) && Alone({offset, uint64_t(offset) + 8}, ValueOwner(entry, false));
    }

    // Sets tag's first value in d to v, as the fraction v/1 when the tag holds
    // fractions, where CanSetWhole allows.
    bool SetWhole(TiffData& tiff, const Directory& d, uint16_t tag, uint32_t v) const
    {
        const uint32_t entry = tiff.Find(d, tag);
        uint32_t format = 0, offset = 0;
        if (entry == 0 || !tiff.Get16(uint64_t(entry) + 2, format) || format != kFormatRational)
            return SetNumber(tiff, d, tag, v);
        return CanSetWhole(tiff, d, tag) && tiff.Get32(uint64_t(entry) + 8, offset) && tiff.Put32(offset, v) &&
               tiff.Put32(uint64_t(offset) + 4, 1);
    }

    // Whether r overlaps no part of the block but the value owner itself.
    bool Alone(const Range& r, uint64_t owner) const
    {
        return std::none_of(spans.begin(), spans.end(), [&](const Span& s) {
            return s.owner != owner && !(thumbnailGoes && s.thumbnail) && s.range.Overlaps(r);
        });
    }

private:
    void Add(const Range& r, uint64_t owner, bool keep)
    {
        spans.push_back({r, owner, !keep});
        if (keep)
            kept.push_back(r);
    }

    // Adds d: its count, entries, values and link, and the directories it links by tag
    // (EXIF, GPS, interoperability), nearest first. walked: the directories added so
    // far; a hostile block linking directories over and over stops at a few dozen.
    void AddDirectory(const TiffData& tiff, const Directory& d, std::vector<uint32_t>& walked, bool keep)
    {
        // Bytes a value of each format takes; 0: a format this code does not know.
        static constexpr uint8_t kFormatBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
        constexpr size_t kMostWalked = 64;
        std::vector<Directory> queue{d};
        walked.push_back(d.offset);
        for (size_t next = 0; next < queue.size(); ++next) {
            const Directory dir = queue[next];
            Add({dir.offset, uint64_t(dir.offset) + 2}, 0, keep);
            if (dir.hasLink)
                Add({dir.Link(), uint64_t(dir.Link()) + 4}, LinkOwner(dir.Link()), keep);
            for (uint32_t n = 0; n < dir.entries; ++n) {
                const uint32_t entry = dir.Entry(n);
                Add({entry, uint64_t(entry) + 8}, 0, keep);
                Add({uint64_t(entry) + 8, uint64_t(entry) + 12}, ValueOwner(entry, true), keep);
                uint32_t tag = 0, format = 0, count = 0, offset = 0;
                if (!tiff.Get16(entry, tag) || !tiff.Get16(uint64_t(entry) + 2, format) ||
                    !tiff.Get32(uint64_t(entry) + 4, count) || !tiff.Get32(uint64_t(entry) + 8, offset))
                    continue;
                const uint64_t bytes = format < std::size(kFormatBytes) ? uint64_t(kFormatBytes[format]) * count : 0;
                if (bytes > 4)
                    Add({offset, uint64_t(offset) + bytes}, ValueOwner(entry, false), keep);
                Directory linked;
                if ((tag == kTagExifOffset || tag == kTagGpsOffset || tag == kTagInteropOffset) &&
                    walked.size() < kMostWalked && tiff.GetNumber(entry, offset) &&
                    std::find(walked.begin(), walked.end(), offset) == walked.end() &&
                    tiff.ReadDirectory(offset, linked)) {
                    walked.push_back(offset);
                    queue.push_back(linked);
                }
            }
        }
    }
};

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Four independent lanes keep the multiplies from waiting on each other: a large
// picture is fingerprinted at close to memory speed.
void MixBytes(uint64_t (&lanes)[4], const uint8_t* p, size_t n)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k)
            lanes[k] = Mix(lanes[k], Load64(p + i + 8 * k));
    uint8_t tail[32] = {};
    std::memcpy(tail, p + i, n - i);
    for (int k = 0; k < 4; ++k)
        lanes[k] = Mix(lanes[k], Load64(tail + 8 * k) ^ (n - i));
}

}  // namespace

CLfExifBlock::CLfExifBlock(std::vector<uint8_t> body, uint64_t pixelPrint, bool turnedAtLoad)
    : m_body(std::move(body)), m_print(pixelPrint), m_turnedAtLoad(turnedAtLoad)
{
}

bool CLfExifBlock::HasThumbnail(const std::vector<uint8_t>& body)
{
    if (body.size() < kHeaderSize)
        return false;
    std::vector<uint8_t> copy(body.begin() + kHeaderSize, body.end());
    TiffData tiff(copy.data(), copy.size());
    Directory first;
    uint32_t offset = 0, next = 0;
    return tiff.ReadHeader() && tiff.Get32(4, offset) && tiff.ReadDirectory(offset, first) && first.hasLink &&
           tiff.Get32(first.Link(), next) && next != 0;
}

uint64_t CLfExifBlock::PixelPrint(const CLfImage& image)
{
    uint64_t lanes[4] = {1, 2, 3, 4};
    if (!image.IsValid() || !image.info.bits)
        return kNoPrint + 1;
    const uint64_t shape[2] = {uint64_t(uint32_t(image.GetWidth())) << 32 | uint32_t(image.GetHeight()),
                               uint64_t(image.GetBpp()) << 32 | image.GetNumColors()};
    MixBytes(lanes, reinterpret_cast<const uint8_t*>(shape), sizeof shape);
    if (image.GetNumColors() != 0 && image.GetPalette())
        MixBytes(lanes, reinterpret_cast<const uint8_t*>(image.GetPalette()), size_t(image.GetNumColors()) * 4);
    MixBytes(lanes, image.info.bits, size_t(image.GetRowBytes()) * size_t(image.GetHeight()));
    uint64_t h = 0;
    for (uint64_t lane : lanes)
        h = Mix(h, lane);
    return h == kNoPrint ? kNoPrint + 1 : h;
}

bool CLfExifBlock::NeedsPrint(const std::vector<uint8_t>& body)
{
    if (HasThumbnail(body))
        return true;
    if (body.size() < kHeaderSize + 8 || body.size() > kMaxBody)
        return false;
    std::vector<uint8_t> copy(body.begin() + kHeaderSize, body.end());
    const Layout layout = Layout::Of(copy.data(), copy.size());
    return layout.headerRead && layout.damaged;
}

std::vector<uint8_t> CLfExifBlock::ForWrite(uint32_t width, uint32_t height, bool reoriented, bool pixelsChanged,
                                            uint32_t xDpi, uint32_t yDpi) const
{
    if (m_body.size() < kHeaderSize + 8 || m_body.size() > kMaxBody ||
        std::memcmp(m_body.data(), "Exif\0\0", kHeaderSize) != 0)
        return {};
    std::vector<uint8_t> out = m_body;
    TiffData tiff(out.data() + kHeaderSize, out.size() - kHeaderSize);
    Layout layout = Layout::Of(out.data() + kHeaderSize, out.size() - kHeaderSize);
    if (!layout.headerRead || !tiff.ReadHeader())
        return {};
    // A block broken where the edit goes is written as read while it still describes the
    // pixels (other readers still find what is whole in it), and left out once they
    // changed: its sizes and thumbnail could no longer be brought in line.
    if (layout.damaged && pixelsChanged)
        return {};
    if (!layout.first) {
        // Nothing to find the Orientation in: as read, unless the picture was turned.
        return reoriented ? std::vector<uint8_t>{} : out;
    }
    const Directory& first = *layout.first;
    // The thumbnail shows the pixels as they were stored: it goes once they changed or
    // were turned upright at load.
    const bool dropThumbnail = pixelsChanged || m_turnedAtLoad;
    layout.thumbnailGoes = dropThumbnail;

    layout.SetNumber(tiff, first, kTagImageWidth, width);
    layout.SetNumber(tiff, first, kTagImageLength, height);
    // An Orientation that cannot be set to 1 would turn the upright picture again.
    // Readers differ in which of two entries they take: every one that turns is set.
    if (reoriented) {
        for (const uint32_t entry : tiff.FindAll(first, kTagOrientation)) {
            // Values that turn nothing (1, or none defined) stay; one this code cannot
            // read might turn in another reader.
            uint32_t value = 0;
            const bool turns = !tiff.GetNumber(entry, value) || (value >= 2 && value <= 8);
            if (turns && !(layout.CanSetEntry(tiff, entry) && tiff.SetNumber(entry, 1)))
                return {};
        }
    }
    // Readers take the block's resolution over the JFIF header's: it says what is saved.
    // The three fields change together or not at all.
    if (xDpi != 0 && yDpi != 0 && layout.CanSetWhole(tiff, first, kTagXResolution) &&
        layout.CanSetWhole(tiff, first, kTagYResolution) && layout.CanSetNumber(tiff, first, kTagResolutionUnit)) {
        layout.SetWhole(tiff, first, kTagXResolution, xDpi);
        layout.SetWhole(tiff, first, kTagYResolution, yDpi);
        layout.SetNumber(tiff, first, kTagResolutionUnit, 2);
    }
    if (layout.exif) {
        layout.SetNumber(tiff, *layout.exif, kTagPixelXDimension, width);
        layout.SetNumber(tiff, *layout.exif, kTagPixelYDimension, height);
    }

    if (dropThumbnail && layout.thumbnailLinked) {
        // The thumbnail shows the picture as it was: unlink its directory, then clear
        // what it held (a cropped-away part of the picture must not stay in the file).
        // The header, the kept directories and their values are never cleared. A link
        // that lies over another part cannot be cleared alone: the old picture would
        // stay linked, so the block is left out.
        if (!layout.Alone({first.Link(), uint64_t(first.Link()) + 4}, Layout::LinkOwner(first.Link())))
            return {};
        tiff.Put32(first.Link(), 0);
        auto clear = [&](const Range& r) {
            if (std::none_of(layout.kept.begin(), layout.kept.end(), [&](const Range& k) { return k.Overlaps(r); }))
                tiff.Clear(r);
        };
        for (const Range& r : layout.thumbnail)
            clear(r);
    }
    return out;
}
