#pragma once
// The one size rule of the decoder fuzz targets: an input whose header declares a
// picture beyond a million pixels is passed over before it is decoded. Each such
// input costs the whole picture's memory and a pass over it, whatever its data (a
// 228-byte CCITT TIFF declaring 769 x 65,376 pixels takes 15 s under the sanitizers),
// so the fuzzer would spend its time there; the size gate itself is covered by the
// codec tests.

#include <cstddef>
#include <cstdint>

inline constexpr uint64_t kLfFuzzMaxPixels = uint64_t(1) << 20;

// The pixels of the picture (its first frame, page or icon; a GIF's logical screen)
// the input declares, read cheaply from the format's header; 0 when the header does not
// say or the format needs no such rule. type is the ImageType the input is decoded as;
// the JPEG-2000 family's ids are told apart by the bytes, as its decoder does.
uint64_t LfFuzzDeclaredPixels(uint32_t type, const uint8_t* data, size_t size);
