#include "image/LfSideData.h"

#include "image/LfCodecTable.h"

#include <array>
#include <bit>
#include <limits>
#include <vector>

namespace lfimg {

namespace {

constexpr std::array<const char*, kSideKinds> kNames{
    "EXIF camera data", "XMP", "IPTC", "ICC colour profile", "comment", "text fields", "embedded images",
};

// Names joined for a sentence: "a", "a and b", "a, b and c".
std::string JoinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            joined += i + 1 == names.size() ? " and " : ", ";
        joined += names[i];
    }
    return joined;
}

}  // namespace

SideDataCount SideDataCount::OneOfEach(SideDataSet kinds)
{
    SideDataCount count;
    count.Add(kinds);
    return count;
}

void SideDataCount::Add(SideDataSet kinds, uint32_t items)
{
    for (int k = 0; k < kSideKinds; ++k) {
        if (!(kinds & (1u << k)))
            continue;
        uint32_t& n = m_items[size_t(k)];
        n = items > std::numeric_limits<uint32_t>::max() - n ? std::numeric_limits<uint32_t>::max() : n + items;
    }
}

uint32_t SideDataCount::Of(SideDataSet kind) const
{
    if (!std::has_single_bit(kind) || !(kind & kSideAll))
        return 0;
    return m_items[size_t(std::countr_zero(kind))];
}

SideDataSet SideDataCount::Kinds() const
{
    SideDataSet kinds = 0;
    for (int k = 0; k < kSideKinds; ++k)
        if (m_items[size_t(k)] > 0)
            kinds |= 1u << k;
    return kinds;
}

std::string DescribeSideData(SideDataSet kinds)
{
    std::vector<std::string> names;
    for (int k = 0; k < kSideKinds; ++k)
        if (kinds & (1u << k))
            names.emplace_back(kNames[size_t(k)]);
    return JoinNames(names);
}

std::string DescribeSideDataLoss(const SideDataCount& held, const SideDataCount& written)
{
    std::vector<std::string> names;
    for (int k = 0; k < kSideKinds; ++k) {
        const uint32_t had = held.Of(1u << k);
        const uint32_t kept = written.Of(1u << k);
        if (kept >= had)
            continue;
        std::string name = kNames[size_t(k)];
        if (kept > 0)
            name += " (" + std::to_string(had - kept) + " of " + std::to_string(had) + ")";
        names.push_back(std::move(name));
    }
    return JoinNames(names);
}

SideDataCount SideDataCarried(const CLfImage& image, uint32_t type)
{
    const CodecEntry* codec = FindCodec(type);
    return codec && codec->encode && codec->sideDataWritten ? codec->sideDataWritten(image) : SideDataCount{};
}

}  // namespace lfimg
