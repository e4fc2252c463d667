#include "image/LfSideData.h"

#include "image/LfCodecTable.h"

#include <array>

namespace lfimg {

std::string DescribeSideData(SideDataSet kinds)
{
    static constexpr std::array<std::pair<SideDataSet, const char*>, 6> kNames{{
        {kSideExif, "EXIF camera data"},
        {kSideXmp, "XMP"},
        {kSideIptc, "IPTC"},
        {kSideIcc, "ICC colour profile"},
        {kSideComment, "comment"},
        {kSideText, "text fields"},
    }};
    std::string named;
    int left = 0;
    for (const auto& [kind, name] : kNames)
        left += (kinds & kind) != 0;
    for (const auto& [kind, name] : kNames) {
        if (!(kinds & kind))
            continue;
        --left;
        named += name;
        if (left > 1)
            named += ", ";
        else if (left == 1)
            named += " and ";
    }
    return named;
}

SideDataSet SideDataCarried(const CLfImage& image, uint32_t type)
{
    const CodecEntry* codec = FindCodec(type);
    return codec && codec->encode && codec->sideDataWritten ? codec->sideDataWritten(image) & kSideAll : 0;
}

}  // namespace lfimg
