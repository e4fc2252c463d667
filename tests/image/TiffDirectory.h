/*
 * Reads a classic TIFF's header and first directory straight from the bytes, giving each entry's
 * type, its decoded values and its stored bytes, keyed by tag number. The byte order comes from
 * the first byte and the directory offset from bytes 4 to 7. Entries of an unknown type, or whose
 * values would run past the file, are skipped. SameValues then compares two decoded entries with a
 * tolerance.
 */
#pragma once
// The first directory of a classic TIFF, walked without libtiff: each tag's type and
// values, for tests that read back what a writer wrote.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace lftest {

struct TiffEntry {
    uint16_t type = 0;
    std::vector<double> values;  // each value; a rational as its quotient, text by character
    std::vector<uint8_t> raw;    // the values' bytes as the file stores them
};

inline std::map<uint32_t, TiffEntry> FirstDirectory(const std::vector<uint8_t>& file)
{
    std::map<uint32_t, TiffEntry> entries;
    if (file.size() < 8)
        return entries;
    // "MM" marks big-endian; any other first byte is read as little-endian.
    const bool motorola = file[0] == 'M';
    const auto get = [&](size_t at, int bytes) -> uint64_t {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(file.at(at + size_t(i))) << (motorola ? 8 * (bytes - 1 - i) : 8 * i);
        return v;
    };
    const size_t ifd = size_t(get(4, 4));
    for (uint64_t n = 0, count = get(ifd, 2); n < count; ++n) {
        // Each entry is 12 bytes after the 2-byte count: tag, type, value count, then the value or
        // its offset.
        const size_t at = ifd + 2 + 12 * size_t(n);
        TiffEntry e;
        e.type = uint16_t(get(at + 2, 2));
        const uint64_t values = get(at + 4, 4);
        static const std::map<uint16_t, int> kSizes{{1, 1}, {2, 1}, {3, 2},  {4, 4},  {5, 8},  {6, 1},
                                                    {7, 1}, {8, 2}, {9, 4}, {10, 8}, {11, 4}, {12, 8}};
        const auto size = kSizes.find(e.type);
        if (size == kSizes.end())
            continue;
        const size_t bytes = size_t(values) * size_t(size->second);
        // Values of four bytes or fewer sit in the entry itself; three SHORTs (6 bytes) are read
        // at the offset stored there.
        const size_t data = bytes <= 4 ? at + 8 : size_t(get(at + 8, 4));
        // Compares against the space left, so data plus bytes cannot overflow.
        if (data > file.size() || bytes > file.size() - data)
            continue;
        e.raw.assign(file.begin() + std::ptrdiff_t(data), file.begin() + std::ptrdiff_t(data + bytes));
        for (uint64_t i = 0; i < values; ++i) {
            const size_t p = data + size_t(i) * size_t(size->second);
            switch (e.type) {
            case 3: e.values.push_back(double(get(p, 2))); break;
            case 8: e.values.push_back(double(int16_t(get(p, 2)))); break;
            case 4: e.values.push_back(double(get(p, 4))); break;
            case 9: e.values.push_back(double(int32_t(get(p, 4)))); break;
            // A zero denominator gives infinity or NaN here, not a trap.
            case 5: e.values.push_back(double(get(p, 4)) / double(get(p + 4, 4))); break;
            case 10: e.values.push_back(double(int32_t(get(p, 4))) / double(int32_t(get(p + 4, 4)))); break;
            case 11: {
                const uint32_t raw = uint32_t(get(p, 4));
                float f;
                std::memcpy(&f, &raw, sizeof f);
                e.values.push_back(f);
                break;
            }
            case 12: {
                const uint64_t raw = get(p, 8);
                double d;
                std::memcpy(&d, &raw, sizeof d);
                e.values.push_back(d);
                break;
            }
            default: e.values.push_back(double(file.at(p))); break;
            }
        }
        // A repeated tag replaces the earlier entry.
        entries[uint32_t(get(at, 2))] = std::move(e);
    }
    return entries;
}

// The same values, a fraction within what a rational written from a float keeps.
inline bool SameValues(const TiffEntry& a, const TiffEntry& b)
{
    if (a.values.size() != b.values.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (std::abs(a.values[i] - b.values[i]) > 1e-6 * std::max(1.0, std::abs(a.values[i])))
            return false;
    return true;
}

}  // namespace lftest
