#pragma once
// What writing a resized picture back over its own file would lose (the judgement of
// lfimg::WhatASaveWouldLose): judged on the picture as it will be written, against what the
// file held as read. A resize that replaces originals leaves such a picture as it is.

#include "image/LfSaveLoss.h"

#include <string>

class CLfImage;

namespace batch {

// The reason the resized picture cannot be written back whole in its original's format
// ("it has 6 frames", "its EXIF camera data would not be written"), or "" when a save
// keeps all of it.
std::string WhatAReplaceWouldLose(const lfimg::FileHolding& original, const CLfImage& resized);

}  // namespace batch
