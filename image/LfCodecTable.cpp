/*
 * Keeps the single table of codecs, in trial order, with each format's type id, extensions, decode
 * and encode entry points, side-data writer, frame support and trial role, and answers lookups by
 * type, by extension and by file signature. PrepareDecode readies a separate codec image for a
 * decode, handing it the target's settings and clearing every value that describes a file.
 * FinishDecode then either moves a decoded picture into the target with Transfer or passes back
 * the failure's message, and for an explicit decode the refused size and frame count.
 */
#include "image/LfCodecTable.h"

#include "image/codecs/CLfImageBMP.h"
#include "image/codecs/CLfImageGIF.h"
#include "image/codecs/CLfImageICO.h"
#include "image/codecs/CLfImageJAS.h"
#include "image/codecs/CLfImageJPG.h"
#include "image/codecs/CLfImagePCX.h"
#include "image/codecs/CLfImagePNG.h"
#include "image/codecs/CLfImageTGA.h"
#include "image/codecs/CLfImageTIF.h"
#include "image/codecs/CLfImageWBMP.h"
#include "image/codecs/CLfImageWMF.h"

#include <algorithm>
#include <cctype>

namespace lfimg {
namespace {

// In the order of the every-format trial.
constexpr CodecEntry kCodecs[] = {
    // type    extensions  decode                   encode                   encode-many   side data written   frames trial
    {kTypeBMP, "bmp", DecodeWith<CLfImageBMP>, EncodeWith<CLfImageBMP>, nullptr, nullptr, false, Trial::Yes},
    {kTypeJPG, "jpg jpeg", DecodeWith<CLfImageJPG>, EncodeWith<CLfImageJPG>, nullptr, CLfImageJPG::SideDataWritten, false, Trial::Yes},
    {kTypeICO, "ico", DecodeWith<CLfImageICO>, EncodeWith<CLfImageICO>, nullptr, nullptr, true, Trial::Yes},
    {kTypeGIF, "gif", DecodeWith<CLfImageGIF>, EncodeWith<CLfImageGIF>, EncodeManyWith<CLfImageGIF>, nullptr, true, Trial::Yes},
    {kTypePNG, "png", DecodeWith<CLfImagePNG>, EncodeWith<CLfImagePNG>, nullptr, CLfImagePNG::SideDataWritten, false, Trial::Yes},
    {kTypeTIF, "tif tiff", DecodeWith<CLfImageTIF>, EncodeWith<CLfImageTIF>, EncodeManyWith<CLfImageTIF>, CLfImageTIF::SideDataWritten, true, Trial::Yes},
    {kTypeTGA, "tga", DecodeWith<CLfImageTGA>, EncodeWith<CLfImageTGA>, nullptr, nullptr, false, Trial::Yes},
    {kTypePCX, "pcx", DecodeWith<CLfImagePCX>, EncodeWith<CLfImagePCX>, nullptr, nullptr, false, Trial::Yes},
    {kTypeWBMP, "wbmp", DecodeWith<CLfImageWBMP>, EncodeWith<CLfImageWBMP>, nullptr, nullptr, false, Trial::Yes},
    // Metafiles are read only: their encoder refuses with its own message.
    {kTypeWMF, "wmf emf", DecodeWith<CLfImageWMF>, EncodeWith<CLfImageWMF>, nullptr, nullptr, false, Trial::Yes},
    // One class for the JPEG-2000 family; it recognises the variant itself, so the
    // trial tries it once. No extension names these ids.
    {kTypeJP2, "", DecodeTypedWith<CLfImageJAS>, EncodeTypedWith<CLfImageJAS>, nullptr, nullptr, false, Trial::AsUnknown},
    {kTypeJPC, "", DecodeTypedWith<CLfImageJAS>, EncodeTypedWith<CLfImageJAS>, nullptr, nullptr, false, Trial::No},
    {kTypePGX, "", DecodeTypedWith<CLfImageJAS>, EncodeTypedWith<CLfImageJAS>, nullptr, nullptr, false, Trial::No},
    {kTypePNM, "", DecodeTypedWith<CLfImageJAS>, EncodeTypedWith<CLfImageJAS>, nullptr, nullptr, false, Trial::No},
    {kTypeRAS, "", DecodeTypedWith<CLfImageJAS>, EncodeTypedWith<CLfImageJAS>, nullptr, nullptr, false, Trial::No},
};

// Equal length and equal letter by letter ignoring case; each char is cast to unsigned char so
// tolower never sees a negative value.
bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool ListsExtension(const char* list, std::string_view extension)
{
    // Walks a space-separated list: for "jpg jpeg" and "JPEG", "jpg" fails and "jpeg" matches. An
    // empty list matches nothing, so the JPEG-2000 ids are never found by extension.
    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t space = rest.find(' ');
        if (SameLetters(rest.substr(0, space), extension))
            return true;
        // The last word has no space after it; substr(0, npos) above already took the whole rest.
        if (space == std::string_view::npos)
            break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

}  // namespace

std::span<const CodecEntry> Codecs()
{
    return kCodecs;
}

bool OpensAs(uint32_t type, std::span<const uint8_t> head)
{
    // Only PNG is recognised by signature; every other type answers false, so the trial treats
    // only a PNG-opening file as damaged rather than of unknown format.
    if (type != kTypePNG)
        return false;
    const std::span<const uint8_t> signature(CLfImagePNG::kSignature);
    // A head shorter than the signature never matches.
    return head.size() >= signature.size() && std::equal(signature.begin(), signature.end(), head.begin());
}

const CodecEntry* FindCodec(uint32_t type)
{
    // The first entry with the type wins.
    for (const CodecEntry& entry : kCodecs)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

uint32_t ImageTypeFromExtension(std::string_view extension, uint32_t highest)
{
    // One leading dot is dropped, so ".PNG" and "png" give the same type; an empty extension gives
    // kTypeUnknown.
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    if (extension.empty())
        return kTypeUnknown;
    for (const CodecEntry& entry : kCodecs)
        if (entry.type <= highest && ListsExtension(entry.extensions, extension))
            return entry.type;
    return kTypeUnknown;
}

void PrepareDecode(const CLfImage& target, CLfImage& codec, const DecodeRequest& request)
{
    // A trial try takes all the caller's settings but keeps the type the codec object was made
    // with, which CopyInfo would overwrite.
    if (request.trial) {
        // A try of the trial sees the caller's settings (frame, escape, options).
        const uint32_t type = codec.info.type;
        codec.CopyInfo(target);
        codec.info.type = type;
    } else if (request.frames) {
        codec.info.frame = target.info.frame;
    }
    // The size hints pass in every case; the outputs that describe a file start at zero.
    codec.info.neededSide = target.info.neededSide;
    codec.info.fitSizeGate = target.info.fitSizeGate;
    codec.info.fullWidth = 0;
    codec.info.fullHeight = 0;
    codec.info.refusedWidth = 0;
    codec.info.refusedHeight = 0;
    // A picture from another file never carries this one's camera data.
    codec.info.exif.reset();
    codec.info.jpegMetadata.reset();
    codec.info.colourProfile.reset();
    // The flags and counts describing what a file held are cleared so they report only this file.
    codec.info.exifReoriented = false;
    codec.info.transparencyDropped = false;
    codec.info.drawingCut = false;
    codec.info.fileBitsPerChannel = 0;
    codec.info.fileSideData = {};
    codec.info.pngMetadata.reset();
    codec.info.tiffFields.reset();
    codec.info.tiffTags.reset();
}

void FinishDecode(CLfImage& target, CLfImage& codec, const DecodeRequest& request, bool decoded)
{
    // Success moves the codec's buffers and info into the target in one step and leaves the codec
    // empty.
    if (decoded) {
        target.Transfer(codec);
        return;
    }
    if (request.trial && !request.ownFormat)
        return;  // the trial drops a failed try's message
    // A failed explicit decode, or a failed trial try of the file's own format, passes its message
    // up.
    target.SetLastError(codec.GetLastError());
    if (request.trial)
        return;
    // Only an explicit decode also passes the refused size, and for frame formats the frame count
    // found, so the caller can report them.
    target.info.refusedWidth = codec.info.refusedWidth;
    target.info.refusedHeight = codec.info.refusedHeight;
    if (request.frames)
        target.info.frameCount = codec.info.frameCount;
}

}  // namespace lfimg
