#pragma once
// The three ways a picture meets a save over its file in the item tests: as read, turned a
// quarter (a change of the pixels that keeps them all) and cropped to a quarter.

#include "image/CLfImage.h"

namespace lftest {

struct SaveEdit {
    const char* name;
    bool (*apply)(CLfImage&);
};

inline constexpr SaveEdit kSaveEdits[] = {
    {"saved as read", [](CLfImage&) { return true; }},
    {"turned right", [](CLfImage& p) { return p.RotateRight(); }},
    {"cropped", [](CLfImage& p) { return p.Crop(0, 0, p.GetWidth() / 2, p.GetHeight() / 2); }},
};

}  // namespace lftest
