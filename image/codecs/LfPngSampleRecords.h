#pragma once
// The chunks of a PNG that describe its samples as they were written (sBIT: how many bits
// of each channel were significant; hIST: how often each palette entry was used). They
// are no data of the user's: a save writes one while it is still true of the picture it
// writes and leaves it out, unasked, once an edit made it untrue. An sBIT stays true while
// every sample of a channel it narrows is one the file held (a mirror, a turn or a crop
// makes no new value); a hIST while the palette and the count of each entry's pixels are
// the file's.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

class CLfImage;

namespace lfpng {

// Red, green, blue and alpha.
using SignificantBits = std::array<uint8_t, 4>;
// For each of red, green, blue and alpha, the 8-bit values the picture's samples take.
using SampleValues = std::array<std::bitset<256>, 4>;

// The significant bits an sBIT chunk of a file of colorType and bitDepth gives for red,
// green, blue and alpha (a grey file's for all three colours, 8 for alpha where the file
// has none), each at most 8, the depth the picture holds; none when the data does not fit
// the colour type or names no bit or more than the file's depth.
std::optional<SignificantBits> ReadSignificantBits(const std::vector<uint8_t>& data, int colorType, int bitDepth);

// The sBIT data of a file written with colorType (palette, RGB or RGBA).
std::vector<uint8_t> SignificantBitsData(const SignificantBits& bits, int colorType);

// Whether any channel of bits has fewer than 8 significant bits: only then do the values
// of the samples matter.
bool NarrowsAChannel(const SignificantBits& bits);

// The values the samples of the picture take, as a PNG of it writes them: the palette
// entries its pixels use, or its pixels; alpha from its alpha plane (scaled by its
// alphaMax) or its palette's alpha, else opaque.
SampleValues SampleValuesOf(const CLfImage& image);

// Whether bits, read with the samples read, is still true of the samples written: every
// value of a channel narrowed below 8 bits is one the channel held.
bool StillSignificant(const SignificantBits& bits, const SampleValues& read, const SampleValues& written);

// How many pixels use each palette entry (as many counts as the palette has entries);
// empty for a picture without palette.
std::vector<uint64_t> PaletteUse(const CLfImage& image);

}  // namespace lfpng
