/*
 * Reads a layout file as one text with its line breaks removed, and pulls layout blocks from it by
 * searching for tags. Parse takes the first <FRAME>…</FRAME> span and indexes each opening and
 * closing tag once over the whole text. For each <LAYOUT> inside the frame, it takes the text
 * between each value tag pair, searched from that block's start, and hands it to that tag's
 * setter. A block whose image name is a picture file is then checked by LayoutProblem and kept or
 * refused, and the next block is searched from the block's closing PAGEORIENTATION tag.
 */
#include "print/model/LayoutConfigFile.h"

#include "platform/DecimalText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view SkipSpace(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    return text.substr(i);
}

size_t SkipDigits(std::string_view text, size_t i)
{
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

// Every occurrence of one tag in the text, in order, so that "the first occurrence at
// or after a position" costs a binary search and a hostile file with many blocks
// stays linear to scan.
class TagIndex {
public:
    TagIndex(std::string_view text, std::string tag) : m_tag(std::move(tag))
    {
        // The next search starts one past the last match, so occurrences that overlap are all
        // indexed.
        for (size_t at = text.find(m_tag); at != std::string_view::npos; at = text.find(m_tag, at + 1))
            m_positions.push_back(static_cast<long long>(at));
    }
    // Position of the first occurrence at or after `from`, or -1.
    long long Find(long long from) const
    {
        auto it = std::lower_bound(m_positions.begin(), m_positions.end(), from);
        return it == m_positions.end() ? -1 : *it;
    }
    long long Length() const { return static_cast<long long>(m_tag.size()); }

private:
    std::string m_tag;
    std::vector<long long> m_positions;
};

struct ValueTag {
    const char* name;
    std::function<void(LayoutBlock&, std::string_view)> apply;
};

using IntMember = int PrintLayout::*;
using FloatMember = float PrintLayout::*;

ValueTag IntTag(const char* name, IntMember member)
{
    return {name, [member](LayoutBlock& b, std::string_view v) { b.m_layout.*member = LayoutConfigFile::ParseInt(v); }};
}

ValueTag FloatTag(const char* name, FloatMember member)
{
    return {name,
            [member](LayoutBlock& b, std::string_view v) { b.m_layout.*member = LayoutConfigFile::ParseFloat(v); }};
}

const std::vector<ValueTag>& ValueTags()
{
    // Built once on first use; Parse pairs its index tables with these entries by position, and
    // takes the last entry, PAGEORIENTATION, as the end of a block.
    static const std::vector<ValueTag> tags = {
        {"IMAGENAME", [](LayoutBlock& b, std::string_view v) { b.m_strImageName = std::string(v); }},
        {"IMAGEPATH", [](LayoutBlock& b, std::string_view v) { b.m_strImagePath = std::string(v); }},
        IntTag("ROW", &PrintLayout::m_nRows),
        IntTag("COLUMN", &PrintLayout::m_nColumns),
        FloatTag("PAGEHEIGHT", &PrintLayout::m_fPageHeight),
        FloatTag("PAGEWIDTH", &PrintLayout::m_fPageWidth),
        FloatTag("VSPAN", &PrintLayout::m_fVSpan),
        FloatTag("HSPAN", &PrintLayout::m_fHSpan),
        FloatTag("TOPMARGIN", &PrintLayout::m_fTopMargin),
        FloatTag("BOTMARGIN", &PrintLayout::m_fBottomMargin),
        FloatTag("LMARGIN", &PrintLayout::m_fLeftMargin),
        FloatTag("RMARGIN", &PrintLayout::m_fRightMargin),
        FloatTag("PHOTOHEIGHT", &PrintLayout::m_fPhotoHeight),
        FloatTag("PHOTOWIDTH", &PrintLayout::m_fPhotoWidth),
        IntTag("PRINTHEAD", &PrintLayout::m_nPrintHead),
        IntTag("PRINTFOOT", &PrintLayout::m_nPrintFoot),
        IntTag("PAGEORIENTATION", &PrintLayout::m_nPageOrientation),
    };
    return tags;
}

// The text between the end of "<TAG>" and "</TAG>", both searched from `from`. A tag
// not found counts as position -1; a negative start or length counts as 0.
std::string_view TagValue(std::string_view text, const TagIndex& open, const TagIndex& close, long long from)
{
    long long opening = open.Find(from);
    // Example: with "<ROW>" at 10, start is 15; with "</ROW>" at 16, length is 1, the value "2" of
    // "<ROW>2</ROW>".
    long long start = opening < 0 ? -1 : opening + open.Length();
    long long length = close.Find(from) - start;
    start = std::max(start, 0LL);
    length = std::max(length, 0LL);
    const long long size = static_cast<long long>(text.size());
    // A start at or past the end gives an empty value, and a length running past the end is cut
    // back to the text's end.
    if (start >= size)
        return {};
    length = std::min(length, size - start);
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

std::string SizeText(float size)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(size));
    return text;
}

}  // namespace

