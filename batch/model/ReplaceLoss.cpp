#include "batch/model/ReplaceLoss.h"

#include "image/CLfImage.h"

namespace batch {

std::string WhatAReplaceWouldLose(const CLfImage& decoded)
{
    // A decode gives one frame of an animation, one page of a TIFF and one icon of an
    // icon file; a save writes only that one.
    const int32_t count = decoded.info.frameCount;
    const char* unit = nullptr;
    switch (decoded.GetType()) {
    case lfimg::kTypeGIF: unit = "frames"; break;
    case lfimg::kTypeTIF: unit = "pages"; break;
    case lfimg::kTypeICO: unit = "icons"; break;
    default: break;
    }
    if (unit && count > 1)
        return "it has " + std::to_string(count) + " " + unit;
    if (decoded.info.transparencyDropped)
        return "its transparency would be lost";
    return {};
}

}  // namespace batch
