#include "image/codecs/LfXmpFields.h"

#include <string_view>

namespace lfxmp {
namespace {

// Calls set(begin, end) for the value of every field called name: the text between
// the quotes of an attribute, or between an element's tags.
template <typename Set>
void ForEachValue(std::string& packet, std::string_view name, Set set)
{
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
        const size_t end = packet.find(close, value);
        if (end == std::string::npos)
            return;
        set(value, end);
    }
}

bool AllDigits(std::string_view s)
{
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
        if (AllDigits(std::string_view(packet).substr(begin, end - begin)))
            packet.replace(begin, end - begin, text);
    });
}

}  // namespace

void SetUpright(std::string& packet)
{
    ForEachValue(packet, "tiff:Orientation", [&](size_t begin, size_t end) {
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
