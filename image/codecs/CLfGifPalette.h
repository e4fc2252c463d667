#pragma once
// The palette a true-colour picture still fits: a picture raised to 24 bits (a GIF or a
// palette PNG opened in the editor) usually holds no more colours than it was read
// with, and a GIF written from it should be one frame with those colours, not a mosaic
// of tiles with tables of their own.

#include "image/CLfImage.h"

#include <cstdint>

class CLfGifPalette {
public:
    enum class Fit : uint8_t {
        Fits,            // at most 256 entries, one of them the clear one when needed
        TooManyColours,  // more colours than a palette holds
        PartlyClear,     // a pixel neither wholly clear nor opaque, which a GIF cannot hold
    };

    // Gathers the colours of the visible pixels of a 24-bit picture, plus one entry
    // for its clear pixels (alpha plane and alphaMax, or colour key) when it has any,
    // in the order they first appear from the top row. When indexed is given and the
    // picture fits, indexed becomes an 8-bit picture of the same size with that
    // palette and the clear entry as its transparent index, and colours the entries in
    // use. Memory: the indexed picture and a fixed table, whatever the picture holds.
    static Fit Collect(const CLfImage& picture, CLfImage* indexed, uint32_t* colours);
};
