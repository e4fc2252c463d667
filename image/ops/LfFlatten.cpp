/*
 * Makes an opaque copy of a picture by mixing each colour with a background in proportion to its
 * opacity, which is built from the alpha plane, per-index palette opacity, a 24-bit colour key and
 * alphaMax. Palette pictures without an alpha plane only have their palette entries blended. The
 * rest become 24-bit pixels blended one by one. Both paths clear the transparency fields at the
 * end.
 */
#include "image/ops/LfFlatten.h"

#include "image/ops/LfPaletteOpacity.h"

namespace {

// Rounded mix over 255: with background 255, colour 0 and opacity 128, (32385 + 127) / 255 gives
// 127. Opacity 255 returns the colour and 0 the background.
inline uint8_t Over(uint8_t background, uint8_t colour, uint32_t opacity)
{
    return static_cast<uint8_t>((background * (255 - opacity) + colour * opacity + 127) / 255);
}

inline void BlendPixel(uint8_t* bgr, const RGBQUAD& background, uint32_t opacity)
{
    bgr[0] = Over(background.rgbBlue, bgr[0], opacity);
    bgr[1] = Over(background.rgbGreen, bgr[1], opacity);
    bgr[2] = Over(background.rgbRed, bgr[2], opacity);
}

void MarkOpaque(CLfImage& image)
{
    image.info.transIndex = -1;
    image.info.alphaPalette = false;
    image.info.alphaMax = 255;
}

}  // namespace

bool LfFlatten(const CLfImage& src, CLfImage& out, RGBQUAD background)
{
    if (!src.IsValid()) {
        out.SetLastError("null image!!!");
        return false;
    }
    const uint32_t alphaMax = src.info.alphaMax;
    LfOpacityTable opacity;
    LfPaletteOpacity(src, opacity);
    const int32_t width = src.GetWidth();
    const int32_t height = src.GetHeight();

    if (src.GetBpp() <= 8 && !src.alpha) {
        // Every pixel of an index has the same opacity: blending the entries is enough.
        if (!out.Copy(src, true, false, false))
            return false;
        const uint32_t colours = out.GetNumColors();
        for (uint32_t i = 0; i < colours && i < 256; ++i) {
            RGBQUAD c = out.GetPaletteColor(i);
            // Index opacity scaled by alphaMax, e.g. 255 with alphaMax 128 gives 128.
            const uint32_t a = opacity[i] * alphaMax / 255;
            c.rgbBlue = Over(background.rgbBlue, c.rgbBlue, a);
            c.rgbGreen = Over(background.rgbGreen, c.rgbGreen, a);
            c.rgbRed = Over(background.rgbRed, c.rgbRed, a);
            c.rgbReserved = 0;
            out.SetPaletteColor(static_cast<uint8_t>(i), c);
        }
        // The transparent index, palette alpha and alphaMax are reset so that nothing reading
        // these fields applies the already blended transparency a second time.
        MarkOpaque(out);
        return true;
    }

    if (src.GetBpp() == 24) {
        if (!out.Copy(src, true, false, false))
            return false;
    } else {
        // A palette picture with a plane of its own: its colours become pixels.
        out.Copy(src, false, false, false);
        if (!out.Create(width, height, 24, src.GetType()))
            return false;
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* p = out.GetBits(uint32_t(y));
            for (int32_t x = 0; x < width; ++x, p += 3) {
                const RGBQUAD c = src.GetPaletteColor(src.GetPixelIndex(x, y));
                p[0] = c.rgbBlue;
                p[1] = c.rgbGreen;
                p[2] = c.rgbRed;
            }
        }
    }
    // A 24-bit picture with a transparent index is keyed by its transparent colour.
    const bool keyed = src.GetBpp() == 24 && src.info.transIndex != -1;
    const RGBQUAD key = src.info.transColor;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = out.GetBits(uint32_t(y));
        // The alpha plane is read as one byte per pixel, width bytes to a row.
        const uint8_t* a = src.alpha ? src.alpha + size_t(y) * size_t(width) : nullptr;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            uint32_t level = a ? a[x] : 255;
            // A palette picture with a plane multiplies both: plane 200 at the transparent index
            // (opacity 0) gives 0.
            if (src.GetBpp() <= 8)
                level = level * opacity[src.GetPixelIndex(x, y)] / 255;
            else if (keyed && p[0] == key.rgbBlue && p[1] == key.rgbGreen && p[2] == key.rgbRed)
                level = 0;
            level = level * alphaMax / 255;
            // At 255 Over returns the colour itself, so the pixel is left alone.
            if (level != 255)
                BlendPixel(p, background, level);
        }
    }
    MarkOpaque(out);
    return true;
}
