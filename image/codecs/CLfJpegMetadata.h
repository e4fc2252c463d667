#pragma once
// What a JPEG says about its picture beside the EXIF block, kept with the decoded
// picture so that a JPEG written from it says it again: the XMP packet (APP1), the
// IPTC and other resources of APP13 and the comments (COM). The ICC profile (APP2, in
// numbered chunks) is read here and handed to the picture (TakeProfile), which every
// writer takes it from.
// Secondary images (extended XMP, multi-picture data) describe pixels a written file
// no longer holds and are not kept.

#include "image/LfSideData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CLfStream;

class CLfJpegMetadata {
public:
    // The namespace line that opens an XMP segment's body.
    static constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";
    // APP13 segments kept at most (each at most 64 KiB).
    static constexpr size_t kMaxApp13 = 64;
    // The longest body one segment holds (its 16-bit length counts itself).
    static constexpr size_t kMaxSegmentBody = 65533;
    // Comment segments kept at most (each at most 64 KiB).
    static constexpr size_t kMaxComments = 64;

    // What a JPEG written from the picture carries: segment bodies as written.
    struct Segments {
        std::vector<uint8_t> xmp;                 // APP1 body, signature first; empty: none
        std::vector<uint8_t> icc;                 // the whole profile; empty: none or handed over
        std::vector<std::vector<uint8_t>> app13;  // APP13 bodies
        std::vector<std::vector<uint8_t>> comments;  // COM bodies, in the file's order
    };

    // Reads the segments from the start of the stream (SOI) to the start of scan and
    // seeks back to where it began. Null when the file holds none of them. held, when
    // given, receives every item of side data the walk met, kept or not (EXIF blocks, XMP
    // packets, APP13 segments, the ICC profile, comments).
    static std::unique_ptr<CLfJpegMetadata> Read(CLfStream* stream, lfimg::SideDataCount* held = nullptr);

    explicit CLfJpegMetadata(Segments segments) : m_segments(std::move(segments)) {}

    const Segments& Kept() const { return m_segments; }
    // The profile read, handed over to the picture (CLfImageInfo::colourProfile).
    std::vector<uint8_t> TakeProfile() { return std::move(m_segments.icc); }

    // Whether some segment describes the pixels as read (an APP13 thumbnail, or an APP13
    // segment that cannot be walked), so a write needs to know if they changed.
    bool NeedsPrint() const;
    void SetDecodedPrint(uint64_t print) { m_print = print; }
    uint64_t DecodedPrint() const { return m_print; }

    // The segments to write for a picture of width x height: the XMP's pixel size set
    // to it, and with reoriented its Orientation set to 1 (the pixels stand as
    // stored); with pixelsChanged, APP13 thumbnails left out (and APP13 segments that
    // cannot be walked, which might hold one).
    Segments ForWrite(bool reoriented, bool pixelsChanged, uint32_t width, uint32_t height) const;

private:
    Segments m_segments;
    uint64_t m_print = 0;
};
