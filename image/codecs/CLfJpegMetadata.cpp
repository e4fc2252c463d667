#include "image/codecs/CLfJpegMetadata.h"

#include "image/CLfStream.h"
#include "image/codecs/LfJpegEnd.h"
#include "image/codecs/LfMpfIndex.h"
#include "image/codecs/LfXmpFields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int kApp0 = 0xE0;
constexpr int kApp1 = 0xE1;
constexpr int kApp2 = 0xE2;
constexpr int kApp11 = 0xEB;
constexpr int kApp13 = 0xED;
constexpr int kApp14 = 0xEE;
constexpr int kApp15 = 0xEF;
constexpr int kComment = 0xFE;
constexpr int kStartOfScan = 0xDA;
constexpr int kEndOfImage = 0xD9;

constexpr char kExifSignature[] = "Exif\0";     // with its NUL: "Exif\0\0"
constexpr char kIccSignature[] = "ICC_PROFILE";  // with its NUL: 12 bytes
constexpr size_t kIccHeader = 14;                 // signature, chunk number, chunk count
constexpr char kIrbSignature[] = "Photoshop 3.0";  // with its NUL: 14 bytes
// An APP13 segment of colour-management settings: no resource block, nothing of the pixels.
constexpr char kColourNoteSignature[] = "Adobe_CM";  // without its NUL: 8 bytes
constexpr size_t kXmpKeySize = 32;
constexpr uint16_t kIrbThumbnailOld = 0x0409;
constexpr uint16_t kIrbThumbnail = 0x040C;

bool StartsWith(const std::vector<uint8_t>& body, const char* signature, size_t length)
{
    return body.size() >= length && std::memcmp(body.data(), signature, length) == 0;
}

// The key of an XMP extension segment: the 32 characters after its signature (fewer in a
// segment cut short, which then counts as an extension of its own).
std::string ExtensionKey(const std::vector<uint8_t>& body)
{
    const size_t from = std::min(body.size(), sizeof CLfJpegMetadata::kXmpExtensionSignature);
    const size_t to = std::min(body.size(), from + kXmpKeySize);
    return std::string(body.begin() + long(from), body.begin() + long(to));
}

bool IsColourNote(const std::vector<uint8_t>& body)
{
    return StartsWith(body, kColourNoteSignature, sizeof kColourNoteSignature - 1);
}

// Application segments that only say how the pixels were coded, which every write says
// anew for the pixels it codes: the JFIF header (APP0) and the colour transform (APP14).
bool IsCodingSegment(int marker, const std::vector<uint8_t>& body)
{
    return (marker == kApp0 && StartsWith(body, "JFIF", 5)) || (marker == kApp14 && StartsWith(body, "Adobe", 5));
}

// Content credentials: a signature over the file's bytes, false for any other bytes.
bool IsBoundToBytes(int marker, const std::vector<uint8_t>& body)
{
    return marker == kApp11 && StartsWith(body, "JP", 2);
}

// Segments known to say nothing of the pixels: a web export's quality, comment and
// copyright (APP12 "Ducky") and a camera's own block of settings (APP3 "Meta").
bool DescribesFile(int marker, const std::vector<uint8_t>& body)
{
    return (marker == kApp0 + 12 && StartsWith(body, "Ducky", 5)) ||
           (marker == kApp0 + 3 && (StartsWith(body, "Meta", 5) || StartsWith(body, "META", 5)));
}

// The number of items the images of a multi-picture index make: each image after the
// first, or the index alone when it lists none (or cannot be walked).
uint32_t ImageItems(size_t listed) { return listed > 1 ? uint32_t(std::min<size_t>(listed - 1, UINT32_MAX)) : 1; }

