#pragma once
// Metafile tests: a file decoded as a metafile and its pixels read from the top.

#include "image/CLfImage.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/codecs/MetafileBuilder.h"

#include <memory>
#include <string>

namespace lftest {

inline std::unique_ptr<CLfImage> DecodeMetafile(const Bytes& data)
{
    auto img = std::make_unique<CLfImage>();
    img->Decode(data.data(), int64_t(data.size()), lfimg::kTypeWMF);
    return img;
}

// The colour at (x, y) counted from the top row.
inline RGBQUAD Px(const CLfImage& img, int x, int top)
{
    return Colour(img, x, img.GetHeight() - 1 - top);
}
inline std::string At(const CLfImage& img, int x, int top)
{
    return Str(Px(img, x, top));
}
const std::string kWhite = Str(Rgb(255, 255, 255));
const std::string kBlack = Str(Rgb(0, 0, 0));

inline bool IsDark(RGBQUAD c)
{
    return c.rgbRed < 128 && c.rgbGreen < 128 && c.rgbBlue < 128;
}

}  // namespace lftest
