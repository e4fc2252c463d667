#pragma once
// A picture's transparency laid onto a background colour, as white paper shows it: for
// writers whose format cannot hold the transparency (a JPEG has no clear pixels) and for
// every print and print preview, so that the colour the clear pixels happen to hold never
// shows instead. The one road to paper for every kind of transparency: a second blend
// that knows only some of them prints what the others hide.

#include "image/CLfImage.h"

// out becomes an opaque copy of src: each pixel blended over background by its opacity
// (alpha plane, palette alpha, transparent index or colour key, and alphaMax). A palette
// picture without an alpha plane keeps its palette and pixels, only its entries blended;
// others become 24-bit. The information block travels with the copy. False (with
// out's last error) when the copy cannot be made.
bool LfFlatten(const CLfImage& src, CLfImage& out, RGBQUAD background);

// White, the background of a page and of a format without transparency.
constexpr RGBQUAD kLfPaperWhite{255, 255, 255, 0};
