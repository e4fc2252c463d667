#pragma once
// The opacity a palette picture's indices stand for. Such a picture keeps its
// transparency in the palette (the fourth bytes under palette alpha, or one
// transparent index), so anything that mixes or draws its pixels must carry the
// opacity of each index along with its colour.

#include "image/CLfImage.h"

#include <array>
#include <cstdint>

using LfOpacityTable = std::array<uint8_t, 256>;

// Fills opacity[i] for every index: the entry's fourth byte under palette alpha,
// 0 for the transparent index, 255 otherwise (also past the palette's end). True
// when some entry of the palette is less than opaque; false (every value 255) for
// a picture without palette or whose palette is wholly opaque.
bool LfPaletteOpacity(const CLfImage& image, LfOpacityTable& opacity);
