/*
 * Builds the texts of message boxes. TooLargeToOpenText formats the pixel limit with thousands
 * separators, and DecodeFailureText picks it or the caller's notValid text, adding the library's
 * reason for some failures. BreakLongRuns splits text at blanks and passes each blank-free run to
 * AppendBroken, which inserts zero-width spaces only in runs longer than maxRun characters. It
 * counts characters by UTF-8 lead bytes.
 */
#include "editor/model/MessageText.h"

#include "image/CLfImage.h"
#include "image/LfImageSize.h"
#include "image/codecs/CLfImagePNG.h"
#include "image/codecs/LfTiffPageWork.h"

#include <cstdio>
#include <cstring>

namespace pixoro {

namespace {

constexpr std::string_view kBreak = "\xe2\x80\x8b";  // U+200B ZERO WIDTH SPACE

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Continuation bytes have the form 10xxxxxx, so counting the other bytes counts characters: "é" is
// two bytes but one character.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

size_t CharacterCount(std::string_view run)
{
    size_t count = 0;
    for (char c : run)
        count += StartsCharacter(c) ? 1 : 0;
    return count;
}

void AppendBroken(std::string& out, std::string_view run, size_t maxRun)
{
    // A run within the limit is copied whole, so even its '/' characters get no break.
    if (CharacterCount(run) <= maxRun) {
        out += run;
        return;
    }
    size_t sinceBreak = 0;
    for (size_t i = 0; i < run.size(); ++i) {
        const char c = run[i];
        // A break goes before a character, never inside one.
        if (StartsCharacter(c) && sinceBreak >= maxRun) {
            out += kBreak;
            sinceBreak = 0;
        }
        out += c;
        if (StartsCharacter(c))
            ++sinceBreak;
        // A '/' that ends the run gets no break after it.
        if (c == '/' && i + 1 < run.size()) {
            out += kBreak;
            sinceBreak = 0;
        }
    }
}

// 256000000 as "256,000,000".
std::string WithThousands(uint64_t n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the number of digits left is a multiple of 3:
        // "256000000" gets commas before positions 3 and 6.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string TooLargeToOpenText(int width, int height)
{
    // The buffer stays empty when either dimension is not positive, so the size part is left out
    // of the text.
    char size[96] = {};
    if (width > 0 && height > 0)
        std::snprintf(size, sizeof size, ": %d x %d pixels (%.1f megapixels)", width, height,
                      double(width) * double(height) / 1e6);
    const uint64_t limit = lfimg::kMaxImageMemory;
    // The colour figure divides by 3 bytes per pixel and the grey one by 1, both with integer
    // division, which drops any remainder.
    return "The picture is too large to open" + std::string(size) + ".\nThe editor opens pictures of up to " +
           WithThousands(limit) + " bytes of pixels: about " + std::to_string(limit / 3 / 1000000) +
           " megapixels in colour, " + std::to_string(limit / 1000000) + " in grey.";
}

std::string DrawingCutText(const std::string& name)
{
    return "The drawing \"" + name +
           "\" was not drawn to its end: it takes more work than the editor gives one picture.\nWhat is shown "
           "is the part drawn before that point.";
}

std::string DecodeFailureText(const CLfImage& failed, std::string_view notValid)
{
    const char* reason = failed.GetLastError();
    if (std::strcmp(reason, lfimg::kMaxMemoryError) == 0)
        return TooLargeToOpenText(failed.info.refusedWidth, failed.info.refusedHeight);
    // A damaged PNG is told with what is wrong in it, so that it is not taken for a file
    // of some other kind; a TIFF page past the ceiling of decoding work may be valid, and
    // the user is told why it is not shown.
    const std::string_view said(reason);
    // The reasons are matched by prefix, so a reason that adds detail after these constants still
    // qualifies.
    if (said.starts_with(CLfImagePNG::kUnreadable) || said.starts_with(lftiff::kTooMuchWork))
        return std::string(notValid) + "\n" + reason;
    return std::string(notValid);
}

std::string BreakLongRuns(std::string_view text, size_t maxRun)
{
    std::string out;
    // The extra eighth is only room for the inserted breaks; the string grows beyond it if needed.
    out.reserve(text.size() + text.size() / 8);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        AppendBroken(out, text.substr(start, end - start), maxRun);
        // Blanks are copied unchanged, so only the runs between them can gain breaks.
        while (end < text.size() && IsBlank(text[end]))
            out += text[end++];
        start = end;
    }
    return out;
}

}  // namespace pixoro
