#pragma once
// The few fields of an XMP packet that describe the pixels, brought in line with the
// picture a file is written from; the rest of the packet stays byte for byte. Fields
// are found in both XMP forms, as attributes (tiff:Orientation="6") and as elements
// (<tiff:Orientation>6</tiff:Orientation>).

#include <cstdint>
#include <string>

namespace lfxmp {

// Every tiff:Orientation that turns (2-8) set to 1: the pixels stand as stored.
void SetUpright(std::string& packet);

// Every pixel size field (exif:PixelXDimension, exif:PixelYDimension, tiff:ImageWidth,
// tiff:ImageLength) that holds a whole number set to the written size.
void SetPixelSize(std::string& packet, uint32_t width, uint32_t height);

}  // namespace lfxmp