uint32_t Big(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// An APP13 body without its thumbnail resources; nothing when its resource blocks
// cannot be walked to the end. thumbnail: whether it held one.
std::optional<std::vector<uint8_t>> WithoutThumbnails(const std::vector<uint8_t>& body, bool& thumbnail)
{
    thumbnail = false;
    const size_t head = sizeof kIrbSignature;
    if (!StartsWith(body, kIrbSignature, head))
        return std::nullopt;
    std::vector<uint8_t> out(body.begin(), body.begin() + long(head));
    size_t at = head;
    while (at < body.size()) {
        // "8BIM", id, a Pascal name padded to even, data length, data padded to even.
        if (body.size() - at < 7 || std::memcmp(&body[at], "8BIM", 4) != 0)
            return std::nullopt;
        const uint16_t id = uint16_t(Big(&body[at + 4], 2));
        const size_t nameBytes = (size_t(body[at + 6]) + 2) & ~size_t(1);
        const size_t sizeAt = at + 6 + nameBytes;
        if (sizeAt + 4 > body.size())
            return std::nullopt;
        const uint64_t dataBytes = Big(&body[sizeAt], 4);
        const uint64_t end = sizeAt + 4 + ((dataBytes + 1) & ~uint64_t(1));
        // The last block may leave out its padding byte.
        if (sizeAt + 4 + dataBytes > body.size())
            return std::nullopt;
        const size_t blockEnd = size_t(std::min<uint64_t>(end, body.size()));
        if (id == kIrbThumbnail || id == kIrbThumbnailOld)
            thumbnail = true;
        else
            out.insert(out.end(), body.begin() + long(at), body.begin() + long(blockEnd));
        at = blockEnd;
    }
    return out;
}

}  // namespace

