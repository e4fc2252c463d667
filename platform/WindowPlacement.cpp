/*
 * Reads, writes and corrects a saved window placement. Parse splits ten comma-separated numbers
 * and rejects any malformed or out-of-range one, and Format writes them back in the same order.
 * The correcting methods each reach the normal rectangle through Normal and SetNormal. The helpers
 * widen to long long so that sums of coordinates near the int limits cannot overflow.
 */
#include "platform/WindowPlacement.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// True only when the whole field is one number of T's type: an empty field, a leading space or
// '+', trailing text, an out-of-range value or, for unsigned fields, a minus sign fails.
template <class T> bool ParseField(std::string_view field, T& out)
{
    if (field.empty())
        return false;
    const char* end = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(field.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// One side of the rectangle against the screen's length on that axis.
void ClampSide(int& start, int& end, int screen)
{
    // Taken in long long, since end - start of two ints can overflow. On a 1000-pixel screen,
    // start 100 and end 1200 give length 1100 and cut 890, so the side becomes 100..890; start 600
    // gives cut 390, not past the start, so the side becomes 0..990.
    const long long length = static_cast<long long>(end) - start;
    if (length < screen)
        return;
    const long long cut = static_cast<long long>(screen) - start - 10;
    if (start >= 0 && cut > start && cut - start < screen) {
        end = static_cast<int>(cut);
        return;
    }
    start = 0;
    end = screen - 10;
}

// Area the two rectangles share, zero when they are apart or only touch.
long long Overlap(const PlacementRect& a, const PlacementRect& b)
{
    const long long w = std::min(static_cast<long long>(a.x) + a.width, static_cast<long long>(b.x) + b.width) -
                        std::max(a.x, b.x);
    const long long h = std::min(static_cast<long long>(a.y) + a.height, static_cast<long long>(b.y) + b.height) -
                        std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Strict comparisons: rectangles that only share an edge do not intersect.
bool Intersects(const PlacementRect& a, const PlacementRect& b)
{
    const long long aRight = static_cast<long long>(a.x) + a.width, bRight = static_cast<long long>(b.x) + b.width;
    const long long aBottom = static_cast<long long>(a.y) + a.height, bBottom = static_cast<long long>(b.y) + b.height;
    return a.x < bRight && b.x < aRight && a.y < bBottom && b.y < aBottom;
}

}  // namespace

void WindowPlacement::SetNormal(const PlacementRect& r)
{
    left = r.x;
    top = r.y;
    right = r.x + r.width;
    bottom = r.y + r.height;
}

std::optional<WindowPlacement> WindowPlacement::Parse(std::string_view text)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // An empty text or two adjacent commas yield an empty field, which ParseField then
        // rejects.
        fields.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (fields.size() != 10)
        return std::nullopt;
    WindowPlacement p;
    int* ints[] = {&p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom};
    if (!ParseField(fields[0], p.flags) || !ParseField(fields[1], p.showCmd))
        return std::nullopt;
    for (size_t i = 0; i < 8; ++i)
        if (!ParseField(fields[i + 2], *ints[i]))
            return std::nullopt;
    // No desktop is a million pixels wide; beyond that the arithmetic below could overflow.
    constexpr int kFar = 1 << 20;
    // Only the normal rectangle is range-checked; the minimised and maximised positions are kept
    // as read.
    for (int v : {p.left, p.top, p.right, p.bottom})
        if (v < -kFar || v > kFar)
            return std::nullopt;
    // A window of no size (or a negative one) cannot be restored sensibly.
    if (p.right <= p.left || p.bottom <= p.top)
        return std::nullopt;
    return p;
}

std::string WindowPlacement::Format() const
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", flags, showCmd, minX, minY, maxX, maxY,
                  left, top, right, bottom);
    return buffer;
}

void WindowPlacement::ClampToScreen(int screenWidth, int screenHeight)
{
    // A screen of 10 pixels or less is skipped, so screen - 10 in ClampSide stays positive.
    if (screenWidth > 10)
        ClampSide(left, right, screenWidth);
    if (screenHeight > 10)
        ClampSide(top, bottom, screenHeight);
}

void WindowPlacement::MoveOntoDisplays(const std::vector<PlacementRect>& displays)
{
    if (displays.empty())
        return;
    const PlacementRect normal = Normal();
    for (const PlacementRect& d : displays)
        if (Intersects(normal, d))
            return;
    // Only the position changes: a window larger than the first display keeps its size.
    SetNormal({displays.front().x, displays.front().y, normal.width, normal.height});
}

void WindowPlacement::FitOntoAreas(const std::vector<PlacementRect>& areas)
{
    if (areas.empty())
        return;
    const PlacementRect normal = Normal();
    const PlacementRect* best = &areas.front();
    // Strict > keeps the earlier area on a tie, and the first when no area overlaps at all.
    for (const PlacementRect& area : areas)
        if (Overlap(normal, area) > Overlap(normal, *best))
            best = &area;
    SetNormal(FitOnto(normal, *best));
}

PlacementRect FitOnto(PlacementRect rect, const PlacementRect& area)
{
    // The length is cut to the area first, so the clamp's upper bound is not below its lower one.
    // With area x 0, width 1920 and rect x 1800, width 400, x is clamped to 0..1520 and becomes
    // 1520.
    auto fit = [](int& start, int& length, int areaStart, int areaLength) {
        length = std::min(length, areaLength);
        start = std::clamp(start, areaStart, areaStart + areaLength - length);
    };
    fit(rect.x, rect.width, area.x, area.width);
    fit(rect.y, rect.height, area.y, area.height);
    return rect;
}

PlacementRect CentreOn(int width, int height, const PlacementRect& area)
{
    // For 800 by 600 on area 0,0,1920,1080, this gives 560,240,800,600.
    const int w = std::min(width, area.width), h = std::min(height, area.height);
    return {area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h};
}
