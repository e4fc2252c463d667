#pragma once
// A photo whose decode outlasts the making of the editor's windows, also in the slower
// test builds: grainy and progressive (decoded in one piece, scan by scan).

#include "image/CLfImage.h"
#include "image/codecs/CLfImageJPG.h"

#include <cstdint>
#include <string>

namespace lftest {

// Writes the 4000 x 3000 photo as a JPEG at path; false when it could not be saved.
inline bool WriteSlowDecodeJpeg(const std::string& path)
{
    CLfImage picture(4000, 3000, 24, lfimg::kTypeJPG);
    uint32_t grain = 12345;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        uint8_t* row = picture.GetBits(uint32_t(y));
        for (int x = 0; x < picture.GetWidth() * 3; ++x) {
            grain = grain * 1103515245u + 12345u;
            row[x] = uint8_t(x / 24 + y / 16 + (grain >> 26));
        }
    }
    picture.info.codecOption = kJpegProgressive;
    picture.info.quality = 90;
    return picture.Save(path.c_str(), lfimg::kTypeJPG);
}

}  // namespace lftest
