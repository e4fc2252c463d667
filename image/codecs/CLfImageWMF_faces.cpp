// Which installed face draws a metafile's font: the system's substitution for its
// name, a PostScript name read as family and style, else a face of its pitch and
// family.
#include "image/codecs/CLfImageWMF_priv.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace lfwmf {

namespace {

bool SameFile(const FcPattern* a, const FcPattern* b)
{
    FcChar8* fa = nullptr;
    FcChar8* fb = nullptr;
    int ia = 0, ib = 0;
    FcPatternGetInteger(a, FC_INDEX, 0, &ia);
    FcPatternGetInteger(b, FC_INDEX, 0, &ib);
    return FcPatternGetString(a, FC_FILE, 0, &fa) == FcResultMatch &&
           FcPatternGetString(b, FC_FILE, 0, &fb) == FcResultMatch && FcStrCmp(fa, fb) == 0 && ia == ib;
}

// Family names compare as fontconfig compares them: without spaces, in any case.
std::string Folded(const char* name)
{
    std::string out;
    for (; *name; ++name)
        if (*name != ' ')
            out += char(std::tolower(static_cast<unsigned char>(*name)));
    return out;
}

bool NamesFamily(const FcPattern* font, const std::string& family)
{
    const std::string wanted = Folded(family.c_str());
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (Folded(reinterpret_cast<const char*>(name)) == wanted)
            return true;
    return false;
}

// The generic family that stands in for a face by its pitch and family bits.
const char* Generic(uint8_t pitchAndFamily)
{
    if ((pitchAndFamily & 3) == 1)
        return "monospace";
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return "serif";
    case 0x30: return "monospace";
    case 0x40: return "cursive";
    case 0x50: return "fantasy";
    default: return "sans-serif";
    }
}

// Matches made, kept for the process: a match takes as long as drawing a small page,
// and pages of one program use the same few fonts over and over. Faces installed while
// the process runs are seen by fonts not asked for before.
class MatchCache {
public:
    // The match kept under key, else made by match() and kept (null too), with what
    // was asked.
    template <class Match>
    OwnedFcPattern Get(const std::string& key, FaceRequest& request, Match match)
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            if (const auto found = m_matches.find(key); found != m_matches.end()) {
                request = found->second.second;
                return Shared(found->second.first);
            }
        }
        OwnedFcPattern made = match(request);
        const std::lock_guard<std::mutex> lock(m_lock);
        // Another thread may have matched the same face meanwhile: its entry stays,
        // and this match is only handed back.
        if (m_matches.count(key))
            return made;
        if (m_matches.size() >= kMostKept)
            Clear();
        m_matches.emplace(key, std::make_pair(made ? Shared(made.get()).release() : nullptr, request));
        return made;
    }
    ~MatchCache() { Clear(); }

private:
    static constexpr size_t kMostKept = 512;
    static OwnedFcPattern Shared(FcPattern* p)
    {
        if (p)
            FcPatternReference(p);
        return {p, FcPatternDestroy};
    }
    void Clear()
    {
        for (auto& entry : m_matches)
            if (entry.second.first)
                FcPatternDestroy(entry.second.first);
        m_matches.clear();
    }
    std::mutex m_lock;
    std::map<std::string, std::pair<FcPattern*, FaceRequest>> m_matches;
};

MatchCache& Matches()
{
    static MatchCache cache;
    return cache;
}

// The default face at a weight and slant: what fontconfig gives for no name.
OwnedFcPattern DefaultFace(int weight, bool italic)
{
    FaceRequest request{"", weight, italic};
    // A font's key holds two line ends at least, this one one.
    std::string key(1, '\n');
    key += std::to_string(weight);
    if (italic)
        key += 'i';
    return Matches().Get(key, request, [](FaceRequest& r) { return Matched(nullptr, r.weight, r.italic); });
}

// The face the system's substitution gives for a family name (an installed face of
// that name, or one it is an alias of); null when nothing but the default face answers
// the name.
OwnedFcPattern Answered(const std::string& family, int weight, bool italic)
{
    OwnedFcPattern match = Matched(family.c_str(), weight, italic);
    const OwnedFcPattern fallback = DefaultFace(weight, italic);
    if (match && fallback && SameFile(match.get(), fallback.get()) && !NamesFamily(match.get(), family))
        match.reset();
    return match;
}

