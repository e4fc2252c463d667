#pragma once
// What a JPEG says about its picture beside the EXIF block, kept with the decoded
// picture so that a JPEG written from it says it again: the XMP packet (APP1) and its
// extension (the APP1 segments that carry an XMP packet too long for one), the IPTC and
// other resources of APP13, the comments (COM), and the multi-picture index (APP2) with
// the images stored after the first one's end, which go only with the pixels they were
// made for. The ICC profile (APP2, in numbered chunks) is read here and handed to the
// picture (TakeProfile), which every writer takes it from. Every other application
// segment is kept by its marker and written again: those that describe the file (a web
// export's APP12 "Ducky", a camera's APP3 "Meta") whatever became of the pixels, the rest
// only with the pixels as read; content credentials (APP11 JUMBF) are bound to the file's
// bytes, which a write encodes anew, so they are counted but never kept.

#include "image/LfSideData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

class CLfStream;

class CLfJpegMetadata {
public:
    // The namespace line that opens an XMP segment's body.
    static constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";
    // The one that opens a segment of an XMP packet's extension; a 32-character key of the
    // extension (the digest its main packet names) follows it.
    static constexpr char kXmpExtensionSignature[] = "http://ns.adobe.com/xmp/extension/";
    // APP13 segments kept at most (each at most 64 KiB).
    static constexpr size_t kMaxApp13 = 64;
    // The longest body one segment holds (its 16-bit length counts itself).
    static constexpr size_t kMaxSegmentBody = 65533;
    // Comment segments kept at most (each at most 64 KiB).
    static constexpr size_t kMaxComments = 64;
    // Bytes of XMP extension segments kept at most; an extension that does not fit is
    // not kept at all (the file's record still counts it).
    static constexpr size_t kMaxXmpExtensionBytes = size_t(32) << 20;
    // Bytes of images after the first kept at most; past it none is kept.
    static constexpr size_t kMaxEmbeddedBytes = size_t(64) << 20;
    // Bytes after the picture kept at most; more are counted, not kept.
    static constexpr size_t kMaxTrailerBytes = size_t(256) << 20;
    // Bytes of other application segments kept at most; the ones past it are counted,
    // not kept.
    static constexpr size_t kMaxOtherBytes = size_t(64) << 20;
    // The group the record names other application segments by ("segments APP12 Ducky").
    static constexpr char kSegmentGroup[] = "segments";

    // What a JPEG written from the picture carries: segment bodies as written.
    struct Segments {
        std::vector<uint8_t> xmp;                 // APP1 body, signature first; empty: none
        std::vector<uint8_t> icc;                 // the whole profile; empty: none or handed over
        std::vector<std::vector<uint8_t>> app13;  // APP13 bodies
        std::vector<std::vector<uint8_t>> comments;  // COM bodies, in the file's order
        std::vector<std::vector<uint8_t>> xmpExtension;  // APP1 bodies, signature first, as read
        // The multi-picture index's APP2 body, with its entries as read (the writer points
        // them at the images it writes); empty: none. embedded: the images it lists after
        // the first, in its order, each a whole file's bytes.
        std::vector<uint8_t> mpf;
        std::vector<std::vector<uint8_t>> embedded;
        // Every other application segment kept, marker and body, in the file's order.
        std::vector<std::pair<uint8_t, std::vector<uint8_t>>> others;
        // What the file holds after the picture and the images its index lists, written
        // after them again: a motion photo's video (trailerIsVideo: the XMP declares one,
        // located by its length from the file's end) or whatever a program appended.
        std::vector<uint8_t> trailer;
        bool trailerIsVideo = false;
    };

    // The name the record gives an application segment of no kind: "APPn", with the
    // identifier its body opens with when that is printable text ("APP12 Ducky"), and
    // "APP11 JUMBF" for the boxes of content credentials.
    static std::string SegmentName(int marker, const std::vector<uint8_t>& body);

    // The items of side data a JPEG carrying segments holds (the camera block apart):
    // counted as the walk of Read counts a file's.
    static lfimg::SideDataCount Items(const Segments& segments);

    // Reads the segments from the start of the stream (SOI) to the start of scan and
    // seeks back to where it began. Null when the file holds none of them. held, when
    // given, receives every item of side data the walk met, kept or not (EXIF blocks, XMP
    // packets and extensions, APP13 segments, the ICC profile, comments, the images a
    // multi-picture index lists after the first, every other application segment by its
    // name, what follows the picture as a motion-photo video or as data after the
    // picture). The images themselves are read by TakeEmbeddedImages, what follows by
    // TakeTrailer.
    static std::unique_ptr<CLfJpegMetadata> Read(CLfStream* stream, lfimg::SideDataCount* held = nullptr);

    explicit CLfJpegMetadata(Segments segments) : m_segments(std::move(segments)) {}

    const Segments& Kept() const { return m_segments; }
    // The profile read, handed over to the picture (CLfImageInfo::colourProfile).
    std::vector<uint8_t> TakeProfile() { return std::move(m_segments.icc); }

    // Reads the images the file's multi-picture index lists after the first from stream
    // (the one Read walked) and keeps them with the index; only a picture decoded whole
    // and as stored can be written back with them. Nothing is kept when one of them lies
    // outside the stream, or all of them pass kMaxEmbeddedBytes. Seeks back to where it began.
    void TakeEmbeddedImages(CLfStream* stream);
    // Reads what the file holds after the picture and its listed images from stream (the
    // one Read walked), within kMaxTrailerBytes. Seeks back to where it began.
    void TakeTrailer(CLfStream* stream);

    // Whether some segment describes the pixels as read (an APP13 thumbnail, an APP13
    // segment that cannot be walked, the images of a multi-picture index, an application
    // segment not known to describe the file), so a write needs to know if they changed.
    bool NeedsPrint() const;
    void SetDecodedPrint(uint64_t print) { m_print = print; }
    uint64_t DecodedPrint() const { return m_print; }
    // The picture was turned upright from its stored rows as it was decoded: the APP13
    // thumbnails and the images after the first show those rows.
    void SetTurnedAtLoad(bool turned) { m_turnedAtLoad = turned; }

    // The segments to write for a picture of width x height: the XMP's pixel size set to
    // it, and with reoriented its Orientation set to 1 (the pixels stand as stored); the
    // XMP extension, the colour-management note of APP13 and the comments as read. With
    // pixelsChanged, or once turned at load, APP13 thumbnails and the multi-picture index
    // with its images are left out, and the other application segments but those that
    // describe the file; with pixelsChanged also the APP13 segments that cannot be walked
    // (which might hold a thumbnail) and what followed the picture. An XMP packet written
    // without the video it declares no longer declares it.
    Segments ForWrite(bool reoriented, bool pixelsChanged, uint32_t width, uint32_t height) const;

private:
    // Where one image after the first lies in the stream read.
    struct Place {
        uint64_t at = 0;
        uint32_t size = 0;
    };

    Segments m_segments;
    uint64_t m_print = 0;
    bool m_turnedAtLoad = false;
    // The multi-picture index as read, until its images are taken; indexWalked: its
    // entries could be read (places then lists the images after the first).
    std::vector<uint8_t> m_index;
    bool m_indexWalked = false;
    std::vector<Place> m_places;
    // What follows the picture and its listed images, until taken.
    Place m_trailer;
    bool m_trailerIsVideo = false;
};
