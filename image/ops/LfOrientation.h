#pragma once
// Turning a decoded picture by the orientation its file records (the TIFF and EXIF
// Orientation tag, 1 to 8), so that every program works on the picture as it is
// meant to be seen. One piece of code for every codec that reads the tag.

#include "image/CLfImage.h"

namespace lfimg {

// Whether the orientation turns the picture a quarter (its width and height change
// places): 5 to 8.
bool OrientationTransposes(int orientation);

// Turns image from its stored rows to the upright picture the orientation tag
// describes. 1 and values outside 1..8 leave it as it is. A quarter turn swaps the
// horizontal and vertical resolutions too. False (the image unchanged) when the
// turned picture cannot be made.
bool ApplyOrientation(CLfImage& image, int orientation);

}  // namespace lfimg