std::string LayoutConfigFile::ReadText(std::istream& in)
{
    // Text is taken in pieces that end at a newline or at this many characters, whichever comes
    // first.
    constexpr size_t kPiece = 3999;
    std::string text;
    std::string piece;
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr)
        return text;
    // The length is checked only between pieces, so the text can pass kMaxTextLength by up to one
    // piece; the resize below cuts it back.
    while (text.size() < kMaxTextLength) {
        piece.clear();
        for (;;) {
            // Reading goes through the stream buffer itself, so the stream's state flags are not
            // changed by this loop.
            const int c = buffer->sbumpc();
            if (c == std::char_traits<char>::eof())
                break;
            piece.push_back(static_cast<char>(c));
            if (c == '\n' || piece.size() == kPiece)
                break;
        }
        // An empty piece means the buffer was already at its end, and reading stops.
        if (piece.empty())
            break;
        const bool lineEnd = piece.back() == '\n';
        piece.pop_back();
        // A '\r' is removed only right before the newline, so Windows line ends vanish while a
        // lone '\r' stays.
        if (lineEnd && !piece.empty() && piece.back() == '\r')
            piece.pop_back();
        // The pieces join with no break between them: "<ROW>" on one line and "2</ROW>" on the
        // next read as "<ROW>2</ROW>".
        text += piece;
    }
    if (text.size() > kMaxTextLength)
        text.resize(kMaxTextLength);
    return text;
}

std::string LayoutConfigFile::ReadTextFromFile(const std::string& path)
{
    // A file that cannot be opened reads as empty text, which Parse turns into no layouts.
    std::ifstream in(path, std::ios::in);
    if (!in)
        return {};
    return ReadText(in);
}

std::string LayoutConfigFile::LayoutProblem(const LayoutBlock& block)
{
    const PrintLayout& l = block.m_layout;
    const std::string name = block.m_strImageName + ": ";
    // Pages are cut into rows by columns of cells: without one of each there is nothing to fill.
    if (l.m_nRows < 1 || l.m_nColumns < 1)
        return name + std::to_string(l.m_nRows) + " rows by " + std::to_string(l.m_nColumns) +
               " columns; a page holds at least 1 on a side.";
    // The product is taken in 64 bits, so two large sides cannot overflow before the per-page
    // limit is checked.
    if (l.m_nRows > kMaxCellsPerSide || l.m_nColumns > kMaxCellsPerSide ||
        int64_t(l.m_nRows) * l.m_nColumns > kMaxCellsPerPage)
        return name + std::to_string(l.m_nRows) + " rows by " + std::to_string(l.m_nColumns) +
               " columns; a page holds at most " + std::to_string(kMaxCellsPerSide) + " on a side and " +
               std::to_string(kMaxCellsPerPage) + " cells.";
    const float sizes[] = {l.m_fPageHeight, l.m_fPageWidth,     l.m_fVSpan,      l.m_fHSpan,
                           l.m_fTopMargin,  l.m_fBottomMargin,  l.m_fLeftMargin, l.m_fRightMargin,
                           l.m_fPhotoHeight, l.m_fPhotoWidth};
    const std::string range = "; sizes run from 0 to " + std::to_string(int(kMaxInches)) + " inches.";
    // The first bad size ends the check; NaN and infinity are tested first, so the message names
    // them in words instead of printing a number.
    for (const float size : sizes) {
        if (std::isnan(size))
            return name + "a size that is not a number" + range;
        if (std::isinf(size))
            return name + "an infinite size" + range;
        // Written as a negated range test, so anything not inside 0 to kMaxInches is refused: -0.5
        // gives "a size of -0.5 inches".
        if (!(size >= 0.0f && size <= kMaxInches))
            return name + "a size of " + SizeText(size) + " inches" + range;
    }
    return {};
}

std::string LayoutConfigFile::RefusalText(const std::vector<std::string>& refused)
{
    // Each refused problem goes on its own line under one heading that names the file.
    std::string text = std::string("These layouts of ") + kFileName + " cannot be used and are left out:";
    for (const std::string& problem : refused)
        text += "\n" + problem;
    return text;
}

std::vector<LayoutBlock> LayoutConfigFile::Parse(std::string_view text, std::vector<std::string>* refused)
{
    std::vector<LayoutBlock> blocks;
    // Only the first <FRAME> counts, and its end is the first </FRAME> after it; if either is
    // missing, there are no layouts.
    const long long frame = TagIndex(text, "<FRAME>").Find(0);
    if (frame < 0)
        return blocks;
    const long long frameEnd = TagIndex(text, "</FRAME>").Find(frame);
    if (frameEnd < 0)
        return blocks;

    const TagIndex layoutTag(text, "<LAYOUT>");
    std::vector<std::pair<TagIndex, TagIndex>> tags;
    for (const ValueTag& tag : ValueTags())
        tags.emplace_back(TagIndex(text, std::string("<") + tag.name + ">"),
                          TagIndex(text, std::string("</") + tag.name + ">"));
    const TagIndex& orientationEnd = tags.back().second;

    // The limit counts kept blocks only, so blocks that were refused or had no picture name do not
    // use it up.
    for (long long at = layoutTag.Find(frame); at >= 0 && at < frameEnd && blocks.size() < kMaxLayouts;) {
        LayoutBlock block;
        // Each value is searched from this block's <LAYOUT> onward, with no bound at the block's
        // end.
        for (size_t t = 0; t < tags.size(); ++t)
            ValueTags()[t].apply(block, TagValue(text, tags[t].first, tags[t].second, at));
        // Blocks without a picture name are no layouts; a layout that cannot be used is
        // refused by name.
        if (IsPictureName(block.m_strImageName)) {
            // A refusal is recorded only when the caller passed a list; the block is left out
            // either way.
            if (std::string problem = LayoutProblem(block); problem.empty())
                blocks.push_back(std::move(block));
            else if (refused)
                refused->push_back(std::move(problem));
        }
        // The next block is looked for from this block's closing orientation tag; a block
        // without one is the last (the search could not move on).
        const long long next = orientationEnd.Find(at);
        if (next < 0)
            break;
        // The found close lies at or after this <LAYOUT> and cannot start at the same position, so
        // the next <LAYOUT> lies strictly further on and the loop always moves forward.
        at = layoutTag.Find(next);
    }
    return blocks;
}

