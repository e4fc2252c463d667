#pragma once
// PNG codec (ImageType 4) over libpng: decodes into 1, 4, 8 or 24-bit images with
// palette, palette alpha, transparent colour or alpha plane, turned upright by the
// Orientation of its camera block, and encodes them back with what the file held beside
// its pixels.

#include "image/CLfImage.h"
#include "image/LfSideData.h"

#include <cstdint>

struct LfPngSideRead;

class CLfImagePNG : public CLfImage {
public:
    CLfImagePNG();
    ~CLfImagePNG() override = default;

    // How a decode failure of libpng's begins: the reason that follows names the chunk
    // or the data at fault.
    static constexpr char kUnreadable[] = "PNG file cannot be read: ";
    // The bytes every PNG file begins with.
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    // Reads one PNG image from the stream's current position.
    bool Decode(CLfStream* stream);
    // Writes this image as one PNG file; the image itself is left as it was.
    bool Encode(CLfStream* stream);
    // The side data Encode writes from image: what it keeps of a PNG's chunks.
    static lfimg::SideDataCount SideDataWritten(const CLfImage& image);

    // Widens a row of width 2-bit pixels to 4-bit pixels in place (the buffer must
    // hold the widened row); values 0-3 stay 0-3.
    void Expand2to4bpp(uint8_t* row) const;

private:
    // The frames that call libpng and hold its jump buffer; what the decode gathers beside
    // the pixels lives outside them.
    bool ReadFile(CLfStream* stream, LfPngSideRead& side);
    bool WriteFile(CLfStream* stream);
};
