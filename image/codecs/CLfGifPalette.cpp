/*
 * Fits a 24-bit picture into at most 256 palette entries with a hashed colour table, giving every
 * wholly clear pixel one shared key above the 24-bit range. Collect walks the rows, looks up each
 * pixel's colour, writes entry numbers into the indexed picture, then builds its palette in
 * first-seen order from the table's record of keys. A pixel that is partly clear, or a 257th
 * colour, stops the walk at once.
 */
#include "image/codecs/CLfGifPalette.h"

#include <array>
#include <cstring>

namespace {

constexpr uint32_t kMaxEntries = 256;
// Open addressing over four times the entries: short probes, and the table stays in
// the first-level cache.
constexpr uint32_t kSlots = 1024;
constexpr uint32_t kEmpty = 0xFFFFFFFFu;
constexpr uint32_t kClearKey = 0x01000000u;  // above every 24-bit colour

class ColourTable {
public:
    ColourTable() { m_keys.fill(kEmpty); }

    // The entry of key, added when new; -1 once the table is full.
    int Find(uint32_t key)
    {
        // The 32-bit product wraps, and shifting it by 22 keeps its top 10 bits, a slot in
        // 0..1023.
        uint32_t slot = (key * 2654435761u) >> 22;
        // The probe always ends, because at most 256 of the 1024 slots are ever taken, so an empty
        // slot remains.
        for (;;) {
            if (m_keys[slot] == key)
                return m_entries[slot];
            if (m_keys[slot] == kEmpty)
                break;
            slot = (slot + 1) & (kSlots - 1);
        }
        // Keys already stored are still found once the table is full; only a new key gets -1.
        if (m_count == kMaxEntries)
            return -1;
        m_keys[slot] = key;
        m_entries[slot] = static_cast<uint8_t>(m_count);
        // m_order lists the keys by entry number, so the palette can be rebuilt in entry order.
        m_order[m_count] = key;
        return static_cast<int>(m_count++);
    }

    uint32_t Count() const { return m_count; }
    uint32_t KeyOf(uint32_t entry) const { return m_order[entry]; }

private:
    std::array<uint32_t, kSlots> m_keys{};
    std::array<uint8_t, kSlots> m_entries{};
    std::array<uint32_t, kMaxEntries> m_order{};
    uint32_t m_count = 0;
};

}  // namespace

CLfGifPalette::Fit CLfGifPalette::Collect(const CLfImage& picture, CLfImage* indexed, uint32_t* colours)
{
    if (!picture.IsValid() || picture.GetBpp() != 24)
        return Fit::TooManyColours;
    const int32_t width = picture.GetWidth();
    const int32_t height = picture.GetHeight();
    if (indexed && !indexed->Create(width, height, 8, lfimg::kTypeGIF))
        return Fit::TooManyColours;

    const uint32_t alphaMax = picture.info.alphaMax;
    const bool keyed = picture.info.transIndex != -1;
    const RGBQUAD keyColour = picture.info.transColor;
    const uint32_t key = keyColour.rgbBlue | uint32_t(keyColour.rgbGreen) << 8 | uint32_t(keyColour.rgbRed) << 16;
    ColourTable table;
    // No pixel colour or kClearKey equals kEmpty, so the first pixel always goes through Find;
    // later runs of one colour skip the hash.
    uint32_t lastKey = kEmpty;
    int lastEntry = 0;
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* p = picture.GetBits(uint32_t(y));
        const uint8_t* a = picture.alpha ? picture.alpha + size_t(y) * size_t(width) : nullptr;
        uint8_t* out = indexed ? indexed->GetBits(uint32_t(y)) : nullptr;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            uint32_t colour = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            // Example: alpha 128 with alphaMax 255 gives level 128, neither 0 nor 255, so the
            // result is PartlyClear. An alphaMax of 0 makes every pixel clear.
            const uint32_t level = (a ? a[x] : 255u) * alphaMax / 255;
            if (level == 0 || (keyed && colour == key))
                colour = kClearKey;
            else if (level != 255)
                return Fit::PartlyClear;
            if (colour != lastKey) {
                lastEntry = table.Find(colour);
                if (lastEntry < 0)
                    return Fit::TooManyColours;
                lastKey = colour;
            }
            if (out)
                out[x] = static_cast<uint8_t>(lastEntry);
        }
    }

    if (indexed) {
        indexed->info.transIndex = -1;
        for (uint32_t i = 0; i < table.Count(); ++i) {
            const uint32_t k = table.KeyOf(i);
            if (k == kClearKey) {
                // What a reader that ignores the transparency shows: white, as on paper.
                indexed->SetPaletteColor(static_cast<uint8_t>(i), 255, 255, 255);
                indexed->info.transIndex = static_cast<int32_t>(i);
            } else {
                indexed->SetPaletteColor(static_cast<uint8_t>(i), uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k));
            }
        }
    }
    if (colours)
        *colours = table.Count();
    return Fit::Fits;
}