bool LayoutConfigFile::IsPictureName(std::string_view name)
{
    // Only the part after the last slash or backslash is looked at, so a dot in a folder name does
    // not count: "dir.v2/photo" is no picture name.
    const size_t slash = name.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = file.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string extension(file.substr(dot));
    // Capitals are lowered by ASCII range alone, so ".JPG" and ".Jpeg" match whatever the locale.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    static constexpr std::array<std::string_view, 5> kExtensions = {".bmp", ".jpg", ".gif", ".jpeg", ".png"};
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

int LayoutConfigFile::ParseInt(std::string_view text)
{
    // Leading white space of the tag's value is skipped before ParseDecimal sees it.
    return ParseDecimal(SkipSpace(text));
}

float LayoutConfigFile::ParseFloat(std::string_view text)
{
    text = SkipSpace(text);
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // The sign is kept for infinity and for the out-of-range case; for ordinary numbers,
    // from_chars reads the '-' itself.
    const bool negative = i > 0 && text[0] == '-';
    // The words of C's number reading stand for what they name, so that the layout
    // check refuses them rather than taking them as 0.
    const auto startsWith = [&text, i](std::string_view word) {
        // Only ASCII capitals are lowered, so "NaN", "INF" and "Infinity" all match, the last by
        // its first three letters.
        if (text.size() - i < word.size())
            return false;
        for (size_t k = 0; k < word.size(); ++k) {
            const char c = text[i + k];
            if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != word[k])
                return false;
        }
        return true;
    };
    if (startsWith("nan"))
        return std::numeric_limits<float>::quiet_NaN();
    if (startsWith("inf"))
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    const size_t digitsFrom = i;
    i = SkipDigits(text, i);
    const size_t wholeEnd = i;
    size_t fractionFrom = i;
    if (i < text.size() && text[i] == '.') {
        fractionFrom = i + 1;
        i = SkipDigits(text, fractionFrom);
    }
    const size_t fractionEnd = i;
    // No digit on either side of the point, as in "", "-" or ".", reads as 0.
    if (wholeEnd == digitsFrom && fractionEnd == fractionFrom)
        return 0.0f;
    long long exponent = 0;
    // An 'e' joins the number only when digits follow it; in "2e" or "2e+" the number stops before
    // the 'e'.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        const bool smaller = e < text.size() && text[e] == '-';
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        const size_t exponentEnd = SkipDigits(text, e);
        if (exponentEnd > e) {
            // Saturated: far beyond any float and any digit count the text can hold.
            constexpr long long kFar = 1'000'000'000'000LL;
            // Digits stop being added once the exponent passes kFar, so a long run of exponent
            // digits cannot overflow.
            for (size_t k = e; k < exponentEnd && exponent < kFar; ++k)
                exponent = exponent * 10 + (text[k] - '0');
            if (smaller)
                exponent = -exponent;
            i = exponentEnd;
        }
    }
    // from_chars takes no '+' and never looks at the locale.
    std::string_view number = text.substr(0, i);
    if (number.front() == '+')
        number.remove_prefix(1);
    float value = 0.0f;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // On an out-of-range result, from_chars leaves value unset, so the direction is worked out
    // here from the digits.
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range either way: the power of ten of the first significant digit, with
        // the exponent added, tells which (a value of at least 1 is too large).
        const std::string_view digits = text.substr(digitsFrom, fractionEnd - digitsFrom);
        const size_t first = digits.find_first_not_of("0.");
        // A number of only zeros is 0 whatever its exponent.
        if (first == std::string_view::npos)
            return 0.0f;
        const size_t point = std::min(wholeEnd - digitsFrom, digits.size());
        // Example: "0.00012e-50" has its first significant digit at index 5 and the point at 1, so
        // power is -4 and the sum -54 gives 0; for "123e40", power 2 plus 40 gives 42, so
        // infinity.
        const long long power = first < point ? static_cast<long long>(point - first) - 1
                                              : -static_cast<long long>(first - point);
        if (power + exponent < 0)
            return 0.0f;
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    if (result.ec != std::errc())
        return 0.0f;
    return value;
}
