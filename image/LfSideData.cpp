/*
 * Counts and names the data a file holds beside its pixels. SideDataCount keeps a saturating count
 * per fixed kind, indexed by bit position, plus named items in first-met order with a map from
 * group and name to their position. DescribeSideDataLoss compares a held count with a written
 * count, kind by kind and name by name, and builds one sentence. SideDataCarried asks the codec
 * table what a format's writer would write.
 */
#include "image/LfSideData.h"

#include "image/LfCodecTable.h"

#include <array>
#include <bit>
#include <limits>
#include <vector>

namespace lfimg {

namespace {

// Indexed by bit position: entry k names the kind 1u << k, and the size kSideKinds ties the list
// to the number of kinds.
constexpr std::array<const char*, kSideKinds> kNames{
    "EXIF camera data", "XMP", "IPTC", "ICC colour profile", "comment", "text fields", "embedded images",
    "motion-photo video", "data after the picture",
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

// The index key of a named item: its group and name, which hold no NUL.
std::string NamedKey(std::string_view group, std::string_view name)
{
    std::string key;
    key.reserve(group.size() + 1 + name.size());
    // The NUL separator keeps apart pairs that would otherwise join to the same key, such as group
    // "ab" with name "c" and group "a" with name "bc".
    key.append(group).push_back('\0');
    key.append(name);
    return key;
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
        // When items exceed the room left below the maximum, the count stays at UINT32_MAX instead
        // of wrapping.
        n = items > std::numeric_limits<uint32_t>::max() - n ? std::numeric_limits<uint32_t>::max() : n + items;
    }
}

uint32_t SideDataCount::Of(SideDataSet kind) const
{
    // Only a single bit inside kSideAll is a kind; 0, a set of several bits, or a bit above the
    // ninth gives 0.
    if (!std::has_single_bit(kind) || !(kind & kSideAll))
        return 0;
    // countr_zero gives the bit's position: kSideIcc (1u << 3) reads m_items[3].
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
        // Writing as many items as were held, or more, loses nothing of that kind.
        if (kept >= had)
            continue;
        std::string name = kNames[size_t(k)];
        // A partial loss carries a count: held 300 and kept 256 gives "text fields (44 of 300)".
        if (kept > 0)
            name += " (" + std::to_string(had - kept) + " of " + std::to_string(had) + ")";
        names.push_back(std::move(name));
    }
    // Named items by group, each group once in the order its first item was met.
    std::vector<std::string> groups;
    std::vector<std::vector<std::string>> groupNames;
    for (const SideDataCount::Named& item : held.NamedItems()) {
        const uint32_t kept = written.OfNamed(item.group, item.name);
        if (kept >= item.items)
            continue;
        // Finds the group's slot; a new group is appended, so groups keep the order in which their
        // first lost item was met.
        size_t g = 0;
        while (g < groups.size() && groups[g] != item.group)
            ++g;
        if (g == groups.size()) {
            groups.push_back(item.group);
            groupNames.emplace_back();
        }
        std::string name = item.name;
        if (kept > 0)
            name += " (" + std::to_string(item.items - kept) + " of " + std::to_string(item.items) + ")";
        groupNames[g].push_back(std::move(name));
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        // A file may hold thousands of private names: a sentence names the first ones and
        // counts the rest, so none goes unmentioned.
        constexpr size_t kListed = 12;
        std::vector<std::string>& list = groupNames[g];
        // Each group becomes one phrase, such as "chunks prVW, mkBS (2 of 3)"; a group with 15
        // lost names lists the first 12 and adds " and 3 more".
        std::string text = groups[g] + " ";
        for (size_t i = 0; i < list.size() && i < kListed; ++i)
            text += (i > 0 ? ", " : "") + list[i];
        if (list.size() > kListed)
            text += " and " + std::to_string(list.size() - kListed) + " more";
        names.push_back(std::move(text));
    }
    return JoinNames(names);
}

void SideDataCount::AddNamed(std::string_view group, std::string_view name, uint32_t items)
{
    std::string key = NamedKey(group, name);
    auto found = m_namedIndex.find(key);
    if (found == m_namedIndex.end()) {
        // The new index points at the slot the push_back below fills, with a count of 0, so a
        // first add and a repeated add share the saturating sum that follows.
        found = m_namedIndex.emplace(std::move(key), m_named.size()).first;
        m_named.push_back({std::string(group), std::string(name), 0});
    }
    uint32_t& n = m_named[found->second].items;
    n = items > std::numeric_limits<uint32_t>::max() - n ? std::numeric_limits<uint32_t>::max() : n + items;
}

uint32_t SideDataCount::OfNamed(std::string_view group, std::string_view name) const
{
    const auto found = m_namedIndex.find(NamedKey(group, name));
    return found == m_namedIndex.end() ? 0 : m_named[found->second].items;
}

SideDataCount SideDataCarried(const CLfImage& image, uint32_t type)
{
    const CodecEntry* codec = FindCodec(type);
    // A codec that cannot encode writes nothing, even if it lists a side-data function.
    return codec && codec->encode && codec->sideDataWritten ? codec->sideDataWritten(image) : SideDataCount{};
}

}  // namespace lfimg
