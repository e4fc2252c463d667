/*
 * Turns a small set of HTML-like tags into a flat token list, and reads font tag attributes and
 * link targets. TokenizeHtml walks the markup once. Text up to the next "<" becomes a Text token,
 * and attribute-free tags from a table match in their all-lower or all-upper spelling only. Font
 * and link tags keep their raw text up to the first ">", and any other "<" stays literal text.
 * ParseFontAttributes later reads quoted values from a font token's text, and UnquoteLinkTarget
 * trims a link token's text.
 */
#include "controls/model/HtmlMarkup.h"

#include "controls/model/CHtmlColor.h"

#include <algorithm>
#include <array>

namespace {

// Both spellings have the same length, so the tokenizer skips by the length of lower whichever one
// matched.
struct SimpleTag {
    const char* lower;
    const char* upper;
    HtmlTokenKind kind;
};

constexpr std::array<SimpleTag, 11> kSimpleTags = {{
    {"<b>", "<B>", HtmlTokenKind::BoldOn},
    {"</b>", "</B>", HtmlTokenKind::BoldOff},
    {"<i>", "<I>", HtmlTokenKind::ItalicOn},
    {"</i>", "</I>", HtmlTokenKind::ItalicOff},
    {"<u>", "<U>", HtmlTokenKind::UnderlineOn},
    {"</u>", "</U>", HtmlTokenKind::UnderlineOff},
    {"<strike>", "<STRIKE>", HtmlTokenKind::StrikeOn},
    {"</strike>", "</STRIKE>", HtmlTokenKind::StrikeOff},
    {"</font>", "</FONT>", HtmlTokenKind::FontEnd},
    {"</a>", "</A>", HtmlTokenKind::LinkEnd},
    {"<br>", "<BR>", HtmlTokenKind::Break},
}};

bool StartsWithEither(std::string_view text, std::string_view lower, std::string_view upper)
{
    return text.starts_with(lower) || text.starts_with(upper);
}

// Joins a preceding Text token, so an unclosed font or link tag becomes part of the run before it.
void AppendText(std::vector<HtmlToken>& tokens, std::string_view text)
{
    if (!tokens.empty() && tokens.back().kind == HtmlTokenKind::Text)
        tokens.back().text.append(text);
    else
        tokens.push_back({HtmlTokenKind::Text, std::string(text)});
}

// The decimal number at the start of a size value (after blanks and a sign; 0 without
// digits), within plus or minus kMaxHtmlFontHeight.
int ParseSize(std::string_view value)
{
    // Examples: " +12" gives 12, "-3px" gives -3, and "abc" gives 0.
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    const bool negative = i < value.size() && value[i] == '-';
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        ++i;
    int magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        magnitude = std::min(kMaxHtmlFontHeight, magnitude * 10 + (value[i] - '0'));
    return negative ? -magnitude : magnitude;
}

}  // namespace

std::vector<HtmlToken> TokenizeHtml(std::string_view markup)
{
    std::vector<HtmlToken> tokens;
    std::string_view rest = markup;
    while (!rest.empty()) {
        if (rest[0] != '<') {
            const size_t next = rest.find('<');
            tokens.push_back({HtmlTokenKind::Text, std::string(rest.substr(0, next))});
            // With no further "<", the whole remainder was one Text token and the loop ends.
            rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
            continue;
        }
        bool matched = false;
        for (const SimpleTag& tag : kSimpleTags) {
            if (StartsWithEither(rest, tag.lower, tag.upper)) {
                tokens.push_back({tag.kind, {}});
                rest.remove_prefix(std::string_view(tag.lower).size());
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const bool font = StartsWithEither(rest, "<font", "<FONT");
        // A link needs exactly "<a href=" or "<A HREF=", with one space.
        const bool link = !font && StartsWithEither(rest, "<a href=", "<A HREF=");
        if (font || link) {
            const size_t close = rest.find('>');
            // A tag with no ">" anywhere after it is kept as text, and tokenizing stops.
            if (close == std::string_view::npos) {
                AppendText(tokens, rest);
                break;
            }
            // Skips the 5 characters of "<font" or the 8 of "<a href=". For example, <font
            // color="red"> gives the text ' color="red"'.
            const size_t nameLength = font ? 5 : 8;
            tokens.push_back({font ? HtmlTokenKind::Font : HtmlTokenKind::Link,
                              std::string(rest.substr(nameLength, close - nameLength))});
            rest.remove_prefix(close + 1);
            continue;
        }
        // A "<" that begins no tag is a run of its own.
        tokens.push_back({HtmlTokenKind::Text, "<"});
        rest.remove_prefix(1);
    }
    return tokens;
}

HtmlFontAttributes ParseFontAttributes(std::string_view text)
{
    HtmlFontAttributes result;
    enum class Name { Color, Background, Face, Size };
    struct AttributeName {
        const char* lower;
        const char* upper;
        Name name;
    };
    static constexpr std::array<AttributeName, 4> kNames = {{
        {"bgcolor", "BGCOLOR", Name::Background},
        {"color", "COLOR", Name::Color},
        {"face", "FACE", Name::Face},
        {"size", "SIZE", Name::Size},
    }};
    size_t pos = 0;
    // Spaces are skipped, and an unknown word is skipped up to the next space. With no space left,
    // reading stops.
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        const AttributeName* found = nullptr;
        for (const AttributeName& candidate : kNames) {
            if (StartsWithEither(text.substr(pos), candidate.lower, candidate.upper)) {
                found = &candidate;
                break;
            }
        }
        if (!found) {
            const size_t space = text.find(' ', pos);
            if (space == std::string_view::npos)
                break;
            pos = space + 1;
            continue;
        }
        // The value is the next quoted string after the name. Whatever stands between them, such
        // as "=" or spaces, is not checked.
        const size_t open = text.find('"', pos + std::string_view(found->lower).size());
        if (open == std::string_view::npos)
            break;
        const size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos) {
            // Skip this attribute: what follows its opening quote is not read as names.
            break;
        }
        const std::string_view value = text.substr(open + 1, close - open - 1);
        switch (found->name) {
        case Name::Color: result.color = CHtmlColor(value).GetValue(); break;
        case Name::Background: result.background = CHtmlColor(value).GetValue(); break;
        // Face names are cut to kMaxFaceLength characters.
        case Name::Face: result.face = std::string(value.substr(0, kMaxFaceLength)); break;
        case Name::Size:
            // Repeated size attributes add up, so size="+3" size="-1" gives 2, held within plus or
            // minus kMaxHtmlFontHeight.
            result.sizeIncrease =
                std::clamp(result.sizeIncrease + ParseSize(value), -kMaxHtmlFontHeight, kMaxHtmlFontHeight);
            break;
        }
        // Reading resumes after the closing quote, so a space or name inside the value is never
        // taken as an attribute.
        pos = close + 1;
    }
    return result;
}

std::string UnquoteLinkTarget(std::string_view target)
{
    // Blanks are trimmed first, then at most one quote is removed at each end, either kind and
    // independently. So ' "a b" ' gives "a b", and a lone quote gives an empty string.
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!target.empty() && isBlank(target.front()))
        target.remove_prefix(1);
    while (!target.empty() && isBlank(target.back()))
        target.remove_suffix(1);
    if (!target.empty() && (target.front() == '"' || target.front() == '\''))
        target.remove_prefix(1);
    if (!target.empty() && (target.back() == '"' || target.back() == '\''))
        target.remove_suffix(1);
    return std::string(target);
}
