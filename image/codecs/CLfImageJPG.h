#pragma once
// JPEG codec (ImageType 3) over libjpeg's 6b interface: our own source and
// destination managers move bytes through a CLfStream, and libjpeg's errors come
// back through a long jump as a false result with libjpeg's message.

#include "image/codecs/CLfExifReader.h"
#include "image/codecs/CLfJpegMetadata.h"
#include "image/CLfImage.h"

#include <vector>

// Bits of info.codecOption that the JPEG encoder reads. Without kJpegSetSampling the
// colour components keep libjpeg's default sampling (chroma halved both ways); with it,
// the chroma is halved in the directions whose bits are set, and kept whole otherwise.
enum LfJpegOption : uint32_t {
    kJpegProgressive = 1,     // a progressive file (several scans)
    kJpegOptimizeCoding = 2,  // Huffman tables made for the image
    kJpegSetSampling = 4,
    kJpegHalveHorizontally = 8,
    kJpegHalveVertically = 16,
};

class CLfImageJPG : public CLfImage {
public:
    CLfImageJPG();
    ~CLfImageJPG() override = default;

    // Grey files give 8 bits with a grey palette; colour and CMYK files 24 bits. The
    // file's EXIF block stays with the picture (info.exif), its XMP (with its extension),
    // IPTC, ICC profile and comments too (info.jpegMetadata), and, for a picture decoded
    // whole and as stored, the images its multi-picture index lists after the first. The
    // size gate applies to the picture as decoded: reduced by info.neededSide, or by
    // info.fitSizeGate.
    bool Decode(CLfStream* stream);
    // 8-bit grey-palette images as one-component JPEG, 24-bit images as RGB, at
    // info.quality with the LfJpegOption bits of info.codecOption; other palette
    // images are refused. A picture read with an EXIF block gets it back, its size and
    // orientation fields brought in line with the pixels written, and the other segments
    // with it; the images after the first follow its end, the index pointed at them,
    // while the pixels are as read.
    bool Encode(CLfStream* stream);
    // What a JPEG written from image carries beside its pixels: the camera block's body
    // (empty: none) and the other segments. The one decision: Encode writes it and
    // SideDataWritten counts it.
    struct SideSegments {
        std::vector<uint8_t> exif;
        CLfJpegMetadata::Segments segments;
    };
    static SideSegments SideSegmentsOf(const CLfImage& image);
    // The side data Encode writes from image: what it keeps of a JPEG's segments.
    static lfimg::SideDataCount SideDataWritten(const CLfImage& image);
    // Scans the stream's segments into exifInfo and seeks back; true when an EXIF
    // block was read.
    bool ReadExifInfo(CLfStream* stream);

    ExifInfo exifInfo{};

private:
    // Reads a large file whole (for a decode in bands), then decodes its rows.
    bool DecodeFrame(CLfStream* stream, bool haveExif);
    // The frames that call libjpeg and hold its jump buffer: nothing with a
    // destructor lives in them. whole holds the stream's bytes when the file was read
    // whole, else nothing.
    bool DecodeRows(CLfStream* stream, const struct LfJpgBytes& whole, bool haveExif);
    // side: the camera block and the segments to write after the JFIF header. A
    // multi-picture index with its images is written by EncodeWithImages.
    bool EncodeFrame(CLfStream* stream, bool grey, const SideSegments& side);
    // The picture into memory first, then its index pointed at the images that follow it.
    bool EncodeWithImages(CLfStream* stream, bool grey, const SideSegments& side);
    // Writes what followed the picture after the one just written.
    bool WriteTrailer(CLfStream* stream, const std::vector<uint8_t>& trailer);
    bool EncodeChecked(CLfStream* stream);
    void TakeResolution(bool haveExif, int densityUnit, int xDensity, int yDensity);
    // Picks libjpeg's output scale: reduced as neededSide allows, then further while the
    // picture would not pass the size gate and fitSizeGate allows it. False (with the
    // gate's message and the refused size) when the picture is too large as decoded.
    bool ChooseScale(struct jpeg_decompress_struct& cinfo);
    // The camera's orientation of the picture (1 to 8; 1 without one).
    int Orientation(bool haveExif) const;

    std::vector<uint8_t> m_exifBody;  // the file's EXIF block, from ReadExifInfo
};
