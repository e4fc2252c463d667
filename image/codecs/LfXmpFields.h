#pragma once
// The few fields of an XMP packet that describe the pixels, brought in line with the
// picture a file is written from; the rest of the packet stays byte for byte. Fields
// are found in both XMP forms, as attributes (tiff:Orientation="6") and as elements
// (<tiff:Orientation>6</tiff:Orientation>).

#include <cstdint>
#include <string>
#include <string_view>

namespace lfxmp {

// Every tiff:Orientation that turns (2-8) set to 1: the pixels stand as stored.
void SetUpright(std::string& packet);

// Every pixel size field (exif:PixelXDimension, exif:PixelYDimension, tiff:ImageWidth,
// tiff:ImageLength) that holds a whole number set to the written size.
void SetPixelSize(std::string& packet, uint32_t width, uint32_t height);

// Whether the packet declares a motion photo, a video stored after the picture: the
// Camera:MotionPhoto or GCamera:MotionPhoto flag, or the older GCamera:MicroVideo one, set
// to 1.
bool DeclaresMotionPhoto(std::string_view packet);

// Takes out every field that declares or locates the video after the picture: the
// motion-photo and micro-video fields (flag, version, offset, timestamp) and the
// Container:Directory that gives the lengths of what follows the picture. For a file
// written without those bytes, which must not promise them to a reader.
void DropMotionPhoto(std::string& packet);

}  // namespace lfxmp