lfimg::SideDataCount CLfJpegMetadata::Items(const Segments& segments)
{
    lfimg::SideDataCount items;
    if (!segments.xmp.empty())
        items.Add(lfimg::kSideXmp);
    std::vector<std::string> keys;
    for (const std::vector<uint8_t>& body : segments.xmpExtension)
        if (const std::string key = ExtensionKey(body); std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    items.Add(lfimg::kSideXmp, uint32_t(keys.size()));
    if (!segments.icc.empty())
        items.Add(lfimg::kSideIcc);
    items.Add(lfimg::kSideIptc, uint32_t(segments.app13.size()));
    items.Add(lfimg::kSideComment, uint32_t(segments.comments.size()));
    if (!segments.mpf.empty())
        items.Add(lfimg::kSideImages, ImageItems(segments.embedded.size() + 1));
    if (!segments.trailer.empty())
        items.Add(segments.trailerIsVideo ? lfimg::kSideVideo : lfimg::kSideTrailer);
    for (const auto& [marker, body] : segments.others)
        items.AddNamed(kSegmentGroup, SegmentName(marker, body));
    return items;
}

std::string CLfJpegMetadata::SegmentName(int marker, const std::vector<uint8_t>& body)
{
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "..." + string.
    std::string name = "APP";
    name += std::to_string(marker - kApp0);
    if (IsBoundToBytes(marker, body))
        return name.append(" JUMBF");
    // An identifier is printable text ended by a NUL (or the body's end), as the
    // segments of cameras and programs open.
    constexpr size_t kLongest = 40;
    size_t length = 0;
    while (length < body.size() && length <= kLongest && body[length] >= 0x20 && body[length] < 0x7F)
        ++length;
    if (length >= 2 && length <= kLongest && (length == body.size() || body[length] == 0))
        name.append(" ").append(body.begin(), body.begin() + long(length));
    return name;
}

std::unique_ptr<CLfJpegMetadata> CLfJpegMetadata::Read(CLfStream* stream, lfimg::SideDataCount* held)
{
    if (held)
        *held = {};
    if (!stream)
        return nullptr;
    lfimg::SideDataCount seen;
    const int64_t start = stream->Tell();
    Segments found;
    // ICC chunks by their number (1-based, at most 255), kept once each.
    std::array<std::vector<uint8_t>, 256> chunks;
    int chunkCount = 0;
    bool chunksAgree = true;
    // XMP extensions by key: the keys met, the key of each body kept, and the keys of
    // which a body did not fit (none of their bodies is kept).
    std::vector<std::string> extensionKeys, keptKeys, cutKeys;
    size_t extensionBytes = 0;
    // The first multi-picture index, and where its TIFF header lies in the stream.
    std::vector<uint8_t> index;
    int64_t indexTiffAt = -1;
    size_t otherBytes = 0;
    if (stream->GetC() == 0xFF && stream->GetC() == 0xD8) {
        for (;;) {
            int marker = stream->GetC();
            if (marker != 0xFF)
                break;
            while (marker == 0xFF)
                marker = stream->GetC();
            if (marker < 0 || marker == kStartOfScan || marker == kEndOfImage)
                break;
            if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
                continue;  // markers without a segment
            const int hi = stream->GetC();
            const int lo = stream->GetC();
            if (hi < 0 || lo < 0 || (hi << 8 | lo) < 2)
                break;
            const size_t length = size_t(hi << 8 | lo) - 2;
            if (marker == kComment)
                seen.Add(lfimg::kSideComment);
            else if (marker == kApp13)
                seen.Add(lfimg::kSideIptc);
            const bool application = marker >= kApp0 && marker <= kApp15;
            const bool wanted = (application && marker != kApp13) ||
                                (marker == kApp13 && found.app13.size() < kMaxApp13) ||
                                (marker == kComment && found.comments.size() < kMaxComments);
            if (!wanted) {
                if (!stream->Seek(int64_t(length), CLfStream::kSeekCur))
                    break;
                continue;
            }
            std::vector<uint8_t> body(length);
            if (length > 0 && stream->Read(body.data(), 1, length) != length)
                break;
            if (marker == kApp1) {
                if (StartsWith(body, kExifSignature, sizeof kExifSignature))
                    seen.Add(lfimg::kSideExif);
                if (StartsWith(body, kXmpExtensionSignature, sizeof kXmpExtensionSignature)) {
                    std::string key = ExtensionKey(body);
                    if (std::find(extensionKeys.begin(), extensionKeys.end(), key) == extensionKeys.end()) {
                        extensionKeys.push_back(key);
                        seen.Add(lfimg::kSideXmp);
                    }
                    if (body.size() > kMaxXmpExtensionBytes - extensionBytes) {
                        cutKeys.push_back(std::move(key));
                        continue;
                    }
                    extensionBytes += body.size();
                    found.xmpExtension.push_back(std::move(body));
                    keptKeys.push_back(std::move(key));
                    continue;
                }
                if (StartsWith(body, kXmpSignature, sizeof kXmpSignature)) {
                    seen.Add(lfimg::kSideXmp);
                    if (found.xmp.empty())
                        found.xmp = std::move(body);
                    continue;
                }
                if (StartsWith(body, kExifSignature, sizeof kExifSignature))
                    continue;  // the camera block, read by the EXIF reader
            } else if (marker == kApp2) {
                if (lfmpf::IsIndex(body)) {
                    // A second index in one head lists nothing a reader follows; it is
                    // not kept, but the file held it.
                    const int64_t end = stream->Tell();
                    if (!index.empty() || end < 0) {
                        seen.Add(lfimg::kSideImages);
                        continue;
                    }
                    indexTiffAt = end - int64_t(length) + 4;
                    index = std::move(body);
                    continue;
                }
                if (StartsWith(body, kIccSignature, sizeof kIccSignature) && body.size() >= kIccHeader) {
                    // The chunks of one profile are one item.
                    if (seen.Of(lfimg::kSideIcc) == 0)
                        seen.Add(lfimg::kSideIcc);
                    const int number = body[12], count = body[13];
                    if (chunkCount == 0)
                        chunkCount = count;
                    if (number == 0 || number > count || count != chunkCount)
                        chunksAgree = false;
                    else if (chunks[size_t(number)].empty())
                        chunks[size_t(number)].assign(body.begin() + kIccHeader, body.end());
                    continue;
                }
            } else if (marker == kComment) {
                found.comments.push_back(std::move(body));
                continue;
            } else if (marker == kApp13) {
                if (!body.empty())
                    found.app13.push_back(std::move(body));
                continue;
            }
            // Any other application segment: counted by its name, kept within the bound
            // unless it is bound to the file's bytes.
            if (IsCodingSegment(marker, body))
                continue;
            seen.AddNamed(kSegmentGroup, SegmentName(marker, body));
            if (IsBoundToBytes(marker, body) || body.size() > kMaxOtherBytes - otherBytes)
                continue;
            otherBytes += body.size();
            found.others.emplace_back(uint8_t(marker), std::move(body));
        }
    }
    stream->Seek(start, CLfStream::kSeekSet);

    // An extension is kept only whole.
    for (size_t i = found.xmpExtension.size(); i-- > 0;)
        if (std::find(cutKeys.begin(), cutKeys.end(), keptKeys[i]) != cutKeys.end())
            found.xmpExtension.erase(found.xmpExtension.begin() + long(i));

    // A profile is kept only whole: every chunk from 1 to the count, none disagreeing.
    bool whole = chunksAgree && chunkCount > 0;
    for (int n = 1; whole && n <= chunkCount; ++n)
        whole = !chunks[size_t(n)].empty();
    for (int n = 1; whole && n <= chunkCount; ++n)
        found.icc.insert(found.icc.end(), chunks[size_t(n)].begin(), chunks[size_t(n)].end());

    std::vector<Place> places;
    bool indexWalked = false;
    if (!index.empty()) {
        const std::optional<std::vector<lfmpf::Entry>> entries = lfmpf::Entries(index);
        seen.Add(lfimg::kSideImages, ImageItems(entries ? entries->size() : 0));
        indexWalked = entries.has_value();
        for (size_t i = 1; entries && i < entries->size(); ++i)
            places.push_back({uint64_t(indexTiffAt) + (*entries)[i].offset, (*entries)[i].size});
    }
    // What follows the picture, past the images its index lists that lie in the file.
    Place trailer;
    bool trailerIsVideo = false;
    const int64_t size = stream->Size();
    if (const std::optional<int64_t> end = lfjpeg::FindEnd(stream); end && size > *end) {
        uint64_t from = uint64_t(*end);
        for (const Place& place : places)
            if (place.at >= uint64_t(*end) && place.size <= uint64_t(size) - std::min(place.at, uint64_t(size)))
                from = std::max(from, place.at + place.size);
        if (from < uint64_t(size) && uint64_t(size) - from <= UINT32_MAX) {
            trailer = {from, uint32_t(uint64_t(size) - from)};
            trailerIsVideo = lfxmp::DeclaresMotionPhoto(
                std::string_view(reinterpret_cast<const char*>(found.xmp.data()), found.xmp.size()));
            seen.Add(trailerIsVideo ? lfimg::kSideVideo : lfimg::kSideTrailer);
        }
    }
    if (held)
        *held = seen;
    if (found.xmp.empty() && found.icc.empty() && found.app13.empty() && found.comments.empty() &&
        found.xmpExtension.empty() && index.empty() && found.others.empty() && trailer.size == 0)
        return nullptr;
    auto metadata = std::make_unique<CLfJpegMetadata>(std::move(found));
    metadata->m_index = std::move(index);
    metadata->m_indexWalked = indexWalked;
    metadata->m_places = std::move(places);
    metadata->m_trailer = trailer;
    metadata->m_trailerIsVideo = trailerIsVideo;
    return metadata;
}

void CLfJpegMetadata::TakeTrailer(CLfStream* stream)
{
    if (!stream || m_trailer.size == 0 || m_trailer.size > kMaxTrailerBytes)
        return;
    const int64_t back = stream->Tell();
    std::vector<uint8_t> bytes(m_trailer.size);
    const bool ok = back >= 0 && stream->Seek(int64_t(m_trailer.at), CLfStream::kSeekSet) &&
                    stream->Read(bytes.data(), 1, bytes.size()) == bytes.size();
    stream->Seek(back, CLfStream::kSeekSet);
    if (!ok)
        return;
    m_segments.trailer = std::move(bytes);
    m_segments.trailerIsVideo = m_trailerIsVideo;
    m_trailer = {};
}

void CLfJpegMetadata::TakeEmbeddedImages(CLfStream* stream)
{
    if (!stream || m_index.empty() || !m_indexWalked)
        return;
    const int64_t back = stream->Tell();
    const int64_t size = stream->Size();
    std::vector<std::vector<uint8_t>> images;
    uint64_t total = 0;
    bool ok = back >= 0 && size >= 0;
    for (const Place& place : m_places) {
        total += place.size;
        if (!ok || place.size == 0 || total > kMaxEmbeddedBytes || place.at > uint64_t(size) ||
            place.size > uint64_t(size) - place.at || !stream->Seek(int64_t(place.at), CLfStream::kSeekSet)) {
            ok = false;
            break;
        }
        std::vector<uint8_t> image(place.size);
        if (stream->Read(image.data(), 1, image.size()) != image.size()) {
            ok = false;
            break;
        }
        images.push_back(std::move(image));
    }
    stream->Seek(back, CLfStream::kSeekSet);
    if (!ok)
        return;
    m_segments.mpf = std::move(m_index);
    m_segments.embedded = std::move(images);
    m_index.clear();
    m_places.clear();
}

bool CLfJpegMetadata::NeedsPrint() const
{
    if (!m_segments.mpf.empty() || !m_segments.trailer.empty())
        return true;
    for (const auto& [marker, body] : m_segments.others)
        if (!DescribesFile(marker, body))
            return true;
    for (const std::vector<uint8_t>& body : m_segments.app13) {
        bool thumbnail = false;
        if (!IsColourNote(body) && (!WithoutThumbnails(body, thumbnail) || thumbnail))
            return true;
    }
    return false;
}

CLfJpegMetadata::Segments CLfJpegMetadata::ForWrite(bool reoriented, bool pixelsChanged, uint32_t width,
                                                    uint32_t height) const
{
    Segments out;
    out.xmp = m_segments.xmp;
    if (!out.xmp.empty()) {
        std::string packet(out.xmp.begin(), out.xmp.end());
        if (reoriented)
            lfxmp::SetUpright(packet);
        // The video goes only with the pixels as read: without it, the packet must not
        // send a reader to the file's last bytes for one.
        if (pixelsChanged || m_segments.trailer.empty())
            lfxmp::DropMotionPhoto(packet);
        lfxmp::SetPixelSize(packet, width, height);
        // A longer size that no longer fits one segment leaves the packet as read.
        if (packet.size() <= kMaxSegmentBody)
            out.xmp.assign(packet.begin(), packet.end());
    }
    // The extension is named by the digest of its own bytes, which stay as read: it still
    // belongs to the main packet whatever that says of the pixels.
    out.xmpExtension = m_segments.xmpExtension;
    out.icc = m_segments.icc;
    out.comments = m_segments.comments;
    // What shows the stored rows goes once the pixels changed or were turned at load.
    const bool storedRowsShown = !pixelsChanged && !m_turnedAtLoad;
    for (const std::vector<uint8_t>& body : m_segments.app13) {
        if (storedRowsShown || IsColourNote(body)) {
            out.app13.push_back(body);
            continue;
        }
        bool thumbnail = false;
        if (std::optional<std::vector<uint8_t>> kept = WithoutThumbnails(body, thumbnail))
            out.app13.push_back(std::move(*kept));
        else if (!pixelsChanged)
            out.app13.push_back(body);  // nothing in it can be told apart: as read
    }
    if (storedRowsShown) {
        out.mpf = m_segments.mpf;
        out.embedded = m_segments.embedded;
    }
    for (const auto& segment : m_segments.others)
        if (storedRowsShown || DescribesFile(segment.first, segment.second))
            out.others.push_back(segment);
    // The video is not tied to the stored rows: a picture turned upright as it was read
    // still shows the moment the video holds.
    if (!pixelsChanged) {
        out.trailer = m_segments.trailer;
        out.trailerIsVideo = m_segments.trailerIsVideo;
    }
    return out;
}