// The words of PostScript style names, in lower case, with the weight (OpenType
// scale, 0: none) or slant they name.
struct StyleWord {
    const char* word;
    int weight;
    bool slanted;
};
constexpr StyleWord kStyleWords[] = {
    {"roman", 400, false},      {"regular", 400, false},    {"normal", 400, false},    {"book", 400, false},
    {"plain", 400, false},      {"medium", 500, false},     {"demibold", 600, false},  {"semibold", 600, false},
    {"demi", 600, false},       {"extrabold", 800, false},  {"ultrabold", 800, false}, {"bold", 700, false},
    {"heavy", 900, false},      {"black", 900, false},      {"extralight", 200, false}, {"ultralight", 200, false},
    {"light", 300, false},      {"thin", 100, false},       {"italic", 0, true},       {"oblique", 0, true},
    {"slanted", 0, true},       {"inclined", 0, true},
};

// Reads a style ("BoldOblique", "DemiBold", "Roman") word by word, the longest word
// first; false when anything else is in it.
bool ReadStyle(const std::string& style, int& weight, bool& slanted)
{
    std::string lower;
    for (char c : style) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty())
        return false;
    for (size_t at = 0; at < lower.size();) {
        if (lower[at] == '-') {
            ++at;
            continue;
        }
        const StyleWord* best = nullptr;
        for (const StyleWord& w : kStyleWords) {
            const size_t n = std::strlen(w.word);
            if (lower.compare(at, n, w.word) == 0 && (!best || n > std::strlen(best->word)))
                best = &w;
        }
        if (!best)
            return false;
        if (best->weight)
            weight = best->weight;
        slanted = slanted || best->slanted;
        at += std::strlen(best->word);
    }
    return true;
}

}  // namespace

OwnedFcPattern Matched(const char* family, int weight, bool italic, const FcCharSet* characters)
{
    OwnedFcPattern pattern(FcPatternCreate(), FcPatternDestroy);
    if (!pattern)
        return {nullptr, FcPatternDestroy};
    if (family)
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (characters)
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, characters);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern))
        return {nullptr, FcPatternDestroy};
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return {FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy};
}

bool SplitPostScriptName(const std::string& name, FaceRequest& request)
{
    // From the first hyphen on: "Helvetica-Narrow-Bold" is the family "Helvetica Narrow"
    // in bold, since "Narrow" names no weight or slant.
    for (size_t hyphen = name.find('-'); hyphen != std::string::npos; hyphen = name.find('-', hyphen + 1)) {
        int weight = request.weight;
        bool slanted = request.italic;
        if (hyphen == 0 || !ReadStyle(name.substr(hyphen + 1), weight, slanted))
            continue;
        request.family = name.substr(0, hyphen);
        std::replace(request.family.begin(), request.family.end(), '-', ' ');
        request.weight = weight;
        request.italic = slanted;
        return true;
    }
    return false;
}

namespace {

// MatchFace's choice, made afresh.
OwnedFcPattern MatchName(const Font& font, FaceRequest& request)
{
    request = {font.face, font.weight, font.italic};
    OwnedFcPattern match(nullptr, FcPatternDestroy);
    if (!font.face.empty()) {
        match = Answered(font.face, font.weight, font.italic);
        // PostScript names (as PostScript converters write them) name a style after the
        // family; fontconfig would read "Times-Roman" as the family "Times" at the size
        // "Roman", or as a family of that whole name, which nothing answers.
        FaceRequest split = request;
        if (!match && SplitPostScriptName(font.face, split)) {
            request = split;
            match = Answered(request.family, request.weight, request.italic);
        }
        // A name whose words are all family ("Helvetica-Narrow"): the hyphens join
        // words that the system's substitutions spell with spaces.
        if (!match && font.face.find('-') != std::string::npos) {
            request.family = font.face;
            std::replace(request.family.begin(), request.family.end(), '-', ' ');
            match = Answered(request.family, request.weight, request.italic);
        }
    }
    if (!match) {
        request.family = Generic(font.pitchAndFamily);
        match = Matched(request.family.c_str(), request.weight, request.italic);
    }
    return match;
}

}  // namespace

OwnedFcPattern MatchFace(const Font& font, FaceRequest& request)
{
    const std::string key = font.face + '\n' + std::to_string(font.weight) + (font.italic ? "i" : "") + '\n' +
                            std::to_string(font.pitchAndFamily);
    return Matches().Get(key, request, [&font](FaceRequest& r) { return MatchName(font, r); });
}

}  // namespace lfwmf
