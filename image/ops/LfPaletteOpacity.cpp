/*
 * Starts every index at 255, then takes the fourth palette bytes under palette alpha and zeroes
 * the transparent index. The result reports whether any index within the palette is below 255.
 */
#include "image/ops/LfPaletteOpacity.h"

#include <algorithm>

bool LfPaletteOpacity(const CLfImage& image, LfOpacityTable& opacity)
{
    opacity.fill(255);
    const RGBQUAD* palette = image.GetPalette();
    const uint32_t colours = std::min<uint32_t>(image.GetNumColors(), 256);
    if (!palette || colours == 0 || image.GetBpp() > 8)
        return false;
    if (image.info.alphaPalette) {
        for (uint32_t i = 0; i < colours; ++i)
            opacity[i] = palette[i].rgbReserved;
    }
    if (image.info.transIndex >= 0 && uint32_t(image.info.transIndex) < colours)
        opacity[size_t(image.info.transIndex)] = 0;
    return std::any_of(opacity.begin(), opacity.begin() + colours, [](uint8_t a) { return a != 255; });
}
