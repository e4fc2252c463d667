#pragma once
// Pictures whose left half is clear and whose right half is an opaque red, one for
// each way the library holds transparency. The clear half hides a loud colour (the
// grey of a logo's transparent index, the black of a palette PNG's clear entry, an
// icon's cyan), which paper must never show: printed, the left half is white.

#include "image/CLfImage.h"
#include "image/LfCodecTable.h"
#include "tests/image/PictureTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lftest {

enum class ClearKind {
    AlphaPlane,        // one opacity byte per pixel
    PaletteAlpha,      // the palette entries' fourth bytes
    TransparentIndex,  // one palette entry that is clear
    ColourKey,         // one colour of a true-colour picture that is clear
};

struct ClearHalfCase {
    const char* name;
    ClearKind kind;
    const char* file;  // written to and read back from
    uint32_t type;
    RGBQUAD hidden;  // the colour the clear half holds
};

inline const RGBQUAD kOpaqueRed = Rgb(200, 30, 40);

inline const ClearHalfCase kClearHalfCases[] = {
    {"alpha plane (RGBA PNG)", ClearKind::AlphaPlane, "plane.png", lfimg::kTypePNG, Rgb(0, 255, 255)},
    {"palette alpha (PNG with a tRNS entry per colour)", ClearKind::PaletteAlpha, "palette-alpha.png",
     lfimg::kTypePNG, Rgb(0, 0, 0)},
    {"transparent index (GIF)", ClearKind::TransparentIndex, "logo.gif", lfimg::kTypeGIF, Rgb(128, 128, 128)},
    {"transparent index (palette PNG with one tRNS entry)", ClearKind::TransparentIndex, "index.png",
     lfimg::kTypePNG, Rgb(0, 0, 0)},
    // A GIF made true colour by an edit keeps its clear colour as a key.
    {"colour key (GIF made true colour)", ClearKind::ColourKey, "key.gif", lfimg::kTypeGIF, Rgb(204, 255, 255)},
};

// The picture as its file holds it: a colour key is still the GIF's transparent index.
inline CLfImage ClearHalfFilePicture(const ClearHalfCase& c, int width, int height)
{
    const bool palette = c.kind != ClearKind::AlphaPlane;
    CLfImage img(width, height, palette ? 8 : 24);
    if (palette) {
        // The opaque red first, so that a palette-alpha file's tRNS chunk has two entries.
        // Without palette alpha the fourth bytes are 0, as a GIF's palette reads.
        const bool paletteAlpha = c.kind == ClearKind::PaletteAlpha;
        img.SetPaletteColor(0, kOpaqueRed.rgbRed, kOpaqueRed.rgbGreen, kOpaqueRed.rgbBlue, paletteAlpha ? 255 : 0);
        img.SetPaletteColor(1, c.hidden.rgbRed, c.hidden.rgbGreen, c.hidden.rgbBlue, 0);
        if (paletteAlpha)
            img.info.alphaPalette = true;
        else
            img.info.transIndex = 1;
    } else {
        img.AlphaCreate();
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool clear = x < width / 2;
            if (palette) {
                img.SetPixelIndex(x, y, clear ? 1 : 0);
            } else {
                img.SetPixelColor(x, y, clear ? c.hidden : kOpaqueRed);
                img.AlphaSet(x, y, clear ? 0 : 255);
            }
        }
    return img;
}

// What an editor's or a cell's picture holds once read: a colour key comes from an edit
// that made the palette picture true colour.
inline void MakeItsKind(CLfImage& img, const ClearHalfCase& c)
{
    if (c.kind == ClearKind::ColourKey) {
        ASSERT_TRUE(img.IncreaseBpp(24));
    }
}

// Whether the picture holds its transparency the way the case names (so that a case
// cannot pass by holding none).
inline ::testing::AssertionResult HoldsItsKind(const CLfImage& img, const ClearHalfCase& c)
{
    bool holds = false;
    switch (c.kind) {
    case ClearKind::AlphaPlane: holds = img.alpha != nullptr; break;
    case ClearKind::PaletteAlpha: holds = img.GetBpp() <= 8 && img.info.alphaPalette && !img.alpha; break;
    case ClearKind::TransparentIndex:
        holds = img.GetBpp() <= 8 && img.info.transIndex >= 0 && !img.info.alphaPalette && !img.alpha;
        break;
    case ClearKind::ColourKey:
        holds = img.GetBpp() == 24 && img.info.transIndex != -1 && !img.alpha &&
                SameColor(img.info.transColor, c.hidden);
        break;
    }
    if (holds && SameColor(Colour(img, 1, img.GetHeight() / 2), c.hidden))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the picture does not hold " << c.name << " (" << img.GetBpp()
                                         << " bits, index " << img.info.transIndex << ", palette alpha "
                                         << img.info.alphaPalette << ", plane " << (img.alpha != nullptr)
                                         << ", clear half " << Str(Colour(img, 1, img.GetHeight() / 2)) << ")";
}

// The picture in memory, as a cell or the editor holds it after reading its file.
inline CLfImage ClearHalfPicture(const ClearHalfCase& c, int width, int height)
{
    CLfImage img = ClearHalfFilePicture(c, width, height);
    MakeItsKind(img, c);
    return img;
}

// Writes the case's file into folder; its path.
inline std::filesystem::path WriteClearHalfFile(const ClearHalfCase& c, const std::filesystem::path& folder,
                                                int width, int height)
{
    const std::filesystem::path path = folder / c.file;
    CLfImage img = ClearHalfFilePicture(c, width, height);
    EXPECT_TRUE(img.Save(path.string().c_str(), c.type)) << img.GetLastError();
    return path;
}

}  // namespace lftest
