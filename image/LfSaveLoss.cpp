/*
 * Judges what replacing a file with a re-encoded picture would lose. FileHolding::Of records from
 * the decoded picture its format, picture count, transparency, bit depth and side data.
 * WhatASaveWouldLose compares that record with what the target format's encoder would write of the
 * current image, and JoinLosses turns the reasons into one sentence. PreferLosslessCompression
 * sets the same TIFF codec option that WritesLossily reads, so calling it first changes the lossy
 * verdict for a TIFF left at its default.
 */
#include "image/LfSaveLoss.h"

#include "image/CLfImage.h"
#include "image/codecs/CLfImageGIF.h"

namespace lfimg {

namespace {

// TIFF compression codes of the encoder's option field.
constexpr uint32_t kTiffLzw = 5;
constexpr uint32_t kTiffJpeg = 7;

// The name of the pictures a format holds several of; null for one-picture formats.
const char* PicturesOf(uint32_t type)
{
    switch (type) {
    case kTypeGIF:
    case kTypePNG: return "frames";
    case kTypeTIF: return "pages";
    case kTypeICO: return "icons";
    default: return nullptr;
    }
}

bool PaletteAlphaInUse(const CLfImage& image) { return image.info.alphaPalette && image.PaletteHasAlpha(); }

bool WritesLossily(const CLfImage& image, uint32_t type)
{
    if (type == kTypeJPG)
        return true;
    if (type == kTypeTIF) {
        const uint32_t option = image.info.codecOption;
        // Option 0 leaves the choice to the encoder and counts as lossy for 24-bit pixels or an
        // alpha plane: a 24-bit picture with option 0 gives true, while option 5 (LZW) gives
        // false.
        return option == kTiffJpeg || (option == 0 && (image.GetBpp() == 24 || image.alpha != nullptr));
    }
    return false;
}

}  // namespace

bool WritesTransparency(const CLfImage& image, uint32_t type)
{
    switch (type) {
    case kTypePNG: return true;
    case kTypeTIF: return image.alpha != nullptr;
    case kTypeTGA:
    case kTypePCX:
    // These three formats write alpha only beside 24-bit colour; a palette picture's transparent
    // index or palette alpha does not count.
    case kTypeICO: return image.alpha != nullptr && image.GetBpp() == 24;
    case kTypeGIF: return CLfImageGIF::KeepsTransparencyOf(image);
    default: return false;
    }
}

FileHolding FileHolding::Of(const CLfImage& decoded)
{
    FileHolding file;
    file.type = decoded.GetType();
    // A frameCount of 0 and one of 1 both count as one picture.
    file.pictures = decoded.info.frameCount > 1 ? decoded.info.frameCount : 1;
    file.transparency = HasTransparency(decoded);
    file.transparencyDropped = decoded.info.transparencyDropped;
    // Depths below 8 are raised to 8, so only a deeper file gives the bits-per-channel reason.
    file.bitsPerChannel = decoded.info.fileBitsPerChannel > 8 ? decoded.info.fileBitsPerChannel : 8;
    file.sideData = decoded.info.fileSideData;
    return file;
}

bool HasTransparency(const CLfImage& image)
{
    if (image.alpha || PaletteAlphaInUse(image))
        return true;
    const int32_t index = image.info.transIndex;
    // Above 8 bpp any transIndex other than -1 marks a transparent colour; in a palette picture
    // the index must fall inside the palette, so index 300 with 256 colours is not transparency.
    if (image.GetBpp() > 8)
        return index != -1;
    return index >= 0 && static_cast<uint32_t>(index) < image.GetNumColors();
}

std::vector<std::string> WhatASaveWouldLose(const FileHolding& file, const CLfImage& image, uint32_t type)
{
    std::vector<std::string> reasons;
    // A save writes one picture of an animation, a multipage TIFF or an icon file.
    if (const char* unit = PicturesOf(file.type); unit && file.pictures > 1)
        reasons.push_back("it has " + std::to_string(file.pictures) + " " + unit);
    // Transparency is lost when the decode already dropped it, or when the file had some and the
    // current image either has none or its target encoder would not write it.
    if (file.transparencyDropped || (file.transparency && !(HasTransparency(image) && WritesTransparency(image, type))))
        reasons.push_back("its transparency would be lost");
    if (file.bitsPerChannel > 8)
        reasons.push_back("its " + std::to_string(file.bitsPerChannel) + " bits per channel would be cut to 8");
    // A JPEG source was lossy already, so only a non-JPEG source gives this reason.
    if (file.type != kTypeJPG && WritesLossily(image, type))
        reasons.push_back("its lossless pixels would be compressed lossily");
    // A format without an encoder or without a side-data function writes nothing, so every item
    // the file held is named.
    if (const std::string dropped = DescribeSideDataLoss(file.sideData, SideDataCarried(image, type)); !dropped.empty())
        reasons.push_back("its " + dropped + " would not be written");
    return reasons;
}

std::string JoinLosses(const std::vector<std::string>& reasons)
{
    std::string joined;
    for (const std::string& reason : reasons)
        joined += (joined.empty() ? "" : "; ") + reason;
    return joined;
}

void PreferLosslessCompression(CLfImage& image, uint32_t type)
{
    if (type == kTypeTIF && image.info.codecOption == 0)
        image.info.codecOption = kTiffLzw;
}

}  // namespace lfimg
