#pragma once
// What writing a picture over the file it was read from would lose: the frames, pages or
// icons after the one decoded, its transparency, bits per channel beyond the 8 the image
// holds, lossless pixels written lossily, or side data (camera data, XMP, profiles,
// comments, texts) the writer leaves out. One judgement for every road that replaces a
// user's file (the editor's Save, Batch Resize's "Replace original", the text job).

#include "image/LfSideData.h"

#include <cstdint>
#include <string>
#include <vector>

class CLfImage;

namespace lfimg {

// What a file held, as the picture decoded from it shows.
struct FileHolding {
    uint32_t type = 0;                 // the format it was decoded as
    int32_t pictures = 1;              // frames, pages or icons
    bool transparency = false;         // the decoded picture is not opaque
    bool transparencyDropped = false;  // the decode had to leave transparency out
    int32_t bitsPerChannel = 8;
    SideDataCount sideData;            // every item the file held

    static FileHolding Of(const CLfImage& decoded);
};

// Whether the picture has transparency in any of its forms (alpha plane, palette alpha,
// transparent index or colour).
bool HasTransparency(const CLfImage& image);

// Whether the encoder of type writes the picture's transparency as it is; one that does
// not writes the picture laid onto white.
bool WritesTransparency(const CLfImage& image, uint32_t type);

// The reasons writing image in format type over the file would lose something of it
// ("it has 2 pages", "its transparency would be lost", ..., "its XMP would not be
// written"), in that order; empty when the written file would hold all the file held.
std::vector<std::string> WhatASaveWouldLose(const FileHolding& file, const CLfImage& image, uint32_t type);

// The reasons joined for one sentence ("it has 2 pages; its transparency would be lost").
std::string JoinLosses(const std::vector<std::string>& reasons);

// A format whose encoder chooses a lossy compression by default (TIFF with 24-bit
// pixels) is told a lossless one instead, unless a compression was already chosen.
void PreferLosslessCompression(CLfImage& image, uint32_t type);

}  // namespace lfimg
