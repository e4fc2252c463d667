/*
 * Edits an XMP packet in place as plain text, with no XML parser: ForEachValue finds each value of
 * a named field, and RemoveFields cuts whole attributes or elements whose names start with a
 * prefix. The public functions are built on these two scanners. Any edit changes only the bytes of
 * the matched field and leaves the rest of the packet untouched. Where a field's closing quote,
 * tag or '>' is missing, the scan stops there and leaves the rest unread.
 */
#include "image/codecs/LfXmpFields.h"

#include <string_view>

namespace lfxmp {
namespace {

// Calls set(begin, end) for the value of every field called name: the text between
// the quotes of an attribute, or between an element's tags.
template <typename Set>
void ForEachValue(std::string& packet, std::string_view name, Set set)
{
    // Searching from at + 1 rather than past the value keeps the scan going after set has replaced
    // the value with text of another length.
    for (size_t at = packet.find(name); at != std::string::npos; at = packet.find(name, at + 1)) {
        // A longer name that begins with this one (tiff:ImageWidthX) is another field.
        size_t value = at + name.size();
        const std::string_view rest = std::string_view(packet).substr(value);
        char close = 0;
        if (rest.substr(0, 2) == "=\"" || rest.substr(0, 2) == "='") {
            close = rest[1];
            value += 2;
        } else if (rest.substr(0, 1) == ">" && at > 0 && packet[at - 1] == '<') {
            close = '<';
            value += 1;
        } else {
            continue;
        }
        // For an element, close is '<', so the value ends at the start of the closing tag; with no
        // end at all, the scan stops for the whole packet.
        const size_t end = packet.find(close, value);
        if (end == std::string::npos)
            return;
        set(value, end);
    }
}

bool AllDigits(std::string_view s)
{
    // A uint32_t has at most 10 digits, so a longer or empty value is never taken for a pixel
    // size.
    if (s.empty() || s.size() > 10)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void SetNumber(std::string& packet, std::string_view name, uint32_t v)
{
    const std::string text = std::to_string(v);
    ForEachValue(packet, name, [&](size_t begin, size_t end) {
        // Only whole-number values are replaced; a value with any other character keeps its text.
        if (AllDigits(std::string_view(packet).substr(begin, end - begin)))
            packet.replace(begin, end - begin, text);
    });
}

// The prefixes of the field names that declare a video after the picture.
constexpr std::string_view kMotionFields[] = {"Camera:MotionPhoto", "GCamera:MotionPhoto", "GCamera:MicroVideo"};
constexpr std::string_view kDirectory = "Container:Directory";

bool NameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Removes every attribute (name="...") and element (<name ...>...</name>, <name/>) whose
// name begins with prefix, or with exact is prefix.
void RemoveFields(std::string& packet, std::string_view prefix, bool exact)
{
    size_t at = 0;
    while ((at = packet.find(prefix, at)) != std::string::npos) {
        // Part of a longer name (GCamera:... for Camera:...): not this field.
        if (at == 0 || (!Blank(packet[at - 1]) && packet[at - 1] != '<')) {
            at += prefix.size();
            continue;
        }
        size_t nameEnd = at + prefix.size();
        while (nameEnd < packet.size() && NameChar(packet[nameEnd]))
            ++nameEnd;
        if (exact && nameEnd != at + prefix.size()) {
            at = nameEnd;
            continue;
        }
        const std::string name = packet.substr(at, nameEnd - at);
        if (packet[at - 1] == '<') {
            const size_t open = packet.find('>', nameEnd);
            if (open == std::string::npos)
                return;
            size_t end = open + 1;
            // A self-closing element ends at its '>'; otherwise the cut runs through "</name>",
            // whose length is name.size() + 3, so nested content goes with it.
            if (packet[open - 1] != '/') {
                const size_t close = packet.find("</" + name + ">", open);
                if (close == std::string::npos)
                    return;
                end = close + name.size() + 3;
            }
            packet.erase(at - 1, end - (at - 1));
            at = at - 1;
            continue;
        }
        size_t value = nameEnd;
        while (value < packet.size() && Blank(packet[value]))
            ++value;
        if (value >= packet.size() || packet[value] != '=') {
            at = nameEnd;
            continue;
        }
        ++value;
        while (value < packet.size() && Blank(packet[value]))
            ++value;
        // An '=' with no quoted value after it ends the scan rather than risk cutting the wrong
        // text.
        if (value >= packet.size() || (packet[value] != '"' && packet[value] != '\''))
            return;
        const size_t end = packet.find(packet[value], value + 1);
        if (end == std::string::npos)
            return;
        // The blanks before the attribute are cut with it, so ` a:B="1"` leaves no extra space
        // behind.
        size_t begin = at;
        while (begin > 0 && Blank(packet[begin - 1]))
            --begin;
        packet.erase(begin, end + 1 - begin);
        at = begin;
    }
}

}  // namespace

bool DeclaresMotionPhoto(std::string_view packet)
{
    // ForEachValue takes a mutable string, so the scan runs on a copy of the view.
    std::string copy(packet);
    bool declared = false;
    for (std::string_view field : kMotionFields)
        ForEachValue(copy, field, [&](size_t begin, size_t end) {
            // Only a value of exactly "1" counts; "0", "true" or "01" do not.
            if (end == begin + 1 && copy[begin] == '1')
                declared = true;
        });
    return declared;
}

void DropMotionPhoto(std::string& packet)
{
    // Prefix matching also takes the longer names, such as a MotionPhotoVersion or
    // MicroVideoOffset field.
    for (std::string_view field : kMotionFields)
        RemoveFields(packet, field, false);
    // The exact match removes Container:Directory but no longer name that begins with it.
    RemoveFields(packet, kDirectory, true);
}

void SetUpright(std::string& packet)
{
    ForEachValue(packet, "tiff:Orientation", [&](size_t begin, size_t end) {
        // Only one-digit values from 2 to 8 change; "1" or anything else is left as it is.
        if (end == begin + 1 && packet[begin] >= '2' && packet[begin] <= '8')
            packet[begin] = '1';
    });
}

void SetPixelSize(std::string& packet, uint32_t width, uint32_t height)
{
    SetNumber(packet, "exif:PixelXDimension", width);
    SetNumber(packet, "exif:PixelYDimension", height);
    SetNumber(packet, "tiff:ImageWidth", width);
    SetNumber(packet, "tiff:ImageLength", height);
}

}  // namespace lfxmp
