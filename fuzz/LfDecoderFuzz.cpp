#include "fuzz/LfDecoderFuzz.h"

#include "image/CLfImage.h"
#include "image/codecs/CLfImageWMF.h"

#include <cstdlib>

#ifndef LF_FUZZ_TYPE
#error "LF_FUZZ_TYPE names the decoder family (an ImageType)"
#endif

#ifndef LF_FUZZ_TYPES
#define LF_FUZZ_TYPES 1
#endif

bool LfFuzzDecode(const uint8_t* data, size_t size)
{
    uint32_t type = LF_FUZZ_TYPE;
    if (LF_FUZZ_TYPES > 1) {
        // A family of several ids: the first byte picks one.
        if (size == 0)
            return false;
        type += data[0] % LF_FUZZ_TYPES;
        ++data;
        --size;
    }
    CLfImage img;
    if (!img.Decode(data, int64_t(size), type)) {
        if (size > 0 && img.IsValid())
            std::abort();
        return false;
    }
    if (!img.IsValid() || img.GetWidth() <= 0 || img.GetHeight() <= 0)
        std::abort();
    // What the programs do next with a decoded picture, kept to small pictures so
    // that an input which declares a large one stays quick: the pass touches every
    // pixel under coverage instrumentation, and at a million pixels it took more time
    // than the decoding.
    if (int64_t(img.GetWidth()) * img.GetHeight() <= 1 << 16)
        img.GrayScale();
    return true;
}

namespace {

// Whether the input declares a picture beyond a million pixels before any of its data,
// as far as the family's header says that cheaply. Each such input costs the whole
// picture's memory to allocate and clear, whatever its data: mutated GIF screens of
// tens of millions of pixels kept the GIF target near 130 inputs a second. So the
// fuzzer passes them over, as the image libraries' own fuzzers do with a size limit;
// the size gate itself is covered by the codec tests.
bool DeclaresHugePicture(const uint8_t* data, size_t size)
{
    constexpr uint64_t kMaxPixels = 1 << 20;
    if (LF_FUZZ_TYPE == lfimg::kTypeGIF && size >= 10) {
        // The logical screen bounds every frame and the canvas the frames are drawn on.
        const uint64_t width = data[6] | (data[7] << 8);
        const uint64_t height = data[8] | (data[9] << 8);
        return width * height > kMaxPixels;
    }
    if (LF_FUZZ_TYPE == lfimg::kTypeWMF && size >= 24) {
        // A metafile's picture: a placeable file's frame at 96 pixels an inch, else an
        // enhanced metafile's bounds, at most 4000 a side. Under the sanitizers merely
        // making and copying out 4000 x 4000 pixels takes about two seconds, and a flood
        // fill of millions of spans over them several.
        const auto u16 = [&](size_t at) { return uint16_t(data[at] | (data[at + 1] << 8)); };
        const auto u32 = [&](size_t at) { return uint32_t(u16(at)) | (uint32_t(u16(at + 2)) << 16); };
        int64_t width = 0, height = 0;
        if (u32(0) == CLfImageWMF::kPlaceableKey && u16(14) > 0) {
            width = (int64_t(int16_t(u16(10))) - int16_t(u16(6))) * 96 / u16(14);
            height = (int64_t(int16_t(u16(12))) - int16_t(u16(8))) * 96 / u16(14);
        } else if (u32(0) == 1) {
            width = int64_t(int32_t(u32(16))) - int32_t(u32(8));
            height = int64_t(int32_t(u32(20))) - int32_t(u32(12));
        }
        if (width <= 0 || height <= 0)
            return false;
        CLfImageWMF::FitWithinLimit(width, height);
        return uint64_t(width) * uint64_t(height) > kMaxPixels;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!DeclaresHugePicture(data, size))
        LfFuzzDecode(data, size);
    return 0;
}
