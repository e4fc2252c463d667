#pragma once
// A picture as white paper shows it, against a reference of another reader's picture
// over white (an opaque fixture): how far apart the two are, pixel by pixel.

#include "image/CLfImage.h"
#include "image/ops/LfFlatten.h"
#include "tests/image/PictureTestUtil.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace lftest {

struct WhiteDifference {
    int worst = 0;      // largest difference of one channel
    int farPixels = 0;  // pixels with a channel more than 40 apart
    int pixels = 0;
};

inline std::ostream& operator<<(std::ostream& os, const WhiteDifference& d)
{
    return os << "worst channel difference " << d.worst << ", " << d.farPixels << " of " << d.pixels
              << " pixels more than 40 apart";
}

// picture laid onto white (by its alpha plane, palette alpha or transparent index) and
// compared with reference; pictures of different sizes differ everywhere.
inline WhiteDifference CompareOverWhite(const CLfImage& picture, const CLfImage& reference)
{
    WhiteDifference d;
    d.pixels = reference.GetWidth() * reference.GetHeight();
    CLfImage flat;
    if (!LfFlatten(picture, flat, kLfPaperWhite) || flat.GetWidth() != reference.GetWidth() ||
        flat.GetHeight() != reference.GetHeight()) {
        d.worst = 255;
        d.farPixels = d.pixels;
        return d;
    }
    const Bytes ours = ImageRgb(flat);
    const Bytes theirs = ImageRgb(reference);
    for (size_t p = 0; p + 2 < ours.size(); p += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(ours[p + c]) - int(theirs[p + c])));
        d.worst = std::max(d.worst, worst);
        if (worst > 40)
            ++d.farPixels;
    }
    return d;
}

}  // namespace lftest
