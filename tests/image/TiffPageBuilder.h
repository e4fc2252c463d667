#pragma once
// A small TIFF page made entry by entry, for files whose directory holds what a writer
// library would not write: a known tag of another type or count, 64-bit numbers in a
// classic file, text without its closing NUL, in either byte order or as a BigTIFF.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lftest {

struct HandEntry {
    uint16_t tag;
    uint16_t type;
    std::vector<uint64_t> numbers;  // each value; a fraction as its two numbers, text by byte
    bool writable = true;           // a classic file can hold it
};

// Bytes of one number of a TIFF type (a fraction is two numbers).
inline unsigned NumberBytes(uint16_t type)
{
    switch (type) {
    case 3:
    case 8: return 2;
    case 4:
    case 5:
    case 9:
    case 10:
    case 11: return 4;
    case 12:
    case 16:
    case 17: return 8;
    default: return 1;
    }
}

// The entry's count: its values, a fraction being one.
inline uint64_t ValueCount(const HandEntry& e)
{
    return e.type == 5 || e.type == 10 ? e.numbers.size() / 2 : e.numbers.size();
}

inline void PutNumber(std::vector<uint8_t>& out, uint64_t v, unsigned bytes, bool motorola)
{
    for (unsigned i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * (motorola ? bytes - 1 - i : i))));
}

// The entry's values as a file in that byte order stores them.
inline std::vector<uint8_t> StoredBytes(const HandEntry& e, bool motorola)
{
    std::vector<uint8_t> bytes;
    for (const uint64_t n : e.numbers)
        PutNumber(bytes, n, NumberBytes(e.type), motorola);
    return bytes;
}

// A 4 x 2 grey page of 8 bits, uncompressed, with the extra entries: classic or BigTIFF,
// in either byte order.
inline std::vector<uint8_t> HandMadePage(std::vector<HandEntry> extra, bool big, bool motorola)
{
    std::vector<HandEntry> entries = {
        {256, 3, {4}}, {257, 3, {2}}, {258, 3, {8}}, {259, 3, {1}}, {262, 3, {1}},
        {273, 4, {0}}, {277, 3, {1}}, {278, 3, {2}}, {279, 4, {8}},
    };
    entries.insert(entries.end(), extra.begin(), extra.end());
    std::sort(entries.begin(), entries.end(), [](const HandEntry& a, const HandEntry& b) { return a.tag < b.tag; });
    const unsigned word = big ? 8 : 4;
    std::vector<uint8_t> file;
    file.push_back(motorola ? 'M' : 'I');
    file.push_back(motorola ? 'M' : 'I');
    PutNumber(file, big ? 43 : 42, 2, motorola);
    if (big) {
        PutNumber(file, 8, 2, motorola);
        PutNumber(file, 0, 2, motorola);
    }
    const size_t directoryAt = file.size();
    PutNumber(file, 0, word, motorola);  // set below
    const size_t pixels = file.size();
    for (uint8_t v : {10, 60, 110, 160, 200, 150, 100, 50})
        file.push_back(v);
    for (HandEntry& e : entries)
        if (e.tag == 273)  // StripOffsets
            e.numbers = {pixels};
    // Values that do not fit an entry go before the directory.
    std::vector<std::vector<uint8_t>> fields;
    for (const HandEntry& e : entries) {
        std::vector<uint8_t> stored = StoredBytes(e, motorola);
        if (stored.size() > word) {
            if (file.size() % 2)
                file.push_back(0);
            const size_t at = file.size();
            file.insert(file.end(), stored.begin(), stored.end());
            stored.clear();
            PutNumber(stored, at, word, motorola);
        }
        stored.resize(word, 0);
        fields.push_back(stored);
    }
    if (file.size() % 2)
        file.push_back(0);
    const size_t directory = file.size();
    PutNumber(file, entries.size(), big ? 8 : 2, motorola);
    for (size_t i = 0; i < entries.size(); ++i) {
        PutNumber(file, entries[i].tag, 2, motorola);
        PutNumber(file, entries[i].type, 2, motorola);
        PutNumber(file, ValueCount(entries[i]), word, motorola);
        file.insert(file.end(), fields[i].begin(), fields[i].end());
    }
    PutNumber(file, 0, word, motorola);
    std::vector<uint8_t> pointer;
    PutNumber(pointer, directory, word, motorola);
    std::copy(pointer.begin(), pointer.end(), file.begin() + std::ptrdiff_t(directoryAt));
    return file;
}

// Text as an entry's numbers, a byte each, NULs included.
inline std::vector<uint64_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace lftest
